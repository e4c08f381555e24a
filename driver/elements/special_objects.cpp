/*
 * Finds tables of '!'-separated element lines in the working directory and lets the user choose
 * one osculating set. A scan counts the lines of each file that parse, a list offers the files
 * with a preview, and a pager shows the long lines of the chosen file. Enter there parses from the
 * highlighted line downwards until a line yields a set. Count and choice use the same parser and
 * length limit, and each step reads the file anew. Leaving the pager leads back to a fresh scan;
 * leaving the list ends the dialogue.
 */
#include "driver/elements/special_objects.h"

#include <algorithm>
#include <variant>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/text_file.h"
#include "driver/elements/catalogue_scan.h"
#include "driver/kit/screen_kit.h"
#include "platform/file_services.h"

namespace zelmor::driver {
namespace {

constexpr int kGreyOnBlue = 0x17;
constexpr int kYellowOnGreen = 0x2E;
// The pager's filter and the candidate test share this limit, so each line that can parse is also
// on show.
constexpr std::size_t kLongLine = 127;

// A 1-based position is also the 0-based index of the character after the '!': "12!34!" gives 3
// and 6, and the text between them starts at index 3.
std::vector<std::size_t> Bangs(std::string_view line) {
  std::vector<std::size_t> p;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '!') p.push_back(i + 1);  // 1-based positions
  }
  return p;
}

// Signs fail the test, while empty or blank text passes; a blank axis is read as zero later and
// refused by the range check.
bool OnlyDateCharacters(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '.' || (c >= '0' && c <= '9'); });
}

// The text between two positions (1-based, both exclusive).
std::string_view Between(std::string_view line, std::size_t a, std::size_t b) {
  return line.substr(a, b - a - 1);
}

// A field that does not convert becomes an empty result, so one bad line is skipped and the scan
// of the file goes on.
std::optional<double> Real(std::string_view text) {
  try {
    return ParseRealField(NormaliseSignedField(text), 0);
  } catch (const FieldError&) {
    return std::nullopt;
  }
}
std::optional<int> Integer(std::string_view text) {
  try {
    return static_cast<int>(ParseIntField(NormaliseSignedField(text)));
  } catch (const FieldError&) {
    return std::nullopt;
  }
}

// An unreadable file gives the same empty list as one without long lines, so the scan passes over
// both.
std::vector<std::string> LongLines(const std::string& name) {
  std::vector<std::string> lines;
  const std::optional<std::string> bytes = ReadFileBytes(name);
  if (!bytes) return lines;
  for (const std::string& line : TextFile::FromBytes(name, *bytes).lines) {
    if (line.size() >= kLongLine) lines.push_back(line);
  }
  return lines;
}

// The low four bits are the text colour and the rest the background: 0x2E is text 14 on background
// 2.
void Attribute(Ui& ui, int attribute) {
  ui.TextColour(attribute & 0x0F);
  ui.Background(attribute >> 4);
}

// The pager of a file's long lines; the first element line from the chosen one on.
std::optional<OsculatingSet> ChooseLine(Ui& ui, const std::vector<std::string>& lines) {
  ui.ClearBox(1, 3, 80, 25, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(39, 1, "Up");
  ui.WriteAt(76, 1, "Home");
  ui.WriteAt(38, 23, "Down");
  ui.WriteAt(77, 23, "End");
  const int total = static_cast<int>(lines.size());
  PagerSpec shape;
  shape.count = total;
  shape.page = 21;
  shape.page_for = [&](int current, PageSpan shown) {
    if (shown.first >= 1 && shown.first <= current && current <= shown.last) return shown;
    PageSpan span{current, current + 20};
    if (span.last > total) {
      span.last = total;
      if (total > 21) span.first = total - 20;
    }
    return span;
  };
  shape.draw_page = [&](int first, int last, int current) {
    ui.Window(1, 4, 80, 24);
    for (int k = first; k <= last; ++k) {
      Attribute(ui, k == current ? kYellowOnGreen : kGreyOnBlue);
      std::string text = lines[static_cast<std::size_t>(k - 1)].substr(0, 78);
      text.resize(78, ' ');
      ui.WriteAt(2, k - first + 1, text);
    }
  };
  shape.click = [&](CellClick c, int first, int, int current) {
    PagerSpec::ClickAnswer a;
    if (c.row == 1 && c.column >= 53 && c.column <= 77) {
      a.key = kEsc;
    } else if (c.column >= 6 && c.column <= 74) {
      if (c.row == 3) a.current = current < 22 ? 1 : current - 21;
      if (c.row == 25) a.current = current + 21;
      if (c.row >= 4 && c.row <= 24) {
        const int line = first + c.row - 4;
        if (line == current) a.key = kEnter;
        a.current = line;
      }
    } else {
      if (c.row == 3) a.current = 1;
      if (c.row == 25) a.current = total;
    }
    return a;
  };
  const PagerResult result = RunPager(ui, shape);
  ui.ClearBox(1, 3, 80, 25, colour::kBackground);
  if (result.key != kEnter) return std::nullopt;
  // The highlight may rest on a heading or a broken line, so the search runs on to the next line
  // that parses; without one the caller shows the file list again.
  for (int k = result.current; k <= total; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(k - 1)];
    if (!IsSpecialObjectCandidate(line)) continue;
    if (std::optional<OsculatingSet> set = ParseSpecialObjectLine(line)) return set;
  }
  return std::nullopt;
}

}  // namespace

// "  -5.2" becomes "00-5.2" and then "-005.2". The sign overwrites the first character, and a sign
// already in front stays.
std::string NormaliseSignedField(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), ' ', '0');
  for (std::size_t i = 1; i < out.size(); ++i) {
    if (out[i] == '-') {
      out[i] = '0';
      out[0] = '-';
    } else if (out[i] == '+') {
      out[i] = '0';
    }
  }
  return out;
}

bool IsSpecialObjectCandidate(std::string_view line) {
  if (line.size() < kLongLine) return false;
  const std::vector<std::size_t> p = Bangs(line);
  // The count must come first: it makes the indexes up to p[15] valid here and in the parser.
  if (p.size() != 16) return false;
  return OnlyDateCharacters(Between(line, p[2], p[3])) &&
         OnlyDateCharacters(Between(line, p[7], p[8]));
}

std::optional<OsculatingSet> ParseSpecialObjectLine(std::string_view line) {
  if (!IsSpecialObjectCandidate(line)) return std::nullopt;
  const std::vector<std::size_t> p = Bangs(line);
  // Date and time are read by fixed widths straight after their '!': "150399" is day 15, month 03,
  // year 99, and "123045.50" is 12 h, 30 min, 45.50 s.
  auto at = [&](std::size_t first, std::size_t width) { return line.substr(first - 1, width); };
  OsculatingSet s;
  const std::optional<int> number = Integer(line.substr(0, p[0] - 1));
  const std::optional<int> day = Integer(at(p[2] + 1, 2));
  const std::optional<int> month = Integer(at(p[2] + 3, 2));
  const std::optional<int> year = Integer(at(p[2] + 5, 2));
  const std::optional<int> hour = Integer(at(p[3] + 1, 2));
  const std::optional<int> minute = Integer(at(p[3] + 3, 2));
  const std::optional<double> seconds = Real(at(p[3] + 5, 5));
  const std::optional<double> a = Real(Between(line, p[7], p[8]));
  const std::optional<double> e = Real(Between(line, p[8], p[9]));
  const std::optional<double> i = Real(Between(line, p[9], p[10]));
  const std::optional<double> node = Real(Between(line, p[10], p[11]));
  const std::optional<double> omega = Real(Between(line, p[11], p[12]));
  if (!number || !day || !month || !year || !hour || !minute || !seconds || !a || !e || !i ||
      !node || !omega) {
    return std::nullopt;
  }
  // The axis must lie above 6000 and up to 60000, the eccentricity within 0 to 0.6, and an
  // inclination over 90 is refused. Node and perigee are taken as read.
  if (*day >= 32 || *month > 12 || *hour > 24 || *minute > 60 || *a > 60000 || *e > 0.6 ||
      *i > 90 || *day < 1 || *month < 1 || *a <= 6000 || *e < 0) {
    return std::nullopt;
  }
  s.name = FormatText(std::to_string(*number), 20);
  s.day = *day;
  s.month = *month;
  // 49 becomes 2049 and 50 becomes 1950.
  s.year = *year < 50 ? *year + 2000 : *year < 100 ? *year + 1900 : *year;
  // The date is not carried along: 22 h becomes 25 h of the same day.
  s.hour = *hour + 3;
  s.minute = *minute;
  s.seconds = *seconds;
  s.axis = *a;
  s.eccentricity = *e;
  s.inclination = *i;
  s.node = *node;
  s.perigee = *omega;
  return s;
}

// "table" gives three blanks and "a.in" gives "IN ", so both are excluded; of a longer extension
// the last three characters count.
bool ExcludedFromSpecialObjects(std::string_view name) {
  static constexpr std::string_view kExcluded[] = {"EXE", "DAT", "IDR", "TXT", "IRV", "SLR", "GEO",
                                                   "TLE", "KDR", "   ", "PGM", "PRT", "SAO", "SAT",
                                                   "SEQ", "IN ", "INI", "ZIP", "ARJ", "OBJ", "TPU",
                                                   "FOR", "PAS", "BAT", "BAK", "OBS", "TMP"};
  // The last three characters of the name as the old directory listing gave it: upper case,
  // and blank-padded for a short or missing extension.
  std::string ext;
  const auto dot = name.rfind('.');
  ext = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
  for (char& c : ext) c = UpperCase(c);
  if (ext.size() > 3) ext = ext.substr(ext.size() - 3);
  ext.resize(3, ' ');
  return std::find(std::begin(kExcluded), std::end(kExcluded), ext) != std::end(kExcluded);
}

std::vector<SpecialObjectFile> ScanSpecialObjectFiles() {
  std::vector<SpecialObjectFile> files;
  for (const std::string& name : platform::ListFiles("*")) {
    // Only files that hold sets count towards the limit, which leaves room for the preview under
    // the list.
    if (files.size() >= 13) break;
    if (ExcludedFromSpecialObjects(name)) continue;
    int sets = 0;
    for (const std::string& line : LongLines(name)) {
      if (ParseSpecialObjectLine(line)) ++sets;
    }
    if (sets > 0) files.push_back({name, sets});
  }
  return files;
}

SpecialObjectChoice ChooseSpecialObject(Ui& ui) {
  while (true) {
    const std::vector<SpecialObjectFile> files = ScanSpecialObjectFiles();
    if (files.empty()) return {false, std::nullopt};
    const int count = static_cast<int>(files.size());
    ui.ClearBox(1, 3, 80, 25, colour::kBackground);
    ui.ClearBox(54, 3, 78, count + 4, colour::kPanelBackground);
    ui.PanelColours();
    for (int k = 0; k < count; ++k) {
      ui.WriteAt(3, k + 2,
                 FormatInt(files[static_cast<std::size_t>(k)].sets, 4) + " set of elements");
    }
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const SpecialObjectFile& file : files) names.push_back(file.name);
    ui.ClearBox(28, 3, 52, count + 4, colour::kPanelBackground);
    ListSpec shape = FileColumn(ui, names);
    shape.on_highlight = [&](int item) {
      if (count + 6 > 23) return;
      ui.ClearBox(2, count + 6, 78, 23, colour::kPanelBackground);
      ui.TextColour(colour::kHighlightText);
      int row = 1;
      for (const std::string& line : LongLines(names[static_cast<std::size_t>(item - 1)])) {
        // The preview stops one row short of its box: with 3 files it starts at screen row 9 and
        // shows up to 14 lines.
        if (row > 22 - (count + 6) + 1) break;
        ui.WriteAt(1, row++, line.substr(0, 77));
      }
    };
    const ListResult result = RunList(ui, shape);
    if (result.key != kEnter) return {true, std::nullopt};
    const std::string& name = names[static_cast<std::size_t>(result.item - 1)];
    ui.ClearBox(1, 3, 80, 25, colour::kBackground);
    ui.TitlePanel(2, RightAligned(name, 20));
    if (std::optional<OsculatingSet> set = ChooseLine(ui, LongLines(name))) return {true, set};
  }
}

}  // namespace zelmor::driver
