#pragma once
// One improvement pass: the elements in force moved to the day of the first observation, the
// residuals of every observation against the theory and their sensitivities to the eight
// parameters (Iter.tmp, Derv.tmp, and in the fourth pass the print file zelmor05.prt).

namespace zelmor::improve {

/// The increments by which the six mean values are raised for their sensitivities: mean motion
/// (rad/s), eccentricity, inclination (degrees), l, g, h (radians).
inline constexpr double kIncrements[6] = {1e-11, 1e-5, 0.002, 1e-5, 1e-5, 1e-5};

/// Runs the pass in the working directory.
void RunImprovementPass();

}  // namespace zelmor::improve
