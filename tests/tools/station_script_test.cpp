// The start of an installed station: the working directory gets the installation's files that it
// lacks, never one of its own overwritten or shadowed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(StationScript, GivesTheMissingFilesButNoSampleOverAStationsOwn) {
  const fs::path root =
      fs::temp_directory_path() / ("zelmor-station-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share" / "zelmor");
  fs::copy_file(fs::path(ZELMOR_SOURCE_DIR) / "scripts" / "station",
                root / "bin" / "zelmor-station");
  // A driver that only says where it was started.
  std::ofstream(root / "bin" / "Zelmor") << "#!/bin/sh\npwd > started\n";
  fs::permissions(root / "bin" / "Zelmor", fs::perms::owner_all);
  for (const char* name : {"ZON.PGM", "SAO.Elm"})
    std::ofstream(root / "share" / "zelmor" / name) << "sample " << name << "\n";

  for (const char* own : {"erp.CUR", "sao.elm"}) {  // a file the station already has
    SCOPED_TRACE(own);
    const fs::path dir = root / "station";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / own) << "the station's own\n";
    ASSERT_EQ(
        std::system(((root / "bin" / "zelmor-station").string() + " " + dir.string()).c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "started"));
    EXPECT_TRUE(fs::exists(dir / "ZON.PGM"));
    std::ifstream kept(dir / own);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the station's own");
    EXPECT_FALSE(fs::exists(dir / "SAO.Elm") && std::string(own) == "sao.elm");
  }
  fs::remove_all(root);
}

// The Earth rotation values are the station's own: the data given to a station hold no table, of
// zeros or other, that would stand beside the day's ERP.cur.
TEST(StationScript, TheDataGiveNoEarthRotationTable) {
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    std::string name = entry.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(name.rfind("ERP.", 0), 0u) << name;
  }
}

}  // namespace
