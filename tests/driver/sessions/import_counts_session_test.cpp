// The real driver on the LAGEOS 2 ranges of 2026 with inputs that degrade the result: a station
// left out of StnDoi.Pgm and an Earth rotation table cut after 27 April. The process menu after
// the fit, where the operator reads the result, and the import's print say how many points were
// left out and why, and how many were turned without measured values. The expected counts come
// from the files themselves.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kCase = fs::path(ZELMOR_REFERENCE_DATA) / "real" / "lageos2-2026";

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

/// What the normal-point file holds, counted from its layout: the points of all blocks, those of
/// station `left_out`'s blocks, and those of the other stations from 0 h of day of year
/// `from_day` on (a block's points carry on into the next day where their time of day drops).
struct FileCounts {
  int points = 0, of_station = 0, of_others_from_day = 0;
};
FileCounts CountPoints(const std::vector<std::string>& lines, const std::string& left_out,
                       int from_day) {
  FileCounts counts;
  bool station = false;
  int day = 0;
  long previous = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("99999", 0) == 0) {
      const std::string& header = lines[++i];
      station = header.substr(12, 4) == left_out;
      day = std::stoi(header.substr(9, 3));
      previous = 0;
      continue;
    }
    if (lines[i].find_first_not_of(' ') == std::string::npos) continue;
    const long tenths = std::stol(lines[i].substr(0, 6));
    if (tenths < previous) ++day;
    previous = tenths;
    ++counts.points;
    if (station) {
      ++counts.of_station;
    } else if (day >= from_day) {
      ++counts.of_others_from_day;
    }
  }
  return counts;
}

TEST(ImportCounts, AStationLeftOutAndACutTableAreSaidWhereTheResultIsRead) {
  for (const char* program :
       {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05", "Zelmor06"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (zelmor::terminal_testing::Shell("command -v tmux").empty()) FAIL() << "tmux is missing";
  const zelmor::terminal_testing::RealCaseDirectory dir(
      "zelmor-import-counts-", kCase,
      {{"lageos2.tle", "lageos2.tle"}, {"lageos2.obs", "lageos2.obs"}});
  {
    // StnDoi.Pgm without station 7941, and the Earth rotation table to 27 April 2026 (MJD 61157,
    // day of year 117): from 0 h of that day on its last values are held.
    std::ofstream stations(dir.path() / "StnDoi.Pgm");
    for (const std::string& line : Lines(kCase / "StnDoi.Pgm")) {
      if (line.find(" 7941 ") != 0) stations << line << "\r\n";
    }
    std::ofstream table(dir.path() / "ERP.PGM");
    for (const std::string& line : Lines(kCase / "ERP.PGM")) {
      if (line.find("MJD") != std::string::npos || std::stod(line) <= 61157.0) {
        table << line << "\r\n";
      }
    }
  }
  const FileCounts counts = CountPoints(Lines(kCase / "lageos2.obs"), "7941", 117);
  ASSERT_GT(counts.of_station, 0);
  ASSERT_GT(counts.of_others_from_day, 0);
  const int imported = counts.points - counts.of_station;

  zelmor::terminal_testing::DriverTerminal t("zelmor-import-counts-", dir.path(), kBin / "Zelmor");
  const std::string screen = zelmor::terminal_testing::FitRangesWithFirstTheory(t, "lageos2.tle");

  const std::string counted = std::to_string(counts.points) +
                              " observations in lageos2.obs: " + std::to_string(imported) +
                              " imported, " + std::to_string(counts.of_station) + " left out";
  const std::string reason =
      "left out: " + std::to_string(counts.of_station) + " with no station in StnDoi.Pgm";
  const std::string without =
      "last values held for " + std::to_string(counts.of_others_from_day) + " observations";
  EXPECT_NE(screen.find(counted), std::string::npos) << screen;
  EXPECT_NE(screen.find(reason), std::string::npos) << screen;
  EXPECT_NE(screen.find("Earth rotation table to 27.4.2026:"), std::string::npos) << screen;
  EXPECT_NE(screen.find(without), std::string::npos) << screen;
  // The fit's own count is of the points imported.
  EXPECT_NE(screen.find("with the Use of   " + std::to_string(imported)), std::string::npos);

  std::string print;
  for (const std::string& line : Lines(dir.path() / "Import.Prt")) print += line + "\n";
  EXPECT_NE(print.find(counted), std::string::npos) << print;
  EXPECT_NE(print.find(reason), std::string::npos) << print;
  EXPECT_NE(print.find(without), std::string::npos) << print;
  EXPECT_NE(print.find("the improvement's saved elements use " + std::to_string(imported) +
                       " of the " + std::to_string(imported) + " observations"),
            std::string::npos)
      << print;
  std::size_t named = 0;
  for (std::size_t at = print.find("  station 7941"); at != std::string::npos;
       at = print.find("  station 7941", at + 1)) {
    ++named;
  }
  EXPECT_EQ(named, static_cast<std::size_t>(counts.of_station));
}

}  // namespace
