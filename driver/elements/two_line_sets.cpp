#include "driver/elements/two_line_sets.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/fields.h"
#include "common/time.h"
#include "driver/astro.h"
#include "driver/kit/screen_kit.h"

namespace zelmor::driver {
namespace {

std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
  std::string out = first <= line.size() ? line.substr(first - 1, last - first + 1) : std::string();
  out.resize(last - first + 1, ' ');
  return out;
}

long DigitsAsNumber(const std::string& text) {
  long value = 0;
  for (char c : text) value = value * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
  return value;
}

bool Starts(const std::string& line, const char* prefix) {
  return line.rfind(prefix, 0) == 0;
}

std::string SuppliedName(const TwoLineSet& set, const std::vector<SatelliteNameRecord>& names) {
  std::string line1 = set.line1;
  line1.resize(std::max<std::size_t>(line1.size(), 17), ' ');
  if (line1[9] == ' ' && line1[10] == ' ') line1.replace(9, 6, Columns(line1, 3, 8));
  std::string name = Columns(line1, 10, 17);
  if (name.substr(0, 2) == "  ") name = Columns(line1, 3, 8);
  const long number = DigitsAsNumber(Columns(line1, 3, 7));
  for (const SatelliteNameRecord& record : names) {
    if (record.number == number) {
      name += " " + record.name;
      break;
    }
  }
  return name;
}

// The international designator of line 1 (columns 10-17): the year's two digits, the launch's
// three and one to three letters of the piece. Empty for anything else, and for the catalogue
// number that a repaired file holds there in place of a designator it lacked.
std::string Designator(const std::string& line1) {
  const std::string field = Columns(line1, 10, 17);
  if (field.substr(0, 6) == Columns(line1, 3, 8)) return {};
  std::string text = TrimBlanks(field);
  if (text.size() < 6 || text.size() > 8 || text.size() != field.find_last_not_of(' ') + 1) {
    return {};
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i < 5 ? (c < '0' || c > '9') : (c < 'A' || c > 'Z')) return {};
  }
  return text;
}

// A number read after leading blanks up to the next blank, from column `from` (0-based); the
// column after it is returned in `end`.
std::optional<double> NextNumber(const std::string& line, std::size_t from, std::size_t& end) {
  std::size_t a = line.find_first_not_of(' ', from);
  if (a == std::string::npos) return std::nullopt;
  std::size_t b = line.find(' ', a);
  if (b == std::string::npos) b = line.size();
  end = b;
  try {
    return ParseRealField(std::string_view(line).substr(a, b - a), 0);
  } catch (const FieldError&) {
    return std::nullopt;
  }
}

// A line of a set has 69 columns, the last the sum of the digits of the others (a minus sign
// counting one) modulo 10. A line cut short, edited or damaged in transit is refused, rather than
// read with its missing fields taken for defaults.
void CheckTwoLineLine(const std::string& line, const std::string& file, int number) {
  if (line.find('\t') != std::string::npos) throw InputError(file, number, "the line holds a tab");
  if (TrimBlanks(line).size() < 69) throw InputError(file, number, "the line is cut short");
  int sum = 0;
  for (std::size_t k = 0; k < 68; ++k) {
    const char c = line[k];
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') ++sum;
  }
  if (line[68] != static_cast<char>('0' + sum % 10))
    throw InputError(file, number,
                     std::string("the checksum is ") + line[68] + ", the line sums to " +
                         std::to_string(sum % 10));
}

}  // namespace

std::vector<SatelliteNameRecord> ParseSatelliteNames(const TextFile& file) {
  std::vector<SatelliteNameRecord> records;
  for (const std::string& line : file.lines) {
    if (line.size() < 2) continue;
    records.push_back({DigitsAsNumber(Columns(line, 2, 6)), TrimBlanks(Columns(line, 16, 35))});
  }
  return records;
}

std::vector<TwoLineSet> ReadTwoLineSets(const TextFile& file,
                                        const std::vector<SatelliteNameRecord>& names) {
  std::vector<TwoLineSet> sets;
  std::optional<std::string> pending;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    if (!Starts(line, "1 ")) {
      pending = line;
      continue;
    }
    std::size_t j = i + 1;
    while (j < file.lines.size() && !Starts(file.lines[j], "2 ")) ++j;
    if (j >= file.lines.size()) break;
    TwoLineSet set;
    set.line1 = line;
    set.line2 = file.lines[j];
    set.line_number = static_cast<int>(i) + 1;
    if (pending && !Starts(*pending, "2 ")) {
      set.name_line = *pending;
    } else {
      set.named = false;
      set.name_line = SuppliedName(set, names);
    }
    sets.push_back(std::move(set));
    pending.reset();
    i = j;
  }
  return sets;
}

std::optional<int> FindSetByName(const std::vector<TwoLineSet>& sets, const std::string& pattern,
                                 int after) {
  for (int k = std::max(after, 0); k < static_cast<int>(sets.size()); ++k) {
    std::string name = sets[static_cast<std::size_t>(k)].name_line.substr(0, 15);
    for (char& c : name) c = UpperCase(c);
    if (name.find(pattern) != std::string::npos) return k + 1;
  }
  return std::nullopt;
}

ConvertedSet ConvertNoradSet(const TwoLineSet& set, const std::string& file) {
  ConvertedSet out;
  MeanElements& e = out.elements;
  std::string name_line = set.name_line;
  const bool short_line = name_line.size() < 36;
  name_line.resize(std::max<std::size_t>(name_line.size(), 69), ' ');
  // Three-line files mark the name line with "0 "; the mark is no part of the name.
  const bool marked = Starts(name_line, "0 ") && name_line.find_first_not_of(' ', 2) < 69;
  e.name = name_line.substr(marked ? 2 : 0, 14);
  e.magnitude = 99.0;
  if (!short_line) {
    try {
      const double m = ParseRealField(Columns(name_line, 31, 35), 0);
      if (Columns(name_line, 31, 35).find_first_not_of(' ') != std::string::npos) e.magnitude = m;
    } catch (const FieldError&) {
    }
  }
  const std::string& l1 = set.line1;
  const std::string& l2 = set.line2;
  const int n1 = set.line_number;
  const int n2 = set.line_number + 1;
  CheckTwoLineLine(l1, file, n1);
  CheckTwoLineLine(l2, file, n2);
  e.designator = Designator(l1);
  int year = 0;
  double day = 0.0;
  try {
    year = static_cast<int>(ParseIntField(Columns(l1, 19, 20)));
    day = ParseRealField(Columns(l1, 21, 32), 0);
  } catch (const FieldError&) {
    throw InputError(file, n1, "the epoch (columns 19-32) is no date");
  }
  year += year <= 50 ? 2000 : 1900;
  // Day 366 is a day of a leap year only; in a common year it would be 1 January of the next.
  const bool leap = DaysInMonth(2, year) == 29;
  if (day < 1.0 || day >= (leap ? 367.0 : 366.0)) {
    throw InputError(file, n1,
                     "the epoch (columns 19-32) is no date: " + std::to_string(year) + " has " +
                         (leap ? "366" : "365") + " days");
  }
  e.epoch_mjd = CalendarToMjd(31, 12, year - 1) + day;
  std::size_t end = 0;
  const std::optional<double> derivative = l1.size() > 33 ? NextNumber(l1, 33, end) : std::nullopt;
  if (!derivative) throw InputError(file, n1, "the derivative of the mean motion is no number");
  e.drift = *derivative;

  // Line 2: "2", the catalogue number, inclination, node, the eccentricity's digits, perigee,
  // mean anomaly and the mean motion.
  std::size_t pos = 0;
  for (int skip = 0; skip < 2; ++skip) {
    const std::size_t a = l2.find_first_not_of(' ', pos);
    if (a == std::string::npos) throw InputError(file, n2, "line 2 is incomplete");
    pos = l2.find(' ', a);
    if (pos == std::string::npos) throw InputError(file, n2, "line 2 is incomplete");
  }
  auto number = [&](const char* what) {
    const std::optional<double> v = NextNumber(l2, pos, pos);
    if (!v) throw InputError(file, n2, std::string(what) + " is no number");
    return *v;
  };
  e.inclination = number("the inclination");
  e.node = number("the node");
  std::string ecc = l2.size() > pos ? l2.substr(pos, 8) : std::string();
  ecc.resize(8, ' ');
  ecc[0] = '.';
  if (ecc.find_first_not_of("0123456789", 1) != std::string::npos)
    throw InputError(file, n2, "the eccentricity is not seven digits");
  e.eccentricity = ParseRealField(ecc, 0);
  pos += 8;
  e.perigee = number("the argument of perigee");
  const double anomaly = number("the mean anomaly");
  e.mean_anomaly = anomaly / 360.0;
  std::string motion = l2.size() > pos ? l2.substr(pos, 12) : std::string();
  motion.resize(12, ' ');
  try {
    e.mean_motion = ParseRealField(motion, 0);
  } catch (const FieldError&) {
    throw InputError(file, n2, "the mean motion is no number");
  }
  if (!(e.mean_motion > 0.0)) throw InputError(file, n2, "the mean motion is not positive");
  out.values = {FormatFixed(e.epoch_mjd, 13, 6),    FormatFixed(e.perigee, 13, 6),
                FormatFixed(e.node, 13, 6),         FormatFixed(e.inclination, 13, 6),
                FormatFixed(e.eccentricity, 13, 9), FormatFixed(e.mean_anomaly, 13, 8),
                FormatFixed(e.mean_motion, 13, 8),  FormatFixed(e.drift, 13, 9)};
  return out;
}

}  // namespace zelmor::driver
