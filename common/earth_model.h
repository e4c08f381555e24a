#pragma once
// The Earth model that the theory is built on, and the Earth's rotation rates. The gravity
// field is that of two fixed centres at a distance c on either side of the Earth's centre along
// its axis, shifted by sigma c, of total mass mu, chosen so that it has the Earth's zonal
// harmonics J2 and J3. These are the values P(1)..P(4) of a theory when the
// working directory does not give its own (CONST.PGM).

#include "common/units.h"

namespace zelmor {

inline constexpr double kEarthMu = 398600.448;                  ///< km^3/s^2
inline constexpr double kEarthRadius = 6378.137;                ///< equatorial radius, km
inline constexpr double kEarthCentresDistance = 209.728850857;  ///< c, km
inline constexpr double kEarthCentresShift = -0.0355889244242;  ///< sigma, in units of c

/// The angular velocity of the Earth of the Geodetic Reference System 1980 (also that of
/// WGS 84), rad/s: what turns an Earth-fixed velocity into one of the frame of date.
inline constexpr double kGrs80EarthRotation = 7.292115e-05;
/// The same rate as the improvement holds it, in single precision.
inline constexpr double kGrs80EarthRotationSingle = Single(7.292115e-05f);
static_assert(Bits(kGrs80EarthRotationSingle) == 0x3f131da7e0000000);

/// The rate of the Earth's sidereal rotation of the theory's tesseral arguments, rad/s: the
/// sidereal rate 7.2921158553e-5 rounded to 7.292116e-5 and held in single precision.
inline constexpr double kTheoryEarthRotation = Single(7.292116e-05f);
static_assert(Bits(kTheoryEarthRotation) == 0x3f131da800000000);

}  // namespace zelmor
