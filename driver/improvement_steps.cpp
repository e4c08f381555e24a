/*
 * Answers the small questions of the orbit improvement from report lines, table values and file
 * times, without drawing anything. The functions keep no state and do not call each other; a value
 * that cannot be had comes back as nothing, zeros or false.
 */
#include "driver/improvement_steps.h"

#include "common/fields.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "driver/astro.h"
#include "platform/file_services.h"

namespace zelmor::driver {

// The first line with "Root" decides alone: if its field is blank or the line ends before column
// 53, the result is nothing and later lines are not tried.
std::optional<double> ReadRoundRms(const TextFile& report) {
  for (const auto& line : report.lines) {
    if (line.find("Root") == std::string::npos) continue;
    std::string field = line.size() > 52 ? line.substr(52, 12) : std::string();
    // A blank field is no value; ParseReportedRms would read its blanks as zeros.
    if (field.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    // Wraps the one line as a report of its own, so that the parser reads the same line whose
    // field was checked here.
    return ParseReportedRms(TextFile{report.name, {line}});
  }
  return std::nullopt;
}

// The rows follow the screen's order and kAccuracyTableOrder gives each row's place among the
// flags. An answer other than a capital 'Y' counts as no.
ParameterFlags SelectionOfAnswers(const std::array<char, 8>& answers) {
  ParameterFlags flags{};
  for (std::size_t row = 0; row < answers.size(); ++row) {
    flags[static_cast<std::size_t>(kAccuracyTableOrder[row])] = answers[row] == 'Y' ? 1 : 0;
  }
  return flags;
}

std::array<char, 8> AnswersOfTable(const AccuracyTable& table) {
  std::array<char, 8> answers{};
  for (std::size_t row = 0; row < answers.size(); ++row) {
    answers[row] = table.rows[row].flag == 1 ? 'Y' : 'N';
  }
  return answers;
}

TableResiduals ResidualsOfTable(const AccuracyTable& table) {
  if (!table.residuals) return {};
  const std::array<double, 5>& r = *table.residuals;
  return {r[0], r[1], r[2], r[3], r[4]};
}

bool DifferencesOlderThanTheory(const std::string& code, const std::string& observation_file) {
  auto terms = FindFile(SatelliteFileName("SThr", code, ".seq"));
  auto observations = FindFile(observation_file);
  if (!terms || !observations) return false;
  auto term_stamp = platform::FileTimeStamp(*terms);
  auto observation_stamp = platform::FileTimeStamp(*observations);
  // Equal times count as up to date, and so does a missing file or time stamp.
  return term_stamp && observation_stamp && *term_stamp > *observation_stamp;
}

std::string ImportSummary(int count, double first_mjd, double last_mjd) {
  CalendarDate a = MjdToDate(first_mjd);
  // The end is printed as the day after: a last observation on 30 April shows as 1 May.
  CalendarDate b = MjdToDate(last_mjd + 1.0);
  return "there are " + FormatInt(count, 4) + "  observations ," + "   from " +
         FormatInt(a.day, 3) + FormatInt(a.month, 3) + FormatInt(a.year, 5) + " ,   to " +
         FormatInt(b.day, 3) + FormatInt(b.month, 3) + FormatInt(b.year, 5);
}

}  // namespace zelmor::driver
