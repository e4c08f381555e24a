#pragma once
// ElmSao.Tmp: the SAO mean elements that the driver hands to the two theory programs, with the
// flag that asks for a gravity-only theory.

#include <string>
#include <string_view>

#include "common/text_file.h"

namespace zelmor {

/// An SAO mean element set, in the units of its files. The epoch is universal time.
struct MeanElements {
  std::string name;         ///< 20 characters, right-aligned
  double magnitude = 99.0;  ///< standard magnitude; 99.0 when unknown
  double epoch_mjd = 0.0;
  double perigee = 0.0;      ///< argument of perigee, degrees
  double node = 0.0;         ///< ascending node, degrees
  double inclination = 0.0;  ///< degrees
  double eccentricity = 0.0;
  double mean_anomaly = 0.0;  ///< revolutions
  double mean_motion = 0.0;   ///< revolutions a day
  double drift = 0.0;         ///< second derivative of the mean anomaly, revolutions a day squared
  /// The international designator of the two-line set the elements came from ("92070B"), which
  /// names the satellite in laser normal points; empty when unknown.
  std::string designator{};
};

struct MeanElementFile {
  MeanElements elements;
  /// 1 builds the gravity-only theory (a new set), 0 the full one (a rebuild).
  int flag = 0;
};

inline constexpr const char* kMeanElementFileName = "ElmSao.Tmp";

/// Parses the file: line 1 the name (20 columns), magnitude (5 columns, 0 or blank read as
/// 99.0) and, after a blank, the designator when there is one; then eight numbers, then the flag
/// (0 when it is missing or unreadable). Throws `InputError` naming the file and line for a
/// missing or bad value.
MeanElementFile ParseMeanElementFile(const TextFile& file);
/// The designator after the magnitude of a line 1 (of this file or of the theory data file): the
/// first word of the rest of the line; empty when there is none.
std::string DesignatorOfLineRest(std::string_view rest);
/// What line 1 holds after the magnitude: a blank and the designator, or nothing.
std::string DesignatorLineText(const std::string& designator);

/// Reads ElmSao.Tmp of the working directory; a missing file throws `InputError`.
MeanElementFile ReadMeanElementFile();

/// The ten lines: name and magnitude, each value right-aligned in 20 columns in the shortest form
/// that reads back as the same number, the flag.
std::string FormatMeanElementFile(const MeanElementFile& file);
/// Replaces ElmSao.Tmp atomically.
void WriteMeanElementFile(const MeanElementFile& file);

}  // namespace zelmor
