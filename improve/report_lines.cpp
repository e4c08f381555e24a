/*
 * Turns results that are already computed into fixed-width text lines and prints nothing itself.
 * The functions share no state and can be called in any order; each returns strings and leaves the
 * output to its caller. The columns come from the literal labels together with the widths passed
 * to the formatting helpers, so a change to either shifts the layout.
 */
#include "improve/report_lines.h"

#include <cmath>

#include "common/fields.h"
#include "common/time.h"

namespace zelmor::improve {

std::vector<std::string> SolutionLines(const Solution& s, bool pass_labels) {
  std::string order;
  for (int j : s.order) order += FormatInt(j, 5);
  const auto& x = s.corrections;
  auto e = [](double v) { return FormatScientific(v, 15, 3); };
  std::vector<std::string> lines;
  // With `pass_labels` the seventh correction is shown divided by 2 pi and the eighth is left out;
  // the other layout prints both undivided.
  if (pass_labels) {
    lines = {" Rank of Matrix =" + FormatInt(s.rank, 5),
             "   Vectors  --> " + order,
             "  Corrections to orbital Elements :",
             "  <   n  e  i   > :" + e(x[0]) + e(x[1]) + e(x[2]),
             "  <   l  g  h   > :" + e(x[3]) + e(x[4]) + e(x[5]),
             "  < d/dt(dM/dt) > :" + e(x[6] / kTwoPi)};
  } else {
    lines = {
        " Rank of Matrix =" + FormatInt(s.rank, 5) + "  Vectors  --> " + order,
        "  Corrections to orbital Elements :", "  <  n  e  i  > :" + e(x[0]) + e(x[1]) + e(x[2]),
        "  <  l  g  h  > :" + e(x[3]) + e(x[4]) + e(x[5]), "  <   ct  cr  > :" + e(x[6]) + e(x[7])};
  }
  return lines;
}

std::string ExclusionLine(const FitEvent& e) {
  return FormatInt(e.sweep_count, 5) + " point excluded" + FormatInt(e.row, 6) + "  value" +
         FormatFixed(e.residual, 15, 3);
}

std::vector<std::string> AngleResidualLines(const FitResult& fit) {
  const std::string indent(15, ' ');
  return {indent + "              alfa   -" + FormatFixed(fit.first_min, 10, 2) + " : " +
              FormatFixed(fit.first_max, 10, 2),
          indent + "             delta   -" + FormatFixed(fit.second_min, 10, 2) + " : " +
              FormatFixed(fit.second_max, 10, 2),
          indent + "standard deviation   -" + FormatFixed(fit.sigma, 11, 3) + "   ArcSec"};
}

std::string DayAndTime(double mjd) {
  constexpr long kHundredthsPerDay = 8640000;
  // `floor` keeps the fraction of the day non-negative before day zero too: -0.25 gives day -1 and
  // 18 hours.
  long day = static_cast<long>(std::floor(mjd));
  long hundredths = std::lround((mjd - static_cast<double>(day)) * kHundredthsPerDay);
  // Rounding can reach a full day: a fraction of 0.999999999 gives 8640000 hundredths, which must
  // become 0:00:00.00 of the next day, not hour 24.
  if (hundredths >= kHundredthsPerDay) {
    hundredths -= kHundredthsPerDay;
    ++day;
  }
  // An hour is 360000 hundredths and a minute 6000, so 4503750 splits into 12 h, 30 min and 37.50
  // s.
  return FormatInt(day, 10) + " " + FormatInt(hundredths / 360000, 4) +
         FormatInt(hundredths / 6000 % 60, 4) +
         FormatFixed(static_cast<double>(hundredths % 6000) / 100.0, 7, 2);
}

std::vector<std::string> PreFitLines(bool ranges, int rows, double mean, double rms) {
  std::vector<std::string> lines = FormatResidualSummary(ranges, rows, mean, rms);
  return lines;
}

}  // namespace zelmor::improve
