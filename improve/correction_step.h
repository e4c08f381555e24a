#pragma once
// The least-squares correction step: corrections of the eight parameters from the residuals of
// the last pass, and the theory data file rewritten with the corrected set as its improved set.

#include <array>

#include "common/iteration_files.h"

namespace zelmor::improve {

/// The six mean values after a correction: mean motion (rad/s), eccentricity, inclination
/// (degrees) and l, g, h in [0, 2 pi). A correction through zero eccentricity is the same orbit
/// with the perigee half a turn on (g + pi, l - pi); eccentricity and inclination are then held
/// away from the intermediate orbit's singular values.
struct CorrectedValues {
  double mean_motion, eccentricity, inclination;
  std::array<double, 3> angles;
};
CorrectedValues CorrectMeanValues(const IterationResult& values,
                                  const std::array<double, kParameterCount>& corrections);

/// Runs in the working directory. The theory data file is replaced only by a sound orbit; with
/// too few rows or a solution that is not one, the step fails with a message and keeps the file.
void RunCorrectionStep();

}  // namespace zelmor::improve
