#pragma once
// The units and the mathematical constants that the whole system shares: pi, the turn, the
// degree, the arcsecond and the day. Every program converts with these names and no other.
//
// Several limits and coefficients of the system are single-precision values by design: the
// stored files and the printed figures were made with them, and their doubles are not the
// decimal numbers they are written as. `Single(1.67f)` says so where such a constant is named,
// and a compile-time check beside each holds its bits.

#include <bit>
#include <cstdint>

namespace zelmor {

/// The double of a single-precision constant, e.g. `Single(0.3f)` is 0.30000001192092896.
constexpr double Single(float x) {
  return x;
}

/// The bit pattern of a double, for the compile-time checks that a named constant keeps the
/// exact value it had as a literal.
constexpr std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kTurnsPerRadian = 0.15915494309189535;
static_assert(kTurnsPerRadian == 1.0 / kTwoPi);
inline constexpr double kRadiansPerArcsecond = kPi / 648000.0;
inline constexpr double kSecondsPerDay = 86400.0;
/// Converts an acceleration in rad/s^2 to rad/day^2.
inline constexpr double kSecondsPerDaySquared = kSecondsPerDay * kSecondsPerDay;
/// The speed of light, km/s.
inline constexpr double kSpeedOfLight = 299792.458;

// The turn and the degree are the rounded values of the exact ratios of pi.
static_assert(kTwoPi == 2.0 * kPi);
static_assert(kDegreesPerRadian == 180.0 / kPi);
static_assert(kRadiansPerDegree == kPi / 180.0);
static_assert(kRadiansPerDegree == kTwoPi / 360.0);
static_assert(Bits(kRadiansPerArcsecond) == 0x3ed455a5b2ff8f9d);

}  // namespace zelmor
