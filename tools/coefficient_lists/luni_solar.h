#pragma once
// The Moon and the Sun as functions of the five luni-solar angles, and the Fourier series of a
// function of those angles.

#include <array>
#include <complex>
#include <functional>
#include <vector>

#include "coefficient_lists/model_tables.h"

namespace zelmor::lists {

using Complex = std::complex<double>;

/// The five angles in the order of the lists: the Moon's mean longitude L, the Moon's mean
/// anomaly l, the Sun's mean anomaly l', the Moon's argument of latitude F, the mean elongation D.
/// Radians.
using Angles = std::array<double, 5>;
using Multipliers = std::array<int, 5>;

/// Rates of the five angles, rad/s (linear terms of the lunar theory's mean arguments).
const Angles& AngleRates();

/// Epoch of the lists: 2020.0, as Julian centuries of TT from J2000.0. The obliquity and the
/// lunar eccentricity factor E are taken there.
inline constexpr double kListEpoch = 0.2;
/// Mean obliquity at the epoch of the lists, radians (23.43669 degrees).
double ListObliquity();

/// A body's direction and distance, true equator of date: s = z/d, w = (x + iy)/d, d in m.
struct BodyPosition {
  double s;
  Complex w;
  double d;
};

/// The Moon from the main terms of the lunar series plus the further terms that depend on the
/// five angles alone; turned to the equator by the obliquity of the epoch. Geocentric, about 10"
/// and 20 km from the full theory.
BodyPosition MoonPosition(const std::vector<MoonTerm>& series, const Angles& angles);
/// Ecliptic longitude and latitude (rad) and distance (m) of the same Moon.
std::array<double, 3> MoonEcliptic(const std::vector<MoonTerm>& series, const Angles& angles);

/// The Sun on a Kepler ellipse (mean longitude L - D, mean anomaly l', e = 0.0167,
/// a = 1.000001018 au), turned to the equator like the Moon.
BodyPosition SunPosition(const Angles& angles);

/// Points of the grid on which the series are found, per angle in the order of Angles.
inline constexpr std::array<int, 5> kGrid = {12, 16, 8, 14, 20};

/// Moon and Sun at every point of the grid, computed once and shared by all the series.
struct LuniSolarGrid {
  std::vector<BodyPosition> moon, sun;
  explicit LuniSolarGrid(const std::vector<MoonTerm>& series);
  static std::size_t Size();
  static Angles PointAngles(std::size_t index);
};

/// Q = sum over j of q(j) exp(i j.A), found by a discrete transform on the grid. A multiplier
/// beyond half the grid cannot be told from its alias; the coefficients on that edge are reported
/// by EdgeAmplitude so that a too coarse grid shows.
class FourierSeries {
 public:
  FourierSeries() = default;
  FourierSeries(const LuniSolarGrid& grid,
                const std::function<Complex(const BodyPosition& moon, const BodyPosition& sun)>& q);

  Complex q(const Multipliers& j) const;
  /// Largest |q| whose multiplier sits on the alias edge of the grid.
  double EdgeAmplitude() const;
  /// Every multiplier the grid holds (the edge included).
  std::vector<Multipliers> AllMultipliers() const;

  FourierSeries& operator*=(Complex factor);
  FourierSeries& operator+=(const FourierSeries& other);
  /// Adds a single term q(j) (used for tidal waves given as such).
  void AddTerm(const Multipliers& j, Complex value);

 private:
  static std::size_t Index(const Multipliers& j);
  std::vector<Complex> values_;
};

}  // namespace zelmor::lists
