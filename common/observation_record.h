#pragma once
// The observation file SObs<code>.sap (and irvsdata.tmp of the initial vectors): fixed records
// of 108 bytes, little-endian, sorted by time.
//
// bytes   kind 0 (angles)           kind 1 (laser range)              kind -1 (initial vector)
// 0-7     time, MJD theory time     time of reflection, MJD UTC       epoch, MJD UTC
// 8-15    equinox epoch, MJD        one-way range, m                  X, Earth-fixed, m
// 16-23   right ascension, rad      wavelength * 1e6 + pressure       Y, m
// 24-31   declination, rad          temperature * 1e6 + humidity      Z, m
// 32-55   station X, Y, Z, m        station X, Y, Z, m                VX, VY, VZ, m/s
// 56-79   short-periodic differences of the three momenta
// 80-103  short-periodic differences of the angles l, g, h
// 104-105 station number (int16), negative when the point is rejected
// 106-107 kind (int16)
//
// The wavelength code of a laser record is in 0.1 nm; a code of 1000 to 2999 is read as
// nanometres, as normal-point files give it for infrared lasers, so either form may be stored.
// Pressure is in 0.1 mbar, temperature in 0.1 K, humidity in percent.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/satellite_number.h"
#include "common/time.h"

namespace zelmor {

inline constexpr std::size_t kObservationRecordLength = 108;

struct ObservationRecord {
  double time = 0.0;  ///< MJD: theory time for angles, universal time for ranges and vectors
  /// Kind 0: equinox epoch (MJD), right ascension, declination (rad). Kind 1: range (m) and the
  /// two packed meteorological words. Kind -1: Earth-fixed position (m).
  std::array<double, 3> measurement{};
  /// Kinds 0 and 1: station position (m, non-rotating frame of the time). Kind -1: Earth-fixed
  /// velocity (m/s).
  std::array<double, 3> station{};
  std::array<double, 3> momentum_differences{};
  std::array<double, 3> angle_differences{};  ///< radians
  int station_number = 0;
  int kind = 0;

  bool Rejected() const { return station_number < 0; }
  friend bool operator==(const ObservationRecord&, const ObservationRecord&) = default;
};

/// The record's time (MJD) on the theory's time scale for observations of `kind`: angles carry
/// it already; laser ranges and initial vectors are timed in universal time and take the offset
/// of `offsets`.
TheoryTime RecordTheoryTime(const ObservationRecord& record, int kind,
                            const TimeOffsetTable& offsets);

std::string EncodeObservationRecord(const ObservationRecord& record);
/// Throws `FieldError` for a record shorter than 108 bytes or a value that is not finite.
ObservationRecord DecodeObservationRecord(std::string_view bytes);

/// The records of an observation file; a missing file, a partial record or a value that is not
/// finite throws `InputError`.
std::vector<ObservationRecord> ReadObservationFile(std::string_view name);
/// Replaces the observation file atomically; a value that is not finite throws `FieldError`.
void WriteObservationFile(std::string_view name, const std::vector<ObservationRecord>& records);

/// The observation file of the satellite: irvsdata.tmp for initial vectors, else SObs<code>.Sap.
std::string ObservationFileName(const SatelliteNumber& satellite);

}  // namespace zelmor
