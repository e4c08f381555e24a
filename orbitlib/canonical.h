#pragma once
// The mean motion of the semi-analytic theory: three angles X = (l, g, h) and their conjugate
// momenta Y, whose rates are linear in the momentum offsets from a reference set, plus the
// secular drift of the momenta and the long-periodic series of the theory's term file.

#include <array>
#include <cstdint>
#include <vector>

#include "common/term_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "orbitlib/intermediate_orbit.h"
#include "orbitlib/vector.h"

namespace zelmor::orbitlib {

/// A 3 x 4 matrix applied to (1, dY1, dY2, dY3): row i, column q.
using RateMatrix = std::array<std::array<double, 4>, 3>;

/// M (1, offsets).
Triple ApplyRates(const RateMatrix& m, const Triple& offsets);

/// The rate matrix of l, g, h (rad/s) in the momentum offsets, from the built theory's
/// parameter vector and derivative table.
RateMatrix AngleRateMatrix(const TheoryParameters& p, const DerivativeTable& t);
/// The constants of motion alpha1..alpha3 in the momentum offsets (linearised about the theory).
RateMatrix AlphaMatrix(const TheoryParameters& p, const DerivativeTable& t);

/// The reference momenta and the secular drift of the momenta that an empirical acceleration of
/// the mean anomaly implies.
struct ReferenceMomenta {
  Triple momenta{};             ///< Y1, Y2, Y3 of the built theory
  double mean_motion_rate = 0;  ///< rad/s^2
  Triple momentum_rates{};      ///< per second
};

/// The reference set for `momenta` and a drift (coefficient of t^2 in the mean anomaly, rad/day^2).
ReferenceMomenta ElementRates(double drift, const TheoryParameters& p, const Triple& momenta);

/// The linearised theory about its reference set.
struct LinearTheory {
  ReferenceMomenta reference;
  RateMatrix angle_rates{};  ///< rates of l, g, h
  RateMatrix alpha{};        ///< constants of motion

  Triple Offsets(const Triple& momenta) const { return momenta - reference.momenta; }
  ConstantsOfMotion Constants(const Triple& momenta) const;
};

/// One term of a series: amplitude c1 + c2 dY1 + c3 dY2 + c4 dY3 times the sine ('S') or cosine
/// ('C') of the integer combination of the nine arguments.
struct SeriesTerm {
  std::array<int, kTermArguments> multipliers{};
  std::array<double, 4> coefficients{};
  bool cosine = false;
  bool pressure = false;  ///< a radiation-pressure term
};

/// A combination of some of the nine arguments as the sums over a series build it: an earlier
/// combination of the same list (or the zero angle) plus one multiple of one argument or a
/// quarter turn, so that each costs one product of two angles.
struct AngleCombination {
  std::int32_t parent;  ///< position in the same list; -1 for the zero angle
  std::int32_t entry;   ///< signed position in the table of `MultipleAngles`
};

/// A term as the sums over a series read it: its coefficients and the combination of the
/// arguments other than the satellite's angles. Small, so that a series streams through the cache.
struct PackedTerm {
  std::array<double, 4> coefficients;
  std::uint32_t external_part;
};

/// The terms that share a combination of the three satellite angles (and whether they are
/// radiation-pressure terms): their sums over the other arguments are taken first and turned by
/// the shared angle once.
struct TermGroup {
  std::array<double, 3> satellite;  ///< the multipliers of the three satellite angles
  std::uint32_t satellite_part;
  bool pressure;
  std::uint32_t begin, end;  ///< positions in `TermTable::packed`
};

/// A series of terms with the largest |multiplier| of each argument (0 when unused). Every term
/// and every multiplier is kept.
struct TermTable {
  std::vector<SeriesTerm> terms;
  std::array<int, kTermArguments> largest{};
  /// Filled by `Index`: the terms by groups, the groups, and the distinct angle combinations.
  std::vector<PackedTerm> packed;
  std::vector<TermGroup> groups;
  std::vector<AngleCombination> satellite_parts, external_parts;

  void Add(const TermRecord& record, double scale, bool pressure);
  /// Fills the packed terms, their groups and angle parts for the table's largest multipliers;
  /// after the last `Add`.
  void Index();
};

/// The sums over an indexed series of A sin(theta) (a cosine term's angle taken a quarter turn
/// further) that the canonical equations and the short-periodic differences take.
struct SeriesSums {
  Triple by_angles;   ///< sum of k_q A cos(theta): the series' derivatives by the satellite angles
  Triple by_momenta;  ///< sum of c_(q+1) sin(theta): its derivatives by the momenta through the
                      ///< amplitudes
};

/// The sums at the nine `arguments` (radians) and the momentum offsets `offsets` of the
/// amplitudes; the radiation-pressure terms multiplied by `pressure_factor`.
SeriesSums SumSeries(const TermTable& series, const std::array<double, kTermArguments>& arguments,
                     const Triple& offsets, double pressure_factor);

/// The long-periodic series of the satellite: SThr<code>.seq (required; it may hold no terms)
/// and the radiation-pressure terms of STPr<code>.seq (optional), the latter multiplied by
/// `pressure_scale`. Throws `InputError` naming the file for a missing or damaged series.
TermTable ReadTheoryTerms(std::string_view code, double pressure_scale);

/// The short-periodic series SThr<code>.Sat; a missing file throws `InputError`.
TermTable ReadShortPeriodicTerms(std::string_view code);

/// A mean argument of the Moon or the Sun, c0 + c1 T + c2 T^2 + c3 T^3 degrees in Julian centuries
/// T of theory time from J2000.
struct MeanArgument {
  double c0, c1, c2, c3;
};
/// The luni-solar arguments L, l, l', F, D: the Moon's mean longitude, the Moon's and the Sun's
/// mean anomalies, the Moon's mean argument of latitude and its mean elongation from the Sun.
inline constexpr std::array<MeanArgument, 5> kMeanArguments = {{
    {218.3164325, 481267.8812772222, -0.00161167, 5.28e-06},
    {134.96298139, 477198.8673980556, 0.00869722, 1.778e-05},
    {357.52772333, 35999.05034, -0.00016028, -3.33e-06},
    {93.27191028, 483202.0175380555, -0.0036825, 3.06e-06},
    {297.85036306, 445267.11148, -0.00191417, 5.28e-06},
}};

/// The arguments of the series besides the satellite's own angles: the Greenwich sidereal angle
/// (radians, at the universal time of `t`), then the luni-solar L, l, l', F, D (radians, at `t`).
/// The polynomials hold to about 1e-6 rad over a century from J2000.
std::array<double, 6> ExternalArguments(TheoryTime t, const TimeOffsetTable& offsets);

/// cos and sin of the multiples 0..largest of nine arguments, by angle addition.
class MultipleAngles {
 public:
  MultipleAngles(const std::array<double, kTermArguments>& arguments,
                 const std::array<int, kTermArguments>& largest);
  /// cos and sin of the term's angle sum k_j x_j.
  std::array<double, 2> Angle(const std::array<int, kTermArguments>& multipliers) const;
  /// cos and sin of each combination of `parts`, built in their order, for a table of the same
  /// largest multipliers.
  std::vector<std::array<double, 2>> Combinations(const std::vector<AngleCombination>& parts) const;

  /// The position of multiple m of argument j in the flat table, for tables of `largest`.
  static std::array<int, kTermArguments> Offsets(const std::array<int, kTermArguments>& largest);
  /// The signed position of a quarter turn, for tables of `largest`.
  static int QuarterTurn(const std::array<int, kTermArguments>& largest);

 private:
  /// The multiples at their signed positions about entry `zero_`, the negative ones mirrored,
  /// and a quarter turn after them.
  std::vector<std::array<double, 2>> table_;
  std::array<int, kTermArguments> offsets_{};
  int zero_ = 0;
};

/// The rates of the angles (rad/s) and of the momenta (per second).
struct StateRates {
  Triple angles, momenta;
};

/// A state of the mean motion on the theory's time scale.
struct MeanState {
  TheoryTime time;
  Triple angles;   ///< l, g, h, radians
  Triple momenta;  ///< Y1, Y2, Y3
};

/// The right-hand side of the canonical equations and its integration. Accuracy: that of the
/// series; a classical Runge-Kutta step of one day holds the mean motion to about 1e-10 rad for
/// the slow long-periodic terms the theory holds.
class MeanMotion {
 public:
  MeanMotion(LinearTheory linear, TermTable terms, TimeOffsetTable offsets);

  /// The rates at `t`; the radiation-pressure terms are multiplied by `pressure_factor`.
  StateRates Rates(TheoryTime t, const Triple& angles, const Triple& momenta,
                   double pressure_factor = 1.0) const;
  /// One classical fourth-order Runge-Kutta step of `seconds` (negative backwards).
  MeanState Step(const MeanState& s, double seconds, double pressure_factor = 1.0) const;
  /// One explicit Euler step with the rates at the start of the step.
  MeanState EulerStep(const MeanState& s, double seconds) const;
  /// Integrates by steps of one day towards `mjd` until it is at most one day ahead, then lands
  /// on it with one shorter step.
  MeanState IntegrateTo(MeanState s, double mjd) const;

  const LinearTheory& linear() const { return linear_; }
  const TimeOffsetTable& offsets() const { return offsets_; }
  const TermTable& terms() const { return terms_; }

 private:
  LinearTheory linear_;
  TermTable terms_;
  TimeOffsetTable offsets_;
};

/// The state with its angles reduced to [0, 2 pi).
MeanState Reduced(MeanState s);

}  // namespace zelmor::orbitlib
