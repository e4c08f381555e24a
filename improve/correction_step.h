#pragma once
// The least-squares correction step: corrections of the eight parameters from the residuals of
// the last pass, and the theory data file rewritten with the corrected set as its improved set.

#include <array>
#include <optional>
#include <vector>

#include "common/iteration_files.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "improve/least_squares.h"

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

/// How a correction step ends.
enum class CorrectionOutcome {
  kSolved,             ///< the corrected set is an orbit and becomes the improved set
  kNoVectorResiduals,  ///< a fit to vectors without a whole vector of residuals
  kTooFewResiduals,    ///< fewer than two angle or range residuals
  kNotAnOrbit,         ///< the corrected values give no orbit
};

/// What the step reads: the working satellite, its theory data file, the mean values of the
/// last pass and its residual rows.
struct CorrectionInput {
  SatelliteNumber satellite;
  TheoryDataFile data;
  IterationResult iteration;
  std::vector<DerivativeRecord> rows;
};

/// The residuals before the fit. For vectors: their count and the mean and root mean square of
/// the position (m) and velocity (m/s) residuals; for angles and ranges the statistics of all
/// rows. The outcome is kSolved when the rows suffice for a fit.
struct ResidualCheck {
  CorrectionOutcome outcome = CorrectionOutcome::kSolved;
  int vectors = 0;
  double mean_position = 0.0, mean_velocity = 0.0, rms_position = 0.0, rms_velocity = 0.0;
  PreFitStatistics statistics;
};
ResidualCheck CheckResiduals(int kind, const std::vector<DerivativeRecord>& rows);

/// The parameters to solve for: the mean anomaly alone when the rows ask for it, otherwise the
/// defaults of the kind amended by the selection file's flags; a complete selection counts its
/// flags anew.
Selection ChooseParameters(int kind, bool mean_anomaly_only,
                           const std::optional<ParameterSelectionRead>& chosen);

/// The fit and, when solved, the corrected set with the eccentricity, the inclination (radians)
/// and the rates of l, g, h (rad/s) of its intermediate orbit.
/// An acceleration solved for by default and given up because the arc does not determine it:
/// the drift it would have given and its formal error, radians a day squared.
struct HeldAcceleration {
  double value = 0.0, error = 0.0;
};
/// The acceleration counts as determined when its value is at least this many formal errors.
inline constexpr double kDeterminedAcceleration = 3.0;
/// Vectors over less than this many days start an orbit; over such an arc the acceleration is
/// solved for by default only when it is determined.
inline constexpr double kShortVectorArc = 2.0;
/// The held acceleration of a fit that solved for it, when its value (`drift` in force plus the
/// correction) lies within `kDeterminedAcceleration` formal errors of zero.
std::optional<HeldAcceleration> UndeterminedAcceleration(const FitResult& fit, double drift);

/// What the ranges made of the reflectance coefficient and the acceleration, when they determine
/// the coefficient (a fit of all eight parameters puts it `kDeterminedAcceleration` formal errors
/// or more from the coefficient the theory was built with): the coefficient solved for, and the
/// acceleration of the fit of all eight.
struct RangeParameters {
  double reflectance = 0.0, reflectance_error = 0.0;  ///< the coefficient solved for
  double built = 0.0;                                 ///< the theory's own coefficient
  HeldAcceleration acceleration;  ///< of the fit of all eight, radians a day squared
  /// The acceleration held, when that fit left it within `kDeterminedAcceleration` errors of
  /// zero: its value in force, or zero when the fit excludes that value.
  std::optional<double> held;
};

/// The values in force that the ranges' choice is judged from: the coefficient the theory was
/// built with, the coefficient in use and the acceleration (radians a day squared).
struct RangeValues {
  double built_reflectance = 0.0, reflectance = 0.0, drift = 0.0;
};
/// The choice that ranges make of the default seven parameters: where a fit of all eight puts the
/// reflectance coefficient `kDeterminedAcceleration` formal errors or more from the theory's own,
/// the coefficient is solved for too, with the acceleration when that fit determines it, and
/// else with the acceleration held. Nothing for a `selection` other than the defaults of ranges or
/// one the operator chose, or when the ranges do not determine the coefficient, put it at zero or
/// below, or the fit of all eight gives a parameter up.
struct RangeChoice {
  RangeParameters why;
  FitResult fit;  ///< of the parameters chosen
};
std::optional<RangeChoice> ChooseRangeParameters(const std::vector<DerivativeRecord>& rows,
                                                 const RangeValues& values,
                                                 const Selection& selection,
                                                 double inclination_limit);

struct Correction {
  CorrectionOutcome outcome = CorrectionOutcome::kNotAnOrbit;  ///< kSolved or kNotAnOrbit
  FitResult fit;
  std::optional<HeldAcceleration> held;  ///< the acceleration given up, when it was
  /// The reflectance coefficient solved for by the ranges' choice, when it was.
  std::optional<RangeParameters> range_parameters;
  ImprovedSet improved;
  double eccentricity = 0.0, inclination = 0.0;
  std::array<double, 3> rates{};
};
/// The fit of `selection` to the rows and the corrected set. Two rules amend a default
/// selection: vectors over less than `kShortVectorArc` days give up an undetermined acceleration,
/// and ranges that determine the reflectance coefficient solve for it too, holding an
/// acceleration that it leaves undetermined (in every pass: one that left the rule out would
/// solve for the acceleration that the others then hold).
Correction ComputeCorrection(const CorrectionInput& input, const Selection& selection);

/// Runs in the working directory. The theory data file is replaced only by a sound orbit; with
/// too few rows or a solution that is not one, the step fails with a message and keeps the file.
void RunCorrectionStep();

}  // namespace zelmor::improve
