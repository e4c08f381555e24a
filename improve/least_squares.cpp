/*
 * Fits corrections to the eight parameters by repeated least squares over the derivative rows.
 * FitParameters drives the loop: Solve gives up parameters when the rank falls short, a diverging
 * solution is replaced by one for the mean anomaly alone, and rows at five sigma or more are
 * excluded before the next solve. The exclusion mask and the selection carry over between sweeps,
 * so an excluded row never returns within one fit.
 */
#include "improve/least_squares.h"

#include <array>
#include <cmath>

#include "common/units.h"
#include "orbitlib/least_squares_inverse.h"

namespace zelmor::improve {
namespace {

// The first two bound the corrections, in rad/s and in eccentricity. The values are
// single-precision numbers widened to double, and the asserts pin their bits because the plain
// double literals differ slightly.
constexpr double kMeanMotionLimit = Single(1e-6f);
constexpr double kEccentricityLimit = Single(0.23f);
constexpr double kSpanRevolutions = Single(1.3f);
static_assert(Bits(kMeanMotionLimit) == 0x3eb0c6f7a0000000);
static_assert(Bits(kEccentricityLimit) == 0x3fcd70a3e0000000);
static_assert(Bits(kSpanRevolutions) == 0x3ff4ccccc0000000);

Solution SolveOnce(const std::vector<DerivativeRecord>& rows, const std::vector<bool>& excluded,
                   const ParameterFlags& f) {
  orbitlib::Matrix N(kParameterCount, kParameterCount);
  std::array<double, kParameterCount> B{};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (excluded[k]) continue;
    const DerivativeRecord& r = rows[k];
    for (int i = 0; i < kParameterCount; ++i) {
      // A zero flag empties the parameter's row and column, so the matrix keeps its size and loses
      // rank instead. A flag of 2 doubles the partial and so puts a factor of 4 on the diagonal.
      const double w = r.partials[i] * f[i];
      B[i] += r.residual * w;
      for (int j = i; j < kParameterCount; ++j) N(i, j) += w * r.partials[j] * f[j];
    }
  }
  for (int i = 0; i < kParameterCount; ++i) {
    for (int j = i + 1; j < kParameterCount; ++j) N(j, i) = N(i, j);
  }
  // Which parameters the matrix determines is decided on it as it stands; the solution is then
  // taken from the matrix of those parameters with a unit diagonal. The sensitivities differ by
  // orders of magnitude from one parameter to another, and unscaled the inverse of a nearly
  // dependent set (the mean anomaly and the perigee of a near-circular orbit beside the
  // acceleration) loses the solution.
  const orbitlib::ColumnSelection found = orbitlib::SelectIndependentColumns(N, 1e-10);
  std::array<double, kParameterCount> scale{};
  for (int i = 0; i < kParameterCount; ++i) {
    // A diagonal of 4e6 gives a scale of 1/2000, which brings it to 1. The fallback of 1 keeps an
    // empty column from dividing by zero.
    scale[i] = N(i, i) > 0.0 ? 1.0 / std::sqrt(N(i, i)) : 1.0;
  }
  // A zero scale blanks the columns found dependent, so their corrections and variance factors
  // come out as zero.
  for (int k = found.rank; k < kParameterCount; ++k) scale[found.order[k]] = 0.0;
  for (int i = 0; i < kParameterCount; ++i) {
    for (int j = 0; j < kParameterCount; ++j) N(i, j) *= scale[i] * scale[j];
  }
  const orbitlib::ColumnSelection s = orbitlib::SelectIndependentColumns(N, 1e-30);
  Solution out;
  out.rank = s.rank;
  for (int j = 0; j < kParameterCount; ++j) {
    out.order[j] = (s.rank == found.rank ? found.order[j] : s.order[j]) + 1;
    double y = 0.0;
    for (int i = 0; i < kParameterCount; ++i) y += s.inverse(j, i) * scale[i] * B[i];
    // The scale on both sides of the inverse undoes the unit diagonal; the parameter's own scale
    // then gives its units. A mean motion component of 300 becomes 300 * 1e-11 = 3e-9 rad/s.
    out.corrections[j] = kParameterScales[j] * scale[j] * y;
    // The parameter scale is left out here because FormalError multiplies it in.
    out.variance_factors[j] = std::fabs(s.inverse(j, j)) * scale[j] * scale[j];
  }
  return out;
}

struct Solved {
  Solution solution;
  Selection selection;  ///< with the parameters given up
};

// Solves, giving parameters up in the drop order while the rank falls short of the count.
Solved Solve(const std::vector<DerivativeRecord>& rows, const std::vector<bool>& excluded,
             Selection sel) {
  for (;;) {
    Solution s = SolveOnce(rows, excluded, sel.flags);
    if (s.rank == sel.solved || sel.dropped >= kParameterCount) return {s, sel};
    --sel.solved;
    ++sel.dropped;
    // From the angle defaults (6 solved, 2 dropped) a shortfall gives 5 and 3, and entry 3 of the
    // drop order clears the flag of parameter 5.
    sel.flags[kParameterDropOrder[sel.dropped - 1] - 1] = 0;
    if (sel.solved < 1) return {SolveOnce(rows, excluded, sel.flags), sel};
  }
}

// Rows whose residual the solution moved by `limit` or more (an excluded row counts as zero).
int LargeChanges(const std::vector<DerivativeRecord>& rows, const FitResult& fit, double limit) {
  int count = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const double r = fit.excluded[k] ? 0.0 : rows[k].residual;
    if (std::fabs(fit.post_fit[k] - r) >= limit) ++count;
  }
  return count;
}

}  // namespace

bool FitsMeanAnomalyOnly(const std::vector<DerivativeRecord>& rows, double mean_motion) {
  // The size test comes first, so an empty set never reaches front() or back(). The span test
  // relies on rows in time order: at 13 revolutions a day the limit is 1.3 / 13 = 0.1 day.
  if (rows.size() < 11) return true;
  return rows.back().time - rows.front().time < kSpanRevolutions / mean_motion;
}

Selection Selection::MeanAnomalyOnly() {
  Selection s;
  s.flags[3] = 1;
  s.solved = 1;
  // Parameter 4 is last in the drop order, so the seven entries before it count as given up.
  s.dropped = 7;
  return s;
}

Selection Selection::Defaults(int kind) {
  Selection s;
  const int count = kind == 0 ? 6 : 7;
  for (int j = 0; j < count; ++j) s.flags[j] = 1;
  s.solved = count;
  s.dropped = kParameterCount - count;
  return s;
}

int ObservationsInUse(const FitResult& fit, bool ranges) {
  return ranges ? fit.rows_in_use : AngularObservationsInUse(fit.excluded);
}

PreFitStatistics PreFit(const std::vector<DerivativeRecord>& rows) {
  const double m = static_cast<double>(rows.size());
  double sum = 0.0;
  for (const DerivativeRecord& r : rows) sum += r.residual;
  const double mean = sum / m;
  double ss = 0.0;
  for (const DerivativeRecord& r : rows) ss += (r.residual - mean) * (r.residual - mean);
  // Residuals 1 and 3 give mean 2 and sqrt(2 / 1) = 1.41; a single row would divide zero by zero.
  return {mean, std::sqrt(ss / (m - 1.0))};
}

FitResult FitParameters(const std::vector<DerivativeRecord>& rows, Selection selection, int kind,
                        double inclination_limit) {
  FitResult out;
  const std::size_t m = rows.size();
  out.excluded.assign(m, false);
  out.rows_in_use = static_cast<int>(m);
  const std::size_t n_obs = kind == 1 ? m : m / 2;
  for (;;) {
    Solved solved = Solve(rows, out.excluded, selection);
    out.events.push_back({false, solved.solution, 0, 0, 0.0});
    const auto& x = solved.solution.corrections;
    if (std::fabs(x[0]) > kMeanMotionLimit || std::fabs(x[1]) > kEccentricityLimit ||
        std::fabs(x[2]) > inclination_limit) {
      solved = Solve(rows, out.excluded, Selection::MeanAnomalyOnly());
      out.events.push_back({false, solved.solution, 0, 0, 0.0});
    }
    // The next sweep starts from this selection, so a fall-back to the mean anomaly stays in force
    // after rows are excluded.
    selection = solved.selection;
    const Solution& s = solved.solution;
    out.solution = s;
    out.selection = selection;

    out.post_fit.assign(m, 0.0);
    for (std::size_t k = 0; k < m; ++k) {
      if (out.excluded[k]) continue;
      double v = rows[k].residual;
      for (int j = 0; j < kParameterCount; ++j) {
        // Dividing by the scale recovers the solution component the partials belong to: a partial
        // of 2 and a correction of 3e-9 rad/s take 2 * 300 = 600 off the residual.
        v -= rows[k].partials[j] * selection.flags[j] * s.corrections[j] / kParameterScales[j];
      }
      out.post_fit[k] = v;
    }
    out.first_min = out.second_min = 1e6;
    out.first_max = out.second_max = -1e6;
    double sum = 0.0;
    if (kind == 1) {
      for (std::size_t k = 0; k < n_obs; ++k) {
        out.first_min = std::min(out.first_min, out.post_fit[k]);
        out.first_max = std::max(out.first_max, out.post_fit[k]);
        sum += out.post_fit[k];
      }
    } else {
      for (std::size_t k = 0; k < 2 * n_obs; ++k) {
        // The index counts from 0, so an even k is an odd row in the report's numbering.
        double& lo = k % 2 == 0 ? out.first_min : out.second_min;
        double& hi = k % 2 == 0 ? out.first_max : out.second_max;
        lo = std::min(lo, out.post_fit[k]);
        hi = std::max(hi, out.post_fit[k]);
        sum += out.post_fit[k];
      }
    }
    out.mean = m > 0 ? sum / static_cast<double>(m) : 0.0;
    double ss = 0.0;
    for (std::size_t k = 0; k < m; ++k)
      ss += (out.post_fit[k] - out.mean) * (out.post_fit[k] - out.mean);
    // With 20 rows and rank 6 the divisor is 14; with 6 rows it would be 0, and 1 is used.
    const long div = static_cast<long>(m) - s.rank;
    out.sigma = std::sqrt(ss / static_cast<double>(div >= 2 ? div : 1));

    // Rejection at five sigma. At a zero sigma every row would meet the test, and a sweep that
    // took every remaining row would leave nothing to fit: neither is applied.
    const double limit = 5.0 * out.sigma;
    if (!(out.sigma > 0.0)) return out;
    // Rows are collected before any is excluded, so the whole sweep is judged by one limit and can
    // still be refused as a whole.
    std::vector<std::size_t> reject;
    for (std::size_t k = 0; k < m; ++k) {
      if (!out.excluded[k] && std::fabs(out.post_fit[k]) >= limit) reject.push_back(k);
    }
    if (reject.empty() || static_cast<int>(reject.size()) >= out.rows_in_use) {
      out.large_changes = LargeChanges(rows, out, limit);
      return out;
    }
    int count = 0;
    for (std::size_t k : reject) {
      out.excluded[k] = true;
      --out.rows_in_use;
      out.events.push_back({true, {}, ++count, static_cast<int>(k + 1), rows[k].residual});
      // LargeChanges takes an excluded row as zero, so its post-fit value must be zero too or the
      // row would count as changed.
      out.post_fit[k] = 0.0;
    }
    out.large_changes = LargeChanges(rows, out, limit);
  }
}

}  // namespace zelmor::improve
