// The start of an installed station: the working directory gets the installation's files that it
// lacks, never one of its own overwritten or shadowed.

#include <gtest/gtest.h>
#include <unistd.h>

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
  for (const char* name : {"ERP.PGM", "ZON.PGM", "SAO.Elm"})
    std::ofstream(root / "share" / "zelmor" / name) << "sample " << name << "\n";

  struct Case {
    const char* own;  // a file the station already has
    bool sample_table_given;
  };
  for (const Case& c : {Case{"erp.CUR", false}, Case{"sao.elm", true}}) {
    SCOPED_TRACE(c.own);
    const fs::path dir = root / "station";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / c.own) << "the station's own\n";
    ASSERT_EQ(
        std::system(((root / "bin" / "zelmor-station").string() + " " + dir.string()).c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "started"));
    EXPECT_TRUE(fs::exists(dir / "ZON.PGM"));
    EXPECT_EQ(fs::exists(dir / "ERP.PGM"), c.sample_table_given);
    std::ifstream own(dir / c.own);
    std::string text;
    std::getline(own, text);
    EXPECT_EQ(text, "the station's own");
    EXPECT_FALSE(fs::exists(dir / "SAO.Elm") && std::string(c.own) == "sao.elm");
  }
  fs::remove_all(root);
}

}  // namespace
