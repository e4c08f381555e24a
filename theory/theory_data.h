#pragma once
// The inputs of a theory construction, gathered before any perturbation section runs: the Earth
// model, the mean elements and flag, the satellite number, the reflection data, and from them the
// theory parameter vector with its derivative table.

#include <string>
#include <vector>

#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"

namespace zelmor::theory {

enum class TheoryOutcome {
  kBuilt,                    ///< a new parameter vector and derivative table
  kReused,                   ///< the old theory data file serves and is not rewritten
  kEccentricityNotBelowOne,  ///< no orbit
  kMeanMotionNotPositive,    ///< no orbit
  kPerigeeInsideTheEarth,    ///< no orbit
  kNoIntermediateOrbit,      ///< the elements give a vector or table that is not finite
};

struct TheoryInput {
  TheoryOutcome outcome = TheoryOutcome::kBuilt;
  SatelliteNumber number;
  MeanElements elements;  ///< as read, the drift rule applied and degenerate values moved
  int flag = 0;           ///< 1 gravity-only; negative with a/R < 5 asks for the fine limits
  TheoryDataFile data;    ///< the theory data file to write (or the old one that is kept)
  bool reused = false;    ///< the old theory data file serves and is not rewritten
  double perigee = 0.0;  ///< km from the Earth's centre, once the eccentricity and mean motion hold
};

/// Reads CONST.PGM, ElmSao.Tmp, SatNumF.in and CRefl.Tmp of the working directory and computes the
/// parameter vector and derivative table; writes the element block (and a line for every value it
/// had to move) to `print`. Elements that admit no orbit (e >= 1, a mean motion <= 0, a perigee
/// inside the Earth) or no intermediate orbit end with that outcome and nothing computed from
/// them; input faults throw `InputError`.
TheoryInput PrepareTheoryData(TextWriter& print);

/// The message of an outcome that gives no theory; empty for kBuilt and kReused.
std::string RefusalText(const TheoryInput& in);

}  // namespace zelmor::theory
