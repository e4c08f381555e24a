#include "ephemlib/run_notes.h"

#include <algorithm>

#include "common/fields.h"
#include "ephemlib/calendar.h"

namespace zelmor::ephemlib {
namespace {

std::string DayText(double mjd) {
  const CalendarTime c = MjdToCalendar(mjd);
  return FormatInt(c.day, 2) + "." + FormatInt(c.month, 2) + "." + FormatInt(c.year, 4);
}

}  // namespace

std::vector<std::string> EarthRotationNotes(const EarthRotationTable& table, UniversalTime start,
                                            UniversalTime end) {
  // The rows run to the end of the last day.
  const double last = end.mjd + 1.0;
  if (table.rows().empty()) {
    return {" no Earth rotation table: the rows are turned without UT1 and the pole"};
  }
  const double first = table.rows().front().mjd;
  const double reach = *table.End();
  if (first <= start.mjd && reach >= last) return {};
  if (reach <= start.mjd || first >= last) {
    return {" no Earth rotation values for these days: the table " +
                (reach <= start.mjd ? "ends " + DayText(reach) : "begins " + DayText(first)) + ";",
            " the rows are turned without UT1 and the pole"};
  }
  const double from = std::max(start.mjd, first);
  const double to = std::min(last, reach);
  return {" Earth rotation values only from " + DayText(from) + " to " + DayText(to) + ";",
          " the other rows are turned without UT1 and the pole"};
}

std::vector<std::string> RunNotes(const EarthRotationTable& table, UniversalTime start,
                                  UniversalTime end, const RefractionParameters& weather) {
  std::vector<std::string> notes = EarthRotationNotes(table, start, end);
  for (std::string& line : WeatherWarnings(weather)) notes.push_back(std::move(line));
  return notes;
}

}  // namespace zelmor::ephemlib
