/*
 * Fills the short-periodic differences in the observation file of one satellite. The mean motion
 * is integrated once over a span around the observation times, then the short-periodic series is
 * evaluated at the theory time of each record and the result kept in that record. Changes stay in
 * memory until the single write at the end, so a missing theory data file or a time outside the
 * integrated motion throws before the observation file is touched.
 */
#include "improve/short_periodic_run.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "orbitlib/integration.h"
#include "orbitlib/motion_file.h"
#include "orbitlib/short_periodic.h"

namespace zelmor::improve {

void RunShortPeriodicDifferences() {
  console::Line("  ");
  const TimeOffsetTable offsets = TimeOffsetTable::Read();
  const SatelliteNumber satellite = ReadSatelliteNumber(0);
  const std::optional<TheoryDataFile> data = ReadTheoryDataFile(satellite.code);
  if (!data)
    throw InputError(TheoryDataFileName(satellite.code), "the theory data file is missing");
  const orbitlib::IntegrationSetup setup = orbitlib::PrepareIntegration(*data, offsets);

  const std::string observation_name = ObservationFileName(satellite);
  std::vector<ObservationRecord> records = ReadObservationFile(observation_name);
  auto theory_time = [&](const ObservationRecord& r) {
    return RecordTheoryTime(r, satellite.kind, offsets).mjd;
  };

  // The bounds start inverted so that the first accepted record sets both.
  double lowest = 1000000.0, highest = -1000000.0;
  for (const ObservationRecord& r : records) {
    // A negative time is skipped, while one above 1000000 ends the scan, so records after it
    // cannot widen the span.
    if (r.time < 0.0) continue;
    if (r.time > 1000000.0) break;
    lowest = std::min(lowest, theory_time(r));
    highest = std::max(highest, theory_time(r));
  }
  // The span begins and ends on whole days with a margin on both sides: times from 51234.6 to
  // 51240.2 give 51231 to 51243.
  const double span_start = lowest - std::fmod(lowest, 1.0) - 3.0;
  const double span_end = (highest + 3.0) - std::fmod(highest + 3.0, 1.0);

  const orbitlib::MeanMotion motion = orbitlib::LongPeriodicMotion(setup, satellite.code, offsets);
  const orbitlib::MotionChain chain =
      orbitlib::IntegrateMotion(motion, setup.start, {span_start}, {span_end});

  // The series file is optional here: `ReadShortPeriodicTerms` throws when it is missing, so its
  // presence is tested first and an empty table stands in for it.
  const std::string series_name = SatelliteFileName("SThr", satellite.code, ".Sat");
  const orbitlib::TermTable terms = FileExists(series_name)
                                        ? orbitlib::ReadShortPeriodicTerms(satellite.code)
                                        : orbitlib::TermTable{};

  console::Line(" ");
  console::Line("     N         MJD        da        de        di        dl        dg        dh");
  console::Line("");
  console::Line("");
  const auto& T = setup.derivatives;
  for (std::size_t n = 0; n < records.size(); ++n) {
    ObservationRecord& r = records[n];
    const orbitlib::MotionPiece* piece = chain.Find({theory_time(r)});
    // This stops the whole run rather than skipping the record, and nothing has been written yet.
    if (piece == nullptr) throw Stop(" T < TN");
    const orbitlib::ShortPeriodicDifferences d =
        orbitlib::ComputeShortPeriodicTerms(setup, terms, offsets, piece->At({theory_time(r)}));
    r.momentum_differences = d.momenta;
    r.angle_differences = d.angles;
    // Progress is shown for records 1, 50, 99 and so on; the differences are stored for every
    // record regardless.
    if (n % 49 == 0) {
      // The element differences are first-order products of the theory's derivative rows with the
      // momentum differences. They serve the display only and are not stored.
      double da = 0.0, de = 0.0, di = 0.0;
      for (int k = 0; k < 3; ++k) {
        da += 1000.0 * T[derivative::kAxis][k] * d.momenta[k];
        de += T[derivative::kEccentricity][k] * d.momenta[k];
        di += kDegreesPerRadian * T[derivative::kSinInclination][k] * d.momenta[k];
      }
      console::Overprint(" " + FormatInt(static_cast<long>(n + 1), 4) + FormatFixed(r.time, 12, 4) +
                         FormatFixed(da, 10, 2) + FormatFixed(de, 10, 7) + FormatFixed(di, 10, 6) +
                         FormatFixed(d.angles[0] * kDegreesPerRadian, 10, 5) +
                         FormatFixed(d.angles[1] * kDegreesPerRadian, 10, 5) +
                         FormatFixed(d.angles[2] * kDegreesPerRadian, 10, 6));
    }
  }
  // The whole file is replaced at once, so that an interrupted run leaves the old differences.
  WriteObservationFile(observation_name, records);
  // An exception earlier in the run skips this removal.
  RemoveFile(orbitlib::kMotionFileName);
}

}  // namespace zelmor::improve
