#pragma once
// The ephemeris request ProgDay.Tmp: the station, the interval, the output step, the minimum
// altitude, the visibility condition, the build switch and the three output names of one
// ephemeris run. The driver writes it; the prognosis and ephemeris programs read it.
#include <string>
#include <string_view>

#include "common/text_file.h"

namespace zelmor {

/// A calendar day as the request holds it. The year is kept as written; see `RequestYear`.
struct CalendarDay {
  int day = 1;
  int month = 1;
  int year = 2000;
  friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

/// An angle split into a sign and sexagesimal parts: degrees (or hours), minutes and seconds.
struct SexagesimalAngle {
  char sign = '+';  ///< '-' for a negative angle; any other character counts as positive
  int whole = 0;    ///< degrees or hours
  int minutes = 0;
  double seconds = 0.0;
  friend bool operator==(const SexagesimalAngle&, const SexagesimalAngle&) = default;

  /// The value in the unit of `whole` (degrees or hours), negative for the sign '-'.
  double Value() const;
  /// Splits |value| (degrees or hours) into parts, the sign taken from the value. Seconds above
  /// 59.999 become 0 and carry into the minutes, and 60 minutes into the whole.
  static SexagesimalAngle Split(double value);
};

struct EphemerisRequest {
  int station_number = 0;
  std::string station_name;          ///< written at its own length after the number and two blanks
  double x = 0.0, y = 0.0, z = 0.0;  ///< station, Earth-fixed geocentric, metres
  SexagesimalAngle latitude;         ///< geodetic latitude, degrees
  SexagesimalAngle longitude;        ///< east longitude, hours (0 to 24); its sign is not written
  double height = 0.0;               ///< metres above the ellipsoid
  CalendarDay start, end;            ///< first and last day of the interval (0 h each)
  int step_seconds = 60;             ///< output step
  int minimum_altitude = 0;          ///< degrees
  char condition = 'D';              ///< 'N' night only, 'D' day and night
  int build_switch = 0;              ///< 1 adds the one-hour-earlier tables
  std::string pointing_name;         ///< EfKespNN.AFU
  std::string protocol_name;         ///< SatVuxNN.Eph
  std::string ephemeris_name;        ///< SatOrbNN.Eph

  /// The 14 columns that follow the station number on line 1: two blanks and the name.
  std::string StationField() const;
  double LatitudeRadians() const;
  double LongitudeRadians() const;
};

inline constexpr std::string_view kEphemerisRequestName = "ProgDay.Tmp";

/// The year rule of the computing programs: below 10 is 2000 + year, below 100 is 1900 + year.
int RequestYear(int year);

/// The 13 lines of the request, each ended by CR LF.
std::string FormatEphemerisRequest(const EphemerisRequest& request);
/// Parses the 13 lines; lines 11-13 may be missing (empty names). Throws `InputError` naming
/// the line for a field that does not read, or for a date that the calendar lacks or that lies
/// outside 1900 to 2099.
EphemerisRequest ParseEphemerisRequest(const TextFile& file);
/// Reads ProgDay.Tmp of the working directory; a missing file throws `InputError`.
EphemerisRequest ReadEphemerisRequest();
/// Replaces ProgDay.Tmp atomically.
void WriteEphemerisRequest(const EphemerisRequest& request);

}  // namespace zelmor
