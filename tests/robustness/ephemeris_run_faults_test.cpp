// An ephemeris run (the prognosis, the ephemeris tables and the pointing tables) killed or starved
// of disk space at many moments, for a request that the approximation file of an earlier run does
// not serve. Afterwards the theory data file and the approximation file are each the old or the
// new one whole, every table is missing or whole, no approximation file is taken as serving an
// interval it does not cover, and the run made again gives what an undisturbed run gives.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/ephemeris_request.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/calendar.h"
#include "tests/robustness/fault_support.h"

namespace fs = std::filesystem;

namespace zelmor {
namespace {

using testing::Fault;
using testing::FileSet;
using testing::FilesOf;
using testing::ReadBytes;
using testing::WriteBytes;

const std::vector<std::string> kRun = {"Zelmor08", "Zelmor09", "Zelmor10"};
const std::string kTheory = "Zlmr9003.sao";
const std::string kApproximation = ephemlib::ApproximationFileName("9003");
// The tables of the run, each new to the directory.
const std::vector<std::string> kTables = {"EfKesp01.AFU", "EfKesp01.AFX", "EfKesp01.AFZ",
                                          "SatVux01.Eph", "SatOrb01.Eph"};

// A station at 50 degrees north, 30 degrees east, 200 m high, and the days (MJD of 0 h).
EphemerisRequest Request(double first_day, double last_day) {
  constexpr double a = 6378137.0, f = 1 / 298.257223563, height = 200.0;
  const double latitude = 50.0 * kPi / 180, longitude = 30.0 * kPi / 180;
  const double e2 = f * (2 - f);
  const double n = a / std::sqrt(1 - e2 * std::sin(latitude) * std::sin(latitude));
  EphemerisRequest r;
  r.station_number = 1234;
  r.station_name = "TEST";
  r.x = (n + height) * std::cos(latitude) * std::cos(longitude);
  r.y = (n + height) * std::cos(latitude) * std::sin(longitude);
  r.z = (n * (1 - e2) + height) * std::sin(latitude);
  r.latitude = SexagesimalAngle::Split(50.0);
  r.longitude = SexagesimalAngle::Split(30.0 / 15);
  r.height = height;
  const ephemlib::CalendarTime from = ephemlib::MjdToCalendar(first_day);
  const ephemlib::CalendarTime to = ephemlib::MjdToCalendar(last_day);
  r.start = {from.day, from.month, from.year};
  r.end = {to.day, to.month, to.year};
  r.step_seconds = 60;
  r.minimum_altitude = 10;
  r.condition = 'D';
  r.pointing_name = "EfKesp01.AFU";
  r.protocol_name = "SatVux01.Eph";
  r.ephemeris_name = "SatOrb01.Eph";
  return r;
}

constexpr double kOldFirst = 61401, kOldLast = 61403, kNewFirst = 61403, kNewLast = 61406;

// Runs `body` with `dir` as the working directory.
template <typename Body>
auto In(const fs::path& dir, Body body) {
  struct Back {
    fs::path to;
    ~Back() { fs::current_path(to); }
  } back{fs::current_path()};
  fs::current_path(dir);
  return body();
}

class EphemerisRunFaults : public testing::FaultScratch {
 protected:
  void SetUp() override {
    const fs::path medium = fs::path(ZELMOR_REFERENCE_DATA) / "simulated/medium/ElmSao.Tmp";
    if (!fs::exists(medium)) FAIL() << "the simulated cases are absent: " << medium;
    MakeScratch("zelmor-ephemeris-faults-");
    testing::CopyDataFiles(old_);
    WriteBytes(old_ / "SatNumF.in", "   1\r\n9003\r\n");
    WriteBytes(old_ / "ElmSao.Tmp", ReadBytes(medium));
    bool killed = false;
    ASSERT_TRUE(testing::RunChain({"Zelmor02", "Zelmor03"}, old_, {}, killed));
    // The old approximation file, made for an earlier and shorter interval.
    In(old_, [] { WriteEphemerisRequest(Request(kOldFirst, kOldLast)); });
    ASSERT_TRUE(testing::RunChain({"Zelmor08"}, old_, {}, killed));
    In(old_, [] { WriteEphemerisRequest(Request(kNewFirst, kNewLast)); });
    old_files_ = FilesOf(old_, {kTheory, kApproximation});
    ASSERT_EQ(old_files_.size(), 2u);
    ASSERT_FALSE(Serves(old_)) << "the old approximation file serves the new request";

    const fs::path reference = Trial("reference");
    ASSERT_TRUE(testing::RunChain(kRun, reference, {}, killed)) << "the ephemeris run fails";
    new_files_ = FilesOf(reference, {kTheory, kApproximation});
    tables_ = FilesOf(reference, kTables);
    ASSERT_EQ(tables_.size(), kTables.size());
    ASSERT_NE(new_files_[kApproximation], old_files_[kApproximation]);
    ASSERT_TRUE(Serves(reference));
  }

  fs::path Trial(const std::string& name) {
    fs::path dir = CopyOfOld(name);
    testing::AgeFiles(dir);
    return dir;
  }

  // Whether the approximation file in `dir` is taken as serving the new request.
  static bool Serves(const fs::path& dir) {
    return In(dir, [] {
      const TimeOffsetTable offsets = TimeOffsetTable::Read();
      const EphemerisRequest r = Request(kNewFirst, kNewLast);
      const ephemlib::CoverageRequest coverage{
          r.x,
          r.y,
          r.z,
          offsets.ToTheory(UniversalTime{kNewFirst}),
          offsets.ToTheory(UniversalTime{kNewLast}),
          ReadTheoryDataFile("9003")->CurrentElements().mean_motion};
      return ephemlib::ApproximationFileServes(kApproximation, coverage);
    });
  }

  void CheckAfterFault(const fs::path& dir, const std::string& what) {
    SCOPED_TRACE(what);
    const FileSet left = FilesOf(dir, {kTheory, kApproximation});
    ASSERT_TRUE(left.count(kTheory)) << "the theory data file is gone";
    EXPECT_EQ(left.at(kTheory), old_files_[kTheory]) << "the theory data file is changed";
    if (left.count(kApproximation)) {
      const std::string& bytes = left.at(kApproximation);
      EXPECT_TRUE(bytes == old_files_[kApproximation] || bytes == new_files_[kApproximation])
          << "the approximation file is neither the old nor the new one";
      if (Serves(dir)) {
        EXPECT_EQ(bytes, new_files_[kApproximation])
            << "an approximation file of another interval is taken as serving the request";
      }
    }
    for (const auto& [name, bytes] : FilesOf(dir, kTables)) {
      EXPECT_EQ(bytes, tables_[name]) << name << " is not whole";
    }

    // The operator asks again: the driver writes the request anew and runs the programs.
    In(dir, [] { WriteEphemerisRequest(Request(kNewFirst, kNewLast)); });
    bool killed = false;
    ASSERT_TRUE(testing::RunChain(kRun, dir, {}, killed)) << "the run after the fault fails";
    EXPECT_EQ(FilesOf(dir, {kTheory, kApproximation}), new_files_);
    EXPECT_EQ(FilesOf(dir, kTables), tables_) << "the run after the fault gives other tables";
  }

  // File-size limits inside and just short of each file the run writes.
  std::vector<rlim_t> FileSizeLimits() {
    std::set<rlim_t> limits = {0, 1};
    const std::string& approximation = new_files_[kApproximation];
    for (std::size_t size : {approximation.size() / 2, approximation.size() - 1}) {
      limits.insert(size);
    }
    for (const auto& [name, bytes] : tables_) limits.insert(bytes.size() / 2);
    return {limits.begin(), limits.end()};
  }

  FileSet old_files_, new_files_, tables_;
};

// A kill just before each rename or deletion of each program of the run.
TEST_F(EphemerisRunFaults, KillAtEveryFileChange) {
  for (const std::string& program : kRun) {
    Fault count;
    count.traced_program = program;
    int changes = 0;
    bool killed = false;
    ASSERT_TRUE(testing::RunChain(kRun, Trial("count"), count, killed, &changes));
    if (changes == 0 && !killed) FAIL() << "the programs cannot be traced here";
    for (int n = 1; n <= changes; ++n) {
      const std::string what = program + " killed at change " + std::to_string(n);
      const fs::path dir = Trial("change-" + program + "-" + std::to_string(n));
      Fault fault = count;
      fault.kill_at_change = n;
      testing::RunChain(kRun, dir, fault, killed);
      EXPECT_TRUE(killed) << what;
      CheckAfterFault(dir, what + " of " + std::to_string(changes));
    }
  }
}

// Writes beyond a size limit kill the program (SIGXFSZ) or, with the signal ignored, fail as on
// a full disk; a failed run must not report success.
TEST_F(EphemerisRunFaults, KillOrFullDiskInTheMiddleOfAWrite) {
  for (bool ignore : {false, true}) {
    for (rlim_t limit : FileSizeLimits()) {
      const std::string what = std::string(ignore ? "writes fail" : "killed at a write") +
                               " beyond " + std::to_string(limit) + " bytes";
      const fs::path dir = Trial("limit-" + std::to_string(ignore) + "-" + std::to_string(limit));
      Fault fault;
      fault.file_size_limit = limit;
      fault.ignore_size_signal = ignore;
      bool killed = false;
      const bool done = testing::RunChain(kRun, dir, fault, killed);
      if (ignore) {
        EXPECT_FALSE(killed) << what;
        EXPECT_FALSE(done && limit < new_files_[kApproximation].size()) << what << ": success";
      }
      CheckAfterFault(dir, what);
    }
  }
}

// Kills at moments spread over a whole run.
TEST_F(EphemerisRunFaults, KillAtAnyMoment) {
  bool killed = false;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(testing::RunChain(kRun, Trial("timing"), {}, killed));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  constexpr int kMoments = 12;
  for (int k = 0; k <= kMoments; ++k) {
    const fs::path dir = Trial("kill-" + std::to_string(k));
    Fault fault;
    fault.kill_after = span * k / kMoments;
    testing::RunChain(kRun, dir, fault, killed);
    CheckAfterFault(dir, "killed after " + std::to_string(fault.kill_after->count()) + " us");
  }
}

}  // namespace
}  // namespace zelmor
