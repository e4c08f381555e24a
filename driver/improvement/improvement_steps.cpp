/*
 * Turns the rows and print files that the computing programs leave into the figures and choices
 * the improvement works with. After the passes, MeasureSavedElements takes the rank from
 * ReportedRank, hands it to SpreadOfResiduals with the rows, and judges the fit by the sigma that
 * comes back; initial vectors go through SpreadOfVectorResiduals instead. AnswersOfTable and
 * SelectionOfAnswers stand on either side of the operator's Y/N choice. No state is kept between
 * calls, and only the staleness check looks at the disk, so it has to run before the passes use
 * the differences.
 */
#include "driver/improvement/improvement_steps.h"

#include <algorithm>
#include <cmath>

#include "common/fields.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "driver/astro.h"
#include "platform/file_services.h"

namespace zelmor::driver {

// The first line holding "Root" decides alone: later ones are not looked at, even when its field
// is blank.
std::optional<double> ReadRoundRms(const TextFile& report) {
  for (const auto& line : report.lines) {
    if (line.find("Root") == std::string::npos) continue;
    // The length test comes first because substr throws when its start lies past the end of the
    // line.
    std::string field = line.size() > 52 ? line.substr(52, 12) : std::string();
    // A blank field is no value; ParseReportedRms would read its blanks as zeros.
    if (field.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    return ParseReportedRms(TextFile{report.name, {line}});
  }
  return std::nullopt;
}

// Answers come in the order of the table's rows, flags go out in the order of the parameters, with
// kAccuracyTableOrder mapping one to the other. Any answer but 'Y' leaves the parameter out.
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

// Repeats the spread, dropping residuals of five sigma or more, until none is left to drop. A
// dropped row still counts in m and enters as zero. With 99 zeros, one residual of 100 and rank 0,
// the mean is 1 and sigma about 9.95, so the 100 goes; the next sigma is 0 and 99 rows stay in
// use.
std::optional<ResidualSpread> SpreadOfResiduals(const std::vector<DerivativeRecord>& rows,
                                                bool angles, int rank) {
  const std::size_t m = rows.size();
  if (m < 2) return std::nullopt;
  std::vector<bool> excluded(m, false);
  ResidualSpread out;
  out.rows_in_use = static_cast<int>(m);
  for (;;) {
    double sum = 0.0;
    for (std::size_t k = 0; k < m; ++k) sum += excluded[k] ? 0.0 : rows[k].residual;
    const double mean = sum / static_cast<double>(m);
    double ss = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
      const double v = excluded[k] ? 0.0 : rows[k].residual;
      ss += (v - mean) * (v - mean);
    }
    // Fewer than two degrees of freedom divide by 1: 6 rows at rank 8 would otherwise put a
    // negative number under the root.
    const long div = static_cast<long>(m) - rank;
    out.sigma = std::sqrt(ss / static_cast<double>(div >= 2 ? div : 1));
    // Written as a negation so that a NaN sigma ends the loop too.
    if (!(out.sigma > 0.0)) break;
    std::vector<std::size_t> reject;
    for (std::size_t k = 0; k < m; ++k) {
      if (!excluded[k] && std::fabs(rows[k].residual) >= 5.0 * out.sigma) reject.push_back(k);
    }
    // A round that would reject every remaining row is not applied, and its sigma stands.
    if (reject.empty() || static_cast<int>(reject.size()) >= out.rows_in_use) break;
    for (std::size_t k : reject) excluded[k] = true;
    out.rows_in_use -= static_cast<int>(reject.size());
  }
  out.first_min = out.second_min = 1e6;
  out.first_max = out.second_max = -1e6;
  for (std::size_t k = 0; k < m; ++k) {
    const double v = excluded[k] ? 0.0 : rows[k].residual;
    // Angular rows alternate between the two coordinates, so at least two rows give each a range.
    const bool second = angles && k % 2 == 1;
    double& lo = second ? out.second_min : out.first_min;
    double& hi = second ? out.second_max : out.first_max;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  out.observations_in_use = angles ? AngularObservationsInUse(excluded) : out.rows_in_use;
  if (!angles) {
    out.second_min = out.first_min;
    out.second_max = out.first_max;
  }
  return out;
}

// Each vector takes six rows, three of position and then three of velocity; an incomplete last
// group is ignored, so 14 rows make 2 vectors.
std::optional<VectorSpread> SpreadOfVectorResiduals(const std::vector<DerivativeRecord>& rows) {
  const std::size_t vectors = rows.size() / 6;
  if (vectors == 0) return std::nullopt;
  VectorSpread out;
  out.vectors = static_cast<int>(vectors);
  for (std::size_t kind = 0; kind < 2; ++kind) {
    double sum = 0.0;
    for (std::size_t v = 0; v < vectors; ++v) {
      for (std::size_t j = 0; j < 3; ++j) sum += rows[6 * v + 3 * kind + j].residual;
    }
    const double mean = sum / static_cast<double>(3 * vectors);
    double ss = 0.0;
    for (std::size_t v = 0; v < vectors; ++v) {
      for (std::size_t j = 0; j < 3; ++j) {
        const double d = rows[6 * v + 3 * kind + j].residual - mean;
        ss += d * d;
      }
    }
    const double spread =
        std::sqrt(ss / static_cast<double>(std::max<std::size_t>(3 * vectors - 1, 1)));
    (kind == 0 ? out.position : out.velocity) = spread;
  }
  return out;
}

// The last readable rank wins; without one the result is 0, and SpreadOfResiduals then divides by
// the full row count.
int ReportedRank(const TextFile& report) {
  int rank = 0;
  for (const auto& line : report.lines) {
    const std::size_t at = line.find("Rank of Matrix =");
    if (at == std::string::npos) continue;
    try {
      rank = std::stoi(line.substr(at + 16, 5));
    } catch (const std::exception&) {
      // A field that does not read leaves the rank found before.
    }
  }
  return rank;
}

// A solved coefficient takes precedence over the undetermined message; a held acceleration alone
// reports nothing.
std::optional<std::string> ReportedParameterChoice(const TextFile& report) {
  constexpr std::string_view kDetermined = "the ranges determine the reflectance coefficient:";
  std::optional<std::string> coefficient;
  bool held = false, undetermined = false;
  for (const auto& line : report.lines) {
    if (const std::size_t at = line.find(kDetermined); at != std::string::npos) {
      coefficient = line.substr(at + kDetermined.size());
    }
    held = held || line.find("the acceleration is held at") != std::string::npos;
    undetermined =
        undetermined || line.find("these vectors do not determine it") != std::string::npos;
  }
  if (coefficient) {
    return "     reflectance solved for too:" + *coefficient +
           (held ? ", the acceleration held" : "");
  }
  if (undetermined) return "     the acceleration held: these vectors do not determine it";
  return std::nullopt;
}

// A missing file or time stamp counts as not older, as do equal stamps, so RunRound then goes on
// without running Zelmor04.
bool DifferencesOlderThanTheory(const std::string& code, const std::string& observation_file) {
  auto terms = FindFile(SatelliteFileName("SThr", code, ".seq"));
  auto observations = FindFile(observation_file);
  if (!terms || !observations) return false;
  auto term_stamp = platform::FileTimeStamp(*terms);
  auto observation_stamp = platform::FileTimeStamp(*observations);
  return term_stamp && observation_stamp && *term_stamp > *observation_stamp;
}

std::string ImportSummary(int count, double first_mjd, double last_mjd) {
  CalendarDate a = MjdToDate(first_mjd);
  // The closing date is the day after the last observation: one on 14 March prints as 15 March.
  CalendarDate b = MjdToDate(last_mjd + 1.0);
  return "there are " + FormatInt(count, 4) + "  observations ," + "   from " +
         FormatInt(a.day, 3) + FormatInt(a.month, 3) + FormatInt(a.year, 5) + " ,   to " +
         FormatInt(b.day, 3) + FormatInt(b.month, 3) + FormatInt(b.year, 5);
}

}  // namespace zelmor::driver
