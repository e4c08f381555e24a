#pragma once
// A theory built from mean elements by the two theory programs in the current directory, and its
// position at a universal time: the tests hold it against the propagator of two-line sets.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "orbitlib/integration.h"
#include "orbitlib/motion_file.h"
#include "orbitlib/position.h"
#include "orbitlib/short_periodic.h"
#include "platform/process.h"

namespace zelmor::driver::testing {

class BuiltTheory {
 public:
  /// Builds the theory of `elements` (`flag` 1 the first theory, 0 the full one) under the code
  /// TEST and integrates its mean motion over [`from_mjd`, `to_mjd`]; `ok()` says whether both
  /// programs ran and left a theory.
  BuiltTheory(const MeanElements& elements, int flag, double from_mjd, double to_mjd) {
    WriteMeanElementFile({elements, flag});
    WriteSatelliteNumber({0, "TEST"});
    for (const char* program : {"Zelmor02.Exe", "Zelmor03.Exe"}) {
      const platform::ProgramOutcome outcome =
          platform::RunProgram(program, [](std::string_view) {});
      EXPECT_EQ(outcome.kind, platform::ProgramOutcome::Kind::kExited) << program;
      EXPECT_EQ(outcome.code, 0) << program << " " << elements.name;
      if (outcome.kind != platform::ProgramOutcome::Kind::kExited || outcome.code != 0) return;
    }
    const std::optional<TheoryDataFile> data = ReadTheoryDataFile("TEST");
    EXPECT_TRUE(data) << elements.name;
    if (!data) return;
    offsets_ = TimeOffsetTable::Read();
    setup_ = orbitlib::PrepareIntegration(*data, offsets_);
    const orbitlib::MeanMotion motion = orbitlib::LongPeriodicMotion(setup_, "TEST", offsets_);
    chain_.emplace(orbitlib::IntegrateMotion(motion, setup_.start, offsets_.ToTheory({from_mjd}),
                                             offsets_.ToTheory({to_mjd})));
    terms_ = orbitlib::ReadShortPeriodicTerms("TEST");
  }

  bool ok() const { return chain_.has_value(); }

  /// Position (km) at `mjd`, universal time, in the theory's frame.
  orbitlib::Vector3 Position(double mjd) const {
    const orbitlib::MeanState mean = chain_->At(offsets_.ToTheory({mjd}));
    const orbitlib::ShortPeriodicDifferences d =
        orbitlib::ComputeShortPeriodicTerms(setup_, terms_, offsets_, mean);
    using orbitlib::operator+;
    const TheoryParameters p =
        orbitlib::WithConstants(setup_.current, setup_.linear.Constants(mean.momenta + d.momenta));
    return orbitlib::ElementsToPosition(p, mean.angles + d.angles);
  }

 private:
  TimeOffsetTable offsets_;
  orbitlib::IntegrationSetup setup_;
  std::optional<orbitlib::MotionChain> chain_;
  orbitlib::TermTable terms_;
};

}  // namespace zelmor::driver::testing
