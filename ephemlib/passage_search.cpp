#include "ephemlib/passage_search.h"

#include <cmath>

#include "common/units.h"

namespace zelmor::ephemlib {
namespace {

constexpr double kAltitudeTolerance = Single(1e-5f);  // degrees
static_assert(Bits(kAltitudeTolerance) == 0x3ee4f8b580000000);
constexpr int kMostRefinements = 50;
constexpr double kShortestBracket = 1e-10;  // days
// The passage search steps by a hundredth of a revolution; a passage under way at the start rose
// up to four tenths of a revolution before it. Single precision, as the search has always held
// them.
constexpr double kSearchStep = Single(0.01f), kRiseLookBack = Single(0.4f);
static_assert(Bits(kSearchStep) == 0x3f847ae140000000);
static_assert(Bits(kRiseLookBack) == 0x3fd99999a0000000);
// The slices of an interval (days): shorter for the faster orbits, and reaching 0.3 day beyond
// both ends.
constexpr double kFastSlice = Single(0.15f), kSlowSlice = 0.25, kSliceMargin = Single(0.3f);
static_assert(Bits(kFastSlice) == 0x3fc3333340000000);
static_assert(Bits(kSliceMargin) == 0x3fd3333340000000);

// The time in [lo, hi] where the altitude reaches the limit; `alo` and `ahi` lie on its two
// sides. Regula falsi with the Illinois halving, so that one side cannot stall the other.
double RefineCrossing(const std::function<double(UniversalTime)>& altitude, double lo, double alo,
                      double hi, double ahi) {
  double flo = alo - kPassageAltitude, fhi = ahi - kPassageAltitude;
  double t = lo;
  int side = 0;
  for (int i = 0; i < kMostRefinements && hi - lo > kShortestBracket; ++i) {
    t = (lo * fhi - hi * flo) / (fhi - flo);
    if (!(t > lo && t < hi)) t = 0.5 * (lo + hi);
    const double f = altitude({t}) - kPassageAltitude;
    if (std::fabs(f) < kAltitudeTolerance) return t;
    if ((f < 0) == (flo < 0)) {
      lo = t;
      flo = f;
      if (side == -1) fhi *= 0.5;
      side = -1;
    } else {
      hi = t;
      fhi = f;
      if (side == 1) flo *= 0.5;
      side = 1;
    }
  }
  return 0.5 * (lo + hi);
}

// The whole scan steps that the satellite, seen at `seen`, needs at least to climb to the limit:
// its direction turns by at most its speed over its range, and no orbiting satellite moves
// faster than the escape speed at the Earth's surface plus the station's own speed. Passages are
// thus never stepped over, while the scan skips ahead where the satellite is deep below.
long SafeSteps(const Sight& seen, double step) {
  constexpr double kFastest = 11.19 + 0.47;  // km/s
  const double climb = (kPassageAltitude - seen.altitude) * kRadiansPerDegree;
  if (!(seen.range > 0.0) || !(climb > 0.0)) return 1;
  const double seconds = seen.range * (1.0 - std::exp(-climb)) / kFastest;
  return std::max(1L, static_cast<long>(seconds / (step * kSecondsPerDay)));
}

}  // namespace

std::vector<Passage> FindPassages(const std::function<Sight(UniversalTime)>& sight,
                                  UniversalTime start, UniversalTime end, double n) {
  const std::function<double(UniversalTime)> altitude = [&](UniversalTime t) {
    return sight(t).altitude;
  };
  const double step = kSearchStep / n;
  std::vector<Passage> passages;
  double t0 = start.mjd;
  Sight seen = sight(start);
  bool inside = false;
  double rise = 0.0;
  if (seen.altitude >= kPassageAltitude) {
    // The interval starts inside a passage: its rise lies up to 40 % of a period before.
    t0 = start.mjd - kRiseLookBack / n;
    seen = sight({t0});
    if (seen.altitude >= kPassageAltitude) {
      inside = true;
      rise = t0;
    }
  }
  double t = t0;
  long k = 0;
  // Every crossing is judged by the state and the altitude at the new sample alone, so that a
  // passage that sets within the step after its rise still gets its set.
  for (;;) {
    const double tp = t, ap = seen.altitude;
    k += inside ? 1 : SafeSteps(seen, step);
    t = t0 + k * step;
    seen = sight({t});
    const double a = seen.altitude;
    if (!inside && a >= kPassageAltitude) {
      rise = RefineCrossing(altitude, tp, ap, t, a);
      inside = true;
    } else if (inside && a < kPassageAltitude) {
      const double set = RefineCrossing(altitude, tp, ap, t, a);
      if (set > rise) passages.push_back({{rise}, {set}});
      inside = false;
    }
    if (!inside && t > end.mjd) break;
    if (inside && t > end.mjd + 1.0 / n) {
      passages.push_back({{rise}, {t}});
      break;
    }
  }
  return passages;
}

std::vector<Passage> SliceInterval(UniversalTime start, UniversalTime end, double n) {
  const double step = n > 1.5 ? kFastSlice : kSlowSlice;
  const double first = start.mjd - kSliceMargin;
  const double last = end.mjd + kSliceMargin;
  std::vector<Passage> slices;
  for (long k = 0;; ++k) {
    const double a = first + k * step;
    slices.push_back({{a}, {first + (k + 1) * step}});
    if (a > last) break;
  }
  return slices;
}

std::vector<std::pair<TheoryTime, TheoryTime>> BlockLimits(const std::vector<Passage>& passages,
                                                           const TimeOffsetTable& offsets,
                                                           double longest) {
  std::vector<std::pair<TheoryTime, TheoryTime>> blocks;
  for (const Passage& p : passages) {
    const TheoryTime a = offsets.ToTheory(p.rise), b = offsets.ToTheory(p.set);
    const long pieces = std::max(1L, static_cast<long>(std::ceil((b.mjd - a.mjd) / longest)));
    for (long i = 0; i < pieces; ++i) {
      const double from = i == 0 ? a.mjd : a.mjd + (b.mjd - a.mjd) * i / pieces;
      const double to = i + 1 == pieces ? b.mjd : a.mjd + (b.mjd - a.mjd) * (i + 1) / pieces;
      blocks.push_back({TheoryTime{from}, TheoryTime{to}});
    }
  }
  return blocks;
}

}  // namespace zelmor::ephemlib
