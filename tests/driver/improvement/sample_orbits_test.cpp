// The samples of data/ (initial vectors, laser ranges and photographic positions, all made from
// the simulated medium orbit at Graz) imported and fitted as the driver does it, and the fitted
// orbits held against that orbit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/time.h"
#include "driver/elements/initial_vectors.h"
#include "driver/observations/observation_import.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(ZELMOR_SOURCE_DIR) / "data";
const fs::path kMedium = fs::path(ZELMOR_REFERENCE_DATA) / "simulated" / "medium";
constexpr double kEarthRotation = 7.2921151467e-5;  // rad/s

int RunProgram(const std::string& program) {
  const std::string command =
      std::string(ZELMOR_BINARY_DIR) + "/bin/" + program + " >>programs.log 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Log() {
  std::ifstream in("programs.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteKind(int kind) {
  std::ofstream("SatNumF.in", std::ios::binary) << "  " << kind << "\r\n9003\r\n";
}

TextFile ReadOwnFile(const fs::path& path) {
  return TextFile::FromBytes(path.filename().string(), ReadFileBytes(path.string()).value());
}

// The simulated orbit: Earth-fixed states every five minutes (UTC, m and m/s).
struct TrueState {
  double mjd;
  std::array<double, 3> r, v;
};
std::vector<TrueState> ReadTruth() {
  std::vector<TrueState> states;
  std::ifstream in(kMedium / "orbit.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    TrueState st{};
    s >> st.mjd >> st.r[0] >> st.r[1] >> st.r[2] >> st.v[0] >> st.v[1] >> st.v[2];
    if (s) states.push_back(st);
  }
  return states;
}

class SampleOrbits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kMedium / "orbit.txt")) FAIL() << "reference data absent";
    for (const char* name : {"ZON.PGM", "TES.PGM", "LUS.PGM", "NUT.PGM", "NonDirPt.PGM", "PRES.PGM",
                             "TITU.PGM", "TIOC.PGM", "Delta_TA.PGM", "StnDoi.Pgm", "StatAD.Pgm"}) {
      fs::copy_file(kData / name, dir_.path() / name);
    }
    fs::copy_file(kMedium / "ElmSao.Tmp", dir_.path() / "ElmSao.Tmp");
  }

  // The theory built from the case's rough elements and fitted in four passes to the vectors.
  void FitToVectors() {
    const std::vector<VectorPair> pairs =
        PairsOfFirstSatellite(CollectVectorPairs(ReadOwnFile(kMedium / "vectors.irv")));
    const VectorStart start = ConvertInitialVectors(
        pairs.front(), pairs, 99.0, EarthRotationTable::Read(TimeOffsetTable::Read()));
    WriteKind(-1);
    WriteObservationFile("irvsdata.tmp", start.records);
    for (const char* p : {"Zelmor02", "Zelmor03", "Zelmor04"}) ASSERT_EQ(RunProgram(p), 0) << Log();
    FourPasses();
  }

  // The observations of a sample imported into the satellite's observation file.
  void Import(const char* sample) {
    const ImportResult result =
        ImportObservationFile(ReadOwnFile(kData / sample), TimeOffsetTable::Read(), 0, {});
    ASSERT_FALSE(result.records.empty());
    WriteKind(result.kind);
    WriteObservationFile("SObs9003.Sap", result.records);
    ASSERT_EQ(RunProgram("Zelmor04"), 0) << Log();
  }

  static void FourPasses() {
    for (int pass = 1; pass <= 4; ++pass) {
      WriteIterationRequest(pass);
      ASSERT_EQ(RunProgram("Zelmor05"), 0) << Log();
      ASSERT_EQ(RunProgram("Zelmor06"), 0) << Log();
    }
  }

  // The residuals of the current theory against the observations in place, without a step.
  static std::vector<DerivativeRecord> Residuals() {
    WriteIterationRequest(1);
    EXPECT_EQ(RunProgram("Zelmor05"), 0) << Log();
    return ReadDerivativeFile();
  }

  static double Rms(const std::vector<DerivativeRecord>& rows) {
    double sum = 0;
    for (const DerivativeRecord& r : rows) sum += r.residual * r.residual;
    return std::sqrt(sum / static_cast<double>(rows.size()));
  }

  // The 3-D distance (RMS, m) of the current theory from the simulated orbit over the days of the
  // samples, every ten minutes, through the vector residuals. With `ut1_lag` (seconds) the
  // vectors are given in the Earth's frame as it stands when UT1 is that much behind UTC.
  static double DistanceFromTruth(double ut1_lag = 0.0) {
    std::vector<ObservationRecord> records;
    const std::vector<TrueState> truth = ReadTruth();
    for (const TrueState& s : truth) {
      if (s.mjd > truth.front().mjd + 3.0) break;
      if (std::lround(s.mjd * 288.0) % 2 != 0) continue;
      // The Earth has turned less by the rotation of the lag.
      const double a = kEarthRotation * ut1_lag, c = std::cos(a), n = std::sin(a);
      auto turned = [&](const std::array<double, 3>& v) {
        return std::array<double, 3>{c * v[0] - n * v[1], n * v[0] + c * v[1], v[2]};
      };
      ObservationRecord r;
      r.time = s.mjd;
      r.measurement = turned(s.r);
      r.station = turned(s.v);
      r.station_number = 9003;
      r.kind = -1;
      records.push_back(r);
    }
    WriteKind(-1);
    WriteObservationFile("irvsdata.tmp", records);
    EXPECT_EQ(RunProgram("Zelmor04"), 0) << Log();
    const std::vector<DerivativeRecord> rows = Residuals();
    double sum = 0;
    int vectors = 0;
    for (std::size_t i = 0; i + 5 < rows.size(); i += 6, ++vectors) {
      for (std::size_t j = 0; j < 3; ++j) sum += rows[i + j].residual * rows[i + j].residual;
    }
    return std::sqrt(sum / vectors);
  }

  testing::WorkingDirectory dir_{"sample-orbits"};
};

TEST_F(SampleOrbits, AnOrbitFromTheVectorsMeetsTheRangesOfTheSameOrbit) {
  FitToVectors();
  const double vectors = DistanceFromTruth();
  Import("laser.obs");
  const double ranges = Rms(Residuals());
  std::printf("vector fit: %.3f m from the orbit, %.3f m RMS on the ranges\n", vectors, ranges);
  EXPECT_LT(ranges, 0.5);
}

// Vectors turn into the theory's frame by the sidereal angle of UT1, as the stations do, and by no
// pole offsets: their frame is the one of the pole they were given about. With UT1 0.3 s behind
// UTC the simulated orbit's vectors, given in the Earth's frame as it then stands, meet the fitted
// orbit as before (0.3 s of rotation left out would be 220 m, the pole of the table 20 m).
TEST_F(SampleOrbits, VectorsTurnByTheSiderealAngleOfUt1) {
  FitToVectors();
  const double plain = DistanceFromTruth();
  std::ofstream("ERP.PGM", std::ios::binary | std::ios::trunc)
      << "  MJD       x arcsec   y arcsec   UTC-UT1 s\r\n"
      << " 61400.00   0.300000   0.300000   0.3000000\r\n"
      << " 61410.00   0.300000   0.300000   0.3000000\r\n";
  const double lagging = DistanceFromTruth(0.3);
  std::printf("vectors: %.3f m from the orbit, %.3f m with UT1 0.3 s behind\n", plain, lagging);
  EXPECT_NEAR(lagging, plain, 0.05);
}

TEST_F(SampleOrbits, FittedRangesAndAnglesGiveBackTheOrbit) {
  FitToVectors();
  const std::optional<std::string> start = ReadFileBytes("Zlmr9003.Sao");
  ASSERT_TRUE(start);
  for (const auto& [sample, bar] : {std::pair{"laser.obs", 0.6}, std::pair{"photo.obs", 2.0}}) {
    SCOPED_TRACE(sample);
    ReplaceFile("Zlmr9003.Sao", *start);
    Import(sample);
    FourPasses();
    const double fit = Rms(Residuals());
    const double distance = DistanceFromTruth();
    std::printf("%s: fit %.4f, %.3f m from the orbit\n", sample, fit, distance);
    EXPECT_LT(distance, bar);
  }
}

}  // namespace
}  // namespace zelmor::driver
