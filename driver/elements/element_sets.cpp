/*
 * Turns the eight value texts of an orbit set, read from a catalogue or typed, into checked
 * numbers, and a draconic set further into SAO mean elements. ParseCatalogue cuts a file into
 * entries of raw text; the parser of the format then has NumbersOf convert and check each value.
 * Typed texts go through ValueTextFault, which shares Numbers and ValueOutOfRange with that path,
 * so both keep the same limits. FormatCatalogueBlock writes the layout that ParseCatalogue reads,
 * so the two change together. A value's position, 0 to 7, ties labels, limits and parsers to each
 * other.
 */
#include "driver/elements/element_sets.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>
#include <utility>

#include "common/earth_model.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/time.h"
#include "driver/astro.h"
#include "driver/kit/screen_kit.h"

namespace zelmor::driver {
namespace {

// One row for each ElementFormat, at the enum value less one. The order within a row is the order
// of the values in a catalogue block, and ValueOutOfRange and the three parsers address values by
// that position, so moving a label means moving its index there too.
const std::array<ValueTexts, 6> kLabels = {{
    {"  Day Month Year    ", " h m sec  in  UTC   ", " Drac.Period in min ", "  change of Period  ",
     "    i   in degree   ", " Node   in degree   ", "    l=e*cos(omega)  ",
     "    h=e*sin(omega)  "},
    {"   Epoch  in MJD    ", " omega  in degree   ", " Node   in degree   ", "    i   in degree   ",
     "    e               ", "    M   in rev.     ", "    n   in rev./day ",
     " d(d(M)/d(t))/d(t)) "},
    {"  Day Month Year    ", " h m sec  in M.D.T  ", "  change of Period  ", "    a   in km       ",
     "    e               ", "    i   in degree   ", " Node   in degree   ",
     " omega  in degree   "},
    {"  Year Month Day    ", " h m sec  in  GMT   ", " X - position in m  ", " Y - position in m  ",
     " Z - position in m  ", " X - velosity in m/s", " Y - velosity in m/s",
     " Z - velosity in m/s"},
    {" Year Day YYDDD.dddd", "    i  in degree    ", " Node   in degree   ", "    e               ",
     " omega  in degree   ", "    M   in rev.     ", "    n   in rev./day ",
     "    d(n)/d(t)       "},
    {"  Day Month Year    ", " h m sec  in UTC  ", "    a   in km       ", "    e               ",
     "    i   in degree   ", " Node   in degree   ", " omega  in degree   ",
     "    M   in degree   "},
}};

// Rows for the draconic, SAO and osculating formats, each in the order of the labels above. The
// texts have the form that is typed, so they can stand in for typed values.
const std::array<ValueTexts, 3> kExamples = {{
    {"  05  9  97         ", "  2  27  13.66      ", "    129.95249       ", "     -0.1727e-8     ",
     "     63.427         ", "     45.130         ", "    0.0664281       ",
     "   -0.0283981       "},
    {"   50685.0          ", "    129.95249       ", "     63.427         ", "     45.130         ",
     "    0.0664281       ", "    0.7283981       ", "   13.141582        ",
     "    2.3e-7          "},
    {"  05  9  97         ", "  2  27  13.66      ", "     -0.17e-8       ", "   8079.129         ",
     "    0.007516        ", "     82.227         ", "     15.066         ",
     "    110.028         "},
}};

// The numbers of a value text, separated by blanks; nothing when one is no number.
std::optional<std::vector<double>> Numbers(std::string_view text) {
  // An empty or blank text gives an empty list, not nullopt, so callers must look at the size as
  // well before they read the first number.
  std::vector<double> out;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) {
    try {
      out.push_back(ParseRealField(word, 0));
    } catch (const FieldError&) {
      // One bad word spoils the whole text: "12.5 abc" gives nothing rather than the single number
      // 12.5.
      return std::nullopt;
    }
  }
  return out;
}

bool IsWhole(double x) {
  // The bound of a million keeps a later cast to int within range, and a NaN fails both
  // comparisons. 5.0 passes, 5.5 and 2000000 do not.
  return std::fabs(x - std::round(x)) < 1e-9 && std::fabs(x) < 1e6;
}

// What no set of the format can hold at value `index`: a date or time that the calendar lacks
// (day 32, month 13, 25:61), an eccentricity outside [0, 1), an inclination outside [0, 180], a
// mean motion that is not positive. The text that says which; nothing when the values are sound.
std::optional<std::string> ValueOutOfRange(ElementFormat format, int index,
                                           const std::vector<double>& v) {
  // SAO and two-line sets hold their epoch in one number, so the date and time checks on values 0
  // and 1 pass them by.
  const bool calendar = format != ElementFormat::kSao && format != ElementFormat::kTwoLine;
  if (calendar && index == 0 && v.size() >= 3) {
    const bool year_first = format == ElementFormat::kInitialVectors;
    // Initial vectors write the year first, the other calendar formats the day first. The casts
    // rely on the caller having tested these numbers with IsWhole, which both callers do before
    // they come here.
    const int day = static_cast<int>(year_first ? v[2] : v[0]);
    const int year = static_cast<int>(year_first ? v[0] : v[2]);
    if (!IsCalendarDate(day, static_cast<int>(v[1]), year))
      return "is no calendar date: a day 1 to 28-31 of a month 1 to 12 is taken";
  }
  if (calendar && index == 1 && v.size() >= 3 &&
      !IsTimeOfDay(static_cast<int>(v[0]), static_cast<int>(v[1]), v[2])) {
    return "is no time of day: hours 0-23, minutes 0-59, seconds 0-60.99 are taken";
  }
  // Limits on a single number: `low` is always allowed, `high` is allowed unless high_open is set.
  // An eccentricity of 0 therefore passes and 1 does not, while an inclination of 180 passes.
  struct Bound {
    ElementFormat format;
    int index;
    double low, high;
    bool high_open;
    const char* what;
  };
  // The draconic format has no row for the eccentricity, because it is spread over two values, l
  // and h, and cannot be judged from one of them.
  static constexpr Bound kBounds[] = {
      {ElementFormat::kDraconic, 4, 0.0, 180.0, false,
       "the inclination is taken from 0 to 180 degrees"},
      {ElementFormat::kSao, 3, 0.0, 180.0, false, "the inclination is taken from 0 to 180 degrees"},
      {ElementFormat::kSao, 4, 0.0, 1.0, true,
       "the eccentricity is taken from 0 up to, not including, 1"},
      {ElementFormat::kOsculating, 4, 0.0, 1.0, true,
       "the eccentricity is taken from 0 up to, not including, 1"},
      {ElementFormat::kOsculating, 5, 0.0, 180.0, false,
       "the inclination is taken from 0 to 180 degrees"},
  };
  for (const Bound& b : kBounds) {
    if (b.format != format || b.index != index || v.empty()) continue;
    if (v[0] < b.low || v[0] > b.high || (b.high_open && v[0] == b.high)) return b.what;
  }
  // An epoch (MJD) beyond the calendar's dates could be shown and typed in no date field.
  if (format == ElementFormat::kSao && index == 0 && !v.empty() &&
      !(v[0] >= kFirstCalendarMjd && v[0] < kLastCalendarMjd + 1.0)) {
    // The last day counts to its end: 88127.9 is taken, 88128.0 is refused. Writing the test as a
    // negated range also refuses a NaN.
    return "the epoch lies outside 1.3.1900..28.2.2100 (MJD 15079..88127)";
  }
  // Above 17.05 revolutions a day the orbit's axis is shorter than the Earth's radius.
  if (format == ElementFormat::kSao && index == 6 && !v.empty() && !(v[0] > 0.0 && v[0] < 17.05))
    return "the mean motion is taken above 0 and below 17.05 revolutions a day";
  return std::nullopt;
}

// The values of line k of a block; the first `whole` of them must be whole numbers of a date or
// time (bounded, so that they fit an int), and all must lie where an orbit can have them.
std::vector<double> NumbersOf(ElementFormat format, const CatalogueEntry& entry, int k,
                              std::size_t count, const std::string& file, std::size_t whole = 0) {
  // The checks run in a fixed order: enough numbers, then whole ones, then the range. The range
  // check casts date and time parts to int, so it must not see them before the whole-number check.
  const std::optional<std::vector<double>> numbers =
      Numbers(entry.values[static_cast<std::size_t>(k)]);
  const int line = entry.lines[static_cast<std::size_t>(k)];
  auto fail = [&](const std::string& message) {
    if (line > 0) throw InputError(file, line, message);
    throw InputError(file, message);
  };
  const std::string value = "value " + std::to_string(k + 1) + " \"" +
                            TrimBlanks(entry.values[static_cast<std::size_t>(k)]) + "\"";
  // More numbers than `count` are let through, and the parsers read the leading ones.
  // ValueTextFault is stricter with typed text and wants the exact number.
  if (!numbers || numbers->size() < count) fail(value + " is no number");
  for (std::size_t i = 0; i < whole; ++i) {
    if (!IsWhole((*numbers)[i])) fail("value " + std::to_string(k + 1) + " is no date or time");
  }
  if (const std::optional<std::string> fault = ValueOutOfRange(format, k, *numbers)) {
    fail(value + ": " + *fault);
  }
  return *numbers;
}

}  // namespace

// The first six items stand in the order of the ElementFormat values, so item 1 is kDraconic and
// item 6 is kSpecial.
const std::array<std::string, 7>& FormatMenuItems() {
  static const std::array<std::string, 7> items = {" KOCMOC Draconic T  ", " SAO middle elem.   ",
                                                   " KOCMOC osc.elem.   ", " IRVs initial point ",
                                                   " NORAD elements     ", " Special Objects    ",
                                                   " to Exit programm   "};
  return items;
}

std::string FormatTitle(ElementFormat format) {
  switch (format) {
    case ElementFormat::kDraconic:
      return " KOCMOC Drac.P Format ";
    case ElementFormat::kSao:
      return "      SAO  Format     ";
    case ElementFormat::kOsculating:
      return "    KOCMOC  Format    ";
    case ElementFormat::kInitialVectors:
      return " IRVs initial point ";
    case ElementFormat::kTwoLine:
      return "   NORAD elements   ";
    case ElementFormat::kSpecial:
      return "  Special Objects   ";
  }
  return {};
}

const ValueTexts& FormatValueLabels(ElementFormat format) {
  // The enum starts at 1 and the table at 0, hence the subtraction; a value outside 1 to 6 would
  // index past the table.
  return kLabels[static_cast<std::size_t>(format) - 1];
}

const ValueTexts& FormatExampleValues(ElementFormat format) {
  const int k = static_cast<int>(format);
  // Formats without a row of their own get the SAO examples: kTwoLine is 5, fails the range test
  // and takes index 1.
  return kExamples[static_cast<std::size_t>(k >= 1 && k <= 3 ? k - 1 : 1)];
}

std::string CatalogueFileName(ElementFormat format) {
  switch (format) {
    case ElementFormat::kDraconic:
      return "KDrOne.tmp";
    case ElementFormat::kSao:
      return "SAO.Elm";
    default:
      return "KOCMOC.Elm";
  }
}

std::string CatalogueText(std::string_view line) {
  // Columns after the twentieth hold the label and are dropped here. Blanks around the text stay,
  // and they count when ParseCatalogue compares names.
  std::string text(line.substr(0, std::min<std::size_t>(line.size(), 20)));
  if (text.find_first_not_of(' ') == std::string::npos) return {};
  return text;
}

namespace {

constexpr std::string_view kNameLabel = "name of satellite";

// The name line of a block as the driver writes it: the name, then the label.
bool IsLabelledNameLine(std::string_view line) {
  // Must agree with FormatCatalogueBlock, which puts the label after the 20-column name and a gap
  // of blanks. The size test comes first because substr throws when it starts beyond the end of
  // the line.
  return line.size() > 20 && TrimBlanks(line.substr(20)) == kNameLabel;
}

}  // namespace

std::vector<CatalogueEntry> ParseCatalogue(const TextFile& file, ElementFormat format) {
  std::vector<CatalogueEntry> entries;
  // Index of the next unread line, shared by both lambdas: next_is_name_line looks ahead without
  // moving it, next_text moves it past the line it returns.
  std::size_t next = 0;
  // Whether the next line that is not blank starts a block of its own.
  auto next_is_name_line = [&] {
    for (std::size_t i = next; i < file.lines.size(); ++i) {
      if (!CatalogueText(file.lines[i]).empty()) return IsLabelledNameLine(file.lines[i]);
    }
    return false;
  };
  // The next line that is not blank, with its number.
  auto next_text = [&]() -> std::optional<std::pair<std::string, int>> {
    while (next < file.lines.size()) {
      std::string text = CatalogueText(file.lines[next]);
      ++next;
      // `next` has already been advanced, so as a zero-based index it now equals the one-based
      // number of the line just read.
      if (!text.empty()) return std::make_pair(text, static_cast<int>(next));
    }
    return std::nullopt;
  };
  while (next < file.lines.size()) {
    const std::optional<std::pair<std::string, int>> name = next_text();
    if (!name) break;
    CatalogueEntry entry;
    entry.name = name->first;
    int k = 0;
    while (k < 8) {
      // A block cut short ends at the labelled name line of the next, so that the blocks after
      // a damaged one (a set typed since, say) still read whole.
      if (next_is_name_line()) break;
      std::optional<std::pair<std::string, int>> value = next_text();
      if (!value) break;
      if (format == ElementFormat::kDraconic && k == 3) {
        // A fourth value above 0.001 can only be an inclination: the set has no change of
        // period, and the values move up by one.
        const std::optional<std::vector<double>> number = Numbers(value->first);
        if (number && number->size() == 1 && (*number)[0] > 0.001) {
          entry.values[3] = "      0.0";
          entry.lines[3] = 0;
          k = 4;
        }
      }
      entry.values[static_cast<std::size_t>(k)] = value->first;
      entry.lines[static_cast<std::size_t>(k)] = value->second;
      ++k;
    }
    if (k < 8) continue;  // dropped
    bool replaced = false;
    // The newer block takes over the place of the older one, so the order of the list is that in
    // which names first appear. Names are thus unique, and one match is enough.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->name == entry.name) {
        *it = entry;
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      // With twenty names held, a block of a known name can still replace its entry, but the first
      // new name ends the reading.
      if (entries.size() >= 20) break;
      entries.push_back(entry);
    }
  }
  return entries;
}

std::vector<std::string> FormatCatalogueBlock(const CatalogueEntry& entry, ElementFormat format) {
  std::vector<std::string> lines;
  // The text fills the first twenty columns, which are what CatalogueText reads back. The label at
  // the end lets ParseCatalogue recognise the start of a block after a damaged one.
  lines.push_back(FormatText(entry.name, 20) + std::string(10, ' ') + std::string(kNameLabel));
  const ValueTexts& labels = FormatValueLabels(format);
  for (std::size_t k = 0; k < 8; ++k) {
    lines.push_back(FormatText(entry.values[k], 20) + std::string(10, ' ') + labels[k]);
  }
  return lines;
}

void AppendCatalogueBlock(std::string_view file_name, const CatalogueEntry& entry,
                          ElementFormat format) {
  // A file that cannot be read as bytes counts as empty, and the block then becomes its first
  // content.
  std::string bytes = ReadFileBytes(file_name).value_or(std::string());
  // Without this line end the new name would run on from the last value line, and the block would
  // lose its name line.
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  for (const std::string& line : FormatCatalogueBlock(entry, format)) bytes += line + "\r\n";
  ReplaceFile(file_name, bytes);
}

std::optional<std::string> ValueTextFault(ElementFormat format, int value_index,
                                          std::string_view text) {
  const std::optional<std::vector<double>> numbers = Numbers(text);
  // For the SAO format values 0 and 1 are the epoch and the perigee, single numbers like the rest.
  const bool date_or_time = value_index < 2 && format != ElementFormat::kSao;
  if (date_or_time) {
    // Seconds may have a fraction, so the third number must be whole in a date but not in a time.
    // The size is tested first, since the indexing depends on it, and the whole-number tests come
    // before ValueOutOfRange casts to int.
    if (!numbers || numbers->size() != 3 || !IsWhole((*numbers)[0]) || !IsWhole((*numbers)[1]) ||
        (value_index == 0 && !IsWhole((*numbers)[2]))) {
      return value_index == 0 ? "is no date: three whole numbers are taken, day month year"
                              : "is no time: three numbers are taken, hours minutes seconds";
    }
  } else if (!numbers || numbers->size() != 1 || !std::isfinite((*numbers)[0])) {
    return "is no number: one number is taken, as 12.5 or -1.7e-8";
  }
  return ValueOutOfRange(format, value_index, *numbers);
}

bool ValueTextIsValid(ElementFormat format, int value_index, std::string_view text) {
  return !ValueTextFault(format, value_index, text);
}

namespace {

// The special objects' codes, given to the names that would otherwise make the code on the left.
constexpr std::pair<std::string_view, std::string_view> kGivenCodes[] = {
    {"TOPE", "4377"}, {"ARCO", "ARAX"}, {"AJIS", "1500"}};

// A code of digits is a satellite number.
bool IsNumberCode(std::string_view code) {
  // Signs count as digits here, so "12-3" is a number code, while "BE-C" is not.
  return code.find_first_not_of("0123456789-+") == std::string_view::npos;
}

}  // namespace

std::string SatelliteCodeFromName(std::string_view name) {
  // The steps build on each other: blanks go first, then the length is fixed at four, then
  // characters are replaced one for one, and the fixed codes are looked up last on the finished
  // code. "Be 3" gives BE3 and then BE30; "Topex" gives TOPE and then 4377; an empty name gives
  // 0000.
  std::string code;
  for (char c : name) {
    if (c != ' ') code += c;
  }
  if (code.size() <= 4) {
    code.resize(4, '0');
  } else {
    code.resize(4);
  }
  for (char& c : code) {
    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // Where char is signed, bytes above 127 are negative and would pass for control bytes in the
    // test below, hence the unsigned copy.
    const auto byte = static_cast<unsigned char>(c);
    // Characters that a file name or a pattern gives a meaning to, and control bytes.
    if (byte < 32 || byte == 127 ||
        std::string_view("!./<>?\\*[]:|\"").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  for (const auto& [from, to] : kGivenCodes) {
    if (code == from) return std::string(to);
  }
  return code;
}

std::vector<std::string> AlternativeCodes(std::string_view name) {
  const std::string code = SatelliteCodeFromName(name);
  std::string compact;
  for (char c : name) {
    if (c != ' ') compact += c;
  }
  // The name's last character where it tells one satellite of a series from another.
  const char last = compact.size() > 4 ? UpperCase(compact.back()) : ' ';
  std::vector<std::string> out;
  // A code of digits is a satellite number: a satellite of the same number is the same one.
  if (IsNumberCode(code)) return out;
  // Keeps the list free of repeats and of the code already in use. For a name with code ARAB, the
  // candidate ARAX is left out because it is a fixed code; for 123A, the candidate 1231 is left
  // out because it is all digits.
  const auto add = [&](std::string candidate) {
    const bool given = std::any_of(std::begin(kGivenCodes), std::end(kGivenCodes),
                                   [&](const auto& g) { return g.second == candidate; });
    if (candidate == code || IsNumberCode(candidate) || given ||
        std::find(out.begin(), out.end(), candidate) != out.end()) {
      return;
    }
    out.push_back(std::move(candidate));
  };
  // For "LAGEOS 2" this puts LAG2 first. The loops below then add LAG1, LAG3 and so on, skipping
  // the second LAG2, and finish with LA01 to LA99.
  if ((last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z')) add(code.substr(0, 3) + last);
  for (char c : std::string_view("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) add(code.substr(0, 3) + c);
  for (int k = 1; k <= 99; ++k) {
    add(code.substr(0, 2) + static_cast<char>('0' + k / 10) + static_cast<char>('0' + k % 10));
  }
  return out;
}

double DraconicSet::Epoch() const {
  return CalendarToMjd(day, month, year, hour, minute, seconds);
}

DraconicSet ParseDraconicValues(const CatalogueEntry& entry, const std::string& file) {
  DraconicSet set;
  // The last argument asks for three whole numbers in the date but two in the time, as the seconds
  // may carry a fraction. This is what allows the casts to int below.
  const std::vector<double> date = NumbersOf(ElementFormat::kDraconic, entry, 0, 3, file, 3);
  const std::vector<double> time = NumbersOf(ElementFormat::kDraconic, entry, 1, 3, file, 2);
  set.day = static_cast<int>(date[0]);
  set.month = static_cast<int>(date[1]);
  set.year = static_cast<int>(date[2]);
  set.hour = static_cast<int>(time[0]);
  set.minute = static_cast<int>(time[1]);
  set.seconds = time[2];
  set.period = NumbersOf(ElementFormat::kDraconic, entry, 2, 1, file)[0];
  set.period_change = NumbersOf(ElementFormat::kDraconic, entry, 3, 1, file)[0];
  set.inclination = NumbersOf(ElementFormat::kDraconic, entry, 4, 1, file)[0];
  set.node = NumbersOf(ElementFormat::kDraconic, entry, 5, 1, file)[0];
  set.l = NumbersOf(ElementFormat::kDraconic, entry, 6, 1, file)[0];
  set.h = NumbersOf(ElementFormat::kDraconic, entry, 7, 1, file)[0];
  // DraconicToMean divides by the period, so zero must stop here; the negated test stops a NaN as
  // well.
  if (!(set.period > 0.0))
    throw InputError(file, entry.lines[2], "draconic period is not positive");
  return set;
}

MeanElements ParseSaoValues(const CatalogueEntry& entry, const std::string& file) {
  MeanElements e;
  e.name = entry.name;
  // The pointers follow the order of the SAO labels exactly, because value k is stored through
  // pointer k. Angles stay in degrees and the mean anomaly in revolutions, as the labels say.
  double* values[] = {&e.epoch_mjd,    &e.perigee,      &e.node,        &e.inclination,
                      &e.eccentricity, &e.mean_anomaly, &e.mean_motion, &e.drift};
  for (int k = 0; k < 8; ++k) *values[k] = NumbersOf(ElementFormat::kSao, entry, k, 1, file)[0];
  return e;
}

OsculatingSet ParseOsculatingValues(const CatalogueEntry& entry, const std::string& file) {
  OsculatingSet set;
  set.name = entry.name;
  const std::vector<double> date = NumbersOf(ElementFormat::kOsculating, entry, 0, 3, file, 3);
  const std::vector<double> time = NumbersOf(ElementFormat::kOsculating, entry, 1, 3, file, 2);
  set.day = static_cast<int>(date[0]);
  set.month = static_cast<int>(date[1]);
  set.year = static_cast<int>(date[2]);
  set.hour = static_cast<int>(time[0]);
  set.minute = static_cast<int>(time[1]);
  set.seconds = time[2];
  set.period_change = NumbersOf(ElementFormat::kOsculating, entry, 2, 1, file)[0];
  // The axis is in kilometres, and the limit of 6000 further down is in the same unit.
  set.axis = NumbersOf(ElementFormat::kOsculating, entry, 3, 1, file)[0];
  set.eccentricity = NumbersOf(ElementFormat::kOsculating, entry, 4, 1, file)[0];
  set.inclination = NumbersOf(ElementFormat::kOsculating, entry, 5, 1, file)[0];
  set.node = NumbersOf(ElementFormat::kOsculating, entry, 6, 1, file)[0];
  set.perigee = NumbersOf(ElementFormat::kOsculating, entry, 7, 1, file)[0];
  // The eccentricity's range is checked as it is read, with the other values'.
  if (!(set.axis > 6000.0)) {
    throw InputError(file, entry.lines[3], "the axis is not that of an Earth orbit");
  }
  return set;
}

MeanElements DraconicToMean(const DraconicSet& set, const std::string& name) {
  constexpr double mu = kEarthMu;
  MeanElements out;
  out.name = name;
  out.epoch_mjd = set.Epoch();
  const double e = std::sqrt(set.l * set.l + set.h * set.h);
  // A circular orbit has no perigee, and h / e would divide by zero, so omega is set to 0. With l
  // = 0.0664281 and h = -0.0283981, e is about 0.07224 and the angle lies 23.15 degrees before the
  // node.
  const double omega = e > 0.0 ? AngleFromSinCos(set.h / e, set.l / e) : 0.0;
  // The epoch is the passage of the ascending node, where the angle from the node is zero, so the
  // true anomaly there is minus omega.
  const double u = -omega;
  const double k = 1.0 / (1.0 + e * std::cos(u));
  // s and c are the sine and cosine of the eccentric anomaly that belongs to the true anomaly u.
  const double s = std::sqrt(1.0 - e * e) * std::sin(u) * k;
  const double c = (std::cos(u) + e) * k;
  // The arctangent gives just the small difference between eccentric and true anomaly, and adding
  // u back keeps E in the same revolution as u. Taking the arctangent of s / c alone would lose
  // the quadrant.
  const double E =
      std::atan((s * std::cos(u) - c * std::sin(u)) / (c * std::cos(u) + s * std::sin(u))) + u;
  // Kepler's equation, M = E - e sin E, divided by a full turn because the mean anomaly is kept in
  // revolutions.
  out.mean_anomaly = (E - e * s) / kTwoPi;
  // Minutes in a day over the period in minutes: 129.95249 gives about 11.081 revolutions a day.
  double n = 1440.0 / set.period;
  // Kepler's third law solved for the axis, with the motion turned into radians per second.
  const double a = std::exp(std::log(mu / std::pow(kTwoPi * n / kSecondsPerDay, 2)) / 3.0);
  const double ci = std::cos(set.inclination * kPi / 180.0);
  // The draconic period runs from node to node, while the mean motion counts from perigee to
  // perigee, so the perigee's own motion is taken off. Its sign follows 5 cos^2 i - 1: at 63.427
  // degrees that factor is about 0.0006 and the correction nearly vanishes.
  const double delta =
      0.0008115 * n * std::pow(kEarthRadius / a, 2) * (5.0 * ci * ci - 1.0) / (1.0 - e * e);
  // Comes after the axis and delta, which use the uncorrected motion, and before the drift, which
  // uses the corrected one. A period that shortens gives a positive drift: a change of -0.1727e-8
  // with the figures above gives about 8.2e-10.
  n -= delta;
  out.mean_motion = n;
  // Half the rate of the mean motion: the drift is the coefficient of t^2 in the mean anomaly.
  out.drift = -n * n * set.period_change / set.period / 2.0;
  out.perigee = omega * kDegreesPerRadian;
  out.node = set.node;
  out.inclination = set.inclination;
  out.eccentricity = e;
  return out;
}

}  // namespace zelmor::driver
