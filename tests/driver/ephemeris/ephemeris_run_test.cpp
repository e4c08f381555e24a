// The ephemeris run's rules without the screen: the default step, the calendar check, the typing
// of a date field, the end of the interval and the output names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/astro.h"
#include "driver/ephemeris/ephemeris_dialogue.h"

namespace zelmor::driver {
namespace {

TEST(EphemerisRun, DefaultStep) {
  struct Case {
    double n;
    int step;
  };
  for (auto c : {Case{1.0, 600}, Case{14.0, 60}, Case{14.2, 15}, Case{2.0, 300}, Case{0.5, 1200}}) {
    EXPECT_EQ(kEphemerisSteps[static_cast<std::size_t>(DefaultStepItem(c.n) - 1)], c.step) << c.n;
  }
}

TEST(EphemerisRun, CalendarCheck) {
  EXPECT_DOUBLE_EQ(CheckCalendarDate(1, 3, 2001).value(), CalendarToMjd(1, 3, 2001));
  EXPECT_FALSE(CheckCalendarDate(31, 2, 2001));
  EXPECT_FALSE(CheckCalendarDate(29, 2, 2001));
  EXPECT_TRUE(CheckCalendarDate(29, 2, 2000));
  EXPECT_FALSE(CheckCalendarDate(0, 5, 2001));
}

void TypeAll(DateField& f, std::string_view keys) {
  for (char c : keys) f.Type(c);
}

TEST(EphemerisRun, DateFieldTyping) {
  DateField f(CalendarToMjd(5, 9, 2026));
  EXPECT_EQ(f.Text(), "    05.09.2026");
  // 31.02.2001 is taken complete and shown normalised by the caller.
  TypeAll(f, "31022001");
  ASSERT_TRUE(f.Completed());
  f.Show(*f.Completed());
  EXPECT_EQ(f.Text(), "    03.03.2001");
  EXPECT_EQ(f.Position(), 0);
  // A day of 32 or 00, a month of 13, a year beginning 18 or 21 are refused while typing; the
  // part shown before comes back and the cursor returns to its start.
  struct Case {
    std::string typed;
    int position;
    std::string digits;
  };
  for (const auto& c : {Case{"32", 0, "03032001"}, Case{"00", 0, "03032001"},
                        Case{"0313", 2, "03032001"}, Case{"03031", 5, "03031001"},
                        Case{"0303218", 4, "03032001"}, Case{"030318", 4, "03032001"}}) {
    DateField g(CalendarToMjd(3, 3, 2001));
    TypeAll(g, c.typed);
    EXPECT_EQ(g.Position(), c.position) << c.typed;
    EXPECT_EQ(g.Digits(), c.digits) << c.typed;
  }
  // A blank types '0'; Right steps over a digit; Back goes one back but not before the start.
  DateField h(CalendarToMjd(3, 3, 2001));
  h.Back();
  EXPECT_EQ(h.Position(), 0);
  h.Right();
  h.Type(' ');
  EXPECT_EQ(h.Digits().substr(0, 2), "03");
  EXPECT_EQ(h.Position(), 0);  // day 00 refused
}

TEST(EphemerisRun, EndOfTheInterval) {
  const double start = 60000.0;
  EXPECT_DOUBLE_EQ(CorrectedEnd(start, start + 0.5).value(), start + 7.1);
  EXPECT_DOUBLE_EQ(CorrectedEnd(start, start + 40.0).value(), start + 32.1);
  EXPECT_FALSE(CorrectedEnd(start, start + 35.0));
  EXPECT_FALSE(CorrectedEnd(start, start + 1.0));
}

TEST(EphemerisRun, OutputNamesAreNumberedPerStem) {
  auto dir = std::filesystem::temp_directory_path() /
             ("zelmor-ephemeris-names-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (auto name : {"EfKesp01.AFU", "EfKesp02.AFU", "SatVux01.Eph"}) std::ofstream(name) << "x\n";
  auto names = AllocateOutputNames();
  EXPECT_EQ(names[0], "EfKesp03.AFU");
  EXPECT_EQ(names[1], "SatVux02.Eph");
  EXPECT_EQ(names[2], "SatOrb01.Eph");
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelmor::driver
