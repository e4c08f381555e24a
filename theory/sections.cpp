#include "theory/sections.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/console.h"
#include "common/earth_model.h"
#include "common/fields.h"
#include "common/time.h"
#include "common/units.h"
#include "orbitlib/canonical.h"
#include "theory/term_combination.h"

namespace zelmor::theory {
namespace {

constexpr double kEarthRotation = kTheoryEarthRotation;
// A group of a term list enters its second block of rows at three tenths of their amplitudes,
// in single precision.
constexpr double kSecondBlockShare = Single(0.3f);
static_assert(Bits(kSecondBlockShare) == 0x3fd3333340000000);
// The coefficients of T^2 in the rates of the IAU 1976 precession angles (Lieske et al. 1977),
// of zeta and z alike and of theta, arcseconds a century, in single precision.
constexpr double kZetaRateT2 = Single(0.000139f), kThetaRateT2 = Single(0.000217f);
static_assert(Bits(kZetaRateT2) == 0x3f223810e0000000);
static_assert(Bits(kThetaRateT2) == 0x3f2c714fc0000000);
constexpr double kLongPeriodicDropLimit = 1e-22;

std::string Counts(long short_count, long long_count, int width) {
  return FormatInt(short_count, width) + " short and" + FormatInt(long_count, width) +
         " long terms";
}

void PrintAdded(TextWriter& print, const SectionCounts& c, const char* file_word) {
  print.Line(std::string(" in ") + file_word + " Vrk.DAT are added" + FormatInt(c.short_count, 8) +
             " short terms");
  print.Line(" in File Vrk.SEQ are added" + FormatInt(c.long_count, 8) + "  long terms");
}

bool Exceeds(const Jet& c, double limit) {
  return std::fabs(c.d[0]) > limit || std::fabs(c.d[1]) > limit || std::fabs(c.d[2]) > limit;
}

TermRecord MakeTerm(int k1, int k2, int k3, int k4, const std::array<int, 5>& lunisolar,
                    const Jet& c, char kind, double sign) {
  TermRecord t;
  t.multipliers = {k1,           k2,           k3,           k4,          lunisolar[0],
                   lunisolar[1], lunisolar[2], lunisolar[3], lunisolar[4]};
  t.coefficients = {sign * c.v, sign * c.d[0], sign * c.d[1], sign * c.d[2]};
  t.kind = kind;
  return t;
}

// The records of one combination: the short-periodic terms whose derivatives pass the limit
// (the amplitude alone does not carry a term), and the long-periodic row.
SectionCounts WriteRecords(const Combination& c, int k3, int k4,
                           const std::array<int, 5>& lunisolar, char short_kind, char long_kind,
                           bool negate_short, double eps0, TermSink& sink) {
  SectionCounts n;
  for (int r = 1; r <= 220; ++r) {
    const Jet& y = c.short_terms[r];
    if (!Exceeds(y, eps0)) continue;
    sink.short_terms.push_back(
        MakeTerm(GridP(r), GridQ(r), k3, k4, lunisolar, y, short_kind, negate_short ? -1.0 : 1.0));
    ++n.short_count;
  }
  for (int d = 1; d <= 20; ++d) {
    const Jet& z = c.long_terms[d];
    if (!Exceeds(z, kLongPeriodicDropLimit)) continue;
    sink.long_terms.push_back(
        MakeTerm(c.long_first_multiplier, d - 5, k3, k4, lunisolar, z, long_kind, 1.0));
    ++n.long_count;
  }
  return n;
}

// A row of the harmonic lists: the order (0 in the zonal list), the two indices of the series
// that the coefficient builds, and the cosine coefficient. The tesseral rows go on with the sine
// coefficient in the same unit.
struct HarmonicRow {
  long order, u, v;
  double cosine;
};

constexpr double kHarmonicUnit = 1e-12;

// The lists give no count of their rows, so a list broken off inside its last line would read as
// a shorter one with a wrong last value. A short line that ended is read as if padded with
// blanks, as the lists have always been.
void RequireWholeRow(const TextReader& in, const FieldReader& f) {
  if (!f.Whole() && in.LastLineBrokenOff()) in.Fail("unexpected end of file");
}

HarmonicRow ReadHarmonicRow(FieldReader& f) {
  HarmonicRow row{};
  row.order = f.Int(3);
  row.u = std::labs(f.Int(3));
  row.v = f.Int(3);
  row.cosine = f.Real(20, 11) * kHarmonicUnit;
  return row;
}

// A row of a series list: the two indices of the series that its coefficient builds (the sign
// of the first one chooses the table in the first block of rows) and the coefficient.
struct ListRow {
  long a, b;
  double value;
};

ListRow ReadListRow(TextReader& in) {
  FieldReader f = in.NextFields();
  ListRow row{};
  row.a = f.Int(3);
  row.b = f.Int(3);
  row.value = f.Real(16, 6);
  RequireWholeRow(in, f);
  if (std::labs(row.a) > 15 || row.b < 0 || row.b > 15) in.Fail("row block out of range");
  return row;
}

void Add(SectionCounts& total, const SectionCounts& part) {
  total.short_count += part.short_count;
  total.long_count += part.long_count;
}

}  // namespace

SectionCounts ZonalHarmonicTerms(const SectionContext& ctx, const std::optional<TextFile>& list,
                                 TermSink& sink) {
  console::Line(" ");
  if (!list) return {};
  TextReader in(*list);
  in.SkipLine();
  Accumulator w{};
  while (!in.AtEnd()) {
    FieldReader f = in.NextFields();
    const HarmonicRow row = ReadHarmonicRow(f);
    RequireWholeRow(in, f);
    if (row.order > 0) break;  // the end mark of the list
    if (row.u > 14 || row.v > 15) continue;
    BuildHarmonicTerms(static_cast<int>(row.u), static_cast<int>(row.v), row.cosine,
                       ctx.tables.second, ctx.tables.first, w);
  }
  TermGrid x{};
  CopySymmetric(w, 1.0, x);
  const Combination c = CombineTerms(0, 0.0, x, ctx.tables, ctx.Threshold());
  const SectionCounts n = WriteRecords(c, 0, 0, {}, 'S', 'C', false, ctx.eps0, sink);
  console::Line("    Zonal  Harmonics    :" + Counts(n.short_count, n.long_count, 5));
  console::Line("");
  PrintAdded(ctx.print, n, "file");
  return n;
}

SectionCounts TesseralHarmonicTerms(const SectionContext& ctx, const std::optional<TextFile>& list,
                                    TermSink& sink) {
  int max_order = 15, max_u = 14, max_v = 15;
  if (ctx.p[parameter::kAxis] / ctx.p[parameter::kEarthRadius] > 5.0)
    max_order = 10, max_u = 9, max_v = 10;
  if (!list) return {};
  TextReader in(*list);
  in.SkipLine();
  SectionCounts total;
  Accumulator w1{}, w2{};
  int order = 0;

  auto complete_group = [&](int m) {
    SectionCounts group;
    Accumulator w3{}, w4{};
    struct SubPass {
      bool from_sine;  // the sine coefficients of the group (else the cosine ones)
      double s3, s4;   // X = 0.5 (s3 W3 + s4 W4)
      int k3, k4;
    };
    const SubPass passes[4] = {{false, 1.0, -1.0, -m, m},
                               {false, 1.0, 1.0, m, -m},
                               {true, -1.0, 1.0, -m, m},
                               {true, 1.0, 1.0, m, -m}};
    for (int i = 0; i < 4; ++i) {
      const SubPass& sp = passes[i];
      if (i == 0 || i == 2) {
        w3 = Accumulator{};
        w4 = Accumulator{};
        ScaleSeriesTerms(m, sp.from_sine ? w2 : w1, ctx.tables, w3, w4);
      }
      Accumulator mixed;
      for (std::size_t e = 0; e < mixed.size(); ++e) mixed[e] = sp.s3 * w3[e] + sp.s4 * w4[e];
      TermGrid x{};
      CopySymmetric(mixed, 0.5, x);
      const Combination c =
          CombineTerms(sp.k3, sp.k4 * kEarthRotation, x, ctx.tables, ctx.Threshold());
      Add(group, WriteRecords(c, sp.k3, sp.k4, {}, sp.from_sine ? 'C' : 'S',
                              sp.from_sine ? 'S' : 'C', sp.from_sine, ctx.eps0, sink));
    }
    console::Overprint("    Tes.Harm.Degree  " + FormatInt(m, 4) + " :" +
                       FormatInt(group.short_count, 4) +
                       " sh.terms :" + FormatInt(group.long_count, 3) + "  sec.terms");
    ctx.print.Line(" Degree  " + FormatInt(m, 4) + " :" + FormatInt(group.short_count, 4) +
                   " sh.terms :" + FormatInt(group.long_count, 4) + "  sec.terms");
    Add(total, group);
  };

  while (!in.AtEnd()) {
    FieldReader f = in.NextFields();
    const HarmonicRow row = ReadHarmonicRow(f);
    const double sine = f.Real(20, 11) * kHarmonicUnit;
    RequireWholeRow(in, f);
    if (row.order < 0) in.Fail("the order of a tesseral term must not be negative");
    if (row.order == 0 || row.order > max_order || row.u > max_u || row.v > max_v) continue;
    if (row.order != order) {
      if (order != 0) complete_group(order);
      order = static_cast<int>(row.order);
      w1 = Accumulator{};
      w2 = Accumulator{};
    }
    const int u = static_cast<int>(row.u), v = static_cast<int>(row.v);
    BuildHarmonicTerms(u, v, row.cosine, ctx.tables.second, ctx.tables.first, w1);
    BuildHarmonicTerms(u, v, sine, ctx.tables.second, ctx.tables.first, w2);
  }
  if (order != 0) complete_group(order);
  console::Overprint("");
  console::Line("    Tes.Sec Harmonics   :" + Counts(total.short_count, total.long_count, 5));
  console::Line("");
  PrintAdded(ctx.print, total, "File");
  return total;
}

namespace {

// The harmonic series of a list block from its `na` rows and `nb` rows of weight 0.3, scaled by
// the node multiplier `M`: the halves of the sum and the difference of the two parts.
struct SeriesHalves {
  Accumulator sum, difference;
};

SeriesHalves ReadListSeries(const SectionContext& ctx, TextReader& in, long na, long nb, int M) {
  Accumulator w{};
  for (long i = 0; i < na; ++i) {
    const ListRow row = ReadListRow(in);
    BuildHarmonicTerms(static_cast<int>(std::labs(row.a)), static_cast<int>(row.b), row.value,
                       row.a < 0 ? ctx.tables.second : ctx.tables.alternate, ctx.tables.first, w);
  }
  for (long i = 0; i < nb; ++i) {
    const ListRow row = ReadListRow(in);
    BuildHarmonicTerms(static_cast<int>(std::labs(row.a)), static_cast<int>(row.b),
                       kSecondBlockShare * row.value, ctx.tables.second, ctx.tables.first, w);
  }
  Accumulator w3{}, w4{};
  if (M != 0) {
    ScaleSeriesTerms(M, w, ctx.tables, w3, w4);
  } else {
    w3 = w;
  }
  for (std::size_t e = 0; e < w3.size(); ++e) {
    const Jet sum = 0.25 * (w3[e] + w4[e]);
    const Jet diff = 0.25 * (w3[e] - w4[e]);
    w3[e] = sum;
    w4[e] = diff;
  }
  return {w3, w4};
}

// The terms of a list block, read after its series: each gives up to four sub-passes, by the
// kind `letter` of its series and whether it moves.
SectionCounts ListBlockTerms(const SectionContext& ctx, TextReader& in, char letter, int M,
                             double scale, const SeriesHalves& halves, TermSink& sink) {
  const char short_kind = letter == 'S' ? 'C' : 'S';
  const bool negate_short = letter == 'S';
  const char long_kind = letter;
  const Accumulator& w3 = halves.sum;
  const Accumulator& w4 = halves.difference;
  FieldReader term_header = in.NextFields();
  term_header.Int(3);
  const long nt = term_header.Int(3);
  RequireWholeRow(in, term_header);
  SectionCounts block;
  for (long i = 0; i < nt; ++i) {
    FieldReader f = in.NextFields();
    std::array<int, 5> j{};
    for (int& m : j) m = static_cast<int>(f.Int(3));
    const double r1 = f.Real(15, 6) * scale * 1e-12;
    const double r2 = f.Real(15, 6) * scale * 1e-12;
    const double r3 = f.Real(15, 6);
    RequireWholeRow(in, f);
    std::array<double, 5> amp{};  // sub-passes 1..4 at index 1..4
    if (letter == 'C') {
      amp = {0.0, r2, r1, r1, r2};
    } else {
      amp = {0.0, r1, -r2, r2, -r1};
    }
    const bool moving = std::fabs(r3) > 1e-15;
    std::array<bool, 5> run{};
    if (M == 0 && moving) {
      run = {false, true, true, false, false};
      amp[1] *= 2.0;
      amp[2] *= 2.0;
    } else if (M == 0) {
      run = {false, true, false, false, false};
      amp[1] *= 4.0;
    } else if (moving) {
      run = {false, true, true, true, true};
    } else {
      run = {false, true, false, true, false};
      amp[1] *= 2.0;
      amp[3] *= 2.0;
    }
    for (int s = 1; s <= 4; ++s) {
      if (!run[s]) continue;
      const int k3 = s <= 2 ? M : -M;
      const int sign = (s == 1 || s == 3) ? 1 : -1;
      std::array<int, 5> k{};
      for (int a = 0; a < 5; ++a) k[a] = sign * j[a];
      TermGrid x{};
      CopySymmetric(s <= 2 ? w3 : w4, amp[s], x);
      const Combination c = CombineTerms(k3, sign * r3, x, ctx.tables, ctx.Threshold());
      Add(block, WriteRecords(c, k3, 0, k, short_kind, long_kind, negate_short, ctx.eps0, sink));
    }
  }
  return block;
}

}  // namespace

SectionCounts ListSeriesTerms(const SectionContext& ctx, const TextFile& list, double scale,
                              bool show, TermSink& sink) {
  TextReader in(list);
  in.SkipLine();
  SectionCounts total;
  long last_n = 0, last_m = 0;
  while (!in.AtEnd()) {
    FieldReader header = in.NextFields();
    const long na = header.Int(3), nb = header.Int(3), label = header.Int(3), order = header.Int(3);
    header.Skip(1);
    const char letter = header.Text(1)[0];
    RequireWholeRow(in, header);
    if (order < 0 || order > 15) in.Fail("the node multiplier must lie in 0..15");
    const int M = static_cast<int>(order);
    if (label != last_n || order != last_m) {
      ctx.print.Line(" Now N=" + FormatInt(label, 2) + " M=" + FormatInt(order, 2));
      last_n = label;
      last_m = order;
    }
    const SeriesHalves halves = ReadListSeries(ctx, in, na, nb, M);
    const SectionCounts block = ListBlockTerms(ctx, in, letter, M, scale, halves, sink);
    ctx.print.Line(" for N=" + FormatInt(label, 2) + " and M=" + FormatInt(order, 2) + " are" +
                   FormatInt(block.short_count, 5) + " short," + FormatInt(block.long_count, 4) +
                   " sec. terms");
    if (show) {
      console::Overprint("    for N=" + FormatInt(label, 2) + " and M=" + FormatInt(order, 2) +
                         " are" + FormatInt(block.short_count, 5) + " short," +
                         FormatInt(block.long_count, 4) + " sec. terms");
    }
    Add(total, block);
  }
  PrintAdded(ctx.print, total, "File");
  if (show) {
    console::Overprint("");
    console::Line("    Moon Sun Tide pert. :" + Counts(total.short_count, total.long_count, 5));
    console::Line("");
  }
  return total;
}

namespace {

constexpr double kSecondsPerCentury = kDaysPerCentury * kSecondsPerDay;

// The rates (rad/s) of the luni-solar arguments L, l, l', F, D: those of their mean arguments,
// but for the Moon's anomaly, whose rate the theories have always been built with cut, not
// rounded, in its sixteenth digit: 1e-10 degrees a century, far below the theory's accuracy,
// kept so that a theory built again is the same to the bit.
std::array<double, 5> LuniSolarRates() {
  constexpr double kMoonAnomalyRateAsBuilt = 477198.8673980555;
  std::array<double, 5> rate{};
  for (int i = 0; i < 5; ++i) {
    const double degrees = i == 1 ? kMoonAnomalyRateAsBuilt : orbitlib::kMeanArguments[i].c1;
    rate[i] = degrees * kRadiansPerDegree / kSecondsPerCentury;
  }
  return rate;
}

}  // namespace

SectionCounts InertialForceTerms(const SectionContext& ctx, double epoch_mjd,
                                 const std::optional<TextFile>& nutation, TermSink& sink) {
  constexpr double kLongLimit = 1.3138945945945946e-06;  // rad/s: a period of about 55.35 days
  const std::array<double, 5> rate = LuniSolarRates();
  const double tau = (epoch_mjd - kJ2000) / kDaysPerCentury;
  const double mp = 2.0 * (2306.2181 + 1.39656 * tau - kZetaRateT2 * tau * tau);
  const double np = 2004.3109 - 0.8533 * tau - kThetaRateT2 * tau * tau;
  auto row = [&](DerivativeRow j) {
    const auto& r = ctx.t[j];
    return std::array<double, 3>{r[0], r[1], r[2]};
  };
  const Jet Q = Jet(ctx.p[parameter::kLatitudeMomentum], row(derivative::kLatitudeMomentum)) *
                Jet(ctx.p[parameter::kSinInclination], row(derivative::kSinInclination));
  const double f = 1.0 / (1.0 - ctx.p[parameter::kMeanMotionCorrection]);
  std::array<double, 3> G{};
  for (int k = 0; k < 3; ++k) {
    G[k] = row(derivative::kMeanMotion)[k] * f * ctx.p[parameter::kNodeRateFactor] +
           row(derivative::kNodeRateFactor)[k] * ctx.p[parameter::kMeanAnomalyRate] +
           row(derivative::kMeanMotionCorrection)[k] * f * ctx.p[parameter::kNodeRate];
  }
  const double s = std::sin(23.44137 * kRadiansPerDegree);

  if (!nutation) {
    ctx.print.Line(" no File NUT.PGM, the Solve without inercial Forces");
    return {};
  }
  SectionCounts n;
  auto put = [&](std::vector<TermRecord>& out, std::array<int, 9> k, std::array<double, 4> c,
                 char kind) {
    TermRecord t;
    t.multipliers = k;
    t.coefficients = c;
    t.kind = kind;
    out.push_back(t);
  };
  const double w = -mp * kRadiansPerArcsecond / kSecondsPerCentury;
  put(sink.long_terms, {}, {ctx.p[parameter::kAlpha3] * w, 0.0, 0.0, w}, 'C');
  const double w2 = np * kRadiansPerArcsecond / kSecondsPerCentury;
  put(sink.long_terms, {0, 0, 1, 0, 0, 0, 0, 0, 0},
      {Q.v * w2, Q.d[0] * w2, Q.d[1] * w2, Q.d[2] * w2}, 'S');
  n.long_count = 2;

  TextReader in(*nutation);
  in.SkipLine();
  while (!in.AtEnd()) {
    FieldReader line = in.NextFields();
    std::array<int, 5> j{};
    for (int& m : j) m = static_cast<int>(line.Int(3));
    const double a1 = line.Real(10, 4), a2 = line.Real(10, 4);
    const double b1 = line.Real(10, 4), b2 = line.Real(10, 4);
    RequireWholeRow(in, line);
    const double A = (a1 + a2 * tau) * kRadiansPerArcsecond,
                 B = (b1 + b2 * tau) * kRadiansPerArcsecond;
    // The Moon's node is L - F.
    std::array<int, 5> k = {j[0], j[1], j[2], j[3] - j[0], j[4]};
    double nu = 0.0;
    for (int i = 0; i < 5; ++i) nu += k[i] * rate[i];
    for (int second = 0; second < 2; ++second) {
      const double sign = second ? -1.0 : 1.0;
      const double R = 1.0 / (ctx.p[parameter::kNodeRate] + sign * nu);
      const double amp = 0.5 * nu * (A * s + sign * B);
      std::array<int, 9> mult = {0, 0, 1, 0, 0, 0, 0, 0, 0};
      for (int i = 0; i < 5; ++i) mult[4 + i] = static_cast<int>(sign) * k[i];
      if (std::fabs(nu) < kLongLimit) {
        put(sink.long_terms, mult, {Q.v * amp, Q.d[0] * amp, Q.d[1] * amp, Q.d[2] * amp}, 'S');
        ++n.long_count;
      } else {
        std::array<double, 4> c{-R * amp * Q.v};
        for (int q = 0; q < 3; ++q) c[q + 1] = -R * amp * (Q.d[q] - R * Q.v * G[q]);
        put(sink.short_terms, mult, c, 'C');
        ++n.short_count;
      }
    }
  }
  ctx.print.Line(" in File Vrk.DAT are added " + FormatInt(n.short_count, 4) + " short terms");
  ctx.print.Line(" in File Vrk.SEQ are added " + FormatInt(n.long_count, 4) + "  long terms");
  return n;
}

}  // namespace zelmor::theory
