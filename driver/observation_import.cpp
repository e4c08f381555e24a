/*
 * Turns an observation file of either format into records sorted by time. ImportObservationFile
 * tells the formats apart, parses with the matching station table and hands the result to
 * StoreObservations, which rotates the stations and drops repeats. Universal time travels beside
 * the record's own time, because the rotation needs the former while sorting and comparison use
 * the latter.
 */
#include "driver/observation_import.h"

#include <algorithm>
#include <cmath>

#include "driver/astro.h"

namespace zelmor::driver {

bool IsNormalPointFile(const TextFile& file) {
  return std::any_of(file.lines.begin(), file.lines.end(), IsBlockStart);
}

bool OffersObservationFile(const TextFile& file, long laser_target) {
  if (!file.lines.empty() && file.lines.front().size() >= 140) return false;
  if (laser_target <= 0 || !IsNormalPointFile(file)) return true;
  // The target is named on the line after a block start. The test i + 1 < size() keeps that line
  // in range, also for an empty file, where size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < file.lines.size(); ++i) {
    if (IsBlockStart(file.lines[i]) && HeaderNamesTarget(file.lines[i + 1], laser_target))
      return true;
  }
  return false;
}

std::vector<ImportedObservation> AngularRecords(const std::vector<AngularObservation>& observations,
                                                const TimeOffsetTable& offsets) {
  std::vector<ImportedObservation> records;
  records.reserve(observations.size());
  for (const auto& o : observations) {
    ImportedObservation r;
    r.universal_time = o.utc_mjd;
    r.record.kind = 0;
    // Angular records move to the theory's time scale here, whereas normal points keep UTC as
    // their record time.
    r.record.time = offsets.ToTheory(UniversalTime{o.utc_mjd}).mjd;
    r.record.measurement = {o.equinox_mjd, o.right_ascension, o.declination};
    r.record.station = {o.station.x, o.station.y, o.station.z};
    r.record.station_number = o.station.number;
    records.push_back(r);
  }
  return records;
}

std::vector<ImportedObservation> NormalPointRecords(const std::vector<NormalPoint>& points) {
  std::vector<ImportedObservation> records;
  records.reserve(points.size());
  for (const auto& p : points) {
    ImportedObservation r;
    r.universal_time = p.utc_mjd;
    r.record.kind = 1;
    r.record.time = p.utc_mjd;
    // Two values share one number: wavelength 532 and pressure 1013 give 532001013. The pressure
    // must stay below 1000000 to remain separable.
    r.record.measurement = {p.range, p.wavelength * 1000000.0 + p.pressure,
                            p.temperature * 1000000.0 + p.humidity};
    r.record.station = {p.station.x, p.station.y, p.station.z};
    r.record.station_number = p.station.number;
    records.push_back(r);
  }
  return records;
}

double LastUniversalTime(const std::vector<ImportedObservation>& observations) {
  double last = 0.0;
  for (const auto& o : observations) last = std::max(last, o.universal_time);
  return last;
}

std::vector<ObservationRecord> StoreObservations(
    std::vector<ImportedObservation> observations,
    const std::optional<EarthRotationTable>& earth_rotation) {
  // The sort brings repeats together, and its stability means that of records with equal times the
  // one earlier in the file is kept.
  std::stable_sort(observations.begin(), observations.end(),
                   [](const ImportedObservation& a, const ImportedObservation& b) {
                     return a.record.time < b.record.time;
                   });
  std::vector<ObservationRecord> kept;
  kept.reserve(observations.size());
  for (auto& o : observations) {
    EarthOrientation pole =
        earth_rotation ? earth_rotation->At(o.universal_time) : EarthOrientation{};
    double theta = GreenwichSiderealAngle(o.universal_time - pole.utc_minus_ut1_days);
    double s = std::sin(theta), c = std::cos(theta);
    auto [x, y, z] = o.record.station;
    double px = pole.px, py = pole.py;
    // Polar motion to first order in the small angles px and py, then a turn by theta about the z
    // axis. With both angles zero and theta a quarter turn, (x, 0, z) becomes (0, x, z).
    o.record.station = {c * x - s * y - (px * c + py * s) * z,
                        s * x + c * y - (px * s - py * c) * z, px * x - py * y + z};
    // The limit of 0.00001 day is 0.864 s, measured from the last record kept: of one station's
    // times 0, 0.000008 and 0.000016 the second is dropped and the third stays.
    if (!kept.empty() && std::abs(o.record.time - kept.back().time) < 0.00001 &&
        o.record.station_number == kept.back().station_number)
      continue;
    kept.push_back(o.record);
  }
  return kept;
}

// Without StnDoi.Pgm a normal-point file yields no records; without StatAD.Pgm the default station
// alone serves an angular one.
ImportResult ImportObservationFile(const TextFile& file, const TimeOffsetTable& offsets,
                                   long laser_target, const ObservingStation& default_station) {
  ImportResult result;
  std::vector<ImportedObservation> imported;
  if (IsNormalPointFile(file)) {
    result.kind = 1;
    if (auto stations = ReadTextFileIfExists("StnDoi.Pgm"))
      imported =
          NormalPointRecords(ParseNormalPoints(file, ParseLaserStations(*stations), laser_target));
  } else {
    result.kind = 0;
    std::vector<ObservingStation> stations{default_station};
    if (auto table = ReadTextFileIfExists("StatAD.Pgm")) stations = ParseObservingStations(*table);
    imported =
        AngularRecords(ParseAngularObservations(file, stations, default_station.number), offsets);
  }
  // The kind is already set, so the caller learns the format even when no record was read.
  if (imported.empty()) return result;
  auto earth_rotation = EarthRotationTable::ForObservationsUpTo(LastUniversalTime(imported));
  result.records = StoreObservations(std::move(imported), earth_rotation);
  return result;
}

}  // namespace zelmor::driver
