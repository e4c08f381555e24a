#pragma once
// The passages of a satellite over a station: the spans in which its apparent altitude is at
// least -1.7 degrees, found by a scan at 1 % of the period, or for a slow satellite fixed slices
// of the interval. Each passage becomes one or more approximation blocks.
#include <functional>
#include <utility>
#include <vector>

#include "common/time.h"
#include "common/units.h"

namespace zelmor::ephemlib {

struct Passage {
  UniversalTime rise, set;
};

/// The altitude limit of a passage, degrees (-1.7 in single precision).
inline constexpr double kPassageAltitude = Single(-1.7f);
static_assert(Bits(kPassageAltitude) == 0xbffb333340000000);

/// What the passage search sees of the satellite at a moment.
struct Sight {
  double altitude;     ///< apparent, degrees
  double range = 0.0;  ///< km; 0 when unknown, and the scan then takes every step
};

/// The passages that rise before `end` (a passage under way at `start` included from its rise),
/// each followed to its set, for the apparent altitude (degrees) at a universal time. A rise or
/// set is refined inside the scan step that brackets it to 1e-5 degree of altitude, in at most 50
/// steps. A passage that has not set one revolution after `end` ends there. Far below the
/// horizon the scan skips the steps in which the satellite cannot reach it. Needs a mean motion
/// of at least about 1 revolution a day.
std::vector<Passage> FindPassages(const std::function<Sight(UniversalTime)>& sight,
                                  UniversalTime start, UniversalTime end, double mean_motion);

/// The fixed slices of a slow satellite: 0.15 day long above 1.5 revolutions a day, else 0.25
/// day, without gaps from 0.3 day before `start` to past 0.3 day after `end`.
std::vector<Passage> SliceInterval(UniversalTime start, UniversalTime end, double mean_motion);

/// The limits of the approximation blocks of the passages, on the theory's time scale. A passage
/// longer than `longest` days is cut into equal blocks no longer than that, so that a series of
/// fixed degree still fits it.
std::vector<std::pair<TheoryTime, TheoryTime>> BlockLimits(const std::vector<Passage>& passages,
                                                           const TimeOffsetTable& offsets,
                                                           double longest);

/// The longest block, days, of a passage of a satellite scanned for events: half a revolution,
/// which only a satellite that never sets reaches.
inline double LongestBlock(double mean_motion) {
  return 0.5 / mean_motion;
}

}  // namespace zelmor::ephemlib
