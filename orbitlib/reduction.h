#pragma once
// Astronomical and atmospheric models that bring the theory's position and a station's
// measurement into the same terms.

#include <array>

#include "orbitlib/vector.h"

namespace zelmor::orbitlib {

/// The precession rotation from the mean equator and equinox of the Julian date `jd_from` to
/// those of `jd_to`: the IAU 1976 precession, by the angles zeta, z and theta of Lieske et al.
/// (1977, A&A 58, 1) for any starting epoch; good to a few milliarcseconds over a century.
Matrix3 PrecessionMatrix(double jd_from, double jd_to);

/// Nutation in longitude and in obliquity (radians) at a Julian date: 69 terms of the IAU 1980
/// theory of nutation (Wahr 1981; Seidelmann 1982) with the arguments referred to 1900; complete
/// to about 0.001".
struct Nutation {
  double longitude, obliquity;
};
Nutation ComputeNutation(double jd);

/// The meteorological values packed into a laser record: wavelength code, pressure (0.1 mbar),
/// temperature (0.1 K) and relative humidity (percent).
struct MeteoData {
  int wavelength, pressure, temperature, humidity;
};
MeteoData UnpackMeteoData(double wavelength_and_pressure, double temperature_and_humidity);

/// The wavelength in micrometres of a laser record's wavelength code: codes of 1000 to 2999 are
/// nanometres (as normal-point files give infrared lasers), other codes 0.1 nm.
double WavelengthMicrometres(int code);

/// The tropospheric delay of a laser range, in metres, to be subtracted from the observed range,
/// for the sine of the station's elevation: the Marini-Murray formula without its latitude and
/// height factor (about 2.4 m at zenith and 7 m at 20 degrees, good to a few cm above 10 degrees).
double TroposphericRangeCorrection(const MeteoData& meteo, double sin_elevation);

/// The sine of the elevation of the topocentric vector `rho` (length `length`) above the horizon
/// of the station (km, any frame whose third axis is the polar axis): the plane normal to the
/// station's geodetic vertical on the ellipsoid a = 6378.137 km, f = 1/298.257222101, which the
/// refraction of the atmosphere follows. The latitude is good to 1e-9 rad up to 10 km of height.
double ElevationSine(const Vector3& station, const Vector3& rho, double length);

}  // namespace zelmor::orbitlib
