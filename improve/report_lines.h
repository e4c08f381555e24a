#pragma once
// Lines that the correction step and the accuracy evaluation both print.

#include <string>
#include <vector>

#include "improve/least_squares.h"

namespace zelmor::improve {

/// The solve block: rank, column order and the eight corrections.
std::vector<std::string> SolutionLines(const Solution& s, bool with_pass_labels);
/// An excluded row.
std::string ExclusionLine(const FitEvent& e);
/// The extremes of the fitted right ascension and declination residuals and their standard
/// deviation, arcseconds, as the reports of angular observations show them.
std::vector<std::string> AngleResidualLines(const FitResult& fit);
/// The day (10 columns), hour and minute (4 each) and seconds (7:2) of an MJD, the time rounded
/// to the hundredth of a second first so that 59.996 s carries into the minute.
std::string DayAndTime(double mjd);
/// The pre-fit mean and root mean square of the residuals (kinds 0 and 1).
std::vector<std::string> PreFitLines(bool ranges, int rows, double mean, double rms);

}  // namespace zelmor::improve
