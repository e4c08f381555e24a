/*
 * Computes the rates of the mean motion from a linearised theory plus a trigonometric series, and
 * integrates them in time. Term files are loaded into a `TermTable`, whose `Index` splits the
 * angle of each term into a satellite part and an external part and groups the terms that share
 * the first. `SumSeries` evaluates those groups from a table of multiple angles,
 * `MeanMotion::Rates` adds the sums to the linear rates, and the step methods advance a state with
 * them. `SumSeries` reads only indexed data, so `Index` has to follow the last `Add`.
 */
#include "orbitlib/canonical.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "common/errors.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "common/units.h"

namespace zelmor::orbitlib {
namespace {

void AddFile(TermTable& table, std::string_view name, double scale, bool pressure) {
  for (const TermRecord& record : ReadTermFile(name)) table.Add(record, scale, pressure);
}

}  // namespace

Triple ApplyRates(const RateMatrix& m, const Triple& offsets) {
  Triple r{};
  for (int i = 0; i < 3; ++i) {
    r[i] = m[i][0] + m[i][1] * offsets[0] + m[i][2] * offsets[1] + m[i][3] * offsets[2];
  }
  return r;
}

// Column 0 holds the rates at the reference momenta and columns 1 to 3 their derivatives by each
// momentum, which is the layout `ApplyRates` expects.
RateMatrix AngleRateMatrix(const TheoryParameters& p, const DerivativeTable& t) {
  RateMatrix r{};
  const double rate_l = p[parameter::kMeanAnomalyRate];
  r[0][0] = rate_l;
  r[1][0] = p[parameter::kPerigeeRate];
  r[2][0] = p[parameter::kNodeRate];
  for (int q = 1; q <= 3; ++q) {
    const std::size_t k = q - 1;
    // The anomaly rate satisfies rate = n + c * rate, with n the mean motion and c its correction.
    // Differentiating gives rate' = (c' * rate + n') / (1 - c), so c must not be 1. The perigee
    // and node rows below apply the product rule to factor * rate.
    const double a =
        (t[derivative::kMeanMotionCorrection][k] * rate_l + t[derivative::kMeanMotion][k]) /
        (1.0 - p[parameter::kMeanMotionCorrection]);
    r[0][q] = a;
    r[1][q] = t[derivative::kPerigeeRateFactor][k] * rate_l + a * p[parameter::kPerigeeRateFactor];
    r[2][q] = t[derivative::kNodeRateFactor][k] * rate_l + a * p[parameter::kNodeRateFactor];
  }
  return r;
}

RateMatrix AlphaMatrix(const TheoryParameters& p, const DerivativeTable& t) {
  RateMatrix r{};
  r[0][0] = p[parameter::kAlpha1];
  r[1][0] = p[parameter::kAlpha2];
  r[2][0] = p[parameter::kAlpha3];
  for (int q = 1; q <= 3; ++q) {
    // The derivative table holds half of alpha1 and the negative of alpha2, hence the factor 2 and
    // the sign. Alpha3 changes one for one with the third momentum alone.
    r[0][q] = 2.0 * t[derivative::kHalfAlpha1][q - 1];
    r[1][q] = -t[derivative::kMinusAlpha2][q - 1];
    r[2][q] = q == 3 ? 1.0 : 0.0;
  }
  return r;
}

ReferenceMomenta ElementRates(double drift, const TheoryParameters& p, const Triple& momenta) {
  ReferenceMomenta r;
  r.momenta = momenta;
  // The drift is the coefficient of t^2, so the second derivative of the anomaly is twice that;
  // the division converts days to seconds.
  r.mean_motion_rate = 2.0 * drift / kSecondsPerDaySquared;
  const double a = p[parameter::kAxis];
  // With n^2 a^3 constant, a'/a = -(2/3) n'/n: a mean motion growing by 3 parts in a million
  // shrinks the axis by 2.
  const double axis_rate = -(2.0 * a / (3.0 * p[parameter::kMeanAnomalyRate])) * r.mean_motion_rate;
  const double y1 = axis_rate * momenta[0] / (2.0 * a);
  // The first momentum varies as the square root of the axis, which gives the factor 1/2. The
  // other two change in the same proportion, so their ratios to the first stay fixed. The first
  // momentum must not be zero.
  r.momentum_rates = {y1, y1 * momenta[1] / momenta[0], y1 * momenta[2] / momenta[0]};
  return r;
}

ConstantsOfMotion LinearTheory::Constants(const Triple& momenta) const {
  const Triple a = ApplyRates(alpha, Offsets(momenta));
  return {a[0], a[1], a[2]};
}

void TermTable::Add(const TermRecord& record, double scale, bool pressure) {
  SeriesTerm term;
  term.multipliers = record.multipliers;
  for (int i = 0; i < 4; ++i) term.coefficients[i] = record.coefficients[i] * scale;
  // A kind other than 'C' or 'c' is taken as a sine.
  term.cosine = record.kind == 'C' || record.kind == 'c';
  term.pressure = pressure;
  for (int j = 0; j < kTermArguments; ++j) {
    // `largest` sets the positions of all angles in the table, so a term added after `Index` can
    // invalidate the stored entries.
    largest[j] = std::max(largest[j], std::abs(record.multipliers[j]));
  }
  terms.push_back(term);
}

void TermTable::Index() {
  const std::array<int, kTermArguments> offsets = MultipleAngles::Offsets(largest);
  packed.clear();
  packed.reserve(terms.size());
  satellite_parts.clear();
  external_parts.clear();
  const int quarter_turn = MultipleAngles::QuarterTurn(largest);
  // Each distinct combination is stored once, as the chain of its multiples in argument order.
  using Links = std::map<std::pair<int, int>, std::uint32_t>;
  Links satellite_links, external_links;
  // Finds or builds the chain for the multipliers `first` to `last - 1` and returns the position
  // of its last link. If the first two arguments have largest multiples 2 and 1, multipliers (2,
  // -1) become entry 2 and then entry -3 with the first link as parent; (2, 1) later reuses that
  // first link. A parent is stored before its children, as `Combinations` requires.
  auto part = [&](const SeriesTerm& term, int first, int last, bool quarter,
                  std::vector<AngleCombination>& parts, Links& links) {
    int at = -1;
    auto link = [&](int entry) {
      const auto [found, added] =
          links.try_emplace({at, entry}, static_cast<std::uint32_t>(parts.size()));
      if (added) parts.push_back({at, entry});
      at = static_cast<int>(found->second);
    };
    for (int j = first; j < last; ++j) {
      const int k = term.multipliers[j];
      if (k == 0) continue;
      const int entry = offsets[j] + std::abs(k);
      link(k > 0 ? entry : -entry);
    }
    // Since cos(x) = sin(x + pi/2), the extra link lets `SumSeries` treat both kinds of term as
    // sines.
    if (quarter) link(quarter_turn);
    // With no link made, all multipliers were zero; entry 0 is the zero angle and gives the caller
    // a valid position.
    if (at < 0) link(0);
    return static_cast<std::uint32_t>(at);
  };
  // Terms keep their order inside a group; the groups follow the first appearance of each.
  std::map<std::pair<std::uint32_t, bool>, std::size_t> group_index;
  std::vector<TermGroup> found;
  std::vector<std::vector<PackedTerm>> members;
  for (const SeriesTerm& term : terms) {
    const std::uint32_t satellite = part(term, 0, 3, false, satellite_parts, satellite_links);
    // Radiation-pressure terms get a group of their own even for equal satellite angles, because
    // `SumSeries` applies one factor to a whole group.
    const auto [at, added] = group_index.try_emplace({satellite, term.pressure}, found.size());
    if (added) {
      found.push_back({{}, satellite, term.pressure, 0, 0});
      for (int q = 0; q < 3; ++q) found.back().satellite[q] = term.multipliers[q];
      members.emplace_back();
    }
    members[at->second].push_back({term.coefficients, part(term, 3, kTermArguments, term.cosine,
                                                           external_parts, external_links)});
  }
  groups.clear();
  for (std::size_t n = 0; n < found.size(); ++n) {
    found[n].begin = static_cast<std::uint32_t>(packed.size());
    packed.insert(packed.end(), members[n].begin(), members[n].end());
    found[n].end = static_cast<std::uint32_t>(packed.size());
  }
  groups = std::move(found);
}

SeriesSums SumSeries(const TermTable& series, const std::array<double, kTermArguments>& arguments,
                     const Triple& w, double pressure_factor) {
  const MultipleAngles angles(arguments, series.largest);
  const std::vector<std::array<double, 2>> satellite = angles.Combinations(series.satellite_parts);
  const std::vector<std::array<double, 2>> external = angles.Combinations(series.external_parts);
  // Within a group, theta = phi + psi with phi the shared satellite angle. The sums of each
  // coefficient times cos(psi) and sin(psi) are turned by phi once; the amplitudes, linear in
  // the offsets, follow from them.
  const std::array<double, 2>* const psi = external.data();
  const PackedTerm* const packed = series.packed.data();
  SeriesSums sums{};
  for (const TermGroup& group : series.groups) {
    double sc[4] = {0.0, 0.0, 0.0, 0.0}, ss[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::uint32_t n = group.begin; n < group.end; ++n) {
      const PackedTerm& term = packed[n];
      const double xc = psi[term.external_part][0], xs = psi[term.external_part][1];
      for (int i = 0; i < 4; ++i) {
        sc[i] += term.coefficients[i] * xc;
        ss[i] += term.coefficients[i] * xs;
      }
    }
    const double ac = sc[0] + sc[1] * w[0] + sc[2] * w[1] + sc[3] * w[2];
    const double as = ss[0] + ss[1] * w[0] + ss[2] * w[1] + ss[3] * w[2];
    const auto [cp, sp] = satellite[group.satellite_part];
    const double f = group.pressure ? pressure_factor : 1.0;
    // sum A cos(theta) = cos(phi) sum A cos(psi) - sin(phi) sum A sin(psi); likewise the sines.
    const double value = f * (cp * ac - sp * as);
    // The derivative of an amplitude by momentum q is its coefficient q + 1, since index 0 is the
    // constant part; that is why `by_momenta` uses the raw sums and not `ac` and `as`.
    for (int q = 0; q < 3; ++q) {
      sums.by_angles[q] += group.satellite[q] * value;
      sums.by_momenta[q] += f * (sp * sc[q + 1] + cp * ss[q + 1]);
    }
  }
  return sums;
}

TermTable ReadTheoryTerms(std::string_view code, double pressure_scale) {
  TermTable table;
  AddFile(table, SatelliteFileName("SThr", code, ".seq"), 1.0, false);
  const std::string pressure = SatelliteFileName("STPr", code, ".seq");
  // `pressure_scale` is multiplied into the coefficients here, so the factor later given to
  // `SumSeries` acts on top of it.
  if (FileExists(pressure)) AddFile(table, pressure, pressure_scale, true);
  table.Index();
  return table;
}

TermTable ReadShortPeriodicTerms(std::string_view code) {
  TermTable table;
  AddFile(table, SatelliteFileName("SThr", code, ".Sat"), 1.0, false);
  table.Index();
  return table;
}

std::array<double, 6> ExternalArguments(TheoryTime t, const TimeOffsetTable& offsets) {
  const double theta = GreenwichSiderealAngle(t.mjd - offsets.OffsetDays(t.mjd));
  const double tc = (t.mjd - kJ2000) / kDaysPerCentury;
  // Whole turns are removed in degrees before the conversion, so 725 becomes 5. `fmod` keeps the
  // sign, so an angle can come out negative, which its sine and cosine allow.
  auto arg = [tc](const MeanArgument& a) {
    return std::fmod(a.c0 + a.c1 * tc + a.c2 * tc * tc + a.c3 * tc * tc * tc, 360.0) *
           kRadiansPerDegree;
  };
  return {theta,
          arg(kMeanArguments[0]),
          arg(kMeanArguments[1]),
          arg(kMeanArguments[2]),
          arg(kMeanArguments[3]),
          arg(kMeanArguments[4])};
}

// Multiple m of argument j, counted from 1, sits at `offsets[j] + m`. Largest multiples 2, 1, 3
// give offsets 0, 2, 3, so the arguments occupy entries 1-2, 3 and 4-6.
std::array<int, kTermArguments> MultipleAngles::Offsets(
    const std::array<int, kTermArguments>& largest) {
  // Entry 0 is the zero angle, so that a signed position never needs 0.
  std::array<int, kTermArguments> offsets{};
  int at = 1;
  for (int j = 0; j < kTermArguments; ++j) {
    offsets[j] = at - 1;
    at += largest[j];
  }
  return offsets;
}

int MultipleAngles::QuarterTurn(const std::array<int, kTermArguments>& largest) {
  int at = 1;
  for (int m : largest) at += m;
  return at;
}

MultipleAngles::MultipleAngles(const std::array<double, kTermArguments>& arguments,
                               const std::array<int, kTermArguments>& largest)
    : offsets_(Offsets(largest)), zero_(QuarterTurn(largest) - 1) {
  // If the largest multiples add up to 3, `zero_` is 3 and the table has 8 places: entries -3 to 3
  // at 0 to 6 and the quarter turn, entry 4, at 7. Unwritten places keep the zero angle.
  table_.assign(static_cast<std::size_t>(2 * zero_ + 2), {1.0, 0.0});
  table_.back() = {0.0, 1.0};
  for (int j = 0; j < kTermArguments; ++j) {
    if (largest[j] == 0) continue;
    const double c = std::cos(arguments[j]), s = std::sin(arguments[j]);
    std::array<double, 2> v = {c, s};
    for (int m = 1; m <= largest[j]; ++m) {
      table_[static_cast<std::size_t>(zero_ + offsets_[j] + m)] = v;
      // Cosine is even and sine odd, so the negative multiple needs no further trigonometric call.
      table_[static_cast<std::size_t>(zero_ - offsets_[j] - m)] = {v[0], -v[1]};
      v = {v[0] * c - v[1] * s, v[1] * c + v[0] * s};
    }
  }
}

std::vector<std::array<double, 2>> MultipleAngles::Combinations(
    const std::vector<AngleCombination>& parts) const {
  std::vector<std::array<double, 2>> out(parts.size());
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const auto& m = table_[static_cast<std::size_t>(zero_ + parts[n].entry)];
    // Reading `out` at the parent relies on parents coming earlier in the list. The entries are
    // valid only if the list was indexed with the same `largest` as this table.
    if (parts[n].parent < 0) {
      out[n] = m;
      continue;
    }
    const auto& p = out[static_cast<std::size_t>(parts[n].parent)];
    out[n] = {p[0] * m[0] - p[1] * m[1], p[1] * m[0] + p[0] * m[1]};
  }
  return out;
}

std::array<double, 2> MultipleAngles::Angle(const std::array<int, kTermArguments>& k) const {
  double cp = 1.0, sp = 0.0;
  for (int j = 0; j < kTermArguments; ++j) {
    if (k[j] == 0) continue;
    // A multiplier must not exceed the `largest` of its argument, or the position falls into the
    // range of another one.
    const int at = offsets_[j] + std::abs(k[j]);
    const auto& e = table_[static_cast<std::size_t>(zero_ + (k[j] > 0 ? at : -at))];
    // The new cosine waits in `c` because the sine on the next line still needs the old one.
    const double c = cp * e[0] - sp * e[1];
    sp = sp * e[0] + cp * e[1];
    cp = c;
  }
  return {cp, sp};
}

MeanMotion::MeanMotion(LinearTheory linear, TermTable terms, TimeOffsetTable offsets)
    : linear_(linear), terms_(std::move(terms)), offsets_(std::move(offsets)) {
  // `Index` makes one packed term per term, so differing counts reveal a table that was filled but
  // not indexed.
  if (terms_.packed.size() != terms_.terms.size()) terms_.Index();
}

StateRates MeanMotion::Rates(TheoryTime t, const Triple& x, const Triple& y,
                             double pressure_factor) const {
  const Triple w = linear_.Offsets(y);
  StateRates r{ApplyRates(linear_.angle_rates, w), linear_.reference.momentum_rates};
  // Without terms the motion is purely linear, and the external arguments need not be computed.
  if (terms_.terms.empty()) return r;
  const std::array<double, 6> ext = ExternalArguments(t, offsets_);
  // The momenta's rates are minus the derivatives of the series by the angles, the angles'
  // rates its derivatives by the momenta (through the amplitudes' gradient).
  const SeriesSums sums =
      SumSeries(terms_, {x[0], x[1], x[2], ext[0], ext[1], ext[2], ext[3], ext[4], ext[5]}, w,
                pressure_factor);
  // The momentum sums are subtracted from the angle rates and the angle sums added to the momentum
  // rates; the two signs must stay opposite for the equations to be canonical.
  r.angles = r.angles - sums.by_momenta;
  r.momenta = r.momenta + sums.by_angles;
  return r;
}

MeanState MeanMotion::Step(const MeanState& s, double h, double pressure_factor) const {
  const double t0 = s.time.mjd;
  // `h` is in seconds to match the rates, while the time is in days. The second and third stages
  // both use the midpoint `tm`.
  const TheoryTime tm{t0 + (h / 2.0) / kSecondsPerDay}, t1{t0 + h / kSecondsPerDay};
  const StateRates k1 = Rates(s.time, s.angles, s.momenta, pressure_factor);
  const StateRates k2 = Rates(tm, s.angles + (h / 2.0) * k1.angles,
                              s.momenta + (h / 2.0) * k1.momenta, pressure_factor);
  const StateRates k3 = Rates(tm, s.angles + (h / 2.0) * k2.angles,
                              s.momenta + (h / 2.0) * k2.momenta, pressure_factor);
  const StateRates k4 =
      Rates(t1, s.angles + h * k3.angles, s.momenta + h * k3.momenta, pressure_factor);
  MeanState out;
  out.time = t1;
  for (int q = 0; q < 3; ++q) {
    out.angles[q] =
        s.angles[q] +
        h * (k1.angles[q] + 2.0 * k2.angles[q] + 2.0 * k3.angles[q] + k4.angles[q]) / 6.0;
    out.momenta[q] =
        s.momenta[q] +
        h * (k1.momenta[q] + 2.0 * k2.momenta[q] + 2.0 * k3.momenta[q] + k4.momenta[q]) / 6.0;
  }
  return out;
}

MeanState MeanMotion::EulerStep(const MeanState& s, double h) const {
  const StateRates r = Rates(s.time, s.angles, s.momenta);
  return {{s.time.mjd + h / kSecondsPerDay}, s.angles + h * r.angles, s.momenta + h * r.momenta};
}

// A target 2.5 days ahead takes two full steps and one of 0.5 day. A target 1.3 days back takes
// two full steps backwards, which overshoots, and then 0.7 day forwards, so the last step never
// runs backwards.
MeanState MeanMotion::IntegrateTo(MeanState s, double mjd) const {
  double dt = mjd - s.time.mjd;
  if (dt < 0.0 || dt > 1.0) {
    const double h = dt < 0.0 ? -kSecondsPerDay : kSecondsPerDay;
    while (dt < 0.0 || dt > 1.0) {
      s = Step(s, h);
      dt = mjd - s.time.mjd;
    }
  }
  s = Step(s, dt * kSecondsPerDay);
  // Setting the time directly removes the rounding left by converting days to seconds and back.
  s.time.mjd = mjd;
  return s;
}

// The integration steps never reduce the angles, so they stay continuous; this works on a copy and
// leaves the caller's state as it was.
MeanState Reduced(MeanState s) {
  for (double& a : s.angles) a = ReducedAngle(a);
  return s;
}

}  // namespace zelmor::orbitlib
