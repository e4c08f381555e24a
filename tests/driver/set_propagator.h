/*
 * Turns the text of a two-line set into orbital elements, derives from them once the coefficients
 * that do not depend on time, and then evaluates position and velocity for a requested moment. The
 * constructor parses and calls Init, which adds DeepSpaceInit for long periods; At, Position and
 * EarthFixed lead to Propagate, which calls LongPeriodic for those same orbits. The evaluating
 * methods are const and keep nothing between calls, so times may be asked for in any order, before
 * or after the epoch. Inside, angles are in radians, time in minutes from the epoch and lengths in
 * Earth radii; only the returned state is scaled to km and km/s.
 */
#pragma once
// The published propagator of two-line element sets, written out for the tests as an outside
// reference: the near-Earth model and, for periods of 225 minutes and more, the lunar and solar
// secular and long-periodic terms of the deep-space model (no resonance: the sets it serves here
// are neither half-day nor one-day orbits). WGS-72 constants; positions in km in the true equator,
// mean equinox frame of the set, and Earth-fixed through the sidereal angle.

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "common/time.h"
#include "common/units.h"

namespace zelmor::testing {

using Vec = std::array<double, 3>;

// Construction is the only place where the members are filled, and it throws when a field has no
// number, a line is too short for its columns, or a deep-space orbit is of a kind left out here.
// An object that exists is therefore ready for evaluation.
class SetPropagator {
 public:
  /// The set's two lines; without its drag term when `with_drag` is false.
  SetPropagator(const std::string& line1, const std::string& line2, bool with_drag = true) {
    // Columns are counted from 0, and stod skips leading blanks, so right-aligned fields need no
    // trimming. A blank field throws std::invalid_argument, and a line that ends before the field
    // throws std::out_of_range.
    auto field = [](const std::string& line, std::size_t from, std::size_t count) {
      return std::stod(line.substr(from, count));
    };
    // Two-digit years below 57 belong to the 2000s, the others to the 1900s: 56 gives 2056 and 57
    // gives 1957. One is taken off because the day count below needs the number of completed
    // years.
    const int year2 = std::stoi(line1.substr(18, 2));
    const long a = (year2 < 57 ? 2000 + year2 : 1900 + year2) - 1;
    // Day 1.0 of the set is 0 h of 1 January.
    const long days = 365 * a + a / 4 - a / 100 + a / 400;  // from 1 January of the year 1
    // The constant is the modified Julian date of 1 January of the year 1. For year 24 and day
    // 1.0, a is 2023 and days is 738885, so the sum is 60310, which is 0 h of 1 January 2024; the
    // final 1 is taken off because the day of the year starts at 1.
    epoch_mjd_ = -678575.0 + static_cast<double>(days) + field(line1, 20, 12) - 1.0;
    // The drag term is written without its decimal point and with a bare power of ten: sign, five
    // digits, signed exponent. " 12345-4" becomes 0.12345 times 10 to the -4, or 1.2345e-5.
    const std::string b = line1.substr(53, 8);
    bstar_ = std::stod(b.substr(0, 1) + "0." + b.substr(1, 5)) *
             std::pow(10.0, std::stoi(b.substr(6, 2)));
    inclo_ = field(line2, 8, 8) * kRadiansPerDegree;
    nodeo_ = field(line2, 17, 8) * kRadiansPerDegree;
    // The eccentricity also has an implied point: "0006703" is read as 0.0006703.
    ecco_ = std::stod("0." + line2.substr(26, 7));
    argpo_ = field(line2, 34, 8) * kRadiansPerDegree;
    mo_ = field(line2, 43, 8) * kRadiansPerDegree;
    no_ = field(line2, 52, 11) * kTwoPi / 1440.0;  // rad/min
    // This has to come before Init, which multiplies the drag term into cc1_, omgcof_ and xmcof_
    // and, through cc1_, into the series coefficients. Zeroing it later would leave those in
    // force.
    if (!with_drag) bstar_ = 0;
    Init();
  }

  double epoch_mjd() const { return epoch_mjd_; }

  /// Position (km) and velocity (km/s) in the frame of the set.
  struct State {
    Vec r, v;
  };
  /// The state `minutes` after the set's epoch.
  State At(double minutes) const { return Propagate(minutes); }

  /// Position (km) in the frame of the set at `mjd` (universal time).
  Vec Position(double mjd) const { return Propagate((mjd - epoch_mjd_) * 1440.0).r; }

  /// Earth-fixed position (km): turned by the Greenwich mean sidereal angle, the pole left out.
  Vec EarthFixed(double mjd) const {
    // The axes are turned, not the vector, hence the plus sign on s in the first row. Only the
    // position is turned; a velocity would need an extra term for the rotation of the axes.
    const Vec r = Position(mjd);
    const double g = SiderealAngle(mjd), c = std::cos(g), s = std::sin(g);
    return {c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]};
  }

  /// The Greenwich mean sidereal angle (rad) of the 1982 definition, written here from the
  /// published series as an outside reference, apart from the system's own.
  static double SiderealAngle(double mjd) {
    const double t = (mjd - kJ2000) / kDaysPerCentury;
    // The series is in seconds of time, 86400 to a turn. At t = 0 it gives 67310.54841 s, about
    // 280.46 degrees.
    double seconds = 67310.54841 + (876600.0 * 3600.0 + 8640184.812866) * t + 0.093104 * t * t -
                     6.2e-6 * t * t * t;
    seconds = std::fmod(seconds, kSecondsPerDay);
    // fmod keeps the sign of its first argument, so dates well before the reference epoch come out
    // negative; the added day brings the angle into 0 to two pi.
    if (seconds < 0) seconds += kSecondsPerDay;
    return seconds / kSecondsPerDay * kTwoPi;
  }

 private:
  static constexpr double kMu = 398600.8, kRe = 6378.135;
  static constexpr double kJ2 = 0.001082616, kJ3 = -0.00000253881, kJ4 = -0.00000165597;
  static constexpr double kJ3oJ2 = kJ3 / kJ2;

  // The square root of kMu in Earth radii to the power 1.5 per minute, about 0.0743669. It links
  // mean motion and semi-major axis in these units: n = xke / a^1.5.
  static double Xke() { return 60.0 / std::sqrt(kRe * kRe * kRe / kMu); }

  void Init();
  void DeepSpaceInit(double eccsq);
  void LongPeriodic(double t, double& ep, double& inclp, double& nodep, double& argpp,
                    double& mp) const;
  State Propagate(double t) const;

  // The elements as read, except no_: Init replaces the mean motion of the set by the recovered
  // one, and everything after that relies on the new value.
  double epoch_mjd_ = 0, bstar_ = 0, inclo_ = 0, nodeo_ = 0, ecco_ = 0, argpo_ = 0, mo_ = 0,
         no_ = 0;
  // Near-Earth.
  bool simple_ = false, deep_ = false;
  double ao_ = 0, con41_ = 0, x1mth2_ = 0, x7thm1_ = 0, cosio_ = 0, sinio_ = 0, eta_ = 0;
  // d2_ to d4_, like t3cof_ to t5cof_, are filled only when simple_ is false; otherwise they stay
  // zero and Propagate passes over them.
  double cc1_ = 0, cc4_ = 0, cc5_ = 0, d2_ = 0, d3_ = 0, d4_ = 0, delmo_ = 0, sinmao_ = 0;
  double mdot_ = 0, argpdot_ = 0, nodedot_ = 0, omgcof_ = 0, xmcof_ = 0, nodecf_ = 0;
  double t2cof_ = 0, t3cof_ = 0, t4cof_ = 0, t5cof_ = 0, xlcof_ = 0, aycof_ = 0;
  // Deep space: secular rates and the long-periodic coefficients.
  double dedt_ = 0, didt_ = 0, dmdt_ = 0, dnodt_ = 0, domdt_ = 0;
  // Mean anomalies of the Moon and the Sun at the set's epoch; LongPeriodic carries them forward
  // by the minutes elapsed.
  double zmol_ = 0, zmos_ = 0;
  double se2_ = 0, se3_ = 0, si2_ = 0, si3_ = 0, sl2_ = 0, sl3_ = 0, sl4_ = 0, sgh2_ = 0, sgh3_ = 0,
         sgh4_ = 0, sh2_ = 0, sh3_ = 0;
  double ee2_ = 0, e3_ = 0, xi2_ = 0, xi3_ = 0, xl2_ = 0, xl3_ = 0, xl4_ = 0, xgh2_ = 0, xgh3_ = 0,
         xgh4_ = 0, xh2_ = 0, xh3_ = 0;
};

// Must run exactly once, since it overwrites no_ with a corrected value and a second run would
// correct it again.
inline void SetPropagator::Init() {
  const double xke = Xke();
  // The mean motion of the set is that of the first-order theory: the semi-major axis recovered.
  const double eccsq = ecco_ * ecco_, omeosq = 1 - eccsq, rteosq = std::sqrt(omeosq);
  cosio_ = std::cos(inclo_);
  const double cosio2 = cosio_ * cosio_;
  // Kepler's third law gives a first axis from the uncorrected mean motion. At 15 revolutions a
  // day no_ is 0.06545 rad/min and ak about 1.089 Earth radii.
  const double ak = std::pow(xke / no_, 2.0 / 3.0);
  const double d1 = 0.75 * kJ2 * (3 * cosio2 - 1) / (rteosq * omeosq);
  double del = d1 / (ak * ak);
  const double adel = ak * (1 - del * del - del * (1.0 / 3.0 + 134 * del * del / 81));
  del = d1 / (adel * adel);
  // From here on no_ is the corrected mean motion, so the axis and all the rates below have to be
  // computed after this line.
  no_ = no_ / (1 + del);
  ao_ = std::pow(xke / no_, 2.0 / 3.0);
  sinio_ = std::sin(inclo_);
  const double po = ao_ * omeosq, con42 = 1 - 5 * cosio2;
  // Reduces to 3 cos² i - 1, the form in which Propagate recomputes it for deep-space orbits.
  con41_ = -con42 - cosio2 - cosio2;
  const double posq = po * po, rp = ao_ * (1 - ecco_);

  double ss = 78 / kRe + 1, qzms2t = std::pow((120 - 78) / kRe, 4);
  // A perigee under 220 km sets simple_, which keeps only the leading drag terms: the higher
  // powers of time are not used for such low orbits.
  simple_ = rp < 220 / kRe + 1;
  double sfour = ss, qzms24 = qzms2t;
  const double perige = (rp - 1) * kRe;
  // For a perigee under 156 km the density parameter follows it down: 140 km gives 62 km, and
  // anything under 98 km is held at 20 km. Both limits join without a jump, as 156 - 78 = 78 and
  // 98 - 78 = 20.
  if (perige < 156) {
    sfour = perige - 78;
    if (perige < 98) sfour = 20;
    qzms24 = std::pow((120 - sfour) / kRe, 4);
    // Until this line sfour is a height in km; now it becomes a distance from the Earth's centre
    // in Earth radii, as tsi needs. qzms24 must be taken before the change of unit.
    sfour = sfour / kRe + 1;
  }
  const double pinvsq = 1 / posq, tsi = 1 / (ao_ - sfour);
  eta_ = ao_ * ecco_ * tsi;
  const double etasq = eta_ * eta_, eeta = ecco_ * eta_, psisq = std::fabs(1 - etasq);
  const double coef = qzms24 * std::pow(tsi, 4), coef1 = coef / std::pow(psisq, 3.5);
  const double cc2 = coef1 * no_ *
                     (ao_ * (1 + 1.5 * etasq + eeta * (4 + etasq)) +
                      0.375 * kJ2 * tsi / psisq * con41_ * (8 + 3 * etasq * (8 + etasq)));
  cc1_ = bstar_ * cc2;
  // Division by the eccentricity would blow up for nearly circular orbits, so at 1e-4 and below
  // the term is dropped. xmcof_ has the same guard, because eeta also contains the eccentricity.
  const double cc3 = ecco_ > 1e-4 ? -2 * coef * tsi * kJ3oJ2 * no_ * sinio_ / ecco_ : 0.0;
  x1mth2_ = 1 - cosio2;
  cc4_ = 2 * no_ * coef1 * ao_ * omeosq *
         (eta_ * (2 + 0.5 * etasq) + ecco_ * (0.5 + 2 * etasq) -
          kJ2 * tsi / (ao_ * psisq) *
              (-3 * con41_ * (1 - 2 * eeta + etasq * (1.5 - 0.5 * eeta)) +
               0.75 * x1mth2_ * (2 * etasq - eeta * (1 + etasq)) * std::cos(2 * argpo_)));
  cc5_ = 2 * coef1 * ao_ * omeosq * (1 + 2.75 * (etasq + eeta) + eeta * etasq);
  const double cosio4 = cosio2 * cosio2;
  const double temp1 = 1.5 * kJ2 * pinvsq * no_, temp2 = 0.5 * temp1 * kJ2 * pinvsq,
               temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * no_;
  // Secular rates: temp1 carries the first order of J2, temp2 its square and temp3 the J4 part.
  // The leading no_ makes mdot_ the whole rate of the mean anomaly, not just a correction.
  mdot_ = no_ + 0.5 * temp1 * rteosq * con41_ +
          0.0625 * temp2 * rteosq * (13 - 78 * cosio2 + 137 * cosio4);
  argpdot_ = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7 - 114 * cosio2 + 395 * cosio4) +
             temp3 * (3 - 36 * cosio2 + 49 * cosio4);
  // Kept apart from the full node rate because nodecf_, the drag effect on the node, uses only
  // this first-order part.
  const double xhdot1 = -temp1 * cosio_;
  nodedot_ = xhdot1 + (0.5 * temp2 * (4 - 19 * cosio2) + 2 * temp3 * (3 - 7 * cosio2)) * cosio_;
  omgcof_ = bstar_ * cc3 * std::cos(argpo_);
  xmcof_ = ecco_ > 1e-4 ? -2.0 / 3.0 * coef * bstar_ / eeta : 0.0;
  nodecf_ = 3.5 * omeosq * xhdot1 * cc1_;
  t2cof_ = 1.5 * cc1_;
  // 1 + cos i goes to zero at an inclination of 180 degrees; the small floor keeps xlcof_ finite
  // there.
  const double den = std::fabs(cosio_ + 1) > 1.5e-12 ? 1 + cosio_ : 1.5e-12;
  xlcof_ = -0.25 * kJ3oJ2 * sinio_ * (3 + 5 * cosio_) / den;
  aycof_ = -0.5 * kJ3oJ2 * sinio_;
  // Values at the epoch, subtracted in Propagate so that the periodic drag corrections start from
  // exactly zero at t = 0.
  delmo_ = std::pow(1 + eta_ * std::cos(mo_), 3);
  sinmao_ = std::sin(mo_);
  x7thm1_ = 7 * cosio2 - 1;
  // Tested on the corrected mean motion; 225 minutes is 6.4 revolutions a day. simple_ is forced
  // on as well, so this test must precede the block for the higher drag terms.
  if (kTwoPi / no_ >= 225) {
    deep_ = true;
    simple_ = true;
    DeepSpaceInit(eccsq);
  }
  if (!simple_) {
    // Coefficients for the powers of time: d2_ to d4_ shrink the axis, t3cof_ to t5cof_ advance
    // the mean longitude. All contain cc1_, so without drag they are zero.
    const double cc1sq = cc1_ * cc1_;
    d2_ = 4 * ao_ * tsi * cc1sq;
    const double temp = d2_ * tsi * cc1_ / 3;
    d3_ = (17 * ao_ + sfour) * temp;
    d4_ = 0.5 * temp * ao_ * tsi * (221 * ao_ + 31 * sfour) * cc1_;
    t3cof_ = d2_ + 2 * cc1sq;
    t4cof_ = 0.25 * (3 * d3_ + cc1_ * (12 * d2_ + 10 * cc1sq));
    t5cof_ = 0.2 * (3 * d4_ + 12 * cc1_ * d3_ + 6 * d2_ * d2_ + 15 * cc1sq * (2 * d2_ + cc1sq));
  }
}

// Expects the corrected no_ and Init's squared eccentricity. It fills the secular rates that
// Propagate multiplies by time and the coefficients that LongPeriodic evaluates.
inline void SetPropagator::DeepSpaceInit(double emsq) {
  constexpr double zes = 0.01675, zel = 0.05490, c1ss = 2.9864797e-6, c1l = 4.7968065e-7;
  constexpr double zsinis = 0.39785416, zcosis = 0.91744867, zcosgs = 0.1945905,
                   zsings = -0.98088458, zns = 1.19459e-5, znl = 1.5835218e-4;
  const double em = ecco_, nm = no_;
  const double snodm = std::sin(nodeo_), cnodm = std::cos(nodeo_);
  const double sinomm = std::sin(argpo_), cosomm = std::cos(argpo_);
  const double sinim = std::sin(inclo_), cosim = std::cos(inclo_);
  const double betasq = 1 - emsq, rtemsq = std::sqrt(betasq);
  // Days from 1900 January 0.5.
  const double day = epoch_mjd_ - 15019.5;
  // The Moon's node moves backwards, so the angle may stay negative after fmod; that does no harm,
  // since it reaches the results only through sines and cosines.
  const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, kTwoPi);
  const double stem = std::sin(xnodce), ctem = std::cos(xnodce);
  // The inclination of the Moon's orbit to the equator, from the position of its node. The cosine
  // stays between about 0.878 and 0.949, so zsinil never falls below about 0.31 and can be divided
  // by.
  const double zcosil = 0.91375164 - 0.03568096 * ctem, zsinil = std::sqrt(1 - zcosil * zcosil);
  const double zsinhl = 0.089683511 * stem / zsinil, zcoshl = std::sqrt(1 - zsinhl * zsinhl);
  const double gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / zsinil;
  const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  // atan2 keeps the quadrant, which a plain arctangent of zx / zy would lose. The next line turns
  // the result into the Moon's argument of perigee.
  zx = std::atan2(zx, zy);
  zx = gam + zx - xnodce;
  const double zcosgl = std::cos(zx), zsingl = std::sin(zx);

  double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis, zcosh = cnodm,
         zsinh = snodm, cc = c1ss;
  const double xnoi = 1 / nm;
  // The Sun's terms first, then the Moon's.
  double s[8], z[4][4], zz[3][4];  // s1..s7; z1..z3, z11..z33 by [row][column]
  // The arrays starting with an extra s take the Sun's pass, the others the Moon's. Indices follow
  // the 1-based names, so s[5] is s5, and column 0 of the tables is never written or read.
  double ss[8], sz[4][4], szz[3][4];
  for (int body = 0; body < 2; ++body) {
    // a1 to a10 combine the satellite's plane with that of the disturbing body, and x1 to x8 bring
    // in the argument of perigee. The same formulas serve both bodies, as only the z... angles and
    // cc differ.
    const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const double a8 = zsing * zsini;
    const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const double a10 = zcosg * zsini;
    const double a2 = cosim * a7 + sinim * a8, a4 = cosim * a9 + sinim * a10;
    const double a5 = -sinim * a7 + cosim * a8, a6 = -sinim * a9 + cosim * a10;
    const double x1 = a1 * cosomm + a2 * sinomm, x2 = a3 * cosomm + a4 * sinomm;
    const double x3 = -a1 * sinomm + a2 * cosomm, x4 = -a3 * sinomm + a4 * cosomm;
    const double x5 = a5 * sinomm, x6 = a6 * sinomm, x7 = a5 * cosomm, x8 = a6 * cosomm;
    const double z31 = 12 * x1 * x1 - 3 * x3 * x3, z32 = 24 * x1 * x2 - 6 * x3 * x4,
                 z33 = 12 * x2 * x2 - 3 * x4 * x4;
    double z1 = 3 * (a1 * a1 + a2 * a2) + z31 * emsq;
    double z2 = 6 * (a1 * a3 + a2 * a4) + z32 * emsq;
    double z3 = 3 * (a3 * a3 + a4 * a4) + z33 * emsq;
    const double z11 = -6 * a1 * a5 + emsq * (-24 * x1 * x7 - 6 * x3 * x5);
    const double z12 =
        -6 * (a1 * a6 + a3 * a5) + emsq * (-24 * (x2 * x7 + x1 * x8) - 6 * (x3 * x6 + x4 * x5));
    const double z13 = -6 * a3 * a6 + emsq * (-24 * x2 * x8 - 6 * x4 * x6);
    const double z21 = 6 * a2 * a5 + emsq * (24 * x1 * x5 - 6 * x3 * x7);
    const double z22 =
        6 * (a4 * a5 + a2 * a6) + emsq * (24 * (x2 * x5 + x1 * x6) - 6 * (x4 * x7 + x3 * x8));
    const double z23 = 6 * a4 * a6 + emsq * (24 * x2 * x6 - 6 * x4 * x8);
    // Doubles the sum that already holds the eccentricity part, then adds the rest. z31 to z33 are
    // used in both steps and must keep their values in between.
    z1 = z1 + z1 + betasq * z31;
    z2 = z2 + z2 + betasq * z32;
    z3 = z3 + z3 + betasq * z33;
    // s3 comes first because the others derive from it. s1 is proportional to the eccentricity, so
    // a circular orbit gets no secular change of eccentricity.
    const double s3 = cc * xnoi, s2 = -0.5 * s3 / rtemsq, s4 = s3 * rtemsq, s1 = -15 * em * s4;
    const double s5 = x1 * x3 + x2 * x4, s6 = x2 * x3 + x1 * x4, s7 = x2 * x4 - x1 * x3;
    double* out_s = body == 0 ? ss : s;
    double(*out_z)[4] = body == 0 ? sz : z;
    double(*out_zz)[4] = body == 0 ? szz : zz;
    const double values[8] = {0, s1, s2, s3, s4, s5, s6, s7};
    for (int k = 0; k < 8; ++k) out_s[k] = values[k];
    out_z[0][1] = z1;
    out_z[0][2] = z2;
    out_z[0][3] = z3;
    out_zz[0][1] = z11;
    out_zz[0][2] = z12;
    out_zz[0][3] = z13;
    out_zz[1][1] = z21;
    out_zz[1][2] = z22;
    out_zz[1][3] = z23;
    out_zz[2][1] = z31;
    out_zz[2][2] = z32;
    out_zz[2][3] = z33;
    // Loads the Moon's geometry for the second pass, after the Sun's results are stored. zcosh and
    // zsinh become the cosine and sine of the satellite's node minus the Moon's node on the
    // equator.
    zcosg = zcosgl;
    zsing = zsingl;
    zcosi = zcosil;
    zsini = zsinil;
    zcosh = zcoshl * cnodm + zsinhl * snodm;
    zsinh = snodm * zcoshl - cnodm * zsinhl;
    cc = c1l;
  }
  zmol_ = std::fmod(4.7199672 + 0.22997150 * day - gam, kTwoPi);
  zmos_ = std::fmod(6.2565837 + 0.017201977 * day, kTwoPi);
  const double sz1 = sz[0][1], sz2 = sz[0][2], sz3 = sz[0][3];
  const double sz11 = szz[0][1], sz12 = szz[0][2], sz13 = szz[0][3];
  const double sz21 = szz[1][1], sz22 = szz[1][2], sz23 = szz[1][3];
  const double sz31 = szz[2][1], sz32 = szz[2][2], sz33 = szz[2][3];
  const double z1 = z[0][1], z2 = z[0][2], z3 = z[0][3];
  const double z11 = zz[0][1], z12 = zz[0][2], z13 = zz[0][3];
  const double z21 = zz[1][1], z22 = zz[1][2], z23 = zz[1][3];
  const double z31 = zz[2][1], z32 = zz[2][2], z33 = zz[2][3];
  // Long-periodic coefficients, solar.
  se2_ = 2 * ss[1] * ss[6];
  // In these names the digit 2 marks the factor of f2, 3 that of f3 and 4 that of the sine of the
  // body's anomaly; LongPeriodic pairs them in that way.
  se3_ = 2 * ss[1] * ss[7];
  si2_ = 2 * ss[2] * sz12;
  si3_ = 2 * ss[2] * (sz13 - sz11);
  sl2_ = -2 * ss[3] * sz2;
  sl3_ = -2 * ss[3] * (sz3 - sz1);
  sl4_ = -2 * ss[3] * (-21 - 9 * emsq) * zes;
  sgh2_ = 2 * ss[4] * sz32;
  sgh3_ = 2 * ss[4] * (sz33 - sz31);
  sgh4_ = -18 * ss[4] * zes;
  sh2_ = -2 * ss[2] * sz22;
  // The node coefficients are stored without division by sin i; LongPeriodic divides by the sine
  // of the inclination it has just perturbed.
  sh3_ = -2 * ss[2] * (sz23 - sz21);
  // Lunar.
  ee2_ = 2 * s[1] * s[6];
  e3_ = 2 * s[1] * s[7];
  xi2_ = 2 * s[2] * z12;
  xi3_ = 2 * s[2] * (z13 - z11);
  xl2_ = -2 * s[3] * z2;
  xl3_ = -2 * s[3] * (z3 - z1);
  xl4_ = -2 * s[3] * (-21 - 9 * emsq) * zel;
  xgh2_ = 2 * s[4] * z32;
  xgh3_ = 2 * s[4] * (z33 - z31);
  xgh4_ = -18 * s[4] * zel;
  xh2_ = -2 * s[2] * z22;
  xh3_ = -2 * s[2] * (z23 - z21);
  // Secular rates.
  const double ses = ss[1] * zns * ss[5];
  const double sis = ss[2] * zns * (sz11 + sz13);
  const double sls = -zns * ss[3] * (sz1 + sz3 - 14 - 6 * emsq);
  const double sghs = ss[4] * zns * (sz31 + sz33 - 6);
  double shs = -zns * ss[2] * (sz21 + sz23);
  // 5.2359877e-2 rad is 3 degrees. Within that distance of the equatorial plane the node rates are
  // set to zero, because dividing by a tiny sin i would make them huge.
  const bool near_equator = inclo_ < 5.2359877e-2 || inclo_ > kPi - 5.2359877e-2;
  if (near_equator) shs = 0;
  if (sinim != 0) shs = shs / sinim;
  // A moving node shifts the point from which perigee is counted, so cos i times the node rate is
  // taken off; the Moon's share is handled the same way below.
  const double sgs = sghs - cosim * shs;
  dedt_ = ses + s[1] * znl * s[5];
  didt_ = sis + s[2] * znl * (z11 + z13);
  dmdt_ = sls - znl * s[3] * (z1 + z3 - 14 - 6 * emsq);
  const double sghl = s[4] * znl * (z31 + z33 - 6);
  double shll = -znl * s[2] * (z21 + z23);
  if (near_equator) shll = 0;
  domdt_ = sgs + sghl;
  dnodt_ = shs;
  if (sinim != 0) {
    domdt_ -= cosim / sinim * shll;
    dnodt_ += shll / sinim;
  }
  const double rev_per_day = nm * 1440 / kTwoPi;
  // One-day orbits are refused at any eccentricity, half-day ones only from 0.5 upwards: 2.0
  // revolutions a day pass with 0.01 and throw with 0.7. The exception leaves the constructor, so
  // no object results.
  if ((rev_per_day > 0.8 && rev_per_day < 1.2) ||
      (rev_per_day > 1.89 && rev_per_day < 2.12 && em >= 0.5))
    throw std::invalid_argument("resonant orbits are not modelled here");
  // 0.2 rad is about 11.5 degrees. This applies to deep-space orbits only; a near-Earth set never
  // enters this method.
  if (inclo_ < 0.2) throw std::invalid_argument("low inclinations are not modelled here");
}

// Adds the lunar and solar periodic terms to the five elements passed by reference, so the caller
// hands over copies that already hold the secular changes.
inline void SetPropagator::LongPeriodic(double t, double& ep, double& inclp, double& nodep,
                                        double& argpp, double& mp) const {
  constexpr double zns = 1.19459e-5, zes = 0.01675, znl = 1.5835218e-4, zel = 0.05490;
  // Takes the body's mean anomaly to a true one with the first-order equation of centre. For zm =
  // 0 it gives f2 = -0.25, f3 = 0 and returns 0, so the terms do not vanish merely because an
  // anomaly is zero.
  auto terms = [](double zm, double e, double& f2, double& f3) {
    const double zf = zm + 2 * e * std::sin(zm), sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    return sinzf;
  };
  auto at = [&](double time, double out[5]) {
    double f2, f3;
    double sinzf = terms(zmos_ + zns * time, zes, f2, f3);
    const double ses = se2_ * f2 + se3_ * f3, sis = si2_ * f2 + si3_ * f3,
                 sls = sl2_ * f2 + sl3_ * f3 + sl4_ * sinzf,
                 sghs = sgh2_ * f2 + sgh3_ * f3 + sgh4_ * sinzf, shs = sh2_ * f2 + sh3_ * f3;
    sinzf = terms(zmol_ + znl * time, zel, f2, f3);
    const double sel = ee2_ * f2 + e3_ * f3, sil = xi2_ * f2 + xi3_ * f3,
                 sll = xl2_ * f2 + xl3_ * f3 + xl4_ * sinzf,
                 sghl = xgh2_ * f2 + xgh3_ * f3 + xgh4_ * sinzf, shll = xh2_ * f2 + xh3_ * f3;
    // The order is eccentricity, inclination, mean anomaly, perigee, node; the reader of now below
    // depends on it.
    out[0] = ses + sel;
    out[1] = sis + sil;
    out[2] = sls + sll;
    out[3] = sghs + sghl;
    out[4] = shs + shll;
  };
  // The model applies the terms whole, not their change since the epoch.
  double now[5];
  at(t, now);
  const double pe = now[0], pinc = now[1], pl = now[2];
  double pgh = now[3], ph = now[4];
  // The inclination is updated first because the node and perigee terms need its new sine and
  // cosine.
  inclp += pinc;
  ep += pe;
  const double sinip = std::sin(inclp), cosip = std::cos(inclp);
  // The division has to precede the next line, which subtracts cos i times the finished node term
  // from the perigee.
  ph = ph / sinip;
  pgh = pgh - cosip * ph;
  argpp += pgh;
  nodep += ph;
  mp += pl;
}

inline SetPropagator::State SetPropagator::Propagate(double t) const {
  const double xke = Xke();
  const double xmdf = mo_ + mdot_ * t, argpdf = argpo_ + argpdot_ * t,
               nodedf = nodeo_ + nodedot_ * t;
  double argpm = argpdf, mm = xmdf;
  const double t2 = t * t;
  double nodem = nodedf + nodecf_ * t2;
  // tempa scales the axis and is squared later, tempe is taken off the eccentricity, and templ
  // times no_ advances the mean anomaly. At t = 0 they are 1, 0 and 0.
  double tempa = 1 - cc1_ * t, tempe = bstar_ * cc4_ * t, templ = t2cof_ * t2;
  if (!simple_) {
    const double delomg = omgcof_ * t;
    const double delm = xmcof_ * (std::pow(1 + eta_ * std::cos(xmdf), 3) - delmo_);
    // The same correction is added to the anomaly and taken from the perigee, so their sum, and
    // with it the mean longitude, is unchanged.
    mm = xmdf + delomg + delm;
    argpm = argpdf - delomg - delm;
    const double t3 = t2 * t, t4 = t3 * t;
    tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
    tempe = tempe + bstar_ * cc5_ * (std::sin(mm) - sinmao_);
    templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
  }
  double em = ecco_, inclm = inclo_;
  if (deep_) {
    em += dedt_ * t;
    inclm += didt_ * t;
    argpm += domdt_ * t;
    nodem += dnodt_ * t;
    mm += dmdt_ * t;
  }
  const double am = std::pow(xke / no_, 2.0 / 3.0) * tempa * tempa;
  // The mean motion is recomputed from the shrunken axis, so drag that lowers the orbit also
  // quickens it.
  const double nm = xke / std::pow(am, 1.5);
  em -= tempe;
  // The floor also catches an eccentricity that drag has driven below zero.
  if (em < 1e-6) em = 1e-6;
  mm += no_ * templ;
  // The sum is formed before the angles are reduced; the anomaly is then recovered from it, so the
  // three still add up to the same longitude, apart from whole turns.
  const double xlm = mm + argpm + nodem;
  nodem = std::fmod(nodem, kTwoPi);
  argpm = std::fmod(argpm, kTwoPi);
  mm = std::fmod(xlm - argpm - nodem, kTwoPi);
  double ep = em, xincp = inclm, argpp = argpm, nodep = nodem, mp = mm;
  double sinip = std::sin(inclm), cosip = std::cos(inclm);
  // Local copies, since for deep-space orbits these factors follow the perturbed inclination and
  // change with time, while the members keep their values for the epoch.
  double aycof = aycof_, xlcof = xlcof_, con41 = con41_, x1mth2 = x1mth2_, x7thm1 = x7thm1_;
  if (deep_) {
    LongPeriodic(t, ep, xincp, nodep, argpp, mp);
    sinip = std::sin(xincp);
    cosip = std::cos(xincp);
    aycof = -0.5 * kJ3oJ2 * sinip;
    const double den = std::fabs(cosip + 1) > 1.5e-12 ? 1 + cosip : 1.5e-12;
    xlcof = -0.25 * kJ3oJ2 * sinip * (3 + 5 * cosip) / den;
    const double cosisq = cosip * cosip;
    con41 = 3 * cosisq - 1;
    x1mth2 = 1 - cosisq;
    x7thm1 = 7 * cosisq - 1;
  }
  // Long-periodic terms of J3, then Kepler's equation in the equinoctial form.
  const double axnl = ep * std::cos(argpp);
  double temp = 1 / (am * (1 - ep * ep));
  // Together with axnl this holds eccentricity and perigee as two components, which stay well
  // defined when the orbit is nearly circular and perigee is not.
  const double aynl = ep * std::sin(argpp) + temp * aycof;
  const double xl = mp + argpp + nodep + temp * xlcof * axnl;
  const double u = std::fmod(xl - nodep, kTwoPi);
  double eo1 = u, tem5 = 9999.9, sineo1 = 0, coseo1 = 0;
  // Newton's method, for at most ten rounds. The large starting tem5 only lets the first round
  // run; inside, tem5 is first the derivative and then the step. Steps are held to 0.95 rad so
  // that a high eccentricity cannot throw the solution far off. With both components zero the
  // first step is zero and the loop ends.
  for (int k = 0; k < 10 && std::fabs(tem5) >= 1e-12; ++k) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    tem5 = 1 - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0 ? 0.95 : -0.95;
    eo1 += tem5;
  }
  const double ecose = axnl * coseo1 + aynl * sineo1, esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl, pl = am * (1 - el2);
  // pl turns negative once the perturbed eccentricity exceeds 1. The check must come before the
  // square roots of pl and 1 - el2 below; callers of At, Position and EarthFixed can all receive
  // this exception.
  if (pl < 0) throw std::runtime_error("the orbit has decayed");
  const double rl = am * (1 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl, rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1 - el2);
  temp = esine / (1 + betal);
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  double su = std::atan2(sinu, cosu);
  // Taken before su is corrected, so all the J2 corrections below use the same uncorrected
  // argument of latitude.
  const double sin2u = (cosu + cosu) * sinu, cos2u = 1 - 2 * sinu * sinu;
  temp = 1 / pl;
  const double temp1 = 0.5 * kJ2 * temp, temp2 = temp1 * temp;
  // Short-periodic terms of J2.
  const double mrt = rl * (1 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
  su = su - 0.25 * temp2 * x7thm1 * sin2u;
  const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
  const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
  // The velocities are in units of xke Earth radii a minute at this point, hence the division of
  // nm's terms by xke; speed puts the factor back at the end.
  const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / xke;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / xke;
  const double sinsu = std::sin(su), cossu = std::cos(su), snod = std::sin(xnode),
               cnod = std::cos(xnode), sini = std::sin(xinc), cosi = std::cos(xinc);
  const double xmx = -snod * cosi, xmy = cnod * cosi;
  // u is the unit vector towards the satellite and v the one at right angles to it in the orbital
  // plane, along the motion.
  const double ux = xmx * sinsu + cnod * cossu, uy = xmy * sinsu + snod * cossu, uz = sini * sinsu;
  const double vx = xmx * cossu - cnod * sinsu, vy = xmy * cossu - snod * sinsu, vz = sini * cossu;
  // About 7.905 km/s, the speed of a circular orbit with a radius of one Earth radius.
  const double speed = kRe * xke / 60.0;  // km/s per Earth radius a minute
  return {{mrt * ux * kRe, mrt * uy * kRe, mrt * uz * kRe},
          {(mvt * ux + rvdot * vx) * speed, (mvt * uy + rvdot * vy) * speed,
           (mvt * uz + rvdot * vz) * speed}};
}

}  // namespace zelmor::testing
