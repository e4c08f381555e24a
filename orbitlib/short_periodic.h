#pragma once
// The short-periodic part of the theory: the differences between the osculating-type and the
// mean canonical variables, evaluated in closed form from the short-periodic series.

#include "orbitlib/canonical.h"
#include "orbitlib/integration.h"

namespace zelmor::orbitlib {

struct ShortPeriodicDifferences {
  Triple momenta{};  ///< to be added to the mean momenta
  Triple angles{};   ///< to be added to the mean l, g, h (radians)
};

/// The differences at the mean state `mean` (theory time) from the series `terms` (multipliers
/// of u, f, v, the sidereal angle and L, l, l', F, D), with the intermediate orbit of the
/// elements in force of `setup`. The momentum differences are the derivatives of the series by
/// the mean angles, the angle differences minus its derivatives by the momenta; exact to first
/// order in the series, whose truncation sets the accuracy.
ShortPeriodicDifferences ComputeShortPeriodicTerms(const IntegrationSetup& setup,
                                                   const TermTable& terms,
                                                   const TimeOffsetTable& offsets,
                                                   const MeanState& mean);

}  // namespace zelmor::orbitlib
