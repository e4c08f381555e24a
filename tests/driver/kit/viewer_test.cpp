// The viewer's paging and erase.

#include "driver/kit/viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/files.h"

namespace zelmor::driver {
namespace {

// A page is 21 lines, so the last start is count - 20: 80 for 100 lines, 39980 for 40000. Page
// down from 70 would reach 91 and is held at 80; a file of 10 lines always starts at 1.
TEST(Viewer, PagingStopsAtBothEnds) {
  struct Case {
    long count, first;
    ViewerMove move;
    long expected;
  };
  for (const auto& c :
       {Case{100, 1, ViewerMove::kEnd, 80}, Case{100, 1, ViewerMove::kPageDown, 22},
        Case{100, 1, ViewerMove::kUp, 1}, Case{100, 80, ViewerMove::kDown, 80},
        Case{100, 80, ViewerMove::kHome, 1}, Case{100, 70, ViewerMove::kPageDown, 80},
        Case{100, 30, ViewerMove::kPageUp, 9}, Case{10, 1, ViewerMove::kEnd, 1},
        Case{10, 1, ViewerMove::kPageDown, 1},
        // More lines than a 16-bit counter holds.
        Case{40000, 1, ViewerMove::kEnd, 39980}}) {
    EXPECT_EQ(PageViewer(c.first, c.count, c.move), c.expected) << c.count << " " << c.first;
  }
}

TEST(Viewer, PageShowsTwentyOneLinesCutTo78) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 100; ++i) lines.push_back(std::to_string(i) + std::string(120, 'x'));
  auto page = ViewerPage(lines, 80);
  ASSERT_EQ(page.size(), 21u);
  EXPECT_EQ(page.front().substr(0, 2), "80");
  EXPECT_EQ(page.back().substr(0, 3), "100");
  EXPECT_EQ(page.front().size(), 78u);
  EXPECT_EQ(ViewerPage({"a", "b"}, 1).size(), 2u);
}

TEST(Viewer, ErasingAPointingTableTakesItsHourTable) {
  auto dir =
      std::filesystem::temp_directory_path() / ("zelmor-viewer-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto old = std::filesystem::current_path();
  // The erase is given a bare name, which is looked up in the current directory. That directory
  // belongs to the whole process, so it is set back before the temporary one is removed; the
  // checks between are EXPECT, which do not return early and skip this.
  std::filesystem::current_path(dir);
  for (auto name : {"EfKesp03.AFU", "EfKesp03.AHU", "EfKesp03.AFX", "EfKesp03.AFZ"})
    std::ofstream(name) << "x\n";
  EraseViewedFile("EfKesp03.AFU");
  EXPECT_FALSE(FileExists("EfKesp03.AFU"));
  EXPECT_FALSE(FileExists("EfKesp03.AHU"));
  EXPECT_TRUE(FileExists("EfKesp03.AFX"));
  EXPECT_TRUE(FileExists("EfKesp03.AFZ"));
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelmor::driver
