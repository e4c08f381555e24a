/*
 * Reads the six text tables of the models into their structs and throws ModelError when a check
 * fails. ReadTable splits a file into header comments and rows of words, keeping line numbers for
 * the messages. The readers then convert the words through Real and Int of Table, which index the
 * fields unchecked, so ExpectFields must come first for each row. ReadModelTables returns only
 * once every reader has passed, so a caller gets no half-filled set.
 */
#include "coefficient_lists/model_tables.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zelmor::lists {
namespace {

// The data rows of a table: every line that is neither blank nor a '#' comment, split at blanks.
struct Row {
  // Counted from 1 over all lines, blank ones and comments included, to match what an editor
  // shows.
  int line_number;
  std::vector<std::string> fields;
};

struct Table {
  std::string name;  // the file as the messages name it
  // Text after the '#', kept because HeaderValue looks there for constants.
  std::vector<std::string> comments;
  std::vector<Row> rows;

  // Being noreturn, it lets HeaderValue end in a call to Fail without a return value.
  [[noreturn]] void Fail(int line_number, const std::string& what) const {
    throw ModelError(name + ":" + std::to_string(line_number) + ": " + what);
  }
  [[noreturn]] void Fail(const std::string& what) const { throw ModelError(name + ": " + what); }

  double Real(const Row& row, std::size_t i) const {
    const std::string& text = row.fields[i];
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value must not linger.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The whole word must be used up, so 1.5x fails; 1e400 fails by ERANGE, and inf or nan, which
    // strtod accepts, by isfinite.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
      Fail(row.line_number, "'" + text + "' is not a number");
    }
    return value;
  }
  int Int(const Row& row, std::size_t i) const {
    const std::string& text = row.fields[i];
    char* end = nullptr;
    // Base 10 is fixed, so 010 reads as ten; 3.0 is refused because the conversion stops at the
    // point.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || text.empty()) {
      Fail(row.line_number, "'" + text + "' is not an integer");
    }
    return static_cast<int>(value);
  }
  void ExpectFields(const Row& row, std::size_t count) const {
    if (row.fields.size() != count) {
      Fail(row.line_number, "expected " + std::to_string(count) + " fields, found " +
                                std::to_string(row.fields.size()));
    }
  }
  void ExpectRows() const {
    if (rows.empty()) Fail("holds no data rows");
  }
};

Table ReadTable(const std::filesystem::path& file) {
  Table table{file.string(), {}, {}};
  std::ifstream in(file);
  if (!in) table.Fail("cannot be opened");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without this a blank line of a CRLF file would count as a data row with no fields.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    // A '#' opens a comment only as the first non-blank character; further along a row it is part
    // of a field.
    if (line[first] == '#') {
      table.comments.push_back(line.substr(first + 1));
      continue;
    }
    std::istringstream words(line);
    Row row{number, {}};
    for (std::string word; words >> word;) row.fields.push_back(word);
    table.rows.push_back(std::move(row));
  }
  return table;
}

// A Doodson number d1d2d3.d4d5d6 as its multipliers: n1 = d1 and ni = di - 5.
DoodsonMultipliers ParseDoodson(const Table& table, const Row& row, const std::string& text) {
  if (text.size() != 7 || text[3] != '.') table.Fail(row.line_number, "bad Doodson number " + text);
  DoodsonMultipliers n{};
  const std::string digits = text.substr(0, 3) + text.substr(4);
  for (int i = 0; i < 6; ++i) {
    if (digits[i] < '0' || digits[i] > '9') {
      table.Fail(row.line_number, "bad Doodson number " + text);
    }
    // For example, 135.655 gives (1, -2, 0, 1, 0, 0): the first digit stands as it is, the others
    // are offset by 5.
    n[i] = (digits[i] - '0') - (i == 0 ? 0 : 5);
  }
  return n;
}

// The value of a header line "# name = value".
double HeaderValue(const Table& table, const std::string& key) {
  for (const std::string& comment : table.comments) {
    std::istringstream words(comment);
    std::string name, equals, value;
    // The '=' must stand between blanks, and words after the value, such as a unit, are ignored.
    // The first line with a readable number wins; a matching line without one is passed over.
    if (words >> name >> equals >> value && name == key && equals == "=") {
      char* end = nullptr;
      const double number = std::strtod(value.c_str(), &end);
      if (end == value.c_str() + value.size() && std::isfinite(number)) return number;
    }
  }
  table.Fail("header gives no '" + key + " = value'");
}

}  // namespace

GravityField ReadGravityField(const std::filesystem::path& file, int max_degree) {
  const Table table = ReadTable(file);
  GravityField field;
  field.gm = HeaderValue(table, "GM");
  field.radius = HeaderValue(table, "radius");
  field.max_degree = max_degree;
  // The triangle of degrees and orders is stored row by row; degree 4 needs 4 * 5 / 2 + 4 + 1 = 15
  // places.
  const int size = GravityField::Index(max_degree, max_degree) + 1;
  field.c.assign(size, 0.0);
  field.s.assign(size, 0.0);
  // A coefficient may truly be 0, so presence is tracked apart from the values.
  std::vector<bool> seen(size, false);
  for (const Row& row : table.rows) {
    table.ExpectFields(row, 4);
    const int n = table.Int(row, 0), m = table.Int(row, 1);
    if (n < 0 || m < 0 || m > n) table.Fail(row.line_number, "no such degree and order");
    // Rows above the wanted degree are dropped before their coefficients are converted, so only
    // their field count, degree and order are checked. Of two rows for the same degree and order,
    // the later one stands.
    if (n > max_degree) continue;
    field.c[GravityField::Index(n, m)] = table.Real(row, 2);
    field.s[GravityField::Index(n, m)] = table.Real(row, 3);
    seen[GravityField::Index(n, m)] = true;
  }
  // Degrees 0 and 1 may be absent and then stay 0; from degree 2 up, each order must be given.
  for (int n = 2; n <= max_degree; ++n) {
    for (int m = 0; m <= n; ++m) {
      if (!seen[GravityField::Index(n, m)]) {
        table.Fail("lacks degree " + std::to_string(n) + " order " + std::to_string(m));
      }
    }
  }
  return field;
}

std::vector<MoonTerm> ReadMoonSeries(const std::filesystem::path& file) {
  const Table table = ReadTable(file);
  table.ExpectRows();
  std::vector<MoonTerm> terms;
  for (const Row& row : table.rows) {
    table.ExpectFields(row, 7);
    // Fields go into MoonTerm by position, so the columns and the members must keep the same
    // order. Braces evaluate from left to right, so the leftmost bad field is the one reported.
    terms.push_back({table.Int(row, 0), table.Int(row, 1), table.Int(row, 2), table.Int(row, 3),
                     table.Real(row, 4), table.Real(row, 5), table.Real(row, 6)});
  }
  return terms;
}

std::vector<NutationTerm> ReadNutation(const std::filesystem::path& file) {
  // The theory has exactly this many terms; fewer means a damaged copy.
  constexpr std::size_t kTerms = 106;
  const Table table = ReadTable(file);
  std::vector<NutationTerm> terms;
  for (const Row& row : table.rows) {
    table.ExpectFields(row, 9);
    terms.push_back({table.Int(row, 0), table.Int(row, 1), table.Int(row, 2), table.Int(row, 3),
                     table.Int(row, 4), table.Real(row, 5), table.Real(row, 6), table.Real(row, 7),
                     table.Real(row, 8)});
  }
  // A surplus is refused as well as a shortage, and an empty table fails here without ExpectRows.
  if (terms.size() != kTerms) {
    table.Fail("holds " + std::to_string(terms.size()) + " terms, not " + std::to_string(kTerms));
  }
  return terms;
}

std::vector<LeapSecond> ReadLeapSeconds(const std::filesystem::path& file) {
  const Table table = ReadTable(file);
  table.ExpectRows();
  std::vector<LeapSecond> steps;
  for (const Row& row : table.rows) {
    table.ExpectFields(row, 2);
    const LeapSecond step{table.Int(row, 0), table.Real(row, 1)};
    // A repeated date is refused too, so no day can carry two values.
    if (!steps.empty() && step.mjd <= steps.back().mjd) {
      table.Fail(row.line_number, "dates do not ascend");
    }
    steps.push_back(step);
  }
  return steps;
}

std::vector<OceanWave> ReadOceanTides(const std::filesystem::path& file) {
  const Table table = ReadTable(file);
  table.ExpectRows();
  std::vector<OceanWave> waves;
  for (const Row& row : table.rows) {
    table.ExpectFields(row, 8);
    // The file puts the Doodson number before the name, while the struct has the name first.
    OceanWave wave{row.fields[1],      ParseDoodson(table, row, row.fields[0]),
                   table.Int(row, 2),  table.Int(row, 3),
                   table.Real(row, 4), table.Real(row, 5),
                   table.Real(row, 6), table.Real(row, 7)};
    // Checked here because the tide tables, unlike gravity, may not hold degrees 0 and 1.
    if (wave.n < 2 || wave.m < 0 || wave.m > wave.n) {
      table.Fail(row.line_number, "no such degree and order");
    }
    waves.push_back(wave);
  }
  return waves;
}

std::vector<SolidTideCorrection> ReadSolidTideCorrections(const std::filesystem::path& file) {
  const Table table = ReadTable(file);
  table.ExpectRows();
  std::vector<SolidTideCorrection> corrections;
  for (const Row& row : table.rows) {
    table.ExpectFields(row, 15);
    SolidTideCorrection correction{table.Int(row, 0), {}, table.Real(row, 13), table.Real(row, 14)};
    // Fields 2 to 7 hold the multipliers as plain signed integers, without the offset of a Doodson
    // number. Fields 1 and 8 to 12 count towards the 15 but are not read.
    for (int i = 0; i < 6; ++i) correction.doodson[i] = table.Int(row, 2 + i);
    // The corrections belong to degree 2, which has no order above 2.
    if (correction.m < 0 || correction.m > 2) table.Fail(row.line_number, "order is not 0, 1 or 2");
    corrections.push_back(correction);
  }
  return corrections;
}

ModelTables ReadModelTables(const std::filesystem::path& folder, int max_degree) {
  ModelTables tables;
  // These names repeat kModelFiles in the header, and the two must stay in step. The tables are
  // read in turn, so the first one at fault is the one reported.
  tables.gravity = ReadGravityField(folder / "gravity.txt", max_degree);
  tables.moon = ReadMoonSeries(folder / "moon-series.txt");
  tables.nutation = ReadNutation(folder / "nutation-iau1980.txt");
  tables.leap_seconds = ReadLeapSeconds(folder / "leap-seconds.txt");
  tables.ocean = ReadOceanTides(folder / "ocean-tides.txt");
  tables.solid = ReadSolidTideCorrections(folder / "solid-tide-corrections.txt");
  return tables;
}

}  // namespace zelmor::lists
