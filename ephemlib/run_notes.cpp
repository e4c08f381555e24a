/*
 * Compares the first and last dates of the Earth rotation table with the span of the rows and
 * words the result as text lines. EarthRotationNotes puts the table's own reading notes first and
 * returns early when the table serves no row; otherwise start and end are tested separately, so
 * one run can get both notes. RunNotes adds the weather warnings after them.
 */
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
  std::vector<std::string> notes;
  for (const std::string& note : table.Notes(start, UniversalTime{last}))
    notes.push_back(" " + note);
  // Has to come before front() below, which needs at least one row.
  if (table.rows().empty()) {
    notes.push_back(" no Earth rotation table: the rows are turned without UT1 and the pole");
    return notes;
  }
  const double first = table.rows().front().mjd();
  const double final_line = *table.LastDate();
  // With `end` at 60000, `last` is 60001, and a table beginning at 60001 serves no row.
  if (first >= last) {
    notes.push_back(" no Earth rotation values for these days: the table begins " + DayText(first) +
                    ";");
    notes.push_back(" the rows are turned without UT1 and the pole");
    return notes;
  }
  if (first > start.mjd) {
    notes.push_back(" Earth rotation values only from " + DayText(first) + ";");
    notes.push_back(" the rows before are turned without UT1 and the pole");
  }
  // After its last line the table's last values hold, however far: the rows are turned with
  // them, which is said with the date of that line.
  if (final_line < last) {
    // For days 60000 to 60002 `last` is 60003: a table ending at 60000 holds for all the rows, one
    // ending at 60001 for the later ones.
    notes.push_back(" Earth rotation table to " + DayText(final_line) +
                    (final_line <= start.mjd ? ": last values held for all the rows"
                                             : ": last values held for the later rows"));
  }
  return notes;
}

std::vector<std::string> RunNotes(const EarthRotationTable& table, UniversalTime start,
                                  UniversalTime end, const RefractionParameters& weather) {
  std::vector<std::string> notes = EarthRotationNotes(table, start, end);
  for (std::string& line : WeatherWarnings(weather)) notes.push_back(std::move(line));
  return notes;
}

}  // namespace zelmor::ephemlib
