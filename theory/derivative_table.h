#pragma once
// The derivative table of the theory: thirty quantities of the intermediate orbit, each with its
// partial derivatives by the three momenta (those conjugate to l, g and h).

#include "common/theory_data_file.h"

namespace zelmor::theory {

/// The derivative table T(j, k) (row j at index j - 1) for a complete theory parameter vector
/// (after the second-order coefficients). The chain rows come from the roots of the radial and
/// latitude polynomials and agree with numerical derivatives of the quantities to about 1e-7
/// relative; rows 1 and 2 are the derivatives of alpha1/2 and -alpha2. Needs 0 < e < 1 and an
/// orbit that is not equatorial.
DerivativeTable BuildDerivativeTable(const TheoryParameters& p);

}  // namespace zelmor::theory
