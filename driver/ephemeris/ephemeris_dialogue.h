#pragma once
// The parts of the ephemeris run that do not touch the screen: the step, altitude and visibility
// tables, the default step, the check of a calendar date, the typing rules of the date fields,
// the output names and the request itself.

#include <array>
#include <optional>
#include <string>

#include "common/ephemeris_request.h"
#include "common/time.h"

namespace zelmor::driver {

inline constexpr std::array<int, 16> kEphemerisSteps = {1,   2,   5,   10,  15,   30,   60,   120,
                                                        180, 300, 600, 900, 1200, 1800, 2400, 3600};
inline constexpr std::array<int, 6> kMinimumAltitudes = {0, 5, 10, 15, 20, 30};

/// The item (from 1) of the step preset for a mean motion (revolutions a day): the largest step
/// below 1 % of the period, 60 s when none is, 15 s above 14.1 revolutions a day.
int DefaultStepItem(double mean_motion);

/// The MJD of a calendar date when it is a real date (31.02 is not), else nothing.
std::optional<double> CheckCalendarDate(int day, int month, int year);

/// One date field of the interval dialogue: eight digits (day, month, four of the year) typed
/// over the date shown, with the checks made as each part is complete.
class DateField {
 public:
  explicit DateField(double mjd) { Show(mjd); }

  /// Shows the date of `mjd` and puts the cursor on the first digit.
  void Show(double mjd);
  /// A digit, or a blank (typed as '0').
  void Type(char c);
  /// Right: steps over the digit under the cursor.
  void Right() { Type(digits_[static_cast<std::size_t>(position_)]); }
  /// Left or Backspace: one digit back.
  void Back();
  /// Q or Esc within the date: back to its first digit.
  void Home() { position_ = 0; }

  int Position() const { return position_; }
  const std::string& Digits() const { return digits_; }
  /// The date typed complete (after its eighth digit), not yet checked: the caller normalises it
  /// with `Show`.
  std::optional<double> Completed() const { return completed_; }
  void ClearCompleted() { completed_.reset(); }
  /// The three parts as they stand; nothing when one does not read.
  std::optional<CalendarDay> Parts() const;
  /// The field as shown: four blanks, dd.mm.yyyy.
  std::string Text() const;

 private:
  void Check();
  void Restore(std::size_t from, std::size_t count, int back_to);
  std::string digits_ = "00000000";
  std::string saved_ = "00000000";
  int position_ = 0;
  std::optional<double> completed_;
};

/// The end date of the interval: an end before start + 0.9 day becomes start + 7.1, one more than
/// 35 days after the start becomes start + 32.1. Returns the date to show again, or nothing when
/// `end` stands.
std::optional<double> CorrectedEnd(double start, double end);

/// The three output names: for each of EfKesp.AFU, SatVux.Eph and SatOrb.Eph the first number
/// 01-99 whose file does not exist, 00 when all do.
std::array<std::string, 3> AllocateOutputNames();

}  // namespace zelmor::driver
