/*
 * Runs the programs in the current directory and turns the fixed-column tables they write into
 * rows with absolute times. WorkDir prepares the input and starts a program; the free functions
 * then take the text of an output file, not its name. Apart from StateRows, the readers get the
 * day from a date line above the rows and the time of day from the rows, and settle midnight
 * either with DayTracker or by nearness to a pass's first point. PassBlocks cuts the text at the
 * date lines and joins three of the readers on each piece.
 */
#include "work_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/fields.h"
#include "common/text_file.h"
#include "common/units.h"
#include "ephemlib/calendar.h"

namespace zelmor::ephem::testing {

namespace fs = std::filesystem;

void WorkDir::Write(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as no rows
// and not as an exception.
std::string WorkDir::Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int WorkDir::Run(const std::string& program) {
  // The string goes to a shell, so `program` may carry arguments. Appending keeps the output of
  // earlier runs in the same directory.
  const std::string command =
      std::string(ZELMOR_BINARY_DIR) + "/bin/" + program + " >>programs.log 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WorkDir::CopyLists() {
  const fs::path data = fs::path(ZELMOR_SOURCE_DIR) / "data";
  if (!fs::exists(data / "ZON.PGM")) return false;
  for (const auto& entry : fs::directory_iterator(data)) {
    // copy_file throws when the target exists, so the lists can be copied into a directory only
    // once.
    if (entry.path().extension() == ".PGM") fs::copy_file(entry.path(), entry.path().filename());
  }
  return true;
}

EphemerisRequest WorkDir::Request(const GeodeticStation& station, double first_day, double last_day,
                                  int step, int minimum_altitude, char condition,
                                  int build_switch) {
  EphemerisRequest r;
  const ephemlib::Vec3 xyz = station.Cartesian();
  r.station_number = 1234;
  r.station_name = "TEST";
  r.x = xyz[0];
  r.y = xyz[1];
  r.z = xyz[2];
  r.latitude = SexagesimalAngle::Split(station.latitude);
  double east = station.longitude < 0 ? station.longitude + 360 : station.longitude;
  // Longitude is held in hours, counted east: -75 degrees becomes 285 and then 19 h.
  r.longitude = SexagesimalAngle::Split(east / 15);
  r.height = station.height;
  const ephemlib::CalendarTime a = ephemlib::MjdToCalendar(first_day),
                               b = ephemlib::MjdToCalendar(last_day);
  r.start = {a.day, a.month, a.year};
  r.end = {b.day, b.month, b.year};
  r.step_seconds = step;
  r.minimum_altitude = minimum_altitude;
  r.condition = condition;
  r.build_switch = build_switch;
  r.pointing_name = "EfKesp01.AFU";
  r.protocol_name = "SatVux01.Eph";
  r.ephemeris_name = "SatOrb01.Eph";
  return r;
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  return TextFile::FromBytes("table", text).lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

long DayOfDateLine(const std::string& line) {
  // " now is the Date   dd.mm.yyyy  or nnnnn in Modified Julian Day"
  return std::stol(line.substr(34, 5));
}

// The sign comes separately because zero degrees would lose it: a negative 0 30 0 gives -0.5.
double Sexagesimal(double d, double m, double s, bool negative) {
  const double v = d + m / 60 + s / 3600;
  return negative ? -v : v;
}

// Times of the day that run backwards belong to the next day.
struct DayTracker {
  long day = 0;
  double last = -1;
  // Rows must come in time order with gaps of less than a day. After Set(61400), 23:59:30 followed
  // by 00:00:30 lands on 61401; a repeated time stays on the same day.
  double At(int h, int m, int s) {
    const double t = (h * 3600 + m * 60 + s) / kSecondsPerDay;
    if (t < last) ++day;
    last = t;
    return day + t;
  }
  void Set(long d) {
    day = d;
    // -1 lies below every time of day, so the first row after a date line never advances the day.
    last = -1;
  }
};

}  // namespace

std::vector<TableRow> EphemerisTableRows(const std::string& text) {
  std::vector<TableRow> rows;
  DayTracker day;
  for (const std::string& line : Lines(text)) {
    if (StartsWith(line, " now is the Date") && line.size() > 40) {
      day.Set(DayOfDateLine(line));
      continue;
    }
    // Rows are known by their exact length, which also makes the look at the third column valid;
    // an 'h' there marks a heading of the same length.
    if (line.size() != 76 || line[2] == 'h') continue;
    FieldReader f(line);
    f.Skip(1);
    const int h = static_cast<int>(f.Int(2)), m = static_cast<int>(f.Int(3)),
              s = static_cast<int>(f.Int(3));
    f.Skip(2);
    const double ad = f.Int(4), am = f.Int(3), as = f.Int(3);
    f.Skip(2);
    const bool neg = f.Text(1) == "-";
    const double hd = f.Int(2), hm = f.Int(3), hs = f.Int(3);
    f.Skip(2);
    const double range = f.Real(9, 3);
    rows.push_back({day.At(h, m, s),
                    {Sexagesimal(ad, am, as, false), Sexagesimal(hd, hm, hs, neg), range},
                    line.substr(75)});
  }
  return rows;
}

std::vector<TableRow> PointingRows(const std::string& text) {
  std::vector<TableRow> rows;
  long day = 0;
  // The date line is the day of the pass's first point, the first search row; the output rows
  // from one step before it to one after the last may fall on the day before or after, and each
  // belongs to the day that puts it nearest that point.
  double first = -1;
  // The flags follow the order within a block: date line, search heading, search rows, output
  // heading, output rows. Only the first search row is read here, for its time.
  bool search = false, output = false;
  auto clock = [](FieldReader& f) {
    const double h = f.Int(3), m = f.Int(3), s = f.Int(3);
    return (h * 3600 + m * 60 + s) / kSecondsPerDay;
  };
  // Each line is a copy because image rows are shortened: 77 characters less the 7 of the mark
  // leave the 70 of an output row.
  for (std::string line : Lines(text)) {
    // The one-hour-earlier table marks its rows as images of the pointing rows.
    if (line.size() == 77 && line.substr(70) == "  image") line.resize(70);
    if (StartsWith(line, " now is the Date")) {
      day = DayOfDateLine(line);
      search = output = false;
      continue;
    }
    if (line.find("Gamma     Beta   2*Distance") != std::string::npos) {
      search = true;
      first = -1;
      continue;
    }
    if (search && first < 0 && line.size() >= 72 && line.find("in Degree") == std::string::npos) {
      FieldReader f(line);
      first = day + clock(f);
      continue;
    }
    if (line.find("Distance     Phase   Visibility") != std::string::npos) {
      output = true;
      search = false;
      continue;
    }
    if (!output || line.size() != 70 || line.find("in Degree") != std::string::npos) continue;
    FieldReader f(line);
    // With the first point at 61401.0001, a row at 23:59:50 starts as 61401.9999 and is moved back
    // a day to 61400.9999.
    double t = day + clock(f);
    while (t - first > 0.5) t -= 1;
    while (first - t > 0.5) t += 1;
    f.Skip(1);
    const double az = f.Real(12, 4), alt = f.Real(10, 4), range = f.Real(15, 5),
                 phase = f.Real(10, 3);
    rows.push_back({t, {az, alt, range, phase}, line.substr(62)});
  }
  return rows;
}

std::vector<TableRow> SearchRows(const std::string& text) {
  std::vector<TableRow> rows;
  DayTracker day;
  bool search = false;
  for (const std::string& line : Lines(text)) {
    if (StartsWith(line, " now is the Date")) {
      day.Set(DayOfDateLine(line));
      continue;
    }
    if (line.find("Gamma     Beta   2*Distance") != std::string::npos) {
      search = true;
      continue;
    }
    // Image rows have 77 characters and would pass the length test below if the search table were
    // not closed here.
    if (line.find("Distance     Phase   Visibility") != std::string::npos) search = false;
    if (!search || line.size() < 72 || line.find("in Degree") != std::string::npos) continue;
    FieldReader f(line);
    const int h = static_cast<int>(f.Int(3)), m = static_cast<int>(f.Int(3)),
              s = static_cast<int>(f.Int(3));
    f.Skip(1);
    const double gamma = f.Real(9, 2), beta = f.Real(9, 2), trip = f.Real(12, 5),
                 az = f.Real(12, 4), alt = f.Real(10, 4);
    rows.push_back({day.At(h, m, s), {gamma, beta, trip, az, alt}, ""});
  }
  return rows;
}

std::vector<TableRow> StateRows(const std::string& text) {
  std::vector<TableRow> rows;
  for (const std::string& line : Lines(text)) {
    // The date and time take 21 characters, the six numbers 13 each and the tail 10, 109 in all; a
    // blank where the year begins rules a line out. Each row has its full date, so no day is
    // carried between rows.
    if (line.size() != 21 + 6 * 13 + 10 || line[1] == ' ') continue;
    FieldReader f(line);
    f.Skip(1);
    const int y = static_cast<int>(f.Int(4)), mo = static_cast<int>(f.Int(3)),
              d = static_cast<int>(f.Int(3));
    const int h = static_cast<int>(f.Int(4)), mi = static_cast<int>(f.Int(3)),
              s = static_cast<int>(f.Int(3));
    TableRow row{ephemlib::DateToMjd(d, mo, y) + (h * 3600 + mi * 60 + s) / kSecondsPerDay,
                 {},
                 line.substr(101)};
    for (int k = 0; k < 3; ++k) row.values.push_back(f.Real(13, 3));
    for (int k = 0; k < 3; ++k) row.values.push_back(f.Real(13, 6));
    rows.push_back(row);
  }
  return rows;
}

std::vector<TableRow> Culminations(const std::string& text) {
  std::vector<TableRow> rows;
  long day = 0;
  double time = 0;
  for (const std::string& line : Lines(text)) {
    if (StartsWith(line, " now is the Date")) day = DayOfDateLine(line);
    // This line supplies the time, and the AK line after it completes the row. The day is simply
    // that of the date line, so a culmination across midnight from it is a day off until
    // PassBlocks moves it.
    if (StartsWith(line, " culmination  TK=")) {
      FieldReader f(line);
      f.Skip(17);
      const double h = f.Int(4);
      f.Skip(1);
      const double m = f.Int(3);
      f.Skip(1);
      const double s = f.Real(6, 2);
      time = (h * 3600 + m * 60 + s) / kSecondsPerDay;
    }
    if (StartsWith(line, " AK=")) {
      FieldReader f(line);
      f.Skip(4);
      const double az = f.Real(10, 5);
      f.Skip(6);
      const double alt = f.Real(10, 5);
      f.Skip(19);
      const double range = f.Real(10, 3);
      rows.push_back({day + time, {az, alt, range}, ""});
    }
  }
  return rows;
}

std::vector<PassRows> PassBlocks(const std::string& text) {
  std::vector<std::string> chunks;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" now is the Date", 0) == 0) chunks.emplace_back();
    if (!chunks.empty()) chunks.back() += line + "\n";
  }
  std::vector<PassRows> passes;
  for (const std::string& chunk : chunks) {
    // Every chunk begins with its date line, so the readers find the day in it. at(0) throws if a
    // block has no culmination.
    PassRows p{Culminations(chunk).at(0), SearchRows(chunk), PointingRows(chunk)};
    // The day correction below needs a first search row, so a block without one is left out.
    if (p.search.empty()) continue;
    // The culmination's date line is that of the passage's first point.
    while (p.top.mjd - p.search.front().mjd > 0.5) p.top.mjd -= 1;
    while (p.search.front().mjd - p.top.mjd > 0.5) p.top.mjd += 1;
    passes.push_back(p);
  }
  return passes;
}

}  // namespace zelmor::ephem::testing
