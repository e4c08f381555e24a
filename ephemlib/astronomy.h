#pragma once
// Directions seen from the station: refraction, the Sun, the station's daylight, the Earth's
// shadow and the phase angle. Satellite positions are geocentric equatorial in km, in the frame
// that the Greenwich sidereal angle turns into the Earth-fixed one; the Sun is a unit vector in
// the same frame.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "common/units.h"

namespace zelmor::ephemlib {

using Vec3 = std::array<double, 3>;

using zelmor::kRadiansPerDegree;
using zelmor::kSpeedOfLight;
/// The obliquity of the ecliptic that the Sun's direction uses, 23.44125 degrees in single
/// precision, in radians.
inline constexpr double kObliquity = Single(23.44125f) * kRadiansPerDegree;
static_assert(Bits(Single(23.44125f)) == 0x403770f5c0000000);

/// The weather of the refraction model when the station gives none.
inline constexpr double kStandardWavelength = Single(0.5931f);  ///< micrometres
inline constexpr double kStandardHumidity = Single(0.9f);
static_assert(Bits(kStandardWavelength) == 0x3fe2faace0000000);
static_assert(Bits(kStandardHumidity) == 0x3fecccccc0000000);

/// The weather of the refraction model.
struct RefractionParameters {
  double wavelength = kStandardWavelength;  ///< micrometres
  double temperature = 0.0;                 ///< degrees Celsius
  double pressure = 101325.0;               ///< Pa
  double humidity = kStandardHumidity;      ///< relative, 0..1
};

/// RefrParm.dat: temperature in kelvin, pressure in mm of mercury and humidity in percent, one
/// list-directed value each. A missing file gives the built-in weather; the first value that does
/// not read ends the reading, and it and the later ones keep 273.15 K, 760 mm and 90 %.
RefractionParameters ParseRefractionParameters(const TextFile& file);
RefractionParameters ReadRefractionParameters(std::string_view name = "RefrParm.dat");

/// One line (code page 866) for each value of the weather outside what a station sees: a
/// wavelength outside 0.2-10 um, a temperature outside -90..60 C, a pressure outside
/// 50000-103000 Pa, a humidity outside 0..1. Such weather is used as given.
std::vector<std::string> WeatherWarnings(const RefractionParameters& weather);

/// Refraction (rad) at the zenith distance z (rad, 0..pi/2) of a spherically layered exponential
/// atmosphere with the given weather, the refractivity of moist air after Owens (1967). Implausible
/// weather gives a console warning and is used; z outside 0..pi/2 stops the program. Good to a
/// fraction of an arcsecond above 10 degrees.
double WeatherRefraction(const RefractionParameters& weather, double zenith_distance);

/// Refraction (rad) for a true altitude h (rad): 0 at and below the horizon and at the zenith.
double RefractionAtAltitude(const RefractionParameters& weather, double altitude);

/// The simple refraction (rad) of the passage search for a true altitude h (rad): 0.01675 deg x
/// tan z up to z = 80 deg, then a straight line to 34' at the horizon, continued below it.
double ApproximateRefraction(double altitude);

/// The refraction that a direction gets: the weather model or the simple one. The weather's
/// part of the model is worked out once, and implausible weather is reported then.
class Refraction {
 public:
  static Refraction Weather(const RefractionParameters& weather);
  static Refraction Approximate() { return Refraction(); }
  /// Refraction (rad) at the true altitude h (rad), as `RefractionAtAltitude` or
  /// `ApproximateRefraction` give it.
  double operator()(double altitude) const;

 private:
  Refraction() = default;
  bool weather_model_ = false;
  double refractivity_ = 0.0;  ///< n - 1 at the station
  double height_ = 0.0;        ///< scale height over the Earth's radius, less half of n - 1
};

/// The Earth's orientation at one moment: the sine and cosine of the Greenwich sidereal angle
/// (of UT1 where the Earth rotation table gives it) and the pole offsets x, y (radians). They turn
/// the Earth-fixed frame into the theory's as the observation import turns the stations.
struct SiderealAngle {
  double sin = 0.0;
  double cos = 1.0;
  double pole_x = 0.0, pole_y = 0.0;

  /// An Earth-fixed vector in the equatorial frame, in its own unit.
  Vec3 Equatorial(const Vec3& fixed) const;
  /// An equatorial vector in the Earth-fixed frame: the inverse of `Equatorial`.
  Vec3 EarthFixed(const Vec3& equatorial) const;
};

/// An observing station. Its longitude is taken from X and Y.
class Station {
 public:
  /// X, Y, Z Earth-fixed geocentric in metres, geodetic latitude in radians. Refuses a point on
  /// the Earth's axis.
  Station(double x, double y, double z, double latitude);
  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  double sin_latitude() const { return sin_latitude_; }
  double cos_latitude() const { return cos_latitude_; }
  double sin_longitude() const { return sin_longitude_; }
  double cos_longitude() const { return cos_longitude_; }
  /// The station in the equatorial frame of the Earth's orientation `s`, km.
  Vec3 Equatorial(SiderealAngle s) const;

 private:
  double x_, y_, z_;
  double sin_latitude_, cos_latitude_;
  double sin_longitude_, cos_longitude_;
};

/// The direction of a satellite from the station.
struct TopocentricView {
  double sin_altitude;  ///< of the true altitude
  double altitude;      ///< apparent (refraction added), degrees
  double azimuth;       ///< degrees from North through East, 0..360
  double range;         ///< km
};

/// The direction of the satellite at `position` (km, equatorial frame of `s`) from the station.
TopocentricView Topocentric(SiderealAngle s, const Vec3& position, const Station& station,
                            const Refraction& refraction);

/// A mean argument of the low-precision Sun, linear in Julian centuries from MJD 41000.
struct SunArgument {
  double degrees;  ///< at MJD 41000
  double degrees_a_century;
};
inline constexpr double kSunArgumentEpoch = 41000.0;  ///< MJD
/// The Moon's mean longitude L, the Sun's mean anomaly M and the Moon's mean elongation D: the
/// Sun's mean longitude is L - D.
inline constexpr SunArgument kSunMoonLongitude{239.809655, 481267.883142};
inline constexpr SunArgument kSunAnomaly{44.863949, 35999.04975};
inline constexpr SunArgument kSunMoonElongation{272.501771, 445267.114217};

/// The unit vector to the Sun at `mjd` (a low-precision series, good to about 0.01 degree),
/// in the equatorial frame of date.
Vec3 SunDirection(double mjd);

/// The Sun seen from the station.
enum class Daylight { kDay = 0, kNight = 1, kTwilight = 2 };

/// Day when the Sun stands above the station's geocentric horizon, twilight down to about 6
/// degrees below it, night lower.
Daylight StationDaylight(const Vec3& sun, SiderealAngle s, const Station& station);

/// Whether the satellite is in the Earth's shadow (a cylinder of radius 6370 km).
bool InEarthShadow(const Vec3& sun, const Vec3& position);

/// Cosine of the angle Sun - satellite - station, in [-1, 1].
double PhaseAngleCosine(SiderealAngle s, const Vec3& position, const Station& station,
                        const Vec3& sun);

/// What the tables add to the lit share of the disc, (1 + cos phase) / 2, before they cut it to
/// whole percents: half a percent in single precision.
inline constexpr double kLitShareRounding = Single(0.005f);
static_assert(Bits(kLitShareRounding) == 0x3f747ae140000000);

/// The visibility letter: 'D' day, 'T' twilight, 'N' night at the station, and 'S' whenever the
/// satellite is in the Earth's shadow.
char VisibilityLetter(Daylight daylight, bool in_shadow);

}  // namespace zelmor::ephemlib
