/*
 * Computes refraction, the station's view of a satellite, the Sun's direction and the lighting of
 * satellite and station. Weather values are reduced to two atmosphere numbers, from which the
 * bending at a zenith distance follows; a Refraction object keeps those two, so a loop over many
 * altitudes derives them once. The view, daylight and phase functions take the station through the
 * same sidereal rotation, which also turns its metres into the kilometres of the satellite
 * positions. Angles are radians in the calculations, while the finished view holds altitude and
 * azimuth in degrees.
 */
#include "ephemlib/astronomy.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "common/console.h"
#include "common/cp866.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/time.h"

namespace zelmor::ephemlib {
namespace {

constexpr double kSqrtPi = 1.7724538509055160273;
constexpr double kKelvinOffset = Single(273.15f);
// The bit patterns pin the single-precision values, so a constant that changes even in its last
// place stops the build.
static_assert(Bits(kKelvinOffset) == 0x4071126660000000);
// The slope of the approximate refraction, degrees per unit of tan z, in single precision where
// it fixes the value at 80 degrees from which the approximation runs on to the horizon.
constexpr double kSingleRefractionSlope = Single(0.01675f);
static_assert(Bits(kSingleRefractionSlope) == 0x3f9126e980000000);
// The Sun's equation of the centre, radians of sin M and sin 2M.
constexpr double kSunCentre1 = Single(0.0335f), kSunCentre2 = Single(0.00035f);
static_assert(Bits(kSunCentre1) == 0x3fa126e980000000);
static_assert(Bits(kSunCentre2) == 0x3f36f00680000000);
// The sine of the Sun's depth below the horizon where twilight ends, about 6 degrees.
constexpr double kTwilightDepth = Single(0.10453f);
static_assert(Bits(kTwilightDepth) == 0x3fbac27a60000000);

// exp(x^2) erfc(x) for x >= 0. Below 2 the product is exact to a few units of the last place;
// above, the continued fraction of erfc avoids the large exponential, whose argument would
// otherwise carry the rounding of x^2 into the result.
double ScaledErfc(double x) {
  if (x < 2.0) return std::exp(x * x) * std::erfc(x);
  // Terms enough for the last place: the fraction converges the faster the larger x.
  const int terms = x < 3.0 ? 80 : (x < 4.0 ? 30 : 20);
  double tail = x;
  // Evaluates the fraction x + (1/2)/(x + 1/(x + (3/2)/(x + ...))) from its innermost term
  // outwards. For x = 10 the result is about 0.0561, close to the limit 1/(x sqrt(pi)).
  for (int k = terms; k >= 1; --k) tail = x + (0.5 * k) / tail;
  return 1.0 / (kSqrtPi * tail);
}

std::string Cp866(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out.push_back(static_cast<char>(UnicodeToCp866(c)));
  return out;
}

std::string WarningLine(std::u32string_view text, double value) {
  return " " + Cp866(text) + " " + FormatListValue(value);
}

void Warn(std::u32string_view text, double value) {
  console::Line(WarningLine(text, value));
}

// The parts of the model that the weather alone fixes: the refractivity N = n - 1 and the
// scale height over the Earth's radius less N / 2.
struct Atmosphere {
  double refractivity, height;
};

void WarnOfWeather(const RefractionParameters& w) {
  for (const std::string& line : WeatherWarnings(w)) console::Line(line);
}

// Expects degrees Celsius, pascals, humidity as a fraction and the wavelength in micrometres.
Atmosphere AtmosphereOf(const RefractionParameters& w) {
  const double T = w.temperature, P = w.pressure, RH = w.humidity;
  const double Tk = T + 273.15;
  // The saturation pressure of water vapour, times the vapour's gas constant (J/(kg K)).
  constexpr double kVapourGasConstant = 461.53914472223454;
  // The exponential is a vapour density in kg/m3; the temperature and the gas constant make it a
  // pressure. Saturated air at 0 degrees gives about 611 Pa.
  const double pw = RH * std::exp(((1.39e-6 * T - 0.00029815) * T + 0.0688825) * T - 5.32917) * Tk *
                    kVapourGasConstant;
  // The vapour's share is taken out of the total pressure, and both parts go on in hectopascals,
  // the unit the density terms below need.
  const double Pd = (P - pw) / 100.0, Pv = pw / 100.0;
  const double Ds = (Pd / Tk) * (1.0 + Pd * (5.79e-7 - 0.0009325 / Tk + 0.25844 / (Tk * Tk)));
  const double Dw =
      (Pv / Tk) *
      (1.0 + Pv * (1.0 + 0.00037 * Pv) *
                 (-0.00237321 + 2.23366 / Tk - 710.792 / (Tk * Tk) + 77514.1 / (Tk * Tk * Tk)));
  const double s2 = 1.0 / (w.wavelength * w.wavelength);
  // Dry air and vapour contribute separately, in units of 1e-8. Dry air at 0 degrees and 101325 Pa
  // with wavelength 0.5 gives N of about 0.000294.
  const double N = ((2371.34 + 683939.7 / (130.0 - s2) + 4547.3 / (38.9 - s2)) * Ds +
                    (6487.31 + 58.058 * s2 - 0.7115 * s2 * s2 + 0.08851 * s2 * s2 * s2) * Dw) /
                   1e8;
  // At 0 degrees beta is about 0.001255, a scale height of some 8 km on the Earth's radius.
  const double beta = Tk * 8314.72 / 1809642624.5994601;
  return {N, beta - N / 2.0};
}

double Bending(const Atmosphere& a, double z) {
  // x is 0 at the horizon and about 21 at the zenith, so high altitudes use the continued
  // fraction. The absolute value below keeps ScaledErfc within its range x >= 0. For the dry air
  // of the example above, the horizon value is about 0.63 degrees.
  const double x = std::cos(z) / std::sqrt(2.0 * a.height);
  return (1.0 - a.refractivity / 2.0) * std::sqrt(2.0 / a.height) * std::sin(z) * a.refractivity *
         ScaledErfc(std::fabs(x)) * kSqrtPi / 2.0;
}

}  // namespace

// Reads kelvins, millimetres of mercury and percent, in that order. The first value that is absent
// or unreadable ends the reading, and it and those after it keep their defaults: 0 degrees
// Celsius, 760 mm, 90 percent. The wavelength is not read here.
RefractionParameters ParseRefractionParameters(const TextFile& file) {
  double values[3] = {kKelvinOffset, 760.0, 90.0};
  TextReader reader(file);
  for (double& value : values) {
    try {
      std::optional<std::vector<double>> read = reader.TryReals(1);
      if (!read) break;
      value = (*read)[0];
    } catch (const InputError&) {
      break;
    }
  }
  RefractionParameters weather;
  // Subtracting the same single-precision offset that serves as the default makes the default
  // temperature exactly 0.
  weather.temperature = values[0] - kKelvinOffset;
  // 750 mm, for example, becomes about 99992 Pa.
  weather.pressure = values[1] / 760.0 * 101325.0;
  weather.humidity = values[2] / 100.0;
  return weather;
}

// The lines only report: the calculation goes on with the odd value. The limits themselves pass,
// so 60.0 degrees gives no line.
std::vector<std::string> WeatherWarnings(const RefractionParameters& w) {
  std::vector<std::string> lines;
  if (w.wavelength < 0.2 || w.wavelength > 10.0)
    lines.push_back(WarningLine(U"Длина волны для Refrkal странная:", w.wavelength));
  if (w.temperature < -90.0 || w.temperature > 60.0)
    lines.push_back(WarningLine(U"Температура для Refrkal странная:", w.temperature));
  if (w.pressure < 50000.0 || w.pressure > 103000.0)
    lines.push_back(WarningLine(U"Давление для Refrkal странное:", w.pressure));
  if (w.humidity < 0.0 || w.humidity > 1.0)
    lines.push_back(WarningLine(U"Влажность для Refrkal странная:", w.humidity));
  return lines;
}

RefractionParameters ReadRefractionParameters(std::string_view name) {
  std::optional<TextFile> file = ReadTextFileIfExists(name);
  if (!file) return {};
  return ParseRefractionParameters(*file);
}

double WeatherRefraction(const RefractionParameters& w, double z) {
  WarnOfWeather(w);
  // The negated test also stops on NaN. The weather warnings are printed on every call, even when
  // the angle is then refused.
  if (!(z >= 0.0 && z <= kPi / 2)) {
    Warn(U"Странное значение зенитного расстояния для Refrkal:", z);
    throw Stop("Stop - Program terminated.");
  }
  return Bending(AtmosphereOf(w), z);
}

double RefractionAtAltitude(const RefractionParameters& weather, double altitude) {
  const double z = kPi / 2 - altitude;
  // Altitudes of zero or less and of 90 degrees or more give no refraction instead of reaching the
  // stop in WeatherRefraction.
  if (!(z > 0.0 && z < kPi / 2)) return 0.0;
  return WeatherRefraction(weather, z);
}

double ApproximateRefraction(double altitude) {
  const double z = kPi / 2 - altitude;
  const double zd = z / kRadiansPerDegree;
  double r;
  // The tangent grows without bound towards the horizon, so from 80 degrees a straight line takes
  // over, from about 0.095 to 0.5667 degrees at 90. A zenith distance of 85 gives about 0.331. The
  // line simply runs on below the horizon.
  if (zd <= 80.0) {
    r = 0.01675 * std::tan(z);
  } else {
    const double r80 = kSingleRefractionSlope * std::tan(80.0 * kRadiansPerDegree);
    r = r80 + (0.566667 - r80) * (zd - 80.0) / 10.0;
  }
  return r * kRadiansPerDegree;
}

Refraction Refraction::Weather(const RefractionParameters& weather) {
  // Warns once, when the object is made; applying it later prints nothing.
  WarnOfWeather(weather);
  const Atmosphere a = AtmosphereOf(weather);
  Refraction r;
  r.weather_model_ = true;
  r.refractivity_ = a.refractivity;
  r.height_ = a.height;
  return r;
}

double Refraction::operator()(double altitude) const {
  if (!weather_model_) return ApproximateRefraction(altitude);
  const double z = kPi / 2 - altitude;
  if (!(z > 0.0 && z < kPi / 2)) return 0.0;
  return Bending({refractivity_, height_}, z);
}

Station::Station(double x, double y, double z, double latitude) : x_(x), y_(y), z_(z) {
  const double p = std::hypot(x, y);
  // Longitude is kept as y/p and x/p, which needs a positive distance p from the axis.
  if (!(p > 0.0) || !std::isfinite(p) || !std::isfinite(z) || !std::isfinite(latitude))
    throw std::invalid_argument("station on the Earth's axis or not finite");
  sin_latitude_ = std::sin(latitude);
  // The positive root is right because a latitude lies within 90 degrees of the equator.
  cos_latitude_ = std::sqrt(1.0 - sin_latitude_ * sin_latitude_);
  sin_longitude_ = y / p;
  cos_longitude_ = x / p;
}

Vec3 SiderealAngle::Equatorial(const Vec3& f) const {
  // The pole's small rotation first, then the sidereal angle about the axis.
  const double u = f[0] - pole_x * f[2], v = f[1] + pole_y * f[2];
  return {u * cos - v * sin, u * sin + v * cos, pole_x * f[0] - pole_y * f[1] + f[2]};
}

// Undoes Equatorial in reverse order: the sidereal angle first, then the pole. Both use the pole's
// angles to first order, so a round trip differs by terms of their squares.
Vec3 SiderealAngle::EarthFixed(const Vec3& p) const {
  const double u = p[0] * cos + p[1] * sin, v = -p[0] * sin + p[1] * cos;
  return {u + pole_x * p[2], v - pole_y * p[2], -pole_x * u + pole_y * v + p[2]};
}

Vec3 Station::Equatorial(SiderealAngle s) const {
  const Vec3 p = s.Equatorial({x_, y_, z_});
  return {p[0] * 0.001, p[1] * 0.001, p[2] * 0.001};
}

TopocentricView Topocentric(SiderealAngle s, const Vec3& p, const Station& station,
                            const Refraction& refraction) {
  const Vec3 st = station.Equatorial(s);
  const double dx = p[0] - st[0], dy = p[1] - st[1], dz = p[2] - st[2];
  const double range = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double ps = std::hypot(st[0], st[1]);
  // The station's own equatorial direction supplies the local meridian, so no separate sidereal
  // angle of the station is needed.
  const double ux = st[0] / ps, uy = st[1] / ps;
  const double radial = ux * dx + uy * dy;
  const double up = station.cos_latitude() * radial + station.sin_latitude() * dz;
  const double north = station.cos_latitude() * dz - station.sin_latitude() * radial;
  const double east = ux * dy - uy * dx;
  TopocentricView view;
  view.sin_altitude = up / range;
  // Rounding can carry the sine just past 1 for a satellite overhead; the absolute value keeps the
  // root real.
  const double h = std::atan2(view.sin_altitude,
                              std::sqrt(std::fabs(1.0 - view.sin_altitude * view.sin_altitude)));
  // Refraction is added to the altitude only; `sin_altitude` stays geometric.
  view.altitude = (h + refraction(h)) / kRadiansPerDegree;
  double azimuth = std::atan2(east, north) / kRadiansPerDegree;
  if (azimuth < 0.0) azimuth += 360.0;
  // Counted from north through east, so -90 becomes 270. A tiny negative angle plus 360 can round
  // to 360 itself, which is folded to 0 to keep the range half open.
  view.azimuth = azimuth >= 360.0 ? azimuth - 360.0 : azimuth;
  view.range = range;
  return view;
}

Vec3 SunDirection(double mjd) {
  const double T = (mjd - kSunArgumentEpoch) / kDaysPerCentury;
  auto reduced = [T](const SunArgument& a) {
    return std::fmod(a.degrees + a.degrees_a_century * T, 360.0) * kRadiansPerDegree;
  };
  const double L = reduced(kSunMoonLongitude);
  const double M = reduced(kSunAnomaly);
  const double D = reduced(kSunMoonElongation);
  // L less D is the Sun's mean longitude; the two sine terms add the equation of the centre.
  const double lambda = L - D + kSunCentre1 * std::sin(M) + kSunCentre2 * std::sin(2.0 * M);
  const double sl = std::sin(lambda);
  // The Sun's ecliptic latitude is taken as zero, so turning by the obliquity alone gives a unit
  // equatorial vector.
  return {std::cos(lambda), std::cos(kObliquity) * sl, std::sin(kObliquity) * sl};
}

Daylight StationDaylight(const Vec3& sun, SiderealAngle s, const Station& station) {
  const Vec3 st = station.Equatorial(s);
  // Approximately the sine of the Sun's altitude: -0.05 counts as twilight and -0.2 as night.
  const double q = (sun[0] * st[0] + sun[1] * st[1] + sun[2] * st[2]) / 6378.14;
  if (q >= 0.0) return Daylight::kDay;
  if (q < -kTwilightDepth) return Daylight::kNight;
  return Daylight::kTwilight;
}

bool InEarthShadow(const Vec3& sun, const Vec3& p) {
  const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
  const double c = (p[0] * sun[0] + p[1] * sun[1] + p[2] * sun[2]) / std::sqrt(r2);
  if (c > 0.0) return false;
  // The shadow is a cylinder of radius 6370 km, whose square is the limit; the left side is the
  // squared distance from its axis. At 7000 km, c = -0.9 gives 9.3 million and shadow, c = -0.3
  // gives 44.6 million and sunlight.
  return (1.0 - c * c) * r2 < 40576900.0;
}

double PhaseAngleCosine(SiderealAngle s, const Vec3& p, const Station& station, const Vec3& sun) {
  const Vec3 st = station.Equatorial(s);
  Vec3 a, b;
  for (int i = 0; i < 3; ++i) {
    a[i] = st[i] - p[i];
    // The unit direction is scaled to the Sun's mean distance in kilometres, so both vectors start
    // at the satellite.
    b[i] = 149597870.0 * sun[i] - p[i];
  }
  const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (na * nb);
  // Rounding may leave the quotient just outside -1..1, where an arc cosine would be NaN.
  return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
}

char VisibilityLetter(Daylight daylight, bool in_shadow) {
  // Shadow outranks daylight: a satellite in shadow gets 'S' even when the station has day.
  if (in_shadow) return 'S';
  switch (daylight) {
    case Daylight::kDay:
      return 'D';
    case Daylight::kTwilight:
      return 'T';
    case Daylight::kNight:
      break;
  }
  return 'N';
}

}  // namespace zelmor::ephemlib
