/*
 * Checks finding, replacing and removing files by name, splitting bytes into lines, and reading
 * the satellite number file; the disk tests go through real files in the working directory, the
 * text tests through bytes in memory.
 */
#include "common/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "tests/support/scratch_directory.h"

namespace zelmor {
namespace {
namespace fs = std::filesystem;

// The tests on it use bare names and count the entries of ".", so each needs a working directory
// that starts empty.
class InScratchDirectory : public zelmor::testing::ScratchFixture {
 protected:
  InScratchDirectory() : ScratchFixture("zelmor-files-") {}
};

TEST_F(InScratchDirectory, NamesMatchWithoutRegardToCaseOnCreationToo) {
  std::ofstream("ZLMR1155.SAO") << "old";
  ASSERT_TRUE(FindFile("Zlmr1155.sao"));
  ReplaceFile("zlmr1155.sao", "new");
  // One entry means the new bytes went in under the existing name; on a case-sensitive file system
  // a second spelling would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  EXPECT_EQ(*ReadFileBytes("ZLMR1155.SAO"), "new");
  EXPECT_TRUE(RemoveFile("zLmR1155.sAo"));
  EXPECT_FALSE(FileExists("Zlmr1155.sao"));
}

TEST_F(InScratchDirectory, AFailedReplacementKeepsTheOldFile) {
  std::ofstream("keep.txt") << "whole";
  fs::create_directory("blocker");
  // Renaming a file over a directory fails; the old file must stay and no work file be left.
  EXPECT_ANY_THROW(ReplaceFile("blocker", "x"));
  EXPECT_EQ(*ReadFileBytes("keep.txt"), "whole");
  // The directory blocker does not count, so a work file left behind would make this 2.
  int files = 0;
  for (auto& e : fs::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(TextFiles, LineEndsAndTrailingBlankLines) {
  // The blank tail goes, including the line of spaces and the 0x1A end-of-file byte.
  TextFile f = TextFile::FromBytes("x", "a\r\nb\n\r\n  \n\x1a");
  EXPECT_EQ(f.lines, (std::vector<std::string>{"a", "b"}));
  TextWriter w;
  w.Line("one");
  w.Line("");
  EXPECT_EQ(w.Bytes(), "one\r\n\r\n");
}

TEST_F(InScratchDirectory, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
  fs::create_directory("shared");
  std::ofstream("shared/SAO.Elm") << "old";
  fs::create_symlink("shared/SAO.Elm", "SAO.Elm");
  // Renaming onto the link itself would replace the link and leave shared/SAO.Elm old, so the link
  // has to be followed first.
  ReplaceFile("sao.elm", "new");
  EXPECT_TRUE(fs::is_symlink("SAO.Elm"));
  EXPECT_EQ(*ReadFileBytes("shared/SAO.Elm"), "new");
}

TEST_F(InScratchDirectory, ASatelliteNumberFileThatDoesNotReadIsNamed) {
  EXPECT_EQ(ReadSatelliteNumber(1).code, "0000");  // none yet: the program's own default
  std::ofstream("SatNumF.in") << "   0\r\nLAGE\r\n";
  EXPECT_EQ(ReadSatelliteNumber(1).kind, 0);
  EXPECT_EQ(ReadSatelliteNumber(1).code, "LAGE");
  struct Case {
    const char* bytes;
    int line;
  };
  for (const Case& c : {Case{"", 0}, Case{"  x1\r\nLAGE\r\n", 1}, Case{"   7\r\nLAGE\r\n", 1},
                        Case{"   1\r\n", 2}, Case{"   1\r\n    \r\n", 2}}) {
    std::ofstream("SatNumF.in", std::ios::trunc) << c.bytes;
    try {
      ReadSatelliteNumber(1);
      ADD_FAILURE() << "taken: " << c.bytes;
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), c.line) << c.bytes;
      EXPECT_NE(std::string(e.what()).find("SatNumF.in"), std::string::npos) << e.what();
    }
  }
}

TEST(TextFiles, AByteOrderMarkIsNoPartOfTheFirstLine) {
  // The literal is split because a hex escape takes in every hex digit after it, so the 0 of "0
  // ISS" would join \xBF.
  EXPECT_EQ(TextFile::FromBytes("x",
                                "\xEF\xBB\xBF"
                                "0 ISS\r\n1 2\r\n")
                .lines,
            (std::vector<std::string>{"0 ISS", "1 2"}));
  // Only at the start: the same bytes inside a line are code-page-866 letters.
  EXPECT_EQ(TextFile::FromBytes("x", "a\xEF\xBB\xBF").lines.front(), "a\xEF\xBB\xBF");
}

}  // namespace
}  // namespace zelmor
