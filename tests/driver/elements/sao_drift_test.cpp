// A typed SAO set reaches the theory with every digit of its values, the slow drift of a high
// satellite among them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "common/units.h"
#include "driver/elements/element_sets.h"
#include "platform/process.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;

TEST(TypedSaoSet, ValuesReachTheTheoryWhole) {
  testing::WorkingDirectory dir("sao-drift");
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  // The drift in revolutions a day squared; the theory holds it in radians.
  for (const char* drift : {"1.5e-11", "5.712345e-9", "-2.5D-10", "0.000000123456789"}) {
    SCOPED_TRACE(drift);
    CatalogueEntry entry;
    entry.name = "            LAGEOS 2";
    entry.values = {
        "61400.123456789012", "10.0", "20.0", "52.6", "0.0135", "0.25", "6.4729", drift};
    const MeanElements typed = ParseSaoValues(entry, "SAO.Elm");
    WriteMeanElementFile({typed, 1});
    const MeanElementFile back = ReadMeanElementFile();
    EXPECT_EQ(back.elements.drift, typed.drift);
    EXPECT_EQ(back.elements.epoch_mjd, typed.epoch_mjd);
    WriteSatelliteNumber({0, "TEST"});
    const platform::ProgramOutcome outcome =
        platform::RunProgram("Zelmor02.Exe", [](std::string_view) {});
    ASSERT_EQ(outcome.code, 0);
    const std::optional<TheoryDataFile> theory = ReadTheoryDataFile("TEST");
    ASSERT_TRUE(theory);
    // The theory data file keeps 15 decimals of radians a day squared.
    EXPECT_NEAR(theory->elements.drift, typed.drift * kTwoPi, 1e-15);
    EXPECT_NE(theory->elements.drift, 0.0);
  }
}

}  // namespace
}  // namespace zelmor::driver
