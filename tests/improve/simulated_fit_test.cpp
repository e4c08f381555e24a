// The improvement run as the driver runs it, on the simulated orbits of the reference data:
// fits to initial vectors, and for the orbits that a first theory leaves far off, the theory
// rebuilt about the fitted elements and fitted again.

#include <gtest/gtest.h>

#include <cmath>

#include "common/iteration_files.h"
#include "common/mean_element_file.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "driver/satellite_files.h"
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
  double rms;          ///< metres, the figure of a correct build
  double rebuilt = 0;  ///< metres, after a rebuild and a second fit (0: not asked)
};

class VectorFit : public Scratch {
 protected:
  // The vectors of the case as the import writes them; the satellite's code.
  std::string Vectors(const VectorCase& c) {
    const std::vector<ObservationRecord> vectors =
        testing::VectorRecords(Simulated() / c.name / "vectors.irv");
    char code[8];
    std::snprintf(code, sizeof code, "%04d", vectors.front().station_number);
    Write("SatNumF.in", std::string("  -1\r\n") + code + "\r\n");
    WriteObservationFile("irvsdata.tmp", vectors);
    return code;
  }
  // Short-periodic terms, four passes; the RMS of a further pass.
  double Improve() {
    EXPECT_EQ(Run("Zelmor04"), 0) << Read("programs.log");
    FourPasses();
    WriteIterationRequest(4);
    EXPECT_EQ(Run("Zelmor05"), 0);
    return testing::PositionRms(ReadDerivativeFile());
  }
  // Theory from the rough elements, then the improvement.
  double Fit(const VectorCase& c) {
    CopyLists(c.lists);
    fs::copy_file(Simulated() / c.name / "ElmSao.Tmp", "ElmSao.Tmp");
    Vectors(c);
    for (const char* p : {"Zelmor02", "Zelmor03"}) EXPECT_EQ(Run(p), 0) << Read("programs.log");
    return Improve();
  }
  // The theory rebuilt from the improved elements, as the driver's rebuild writes them, and
  // the same vectors fitted again.
  double Refit(const VectorCase& c) {
    const std::string code = Vectors(c);
    const std::optional<TheoryDataFile> data = ReadTheoryDataFile(code);
    EXPECT_TRUE(data.has_value());
    if (!data) return 1e30;
    WriteMeanElementFile({driver::ElementsOfTheory(*data), 0});
    for (const char* p : {"Zelmor02", "Zelmor03"}) EXPECT_EQ(Run(p), 0) << Read("programs.log");
    return Improve();
  }
};

// Each case within 1.5 times the figure that the README gives for it.
TEST_F(VectorFit, EverySimulatedCaseComesWithinItsFigure) {
  if (!fs::exists(Simulated())) FAIL() << "reference data absent";
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  std::vector<std::string> no_tes;
  for (const auto& l : kAllLists) {
    if (l != "TES.PGM") no_tes.push_back(l);
  }
  const VectorCase cases[] = {
      {"medium-zonal", {"ZON.PGM"}, 0.17}, {"medium-gravity", {"ZON.PGM", "TES.PGM"}, 0.22},
      {"medium", kAllLists, 0.33},         {"low", kAllLists, 2.4},
      {"critical", kAllLists, 0.67},       {"eccentric", kAllLists, 1.55},
      {"navigation", kAllLists, 2.4},      {"synchronous", kAllLists, 106.0, 34.0},
      {"circular", kAllLists, 91.0, 4.4},  {"elongated", no_tes, 1500.0}};
  for (const VectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const double rms = Fit(c);
    std::printf("%-15s 3-D RMS %10.3f m (figure %g m)\n", c.name, rms, c.rms);
    EXPECT_LT(rms, 1.5 * c.rms);
    if (c.rebuilt > 0) {
      const double again = Refit(c);
      std::printf("%-15s rebuilt %10.3f m (figure %g m)\n", c.name, again, c.rebuilt);
      EXPECT_LT(again, 1.5 * c.rebuilt);
    }
  }
}

// The simulations have no drag: an acceleration that the fit keeps is wrong, and it grows with the
// square of the time. A day and a half of vectors does not determine it, so the default fit holds
// it, and the next five and a half days meet the truth; the operator's choice of it is still
// solved for. The theory has the simulation's forces (no ocean tides).
TEST_F(VectorFit, AnAccelerationTheVectorsDoNotDetermineStaysOutOfThePrediction) {
  if (!fs::exists(Simulated())) FAIL() << "reference data absent";
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  std::vector<std::string> lists;
  for (const auto& l : kAllLists) {
    if (l != "TIOC.PGM") lists.push_back(l);
  }
  struct Case {
    const char* name;
    double predicted;  ///< metres, 3-D RMS over the days after the fit
  };
  for (const Case& c : {Case{"medium", 1.49}, Case{"navigation", 3.07}, Case{"low", 4.40},
                        Case{"critical", 1.41}}) {
    SCOPED_TRACE(c.name);
    for (bool chosen : {false, true}) {
      TearDown();
      SetUp();
      CopyLists(lists);
      fs::copy_file(Simulated() / c.name / "ElmSao.Tmp", "ElmSao.Tmp");
      const std::vector<ObservationRecord> all =
          testing::VectorRecords(Simulated() / c.name / "vectors.irv");
      std::vector<ObservationRecord> arc, after;
      for (const ObservationRecord& r : all)
        (r.time < all.front().time + 1.5 ? arc : after).push_back(r);
      char code[8];
      std::snprintf(code, sizeof code, "%04d", all.front().station_number);
      Write("SatNumF.in", std::string("  -1\r\n") + code + "\r\n");
      WriteObservationFile("irvsdata.tmp", arc);
      for (const char* p : {"Zelmor02", "Zelmor03", "Zelmor04"}) {
        ASSERT_EQ(Run(p), 0) << Read("programs.log");
      }
      for (int pass = 1; pass <= 4; ++pass) {
        WriteIterationRequest(pass);
        ASSERT_EQ(Run("Zelmor05"), 0) << Read("programs.log");
        if (chosen) WriteParameterSelection({1, 1, 1, 1, 1, 1, 1, 0});
        ASSERT_EQ(Run("Zelmor06"), 0) << Read("programs.log");
      }
      const double drift = ReadTheoryDataFile(code)->CurrentElements().drift;
      if (chosen) {
        EXPECT_NE(drift, 0.0) << "the operator's choice of the acceleration is not solved";
        continue;
      }
      EXPECT_EQ(drift, 0.0) << "an acceleration the arc does not determine is kept";
      EXPECT_NE(Read("Zelmor64.PRT").find("these vectors do not determine it"), std::string::npos);
      WriteObservationFile("irvsdata.tmp", after);
      ASSERT_EQ(Run("Zelmor04"), 0);
      WriteIterationRequest(4);
      ASSERT_EQ(Run("Zelmor05"), 0);
      const double rms = testing::PositionRms(ReadDerivativeFile());
      std::printf("%-15s the five and a half days after the fit %.3f m (figure %g m)\n", c.name,
                  rms, c.predicted);
      EXPECT_LT(rms, 1.5 * c.predicted);
    }
  }
}

}  // namespace
}  // namespace zelmor
