/*
 * Turns the five luni-solar angles into equatorial positions of the Moon and the Sun, samples both
 * over a regular grid of the angles, and finds the Fourier coefficients of a function of the two
 * positions. The grid stores its points with the last angle running fastest, and the transform
 * works in place on samples in that same order. PointAngles, Index and AllMultipliers must
 * therefore keep to one layout. A default-made series is empty until AddTerm or += gives it a
 * size, and q may be asked only of a filled one.
 */
#include "coefficient_lists/luni_solar.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zelmor::lists {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kSecondsPerCentury = 36525.0 * 86400.0;
constexpr double kAstronomicalUnit = 1.495978707e11;  // m

// Ecliptic of date to the equator of date by the obliquity of the epoch.
BodyPosition ToEquator(double longitude, double latitude, double distance) {
  const double eps = ListObliquity();
  const double x = std::cos(latitude) * std::cos(longitude);
  const double y_ecl = std::cos(latitude) * std::sin(longitude);
  const double z_ecl = std::sin(latitude);
  const double y = std::cos(eps) * y_ecl - std::sin(eps) * z_ecl;
  const double z = std::sin(eps) * y_ecl + std::cos(eps) * z_ecl;
  // The three components form a unit vector, so s^2 + |w|^2 = 1. Longitude 90 degrees at latitude
  // 0 gives x = 0, y = cos(eps) = 0.9175 and s = sin(eps) = 0.3977.
  return {z, Complex(x, y), distance};
}

}  // namespace

const Angles& AngleRates() {
  // Degrees per Julian century of L, l, l', F, D (linear terms of the mean arguments).
  static const Angles rates = [] {
    Angles r = {481267.88123421, 477198.8675055, 35999.0502909, 483202.0175233, 445267.1114034};
    // Degrees per century become rad/s; the rate of L comes to about 2.66e-6, one turn in 27.3
    // days.
    for (double& x : r) x *= kDegree / kSecondsPerCentury;
    return r;
  }();
  return rates;
}

double ListObliquity() {
  return 23.43669 * kDegree;
}

std::array<double, 3> MoonEcliptic(const std::vector<MoonTerm>& series, const Angles& angles) {
  const auto [L, l, lp, F, D] = angles;
  const double T = kListEpoch;
  const double E = 1.0 - 0.002516 * T - 0.0000074 * T * T;
  // exp(i k x) for the multipliers of the series, by products instead of one sine per term.
  constexpr int kMost = 4;
  std::array<std::array<Complex, 2 * kMost + 1>, 4> power;
  // This is the order of the multipliers in MoonTerm, not that of Angles; k below must follow it.
  const std::array<double, 4> args = {D, lp, l, F};
  for (int a = 0; a < 4; ++a) {
    const Complex unit = std::polar(1.0, args[a]);
    power[a][kMost] = 1.0;
    for (int k = 1; k <= kMost; ++k) {
      power[a][kMost + k] = power[a][kMost + k - 1] * unit;
      // Index kMost + k holds exp(i k x), so -4..4 map to 0..8; the negative powers are conjugates
      // because the unit has modulus 1.
      power[a][kMost - k] = std::conj(power[a][kMost + k]);
    }
  }
  const std::array<double, 3> e_power = {1.0, E, E * E};
  double longitude = 0, latitude = 0, distance = 385000560.0;
  for (const MoonTerm& term : series) {
    const std::array<int, 4> k = {term.d, term.lp, term.l, term.f};
    Complex phase = 1.0;
    for (int a = 0; a < 4; ++a) {
      // Checked before the lookup, since a larger multiplier would index outside the table of
      // powers.
      if (std::abs(k[a]) > kMost) throw std::out_of_range("multiplier of the lunar series");
      phase *= power[a][kMost + k[a]];
    }
    // A term with l' in its argument scales with the eccentricity of the Earth's orbit, hence one
    // factor E for each multiple of l'. At the epoch E = 0.9994965.
    const double factor =
        std::abs(term.lp) < 3 ? e_power[std::abs(term.lp)] : std::pow(E, std::abs(term.lp));
    longitude += term.lon * factor * phase.imag();
    latitude += term.lat * factor * phase.imag();
    distance += term.dist * factor * phase.real();
  }
  // The further terms of the series that depend on these angles only (those in A1, A2, A3
  // bring planetary arguments that the lists cannot hold).
  longitude += 1962.0 * std::sin(L - F);
  latitude += -2235.0 * std::sin(L) + 127.0 * std::sin(L - l) - 115.0 * std::sin(L + l);
  // The longitude is not reduced to one turn; ToEquator takes only its sine and cosine.
  return {L + longitude * 1e-6 * kDegree, latitude * 1e-6 * kDegree, distance};
}

BodyPosition MoonPosition(const std::vector<MoonTerm>& series, const Angles& angles) {
  const auto [longitude, latitude, distance] = MoonEcliptic(series, angles);
  return ToEquator(longitude, latitude, distance);
}

BodyPosition SunPosition(const Angles& angles) {
  constexpr double e = 0.016700;
  constexpr double a = 1.000001018 * kAstronomicalUnit;
  const double mean_longitude = angles[0] - angles[4];
  const double M = angles[2];
  double E = M;
  for (int i = 0; i < 50; ++i) {
    // Newton's step for Kepler's equation E - e sin E = M. From M = pi/2 the first step moves E by
    // +0.0167; the small e lets it settle well before the cap of 50.
    const double step = (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
    E -= step;
    if (std::abs(step) < 1e-15) break;
  }
  // The half-angle form with atan2 keeps the right quadrant and stays continuous over a whole turn
  // of M from 0.
  const double true_anomaly =
      2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(E / 2), std::sqrt(1.0 - e) * std::cos(E / 2));
  // Mean longitude less mean anomaly is the longitude of perigee, from which the true anomaly
  // counts.
  const double longitude = mean_longitude - M + true_anomaly;
  return ToEquator(longitude, 0.0, a * (1.0 - e * std::cos(E)));
}

std::size_t LuniSolarGrid::Size() {
  std::size_t size = 1;
  for (int n : kGrid) size *= n;
  return size;
}

// Takes the index apart from the last axis up: index 21 leaves 1 step of 2 pi/20 in D, carries 1
// to F as 2 pi/14, and the other angles stay 0.
Angles LuniSolarGrid::PointAngles(std::size_t index) {
  Angles angles{};
  for (int axis = 4; axis >= 0; --axis) {
    angles[axis] = 2.0 * std::numbers::pi * static_cast<double>(index % kGrid[axis]) / kGrid[axis];
    index /= kGrid[axis];
  }
  return angles;
}

LuniSolarGrid::LuniSolarGrid(const std::vector<MoonTerm>& series) {
  const std::size_t size = Size();
  moon.reserve(size);
  sun.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const Angles angles = PointAngles(i);
    moon.push_back(MoonPosition(series, angles));
    sun.push_back(SunPosition(angles));
  }
}

FourierSeries::FourierSeries(
    const LuniSolarGrid& grid,
    const std::function<Complex(const BodyPosition& moon, const BodyPosition& sun)>& q) {
  const std::size_t size = LuniSolarGrid::Size();
  values_.resize(size);
  for (std::size_t i = 0; i < size; ++i) values_[i] = q(grid.moon[i], grid.sun[i]);

  // One axis after the other: q(j) = (1/N) sum_k Q(k) exp(-2 pi i j k / N).
  std::size_t stride = size;
  std::vector<Complex> line, twiddle;
  for (int axis = 0; axis < 5; ++axis) {
    const std::size_t n = kGrid[axis];
    // Distance between neighbours along this axis: 35840, 2240, 280, 20 and 1 in turn.
    stride /= n;
    twiddle.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      // Each axis brings its own 1/n, so the five passes together give the 1/N of the transform.
      twiddle[k] = std::polar(1.0 / n, -2.0 * std::numbers::pi * static_cast<double>(k) / n);
    }
    line.resize(n);
    for (std::size_t outer = 0; outer < size; outer += n * stride) {
      for (std::size_t inner = 0; inner < stride; ++inner) {
        const std::size_t base = outer + inner;
        for (std::size_t j = 0; j < n; ++j) {
          Complex sum = 0;
          for (std::size_t k = 0; k < n; ++k)
            sum += values_[base + k * stride] * twiddle[(j * k) % n];
          // Every sum needs the old samples of the line, so results wait here until all n are
          // done.
          line[j] = sum;
        }
        for (std::size_t j = 0; j < n; ++j) values_[base + j * stride] = line[j];
      }
    }
  }
}

std::size_t FourierSeries::Index(const Multipliers& j) {
  std::size_t index = 0;
  for (int axis = 0; axis < 5; ++axis) {
    const int n = kGrid[axis];
    // The double remainder brings negative multipliers into 0..n-1: on the first axis, -1 goes to
    // slot 11, which 11 would share.
    index = index * n + static_cast<std::size_t>(((j[axis] % n) + n) % n);
  }
  return index;
}

Complex FourierSeries::q(const Multipliers& j) const {
  return values_[Index(j)];
}

std::vector<Multipliers> FourierSeries::AllMultipliers() const {
  std::vector<Multipliers> all;
  all.reserve(LuniSolarGrid::Size());
  for (std::size_t i = 0; i < LuniSolarGrid::Size(); ++i) {
    Multipliers j{};
    std::size_t rest = i;
    for (int axis = 4; axis >= 0; --axis) {
      const int n = kGrid[axis];
      const int k = static_cast<int>(rest % n);
      // The upper half of the slots stands for negative multipliers: for n = 12, 0..5 stay and
      // 6..11 become -6..-1, so the edge appears only as -n/2.
      j[axis] = k < n / 2 ? k : k - n;
      rest /= n;
    }
    all.push_back(j);
  }
  return all;
}

double FourierSeries::EdgeAmplitude() const {
  double largest = 0;
  for (const Multipliers& j : AllMultipliers()) {
    bool edge = false;
    for (int axis = 0; axis < 5; ++axis) edge = edge || 2 * j[axis] == -kGrid[axis];
    if (edge) largest = std::max(largest, std::abs(q(j)));
  }
  return largest;
}

FourierSeries& FourierSeries::operator*=(Complex factor) {
  for (Complex& v : values_) v *= factor;
  return *this;
}

FourierSeries& FourierSeries::operator+=(const FourierSeries& other) {
  // An empty series takes the size of the other; otherwise both must hold the same number of
  // values.
  if (values_.empty()) values_.assign(other.values_.size(), 0.0);
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i] += other.values_[i];
  return *this;
}

void FourierSeries::AddTerm(const Multipliers& j, Complex value) {
  for (int axis = 0; axis < 5; ++axis) {
    // The edge itself is refused too, so the first axis takes -5..5. The check precedes any
    // change, and a throw leaves the series as it was. The term at -j is not added along with it.
    if (2 * std::abs(j[axis]) >= kGrid[axis]) {
      throw std::out_of_range("multiplier beyond the grid of the series");
    }
  }
  if (values_.empty()) values_.assign(LuniSolarGrid::Size(), 0.0);
  values_[Index(j)] += value;
}

}  // namespace zelmor::lists
