#pragma once
// The preparation of the integration that the programs of the orbit improvement and of the
// prognosis share: from the theory data file to the linearised theory, its long-periodic series
// and the mean state at the epoch of the elements in force.

#include <string_view>

#include "common/theory_data_file.h"
#include "common/time.h"
#include "orbitlib/canonical.h"

namespace zelmor::orbitlib {

struct IntegrationSetup {
  TheoryParameters base{};     ///< the vector of the theory as built
  TheoryParameters current{};  ///< the vector of the elements in force (improved or built)
  DerivativeTable derivatives{};
  LinearTheory linear;
  UniversalTime epoch;  ///< the epoch of the elements in force, as the file holds it
  MeanState start;      ///< the mean state at that epoch, on the theory's time scale
  double drift = 0.0;   ///< rad/day^2
  double reflectance_built = 1.0, reflectance_in_use = 1.0;

  /// The factor on the radiation-pressure terms for the reflectance coefficient in use.
  double PressureScale() const {
    return reflectance_built == 0.0 ? 0.0 : reflectance_in_use / reflectance_built;
  }
};

/// The reference momenta (of the built theory), the rate matrices, and the starting state
/// l = M, g = omega + pi/2, h = Omega - pi/2 with the momenta of the elements in force, at the
/// epoch converted to theory time with `offsets`.
IntegrationSetup PrepareIntegration(const TheoryDataFile& data, const TimeOffsetTable& offsets);

/// The mean motion of the satellite `code`: the linearised theory of `setup` with the
/// long-periodic series of its term files (pressure terms scaled to the reflectance in use).
MeanMotion LongPeriodicMotion(const IntegrationSetup& setup, std::string_view code,
                              const TimeOffsetTable& offsets);

}  // namespace zelmor::orbitlib
