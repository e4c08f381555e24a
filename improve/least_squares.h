#pragma once
// The least-squares solution that the correction step and the accuracy evaluation share: normal
// equations of the eight parameters from the rows of Derv.tmp, a rank-revealing inverse that
// gives parameters up in a fixed order while the matrix is rank-deficient, a fall-back to the
// mean anomaly alone when the solution diverges, and the rejection of rows at five sigma.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/iteration_files.h"

namespace zelmor::improve {

/// The scale of each parameter's solution component: the correction is the scale times it.
inline constexpr std::array<double, kParameterCount> kParameterScales = {1e-11, 1e-5, 0.002, 1e-5,
                                                                         1e-5,  1e-5, 1e-8,  0.1};
/// The parameters given up, in turn, while the normal matrix is rank-deficient (from 1).
inline constexpr std::array<int, kParameterCount> kParameterDropOrder = {7, 8, 5, 2, 1, 3, 6, 4};

/// The parameters solved for: flags (1 solve, any other non-zero value also solves and weights
/// its partials by it), the count NS taken as solved and the position NF reached in the drop
/// order.
struct Selection {
  ParameterFlags flags{};
  int solved = 0;
  int dropped = 0;
  bool chosen = false;  ///< by the operator, not the defaults of the kind

  /// Only the mean anomaly, for too few data or a diverging solution.
  static Selection MeanAnomalyOnly();
  /// The defaults of an observation kind (0 angles, 1 ranges, -1 vectors).
  static Selection Defaults(int kind);
};

/// Whether the rows are too few (under 11) or span too short a time (under 1.3 revolutions at
/// `mean_motion`, revolutions a day) for more than the mean anomaly to be fitted.
bool FitsMeanAnomalyOnly(const std::vector<DerivativeRecord>& rows, double mean_motion);

/// What a solve gives: rank, column order (from 1) and the corrections in the parameters' units.
struct Solution {
  int rank = 0;
  std::array<int, kParameterCount> order{};
  std::array<double, kParameterCount> corrections{};
  std::array<double, kParameterCount> variance_factors{};  ///< diagonal of the inverse, scaled
};

/// One event of the loop, for the report: a solve or an excluded row.
struct FitEvent {
  bool excluded = false;
  Solution solution;    ///< of a solve
  int sweep_count = 0;  ///< of an exclusion: its count in the sweep
  int row = 0;          ///< from 1
  double residual = 0.0;
};

struct FitResult {
  Selection selection;  ///< as in force in the last solve
  Solution solution;
  std::vector<double> post_fit;  ///< per row; 0 for excluded rows
  std::vector<bool> excluded;
  int rows_in_use = 0;
  double mean = 0.0, sigma = 0.0;
  /// Extremes of the post-fit residuals: for angles (and vectors) the odd rows give the first
  /// pair and the even rows the second; for ranges the first pair is that of all rows.
  double first_min = 1e6, first_max = -1e6, second_min = 1e6, second_max = -1e6;
  int large_changes = 0;  ///< rows moved by five sigma or more in the last sweep
  std::vector<FitEvent> events;
};

/// The observations of a fit that are in use: a range is one row, a pair of angles two rows and in
/// use while neither of them is excluded.
int ObservationsInUse(const FitResult& fit, bool ranges);

/// The formal error of the correction of parameter `j` (from 0), in the parameter's units: its
/// scale times the root of its scaled variance factor times the fit's sigma.
inline double FormalError(const FitResult& fit, std::size_t j) {
  return kParameterScales[j] * std::sqrt(fit.solution.variance_factors[j]) * fit.sigma;
}

/// The mean of the residuals before the fit and their root mean square about it (divisor m - 1),
/// for at least two rows.
struct PreFitStatistics {
  double mean = 0.0, rms = 0.0;
};
PreFitStatistics PreFit(const std::vector<DerivativeRecord>& rows);

/// The loop solve, guard, residuals and rejection until a sweep excludes no row. A zero sigma
/// ends the rejection, and a sweep that would exclude every row still in use is not applied.
/// `inclination_limit` is the divergence limit on the inclination correction (degrees).
FitResult FitParameters(const std::vector<DerivativeRecord>& rows, Selection selection, int kind,
                        double inclination_limit);

}  // namespace zelmor::improve
