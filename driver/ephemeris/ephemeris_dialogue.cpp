/*
 * Supplies the rules for the inputs of an ephemeris run: a default step, checked dates, a
 * corrected end and output names. The date field holds eight digits, day, month and year, with a
 * saved copy. Each key changes the digits or the position and then runs the check, which puts the
 * saved digits back for a part that fails. Showing a date must therefore come before typing.
 */
#include "driver/ephemeris/ephemeris_dialogue.h"

#include <charconv>
#include <cmath>

#include "common/fields.h"
#include "common/files.h"
#include "driver/astro.h"

namespace zelmor::driver {
namespace {

std::optional<int> Number(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string TwoDigits(int value) {
  std::string text = FormatInt(value, 2);
  if (text[0] == ' ') text[0] = '0';
  return text;
}

}  // namespace

// The limit is 864 / mean motion, a hundredth of a revolution in seconds for a motion in
// revolutions per day. A motion of 2 gives 432, and the last step below that is taken; item 7
// stands if none is.
int DefaultStepItem(double mean_motion) {
  if (mean_motion > 14.1) return 5;
  double limit = std::nearbyint(60.0 * 0.01 * 1440.0 / mean_motion);
  int item = 7;
  for (int k = 1; k <= static_cast<int>(kEphemerisSteps.size()); ++k) {
    if (kEphemerisSteps[static_cast<std::size_t>(k - 1)] < limit) item = k;
  }
  return item;
}

std::optional<double> CheckCalendarDate(int day, int month, int year) {
  double mjd = CalendarToMjd(day, month, year);
  // A date the calendar lacks does not survive the way there and back. The small addition keeps
  // rounding from landing on the previous day.
  CalendarDate back = MjdToDate(mjd + 1e-8);
  int full_year = year < 50 ? year + 2000 : year < 100 ? year + 1900 : year;
  if (back.day != day || back.month != month || back.year != full_year) return std::nullopt;
  return mjd;
}

void DateField::Show(double mjd) {
  CalendarDate d = MjdToDate(mjd);
  digits_ = TwoDigits(d.day) + TwoDigits(d.month) + FormatInt(d.year, 4);
  saved_ = digits_;
  position_ = 0;
}

void DateField::Type(char c) {
  if (position_ >= 8) return;
  digits_[static_cast<std::size_t>(position_)] = c == ' ' ? '0' : c;
  ++position_;
  Check();
}

void DateField::Back() {
  if (position_ > 0) --position_;
  Check();
}

void DateField::Restore(std::size_t from, std::size_t count, int back_to) {
  digits_.replace(from, count, saved_.substr(from, count));
  position_ = back_to;
}

void DateField::Check() {
  switch (position_) {
    case 2: {
      auto day = Number(digits_.substr(0, 2));
      if (!day || *day < 1 || *day > 31) Restore(0, 2, 0);
      break;
    }
    case 4: {
      auto month = Number(digits_.substr(2, 2));
      if (!month || *month < 1 || *month > 12) Restore(2, 2, 2);
      break;
    }
    // The century is tested digit by digit, so a wrong one is undone at once; years run from 1900
    // to 2099.
    case 5:
      if (digits_[4] != '1' && digits_[4] != '2') Restore(4, 1, 4);
      break;
    case 6:
      if (digits_.substr(4, 2) != "19" && digits_.substr(4, 2) != "20") Restore(4, 2, 4);
      break;
    case 8: {
      auto parts = Parts();
      if (!parts) {
        Restore(4, 4, 4);
        break;
      }
      completed_ = CalendarToMjd(parts->day, parts->month, parts->year);
      break;
    }
    default:
      break;
  }
}

std::optional<CalendarDay> DateField::Parts() const {
  auto day = Number(digits_.substr(0, 2));
  auto month = Number(digits_.substr(2, 2));
  auto year = Number(digits_.substr(4, 4));
  if (!day || !month || !year) return std::nullopt;
  return CalendarDay{*day, *month, *year};
}

std::string DateField::Text() const {
  return "    " + digits_.substr(0, 2) + "." + digits_.substr(2, 2) + "." + digits_.substr(4, 4);
}

std::optional<double> CorrectedEnd(double start, double end) {
  if (end < start + 0.9) return start + 7.1;
  if (end - start > 35.0) return start + 32.1;
  return std::nullopt;
}

std::array<std::string, 3> AllocateOutputNames() {
  const std::array<std::pair<const char*, const char*>, 3> stems = {
      std::pair{"EfKesp", ".AFU"}, std::pair{"SatVux", ".Eph"}, std::pair{"SatOrb", ".Eph"}};
  std::array<std::string, 3> names;
  for (std::size_t k = 0; k < stems.size(); ++k) {
    // Number 00 remains when 01 to 99 are all taken, whether or not that file exists. Each stem is
    // numbered by itself, and no file is created here.
    names[k] = std::string(stems[k].first) + "00" + stems[k].second;
    for (int n = 1; n <= 99; ++n) {
      std::string name = std::string(stems[k].first) + TwoDigits(n) + stems[k].second;
      if (!FileExists(name)) {
        names[k] = name;
        break;
      }
    }
  }
  return names;
}

}  // namespace zelmor::driver
