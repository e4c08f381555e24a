#pragma once
// A working directory of its own for a test that runs the programs as the driver runs them, and
// the simulated reference orbits that such tests fit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/time.h"
#include "tests/support/scratch_directory.h"

namespace zelmor::testing {

namespace fs = std::filesystem;

class Scratch : public ScratchFixture {
 protected:
  Scratch() : ScratchFixture("zelmor-improve-") {}

  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /// Runs a program of the build in the working directory; its exit code.
  static int Run(const std::string& program) {
    const std::string command =
        std::string(ZELMOR_BINARY_DIR) + "/bin/" + program + " >>programs.log 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static fs::path Lists() { return fs::path(ZELMOR_SOURCE_DIR) / "data"; }
  static fs::path Simulated() { return fs::path(ZELMOR_REFERENCE_DATA) / "simulated"; }
  static bool HaveLists() { return fs::exists(Lists() / "ZON.PGM"); }
  static void CopyLists(const std::vector<std::string>& names) {
    for (const std::string& n : names) fs::copy_file(Lists() / n, n);
    fs::copy_file(Lists() / "Delta_TA.PGM", "Delta_TA.PGM");
  }
  /// Four passes of the improvement, as the driver runs them.
  static void FourPasses() {
    for (int pass = 1; pass <= 4; ++pass) {
      WriteIterationRequest(pass);
      ASSERT_EQ(Run("Zelmor05"), 0) << Read("programs.log");
      ASSERT_EQ(Run("Zelmor06"), 0) << Read("programs.log");
    }
  }
};

/// MJD of a calendar date (Gregorian).
inline double CalendarMjd(int y, int m, int d) {
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const int a = y / 100, b = 2 - a + a / 4;
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + d + b - 1524.5 -
         kMjdToJulianDate;
}

/// The initial-vector records of a vector file, as the driver writes them into irvsdata.tmp.
inline std::vector<ObservationRecord> VectorRecords(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<ObservationRecord> out;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::istringstream a(lines[i]), b(lines[i + 1]);
    int y, mo, d, h, mi, number, u1, u2;
    double s;
    ObservationRecord r;
    a >> y >> mo >> d >> h >> mi >> s >> r.measurement[0] >> r.measurement[1] >> r.measurement[2];
    b >> number >> u1 >> u2 >> r.station[0] >> r.station[1] >> r.station[2];
    r.time = CalendarMjd(y, mo, d) + (h + (mi + s / 60.0) / 60.0) / 24.0;
    r.station_number = out.empty() ? number : out.front().station_number;
    r.kind = -1;
    out.push_back(r);
  }
  return out;
}

/// The 3-D RMS of the position residuals of a vector pass (metres).
inline double PositionRms(const std::vector<DerivativeRecord>& rows) {
  const std::size_t n = rows.size() / 6;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < 3; ++j) sum += rows[6 * i + j].residual * rows[6 * i + j].residual;
  }
  return std::sqrt(sum / static_cast<double>(n));
}

/// Earth-fixed states of a simulated orbit every 5 minutes, interpolated between them.
class ReferenceOrbit {
 public:
  explicit ReferenceOrbit(const fs::path& file) {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream s(l);
      State st;
      s >> st.t >> st.r[0] >> st.r[1] >> st.r[2] >> st.v[0] >> st.v[1] >> st.v[2];
      states_.push_back(st);
    }
  }
  double Start() const { return states_.front().t; }
  double End() const { return states_.back().t; }

  /// Position (m) or velocity (m/s) at the UTC `t`, by ten-point Lagrange interpolation.
  std::array<double, 3> At(double t, bool velocity = false) const {
    const double step = states_[1].t - states_[0].t;
    long i0 = static_cast<long>(std::floor((t - states_.front().t) / step)) - 4;
    i0 = std::clamp<long>(i0, 0, static_cast<long>(states_.size()) - 10);
    std::array<double, 3> out{};
    for (long i = i0; i < i0 + 10; ++i) {
      double w = 1.0;
      for (long j = i0; j < i0 + 10; ++j) {
        if (j != i) w *= (t - states_[j].t) / (states_[i].t - states_[j].t);
      }
      for (int k = 0; k < 3; ++k) out[k] += w * (velocity ? states_[i].v[k] : states_[i].r[k]);
    }
    return out;
  }

 private:
  struct State {
    double t;
    std::array<double, 3> r, v;
  };
  std::vector<State> states_;
};

/// A scratch directory holding the zonal theory of the simulated medium orbit and its vectors
/// as observations (kind -1).
class ZonalTheory : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    if (!fs::exists(Simulated()) || !HaveLists()) FAIL() << "reference data or lists absent";
    CopyLists({"ZON.PGM"});
    fs::copy_file(Simulated() / "medium-zonal" / "ElmSao.Tmp", "ElmSao.Tmp");
    WriteObservationFile("irvsdata.tmp",
                         VectorRecords(Simulated() / "medium-zonal" / "vectors.irv"));
    Write("SatNumF.in", "  -1\r\n9003\r\n");
    ASSERT_EQ(Run("Zelmor02"), 0);
    ASSERT_EQ(Run("Zelmor03"), 0);
  }
};

}  // namespace zelmor::testing
