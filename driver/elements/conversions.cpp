// The conversion of a state vector to mean elements keeps the symbols P(k) of its published form.

#include "driver/elements/conversions.h"

#include <algorithm>
#include <cmath>

#include "common/earth_model.h"
#include "common/time.h"
#include "driver/astro.h"
#include "orbitlib/intermediate_orbit.h"

namespace zelmor::driver {
namespace {

// Rounding can push a cosine just past 1, and the square root of 1 - x * x would then be NaN and
// spread through all the angles.
double Clamp1(double x) {
  return std::clamp(x, -1.0, 1.0);
}

}  // namespace

StateVector KeplerToStateVector(double a, double e, double i, double omega, double node,
                                double mean_anomaly) {
  // The gravitational parameter of the Keplerian element sets the operator types in, km^3/s^2,
  // which is not the theory's Earth model.
  constexpr double mu = 398600.47;
  i *= kRadiansPerDegree;
  omega *= kRadiansPerDegree;
  node *= kRadiansPerDegree;
  const double m = mean_anomaly * kRadiansPerDegree;
  // Newton's iteration, which settles for every e below 1 where the fixed-point one crawls.
  double E = e < 0.8 ? m : kPi;
  for (int pass = 0; pass < 100; ++pass) {
    // The step is the residual of Kepler's equation over its derivative; the pass limit ends the
    // loop even if rounding keeps the step above the tolerance.
    const double step = (E - e * std::sin(E) - m) / (1.0 - e * std::cos(E));
    E -= step;
    if (std::fabs(step) < 1e-15) break;
  }
  const double f = 1.0 / (1.0 - e * std::cos(E));
  const double cos_v = f * (std::cos(E) - e);
  const double sin_v = f * std::sqrt(1.0 - e * e) * std::sin(E);
  // The bracketed sine and cosine are those of v - E, so u is the perigee plus the true anomaly,
  // the angle from the node to the satellite.
  const double u = omega + E +
                   AngleFromSinCos(std::cos(E) * sin_v - cos_v * std::sin(E),
                                   std::cos(E) * cos_v + std::sin(E) * sin_v);
  const double r = a * (1.0 - e * std::cos(E));
  const double cu = std::cos(u), su = std::sin(u);
  const double cn = std::cos(node), sn = std::sin(node);
  const double ci = std::cos(i), si = std::sin(i);
  StateVector s;
  s.x = (cn * cu - ci * sn * su) * r;
  s.y = (sn * cu + ci * cn * su) * r;
  s.z = si * su * r;
  const double w = std::sqrt(mu / (a * (1.0 - e * e)));
  // Divided by r because it multiplies s.x, s.y and s.z below, which already carry the factor r;
  // the position must therefore be complete before the velocity.
  const double radial = e * w * sin_v / r;
  const double transverse = w * (1.0 + e * cos_v);
  s.vx = s.x * radial + (-cn * su - ci * sn * cu) * transverse;
  s.vy = s.y * radial + (-sn * su + ci * cn * cu) * transverse;
  s.vz = s.z * radial + si * cu * transverse;
  return s;
}

// Goes through the eccentric anomaly: for e = 0.1 and v = 90, cos E is 0.1, E is 84.26 degrees and
// the result 78.56.
double TrueToMeanAnomaly(double e, double v) {
  v *= kRadiansPerDegree;
  const double f = 1.0 / (1.0 + e * std::cos(v));
  const double cos_e = f * (e + std::cos(v));
  const double sin_e = f * std::sqrt(1.0 - e * e) * std::sin(v);
  const double e_minus_v = AngleFromSinCos(std::cos(v) * sin_e - cos_e * std::sin(v),
                                           std::cos(v) * cos_e + std::sin(v) * sin_e);
  double m = (v + e_minus_v - e * sin_e) * kDegreesPerRadian;
  // One turn is enough for v down to -360, which covers the negated perigee that
  // ConvertOsculatingSet passes.
  if (m < 0.0) m += 360.0;
  return m;
}

// The state is turned into the coordinates rho and eta and three constants of the motion, from
// which the orbitlib calls derive the coefficients. The anomalies and the angle u then follow from
// rho and eta, with signs taken from the velocity, and l, g and h are solved from them in that
// order.
MeanOrbit OsculatingToMean(const StateVector& s) {
  const double mu = kEarthMu, c = kEarthCentresDistance, sigma = kEarthCentresShift;
  TheoryParameters p{};
  const FormulaSymbols P(p);
  P(1) = mu;
  P(2) = kEarthRadius;
  P(3) = c;
  P(4) = sigma;
  const double zeta = s.z - c * sigma;
  const double r2 = s.x * s.x + s.y * s.y + zeta * zeta;
  // The positive root of a quadratic in rho squared; with c = 0 it would reduce to r2, the plain
  // squared distance.
  const double rho2 =
      ((r2 - c * c) + std::sqrt((r2 - c * c) * (r2 - c * c) + 4 * c * c * zeta * zeta)) / 2;
  const double rho = std::sqrt(rho2);
  const double eta = zeta / rho;
  const double v2 = s.vx * s.vx + s.vy * s.vy + s.vz * s.vz;
  const double k = 2 * mu / (rho2 + c * c * eta * eta);
  const double q = s.x * s.vx + s.y * s.vy + zeta * s.vz;
  // P(5) to P(7) are the constants of the motion. With c = 0 they would be twice the energy, minus
  // the squared angular momentum, and its z component.
  P(5) = v2 - (rho - c * sigma * eta) * k;
  P(6) = q * q - r2 * v2 + c * c * s.vz * s.vz -
         k * (rho * c * c * eta * eta + rho2 * c * sigma * eta);
  P(7) = s.x * s.vy - s.y * s.vx;
  // P reads and writes p itself, so P(8) and the later symbols hold results only after this
  // assignment.
  p = orbitlib::SecondOrderCoefficients(orbitlib::MeanElementIteration(p));
  const double a = P(8), e = P(9), si = P(10), ci = P(11), ep = P(14);

  // True while rho decreases, on the way from apogee to perigee, where the sines of E and v are
  // negative; a cosine alone cannot tell the two halves of the orbit apart.
  const bool receding = rho * q + c * c * eta * s.vz < 0;
  double E = 0.0, v = 0.0, sin_v = 0.0, cos_v = 1.0, sin_e = 0.0;
  // The next line divides by e, so a nearly circular orbit keeps the starting values above, which
  // are those of the perigee.
  if (e > 1e-12) {
    const double cos_e = Clamp1((1 - rho / a) / e);
    sin_e = std::sqrt(1 - cos_e * cos_e) * (receding ? -1 : 1);
    E = AngleFromSinCos(sin_e, cos_e);
    cos_v = Clamp1((cos_e - ep) / (1 - cos_e * ep));
    sin_v = std::sqrt(1 - cos_v * cos_v) * (receding ? -1 : 1);
    v = AngleFromSinCos(sin_v, cos_v);
    // Both angles come in (-pi/2, 3 pi/2); they belong to the same turn.
    while (v - E > kPi) v -= kTwoPi;
    while (v - E < -kPi) v += kTwoPi;
  }
  const double d = Clamp1((eta - P(15)) / (si - eta * P(16)));
  // u runs a quarter turn ahead of the angle from the node: leaving the small corrections aside,
  // eta = 0 on the way north gives u = pi/2. The expression for g takes that quarter turn off
  // again.
  const double cos_u = -d;
  const double sin_u = std::sqrt(1 - d * d) * (s.vz * rho - eta * q < 0 ? -1 : 1);
  const double u = AngleFromSinCos(sin_u, cos_u);
  if (e <= 1e-12) {
    // A circular orbit has no perigee: it is put where the satellite stands.
    E = v = 0.0;
  }
  const double s2v = 2 * sin_v * cos_v, c2v = cos_v * cos_v - sin_v * sin_v, s4v = 2 * s2v * c2v;
  const double s2u = 2 * sin_u * cos_u, c2u = cos_u * cos_u - sin_u * sin_u, s4u = 2 * s2u * c2u;
  // The relation holds l on both sides, through P(40) * (v - l); gathering the terms in l gives
  // the divisor 1 - P(40). g and h need the difference v - l, so l comes first.
  const double l = (E - P(31) * sin_e - P(40) * v + P(33) * sin_v + P(34) * s2v + P(36) * sin_u -
                    P(37) * s2u - P(38) * (sin_u * c2u + cos_u * s2u) + P(39) * s4u) /
                   (1 - P(40));
  const double dv = v - l;
  const double g =
      u - v - P(45) * dv - P(49) * s2v - P(50) * s4v + P(47) * s2u - P(48) * s4u - kPi / 2;
  const double lambda = AngleFromSinCos(s.y, s.x);
  // The equatorial angle from the node to the satellite; taking it from the longitude lambda
  // leaves the node, which h then corrects for the periodic terms.
  const double theta = AngleFromSinCos(P(20) - ci * cos_u, sin_u);
  const double h =
      kPi / 2 + ((lambda - theta) - kPi / 2 - P(46) * dv - P(22) * sin_v - P(23) * s2v -
                 P(24) * (cos_v * s2v + sin_v * c2v) - P(25) * s4v - P(29) * sin_u + P(30) * s2u);
  MeanOrbit out;
  out.p = p;
  auto degrees360 = [](double x) {
    x *= kDegreesPerRadian;
    // fmod keeps the sign of its argument, hence the added turn: -30 becomes 330, and 750 becomes
    // 30.
    x = std::fmod(x, 360.0);
    if (x < 0) x += 360.0;
    return x;
  };
  out.perigee = degrees360(g);
  out.node = degrees360(h);
  out.inclination = AngleFromSinCos(si, ci) * kDegreesPerRadian;
  out.eccentricity = e;
  // Counted in revolutions, unlike the other angles: l = -pi/2 gives -0.25 and is stored as 0.75.
  double m = std::fmod(l * kDegreesPerRadian / 360.0, 1.0);
  if (m < 0) m += 1.0;
  out.mean_anomaly = m;
  out.mean_motion = P(41) / (1 - P(40)) * kTurnsPerRadian * kSecondsPerDay;
  out.g = g;
  out.h = h;
  out.l = l;
  return out;
}

MeanElements ElementsOf(const MeanOrbit& orbit) {
  MeanElements out;
  out.perigee = orbit.perigee;
  out.node = orbit.node;
  out.inclination = orbit.inclination;
  out.eccentricity = orbit.eccentricity;
  out.mean_anomaly = orbit.mean_anomaly;
  out.mean_motion = orbit.mean_motion;
  return out;
}

MeanElements ConvertOsculatingSet(const OsculatingSet& set) {
  // At the ascending node the angle from node to satellite is zero, so the true anomaly is minus
  // the perigee argument: with e = 0.1 and a perigee of 90 degrees, M is 281.44.
  const double m = TrueToMeanAnomaly(set.eccentricity, -set.perigee);
  const MeanOrbit orbit = OsculatingToMean(
      KeplerToStateVector(set.axis, set.eccentricity, set.inclination, set.perigee, set.node, m));
  MeanElements out = ElementsOf(orbit);
  out.name = set.name;
  out.magnitude = 99.0;
  // The time of day may go negative and carry into the day before: 1:30 gives (1.5 - 3) / 24 =
  // -0.0625 day.
  out.epoch_mjd = CalendarToMjd(set.day, set.month, set.year) +
                  (set.hour + set.minute / 60.0 + set.seconds / 3600.0 - 3.0) / 24.0;
  // The change of period gives the rate of the mean motion, -n^2 dP / P; the drift is the
  // coefficient of t^2 in the mean anomaly, half that rate.
  const double period = 1440.0 / orbit.mean_motion;
  // For 16 revolutions a day the period is 90 minutes, and a change of -0.001 minute per
  // revolution gives 256 * 0.001 / 90 / 2, about 0.00142; a shrinking period makes the drift
  // positive.
  out.drift = -orbit.mean_motion * orbit.mean_motion * set.period_change / period / 2.0;
  return out;
}

}  // namespace zelmor::driver
