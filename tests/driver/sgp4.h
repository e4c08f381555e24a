/*
 * Turns the two lines of an element set into positions and velocities at chosen times. The path
 * runs from fixed columns of text through the propagator's constructor, which works out once
 * whatever does not depend on time, to a const evaluation that reads those stored coefficients and
 * may be repeated for many times. Two conditions end in an exception: a period of 225 minutes or
 * more at construction, and an orbit with a negative semi-latus rectum at evaluation.
 */
#pragma once
// The near-Earth part of the standard general-perturbation model of two-line sets, written from
// its published equations (WGS-72 constants), as an outside reference for the element
// conversions. Positions are km and velocities km/s in the sets' frame (true equator, mean
// equinox), at minutes since the set's epoch. Orbits of periods beyond 225 minutes are outside it.

#include <cmath>
#include <stdexcept>
#include <string>

namespace zelmor::testing {

// Inside, lengths are Earth radii, times minutes and angles radians; degrees enter only through
// the constructor, and km and km/s leave only through the returned state. After construction
// nothing changes, so the times may be asked for in any order, negative ones included.
class NearEarthPropagator {
 public:
  struct State {
    double r[3];  ///< km
    double v[3];  ///< km/s
  };

  /// The set's mean elements: mean motion (revolutions a day), eccentricity, inclination, node,
  /// argument of perigee and mean anomaly (degrees), the drag term B* (per Earth radius).
  NearEarthPropagator(double revolutions_per_day, double e, double i, double node, double perigee,
                      double mean_anomaly, double bstar) {
    constexpr double kDeg = kPi / 180.0;
    e0_ = e;
    i0_ = i * kDeg;
    node0_ = node * kDeg;
    perigee0_ = perigee * kDeg;
    m0_ = mean_anomaly * kDeg;
    bstar_ = bstar;
    // Revolutions a day become radians a minute, a day having 1440 minutes: 15 revolutions give
    // about 0.06545.
    const double n_kozai = revolutions_per_day * 2.0 * kPi / 1440.0;
    const double cosio = std::cos(i0_), sinio = std::sin(i0_);
    const double cosio2 = cosio * cosio;
    const double omeosq = 1.0 - e * e, rteosq = std::sqrt(omeosq);
    // The original mean motion and semi-major axis from the set's (Kozai) mean motion.
    const double ak = std::pow(kXke / n_kozai, 2.0 / 3.0);
    // The divisor is (1 - e^2)^1.5, so the eccentricity must stay below 1.
    const double d1 = 0.75 * kJ2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    // Everything below uses this recovered motion and the axis derived from it; the set's own
    // value serves only to reach them.
    n0_ = n_kozai / (1.0 + del);
    a0_ = std::pow(kXke / n0_, 2.0 / 3.0);
    // The limit is tested on the recovered motion; 225 minutes corresponds to 6.4 revolutions a
    // day.
    if (2.0 * kPi / n0_ >= 225.0) throw std::invalid_argument("a deep-space orbit");
    const double po = a0_ * omeosq, posq = po * po, rp = a0_ * (1.0 - e);
    con41_ = 3.0 * cosio2 - 1.0;
    const double con42 = 1.0 - 5.0 * cosio2;
    x1mth2_ = 1.0 - cosio2;
    x7thm1_ = 7.0 * cosio2 - 1.0;
    // With the perigee below 220 km the higher drag terms are dropped, here and in At alike.
    simple_ = rp < 220.0 / kRe + 1.0;
    // The density function's parameter, lowered for a low perigee.
    double sfour = 78.0 / kRe + 1.0;
    double qzms24 = std::pow((120.0 - 78.0) / kRe, 4);
    const double perigee_height = (rp - 1.0) * kRe;
    if (perigee_height < 156.0) {
      double s = perigee_height - 78.0;
      // A perigee at 140 km gives s = 62 km. The branches join without a jump: at 156 km s is 78,
      // the default, and at 98 km it is 20, the floor.
      if (perigee_height < 98.0) s = 20.0;
      qzms24 = std::pow((120.0 - s) / kRe, 4);
      sfour = s / kRe + 1.0;
    }
    const double pinvsq = 1.0 / posq;
    const double tsi = 1.0 / (a0_ - sfour);
    eta_ = a0_ * e * tsi;
    const double etasq = eta_ * eta_, eeta = e * eta_;
    // The absolute value keeps the power 3.5 below real when eta exceeds 1.
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * n0_ *
                       (a0_ * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                        0.375 * kJ2 * tsi / psisq * con41_ * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    cc1_ = bstar * cc2;
    // The eccentricity is a divisor here, so nearly circular orbits take zero instead.
    const double cc3 = e > 1e-4 ? -2.0 * coef * tsi * kJ3 / kJ2 * n0_ * sinio / e : 0.0;
    cc4_ =
        2.0 * n0_ * coef1 * a0_ * omeosq *
        (eta_ * (2.0 + 0.5 * etasq) + e * (0.5 + 2.0 * etasq) -
         kJ2 * tsi / (a0_ * psisq) *
             (-3.0 * con41_ * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
              0.75 * x1mth2_ * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * perigee0_)));
    cc5_ = 2.0 * coef1 * a0_ * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
    const double cosio4 = cosio2 * cosio2;
    const double temp1 = 1.5 * kJ2 * pinvsq * n0_;
    const double temp2 = 0.5 * temp1 * kJ2 * pinvsq;
    const double temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * n0_;
    mdot_ = n0_ + 0.5 * temp1 * rteosq * con41_ +
            0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
    perigee_dot_ = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                   temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * cosio;
    node_dot_ =
        xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
    omgcof_ = bstar * cc3 * std::cos(perigee0_);
    // eeta holds the square of the eccentricity and would be zero for a circular orbit, hence the
    // same threshold as for cc3.
    xmcof_ = e > 1e-4 ? -2.0 / 3.0 * coef * bstar / eeta : 0.0;
    nodecf_ = 3.5 * omeosq * xhdot1 * cc1_;
    t2cof_ = 1.5 * cc1_;
    // At an inclination of 180 degrees the sum vanishes; the small constant keeps the quotient
    // finite.
    const double one_plus_cos = std::fabs(cosio + 1.0) > 1.5e-12 ? cosio + 1.0 : 1.5e-12;
    xlcof_ = -0.25 * kJ3 / kJ2 * sinio * (3.0 + 5.0 * cosio) / one_plus_cos;
    aycof_ = -0.5 * kJ3 / kJ2 * sinio;
    // This and the sine of the epoch anomaly are subtracted in At, so that the periodic drag
    // corrections vanish at t = 0.
    delmo_ = std::pow(1.0 + eta_ * std::cos(m0_), 3);
    sinmao_ = std::sin(m0_);
    // Each coefficient builds on the ones before it, so the order matters.
    if (!simple_) {
      const double cc1sq = cc1_ * cc1_;
      d2_ = 4.0 * a0_ * tsi * cc1sq;
      const double temp = d2_ * tsi * cc1_ / 3.0;
      d3_ = (17.0 * a0_ + sfour) * temp;
      d4_ = 0.5 * temp * a0_ * tsi * (221.0 * a0_ + 31.0 * sfour) * cc1_;
      t3cof_ = d2_ + 2.0 * cc1sq;
      t4cof_ = 0.25 * (3.0 * d3_ + cc1_ * (12.0 * d2_ + 10.0 * cc1sq));
      t5cof_ = 0.2 * (3.0 * d4_ + 12.0 * cc1_ * d3_ + 6.0 * d2_ * d2_ +
                      15.0 * cc1sq * (2.0 * d2_ + cc1sq));
    }
  }

  /// The state `t` minutes after the epoch.
  State At(double t) const {
    const double xmdf = m0_ + mdot_ * t;
    const double argpdf = perigee0_ + perigee_dot_ * t;
    const double nodedf = node0_ + node_dot_ * t;
    double argpm = argpdf, mm = xmdf;
    const double t2 = t * t;
    double nodem = nodedf + nodecf_ * t2;
    double tempa = 1.0 - cc1_ * t;
    double tempe = bstar_ * cc4_ * t;
    double templ = t2cof_ * t2;
    if (!simple_) {
      const double delomg = omgcof_ * t;
      const double delm = xmcof_ * (std::pow(1.0 + eta_ * std::cos(xmdf), 3) - delmo_);
      mm = xmdf + delomg + delm;
      // What the mean anomaly gains the perigee loses, so their sum, and with it the mean
      // longitude, is untouched by this correction.
      argpm = argpdf - delomg - delm;
      const double t3 = t2 * t, t4 = t3 * t;
      tempa -= d2_ * t2 + d3_ * t3 + d4_ * t4;
      // Takes the anomaly already corrected above, not xmdf.
      tempe += bstar_ * cc5_ * (std::sin(mm) - sinmao_);
      templ += t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
    }
    // The drag factor enters squared; at t = 0 it is 1 and the axis equals a0_.
    const double am = std::pow(kXke / n0_, 2.0 / 3.0) * tempa * tempa;
    const double nm = kXke / std::pow(am, 1.5);
    double em = e0_ - tempe;
    // Drag can bring the eccentricity to zero or below; the floor keeps it positive.
    if (em < 1e-6) em = 1e-6;
    mm += n0_ * templ;
    double xlm = mm + argpm + nodem;
    nodem = std::fmod(nodem, 2.0 * kPi);
    argpm = std::fmod(argpm, 2.0 * kPi);
    xlm = std::fmod(xlm, 2.0 * kPi);
    // Rebuilt from the reduced angles, so that the anomaly agrees with them to within whole turns.
    mm = std::fmod(xlm - argpm - nodem, 2.0 * kPi);

    // Long-periodic terms.
    const double axnl = em * std::cos(argpm);
    double temp = 1.0 / (am * (1.0 - em * em));
    const double aynl = em * std::sin(argpm) + temp * aycof_;
    const double xl = mm + argpm + nodem + temp * xlcof_ * axnl;
    // Kepler's equation in the equinoctial form.
    const double u = std::fmod(xl - nodem, 2.0 * kPi);
    double eo1 = u, sineo1 = 0.0, coseo1 = 1.0;
    // Newton's iteration, at most ten rounds. A step is cut to 0.95 radian so that a high
    // eccentricity cannot throw the estimate far off.
    for (int k = 0; k < 10; ++k) {
      sineo1 = std::sin(eo1);
      coseo1 = std::cos(eo1);
      double step =
          (u - aynl * coseo1 + axnl * sineo1 - eo1) / (1.0 - coseo1 * axnl - sineo1 * aynl);
      if (std::fabs(step) >= 0.95) step = step > 0 ? 0.95 : -0.95;
      eo1 += step;
      if (std::fabs(step) < 1e-12) break;
    }
    // The loop's sine and cosine belong to the estimate before the last step, so they are taken
    // anew.
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    // Short-periodic terms.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    // Must come before the square roots of pl and 1 - el2, which would otherwise be taken of
    // negative numbers.
    if (pl < 0.0) throw std::domain_error("the orbit has decayed");
    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    // The two-argument form keeps the quadrant. The double angles below come from the uncorrected
    // sine and cosine, not from the su adjusted afterwards.
    double su = std::atan2(sinu, cosu);
    const double sin2u = 2.0 * cosu * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * kJ2 * temp;
    const double temp2 = temp1 * temp;
    const double cosi0 = std::cos(i0_), sini0 = std::sin(i0_);
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41_) + 0.5 * temp1 * x1mth2_ * cos2u;
    su -= 0.25 * temp2 * x7thm1_ * sin2u;
    const double xnode = nodem + 1.5 * temp2 * cosi0 * sin2u;
    const double xinc = i0_ + 1.5 * temp2 * cosi0 * sini0 * cos2u;
    // Dividing by kXke brings the motion from radians a minute to the unit of rdotl, which the
    // factor speed later turns into km/s.
    const double mvt = rdotl - nm * temp1 * x1mth2_ * sin2u / kXke;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2_ * cos2u + 1.5 * con41_) / kXke;
    const double sinsu = std::sin(su), cossu = std::cos(su);
    const double snod = std::sin(xnode), cnod = std::cos(xnode);
    const double sini = std::sin(xinc), cosi = std::cos(xinc);
    const double xmx = -snod * cosi, xmy = cnod * cosi;
    // u points along the radius and v at right angles to it in the orbital plane, both of unit
    // length.
    const double ux = xmx * sinsu + cnod * cossu, uy = xmy * sinsu + snod * cossu,
                 uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu, vy = xmy * cossu - snod * sinsu,
                 vz = sini * cossu;
    // One internal unit of velocity is about 7.905 km/s.
    const double speed = kRe * kXke / 60.0;
    return {{mrt * ux * kRe, mrt * uy * kRe, mrt * uz * kRe},
            {(mvt * ux + rvdot * vx) * speed, (mvt * uy + rvdot * vy) * speed,
             (mvt * uz + rvdot * vz) * speed}};
  }

 private:
  static constexpr double kPi = 3.14159265358979323846;
  static constexpr double kRe = 6378.135;  // km
  static constexpr double kMu = 398600.8;  // km^3/s^2
  // sqrt(mu / Re^3) in Earth radii^1.5 per minute.
  static inline const double kXke = 60.0 / std::sqrt(kRe * kRe * kRe / kMu);
  static constexpr double kJ2 = 0.001082616, kJ3 = -0.00000253881, kJ4 = -0.00000165597;

  double e0_, i0_, node0_, perigee0_, m0_, bstar_;
  double n0_, a0_;
  double con41_, x1mth2_, x7thm1_;
  bool simple_;
  double eta_, cc1_, cc4_, cc5_;
  double mdot_, perigee_dot_, node_dot_;
  double omgcof_, xmcof_, nodecf_, t2cof_, xlcof_, aycof_, delmo_, sinmao_;
  // Stay zero for a low perigee, where At does not read them.
  double d2_ = 0, d3_ = 0, d4_ = 0, t3cof_ = 0, t4cof_ = 0, t5cof_ = 0;
};

/// The propagator of a two-line set's two lines, and its epoch (MJD, universal time).
struct TwoLinePropagator {
  NearEarthPropagator model;
  double epoch_mjd;
};

// `from` counts from zero, so the set's column 19 is 18 here. Leading blanks are skipped; a field
// without a number throws.
inline double TwoLineField(const std::string& line, std::size_t from, std::size_t width) {
  return std::stod(line.substr(from, width));
}

inline TwoLinePropagator FromTwoLines(const std::string& line1, const std::string& line2) {
  const double year = TwoLineField(line1, 18, 2);
  const double day = TwoLineField(line1, 20, 12);
  // MJD of 0 January of the year: 1 January 1950 is MJD 33282.
  const int full_year = static_cast<int>(year) + (year < 57 ? 2000 : 1900);
  // The day field counts 1 January as 1, so the base lies one day earlier. For 2000 the loop adds
  // 18262 days, giving 51543, and day 1 is MJD 51544.
  int jan0 = 33281;
  for (int y = 1950; y < full_year; ++y)
    jan0 += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  const std::string drag = line1.substr(53, 8);
  // " 19457-3": sign, five digits after an implied point, the exponent's sign and digit.
  const double mantissa =
      std::stod(std::string(drag[0] == '-' ? "-" : "") + "0." + drag.substr(1, 5));
  // The example gives 0.19457 times 10^-3, or 0.00019457.
  const double bstar = mantissa * std::pow(10.0, std::stoi(drag.substr(6, 2)));
  // The eccentricity has an implied leading point: the digits 0012345 mean 0.0012345. The
  // arguments follow the constructor's order, not that of the columns.
  return {NearEarthPropagator(TwoLineField(line2, 52, 11), TwoLineField(line2, 26, 7) * 1e-7,
                              TwoLineField(line2, 8, 8), TwoLineField(line2, 17, 8),
                              TwoLineField(line2, 34, 8), TwoLineField(line2, 43, 8), bstar),
          jan0 + day};
}

}  // namespace zelmor::testing
