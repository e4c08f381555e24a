// The improvement run as the driver runs it, on the simulated orbits of the reference data:
// fits to initial vectors, and fits to ranges and angles made from those orbits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "orbitlib/reduction.h"
#include "scratch.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;
using testing::Scratch;

const std::vector<std::string> kAllLists = {"ZON.PGM",      "TES.PGM",  "LUS.PGM",  "NUT.PGM",
                                            "NonDirPt.PGM", "PRES.PGM", "TITU.PGM", "TIOC.PGM"};

struct VectorCase {
  const char* name;
  std::vector<std::string> lists;
  double rms;  ///< metres, the figure of a correct build
};

class VectorFit : public Scratch {
 protected:
  // Theory from the rough elements, short-periodic terms, four passes; the RMS of a further pass.
  double Fit(const VectorCase& c) {
    CopyLists(c.lists);
    const fs::path data = Simulated() / c.name;
    fs::copy_file(data / "ElmSao.Tmp", "ElmSao.Tmp");
    const std::vector<ObservationRecord> vectors = testing::VectorRecords(data / "vectors.irv");
    char code[8];
    std::snprintf(code, sizeof code, "%04d", vectors.front().station_number);
    Write("SatNumF.in", std::string("  -1\r\n") + code + "\r\n");
    WriteObservationFile("irvsdata.tmp", vectors);
    for (const char* p : {"Zelmor02", "Zelmor03", "Zelmor04"}) {
      EXPECT_EQ(Run(p), 0) << Read("programs.log");
    }
    FourPasses();
    WriteIterationRequest(4);
    EXPECT_EQ(Run("Zelmor05"), 0);
    return testing::PositionRms(ReadDerivativeFile());
  }
};

TEST_F(VectorFit, EverySimulatedCaseComesWithinTwiceItsFigure) {
  if (!fs::exists(Simulated())) FAIL() << "reference data absent";
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  std::vector<std::string> no_tes;
  for (const auto& l : kAllLists) {
    if (l != "TES.PGM") no_tes.push_back(l);
  }
  const VectorCase cases[] = {
      {"medium-zonal", {"ZON.PGM"}, 0.17}, {"medium-gravity", {"ZON.PGM", "TES.PGM"}, 0.30},
      {"medium", kAllLists, 0.8},          {"low", kAllLists, 2.6},
      {"critical", kAllLists, 0.8},        {"eccentric", kAllLists, 1.7},
      {"navigation", kAllLists, 3.2},      {"synchronous", kAllLists, 92.0},
      {"circular", kAllLists, 91.0},       {"elongated", no_tes, 4000.0}};
  for (const VectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const double rms = Fit(c);
    std::printf("%-15s 3-D RMS %10.3f m (figure %g m)\n", c.name, rms, c.rms);
    EXPECT_LT(rms, 2.0 * c.rms);
  }
}

}  // namespace
}  // namespace zelmor
