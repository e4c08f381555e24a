#include "coefficient_lists/lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

namespace zelmor::lists {
namespace {

constexpr int kMaxDegree = 15;       // of the Earth's field in the harmonic lists
constexpr int kMaxSecondAngle = 14;  // highest power u of the second-angle table
constexpr int kMaxFirstAngle = 15;   // highest power v of eta
constexpr int kSeriesMaxK = 2;       // (c/xi)^k kept in the shapes of the series lists

constexpr double kGmMoon = 4.9028001e12;     // m^3/s^2
constexpr double kGmSun = 1.32712440041e20;  // m^3/s^2
constexpr double kAstronomicalUnit = 1.495978707e11;
// Radiation pressure at 1 au on 0.001 m^2/kg (reflectance coefficient 1), m/s^2; negative
// because it pushes away from the Sun.
constexpr double kPressureAtOneAu = -4.56e-9;
// Love numbers of the solid tide (anelastic, IERS Conventions 2010 table 6.3). The theory applies
// 0.3 to degree 2 and 0.093 to degree 3 by itself; the rest goes to the additional tides.
constexpr double kLoveTheory2 = 0.3;
constexpr double kLove3 = 0.093;
const std::array<Complex, 3> kLove2 = {Complex(0.30190, 0), Complex(0.29830, -0.00144),
                                       Complex(0.30102, -0.00130)};
// Mean lunar distance of the cut levels, m.
constexpr double kCutDistance = 3.85e8;

const char* const kCrLf = "\r\n";

double Factorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

double Evaluate(const std::vector<double>& polynomial, double x) {
  double sum = 0;
  for (auto it = polynomial.rbegin(); it != polynomial.rend(); ++it) sum = sum * x + *it;
  return sum;
}

// --- Text of the lists ---

std::string Int3(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", value);
  if (std::string(text).size() != 3) throw std::logic_error("integer too wide for its field");
  return text;
}

std::string Title(const std::string& title, std::size_t limit) {
  if (title.size() > limit) throw std::logic_error("title too long: " + title);
  return title + kCrLf;
}

std::string HarmonicText(const std::string& title, const std::vector<HarmonicLine>& lines,
                         bool zonal) {
  std::string text = Title(title, 60);
  for (const HarmonicLine& line : lines) {
    // In the zonal list the first field is the end mark, 0 on every data line.
    text += Int3(zonal ? 0 : line.order) + Int3(line.u) + Int3(line.v) +
            FormatExponentField(line.cv, 20, 'D') + FormatExponentField(line.sv, 20, 'D') + kCrLf;
  }
  return text;
}

std::string SeriesText(const std::string& title, const std::vector<SeriesBlock>& blocks) {
  std::string text = Title(title, 60);
  for (const SeriesBlock& block : blocks) {
    const std::string tail = Int3(block.n) + Int3(block.m) + " " + block.letter + kCrLf;
    text += Int3(static_cast<int>(block.first.size())) +
            Int3(static_cast<int>(block.second.size())) + tail;
    for (const auto* lines : {&block.first, &block.second}) {
      for (const ShapeLine& line : *lines) {
        text += Int3(line.a) + Int3(line.b) + FormatExponentField(line.value, 16, 'E') + kCrLf;
      }
    }
    text += Int3(0) + Int3(static_cast<int>(block.terms.size())) + tail;
    for (const TermLine& term : block.terms) {
      for (int j : term.j) text += Int3(j);
      text += FormatExponentField(term.r1, 15, 'E') + FormatExponentField(term.r2, 15, 'E') +
              FormatExponentField(term.rate, 15, 'E') + kCrLf;
    }
  }
  return text;
}

std::size_t TermCount(const std::vector<SeriesBlock>& blocks) {
  std::size_t count = 0;
  for (const SeriesBlock& block : blocks) count += block.terms.size();
  return count;
}

// --- The Fourier series of the luni-solar lists ---

// Direct tide of one body, degree n, order m: the addition theorem's factor of the body.
Complex BodyTerm(int n, int m, double gm, double radius, const BodyPosition& body) {
  const double factor = (m == 0 ? 1.0 : 2.0) * Factorial(n - m) / Factorial(n + m);
  return factor * gm * std::pow(radius, n + 2) / std::pow(body.d, n + 1) *
         Evaluate(LegendreDerivative(n, m), body.s) * std::pow(std::conj(body.w), m);
}

// Multipliers of (L, l, l', F, D) of a tidal argument once the sidereal angle has cancelled.
Multipliers TidalMultipliers(const DoodsonMultipliers& n) {
  return {n[1] - n[0] + n[2] + n[3] - n[4] + n[5], -n[3], -n[5], n[4], -n[2] - n[5]};
}

// Adds a wave Delta C - i Delta S = B exp(i theta) (normalised) of degree n, order m.
void AddWave(FourierSeries& q, int n, int m, const DoodsonMultipliers& doodson, Complex b,
             const Spheroid& spheroid) {
  if (doodson[0] != m) return;  // the sidereal angle would not cancel
  const Complex value =
      spheroid.mu * spheroid.radius * NormalisationFactor(n, m) * (m % 2 == 0 ? 1.0 : -1.0) * b;
  const Multipliers j = TidalMultipliers(doodson);
  if (m == 0) {
    Multipliers minus;
    for (int i = 0; i < 5; ++i) minus[i] = -j[i];
    q.AddTerm(j, 0.5 * value);
    q.AddTerm(minus, 0.5 * std::conj(value));
  } else {
    q.AddTerm(j, value);
  }
}

}  // namespace

double NormalisationFactor(int n, int m) {
  return std::sqrt((m == 0 ? 1.0 : 2.0) * (2 * n + 1) * Factorial(n - m) / Factorial(n + m));
}

// --- Harmonic lists ---

namespace {

// Sums the degrees of one order into lines (u, v): (cv, sv) += coefficient x kappa^k w(k, v).
std::vector<HarmonicLine> OrderLines(int m, const GravityField& gravity, const Spheroid& spheroid) {
  std::map<std::pair<int, int>, std::pair<double, double>> sums;
  const double kappa = spheroid.kappa();
  const double scale = gravity.radius / spheroid.radius;
  for (int n = std::max(m, 2); n <= gravity.max_degree; ++n) {
    const double unnormalise = NormalisationFactor(n, m) * std::pow(scale, n);
    double c = gravity.C(n, m) * unnormalise;
    const double s = gravity.S(n, m) * unnormalise;
    if (m == 0) {
      // The intermediate orbit holds the field of two point masses at the complex height
      // c (sigma + i) on the axis.
      c -= std::pow(kappa, n) *
           std::real(Complex(1.0, spheroid.sigma) * std::pow(Complex(spheroid.sigma, 1.0), n));
    }
    const int max_k = kMaxSecondAngle - (n - 1);
    const ShapeSeries w = ExpandShape(n, m, Field::kOuter, max_k, spheroid);
    for (int k = 0; k <= max_k; ++k) {
      for (std::size_t v = 0; v < w[k].size() && v <= kMaxFirstAngle; ++v) {
        if (w[k][v] == 0.0) continue;
        auto& [cv, sv] = sums[{n - 1 + k, static_cast<int>(v)}];
        const double factor = spheroid.mu * spheroid.radius * std::pow(kappa, k) * w[k][v];
        cv += c * factor;
        sv += s * factor;
      }
    }
  }
  std::vector<HarmonicLine> lines;
  for (const auto& [uv, sum] : sums) {
    if (sum.first == 0.0 && sum.second == 0.0) continue;
    lines.push_back({m, uv.first, uv.second, sum.first, sum.second});
  }
  return lines;
}

}  // namespace

std::vector<HarmonicLine> ZonalLines(const GravityField& gravity, const Spheroid& spheroid) {
  std::vector<HarmonicLine> lines = OrderLines(0, gravity, spheroid);
  for (HarmonicLine& line : lines) line.sv = 0.0;
  return lines;
}

std::vector<HarmonicLine> TesseralLines(const GravityField& gravity, const Spheroid& spheroid) {
  std::vector<HarmonicLine> lines;
  for (int m = 1; m <= gravity.max_degree; ++m) {
    const std::vector<HarmonicLine> order = OrderLines(m, gravity, spheroid);
    lines.insert(lines.end(), order.begin(), order.end());
  }
  return lines;
}

// --- Series lists ---

std::vector<ShapeLine> ShapeLines(int n, int m, Field field, double factor, LineKind kind,
                                  const Spheroid& spheroid) {
  const ShapeSeries w = ExpandShape(n, m, field, kSeriesMaxK, spheroid);
  std::vector<ShapeLine> lines;
  for (int k = 0; k <= kSeriesMaxK; ++k) {
    for (std::size_t v = 0; v < w[k].size(); ++v) {
      if (w[k][v] == 0.0) continue;
      int a = field == Field::kInner ? n + 2 - k : n - 1 + k;
      if (field == Field::kOuter && kind == LineKind::kFirst) a = -a;
      lines.push_back({a, static_cast<int>(v), factor * std::pow(spheroid.kappa(), k) * w[k][v]});
    }
  }
  return lines;
}

std::vector<SeriesBlock> SeriesBlocks(int n, int m, const std::vector<ShapeLine>& first,
                                      const std::vector<ShapeLine>& second, const FourierSeries& q,
                                      double cut) {
  SeriesBlock real{n, m, 'C', first, second, {}};
  SeriesBlock imaginary{n, m, 'S', first, second, {}};
  const Angles& rates = AngleRates();
  for (const Multipliers& j : q.AllMultipliers()) {
    // Each pair +-j once, as the one whose first non-zero multiplier is positive; multipliers on
    // the grid's edge are their own aliases and are left out (EdgeAmplitude reports them).
    bool edge = false, zero = true, positive = false;
    for (int axis = 0; axis < 5; ++axis) {
      edge = edge || 2 * j[axis] == -kGrid[axis];
      if (zero && j[axis] != 0) positive = j[axis] > 0;
      zero = zero && j[axis] == 0;
    }
    if (edge || !(zero || positive)) continue;
    Multipliers minus;
    for (int axis = 0; axis < 5; ++axis) minus[axis] = -j[axis];
    const Complex plus = q.q(j), opposite = q.q(minus);
    double rate = 0;
    for (int axis = 0; axis < 5; ++axis) rate += j[axis] * rates[axis];
    const TermLine c = zero ? TermLine{j, plus.real(), plus.real(), 0.0}
                            : TermLine{j, 2 * opposite.real(), 2 * plus.real(), rate};
    const TermLine s = zero ? TermLine{j, -plus.imag(), plus.imag(), 0.0}
                            : TermLine{j, -2 * plus.imag(), 2 * opposite.imag(), rate};
    if (std::abs(c.r1) > cut || std::abs(c.r2) > cut) real.terms.push_back(c);
    if (std::abs(s.r1) > cut || std::abs(s.r2) > cut) imaginary.terms.push_back(s);
  }
  std::vector<SeriesBlock> blocks;
  for (SeriesBlock* block : {&real, &imaginary}) {
    if (block->terms.empty()) continue;
    std::sort(block->terms.begin(), block->terms.end(),
              [](const TermLine& x, const TermLine& y) { return x.j < y.j; });
    blocks.push_back(std::move(*block));
  }
  return blocks;
}

// --- All lists ---

// Makes the lists in their order, with the figures of each. The largest amplitude at the edge of
// the grid, relative to the cut, is gathered over the series made since the last figure that
// reports it.
class ListMaker {
 public:
  explicit ListMaker(const ModelTables& models)
      : models_(models),
        R_(spheroid_.radius),
        grid_(models.moon),
        q0_(kGmMoon * std::pow(R_, 4) / std::pow(kCutDistance, 3)) {}

  GeneratedLists Make() {
    Harmonics();
    const std::vector<SeriesBlock> titu = BodiesAndSolidTide();
    IndirectMoon();
    Add("TITU.PGM", SeriesText("Solid tides: IERS 2010 Love numbers k2m and corrections", titu),
        std::to_string(TermCount(titu)) + " terms" + EdgeFigure());
    OceanTides();
    RadiationPressure();
    Nutation();
    LeapSeconds();
    return std::move(out_);
  }

 private:
  void Add(const std::string& name, std::string text, const std::string& figures) {
    out_.files.push_back({name, std::move(text)});
    out_.figures.push_back(name + ": " + figures);
  }

  void BlocksOf(std::vector<SeriesBlock>& blocks, const FourierSeries& q, int n, int m,
                const std::vector<ShapeLine>& first, const std::vector<ShapeLine>& second,
                double cut) {
    edge_ = std::max(edge_, q.EdgeAmplitude() / cut);
    for (SeriesBlock& block : SeriesBlocks(n, m, first, second, q, cut)) {
      blocks.push_back(std::move(block));
    }
  }

  std::string EdgeFigure() {
    char text[64];
    std::snprintf(text, sizeof text, ", grid edge %.1e of the cut", edge_);
    edge_ = 0;
    return std::string(text);
  }

  void Harmonics() {
    const std::vector<HarmonicLine> zonal = ZonalLines(models_.gravity, spheroid_);
    const std::vector<HarmonicLine> tesseral = TesseralLines(models_.gravity, spheroid_);
    Add("ZON.PGM",
        HarmonicText("Zonal harmonics 2-15 of EGM2008 beyond the orbit's J2, J3", zonal, true),
        std::to_string(zonal.size()) + " lines");
    Add("TES.PGM", HarmonicText("Tesseral harmonics 2-15 of EGM2008, tide-free", tesseral, false),
        std::to_string(tesseral.size()) + " lines");
  }

  // Writes the list of the Moon and the Sun and gives the blocks of the solid tide, whose list
  // comes later.
  std::vector<SeriesBlock> BodiesAndSolidTide() {
    const double R = R_;
    std::vector<SeriesBlock> titu;
    // Moon and Sun, degrees 2 to 4, with the solid tide the theory applies to degrees 2 and 3.
    std::vector<SeriesBlock> lus;
    for (int n = 2; n <= 4; ++n) {
      for (int m = 0; m <= n; ++m) {
        const FourierSeries q(grid_, [n, m, R](const BodyPosition& moon, const BodyPosition& sun) {
          return BodyTerm(n, m, kGmMoon, R, moon) + BodyTerm(n, m, kGmSun, R, sun);
        });
        std::vector<ShapeLine> first =
            ShapeLines(n, m, Field::kInner, 1.0, LineKind::kFirst, spheroid_);
        std::vector<ShapeLine> second;
        if (n == 2) second = ShapeLines(n, m, Field::kOuter, 1.0, LineKind::kSecond, spheroid_);
        if (n == 3) {
          const auto outer = ShapeLines(n, m, Field::kOuter, kLove3, LineKind::kFirst, spheroid_);
          first.insert(first.end(), outer.begin(), outer.end());
        }
        const double cut = 1e-4 * q0_ * NormalisationFactor(n, m) /
                           (std::sqrt(2.0 * n + 1.0) * std::pow(3.0, n - 2));
        BlocksOf(lus, q, n, m, first, second, cut);

        if (n == 2) {
          // What the theory's Love number 0.3 misses of the solid tide, and its frequency
          // dependence.
          FourierSeries tide = q;
          tide *= kLove2[m] - kLoveTheory2;
          for (const SolidTideCorrection& wave : models_.solid) {
            if (wave.m != m) continue;
            Complex b = Complex(wave.ip, wave.op) * 1e-12;
            if (m == 1) b *= Complex(0, -1);
            AddWave(tide, 2, m, wave.doodson, b, spheroid_);
          }
          const double tide_cut = 1e-3 * q0_ * NormalisationFactor(2, m) / std::sqrt(5.0);
          BlocksOf(titu, tide, 2, m,
                   ShapeLines(2, m, Field::kOuter, 1.0, LineKind::kFirst, spheroid_), {}, tide_cut);
        }
      }
    }
    Add("LUS.PGM", SeriesText("Moon (ELP-2000/82 main terms) and Sun, degrees 2-4", lus),
        std::to_string(TermCount(lus)) + " terms" + EdgeFigure());
    return titu;
  }

  void IndirectMoon() {
    const double R = R_;
    // The Moon's pull on the Earth's bulge, felt as an acceleration of the frame.
    std::vector<SeriesBlock> nondir;
    const double j2 = -models_.gravity.C(2, 0) * NormalisationFactor(2, 0) *
                      std::pow(models_.gravity.radius / R, 2);
    for (int m = 0; m <= 1; ++m) {
      const FourierSeries q(grid_, [m, R, j2](const BodyPosition& moon, const BodyPosition&) {
        const double f = 1.5 * j2 * kGmMoon * R * R / std::pow(moon.d, 4);
        const double s2 = moon.s * moon.s;
        return m == 0 ? Complex(R * R * R * f * (5 * s2 - 3) * moon.s)
                      : R * R * R * f * (5 * s2 - 1) * std::conj(moon.w);
      });
      BlocksOf(nondir, q, 1, m, ShapeLines(1, m, Field::kInner, 1.0, LineKind::kFirst, spheroid_),
               {}, R * R * R * 2e-12);
    }
    Add("NonDirPt.PGM",
        SeriesText("Moon on the Earth's J2 (ELP-2000/82 main terms, EGM2008)", nondir),
        std::to_string(TermCount(nondir)) + " terms" + EdgeFigure());
  }

  void OceanTides() {
    // Ocean tides: the prograde waves of degrees 2-4, orders 0-2.
    std::vector<SeriesBlock> tioc;
    for (int n = 2; n <= 4; ++n) {
      for (int m = 0; m <= 2; ++m) {
        FourierSeries q;
        for (const OceanWave& wave : models_.ocean) {
          // The two copies of the table disagree on the sign of these equilibrium waves.
          if (wave.n != n || wave.m != m || wave.name == "Om1" || wave.name == "Om2") continue;
          AddWave(q, n, m, wave.doodson, Complex(wave.c_plus, -wave.s_plus) * 1e-11, spheroid_);
        }
        const double cut = 1e-3 * q0_ * NormalisationFactor(n, m) / std::sqrt(5.0);
        BlocksOf(tioc, q, n, m, ShapeLines(n, m, Field::kOuter, 1.0, LineKind::kFirst, spheroid_),
                 {}, cut);
      }
    }
    Add("TIOC.PGM", SeriesText("Ocean tides FES2004, degrees 2-4, orders 0-2", tioc),
        std::to_string(TermCount(tioc)) + " terms");
  }

  void RadiationPressure() {
    const double R = R_;
    // Radiation pressure on 0.001 m^2/kg, no shadow: the potential f r.s of the Sun's direction.
    std::vector<SeriesBlock> pres;
    double mean_f = 0;
    for (const BodyPosition& sun : grid_.sun) {
      mean_f += std::abs(kPressureAtOneAu) * std::pow(kAstronomicalUnit / sun.d, 2);
    }
    mean_f /= static_cast<double>(grid_.sun.size());
    for (int m = 0; m <= 1; ++m) {
      const FourierSeries q(grid_, [m, R](const BodyPosition&, const BodyPosition& sun) {
        const double f = R * R * R * kPressureAtOneAu * std::pow(kAstronomicalUnit / sun.d, 2);
        return m == 0 ? Complex(f * sun.s) : f * std::conj(sun.w);
      });
      BlocksOf(pres, q, 1, m, ShapeLines(1, m, Field::kInner, 1.0, LineKind::kFirst, spheroid_), {},
               2e-3 * R * R * R * mean_f);
    }
    Add("PRES.PGM", SeriesText("Solar radiation pressure, 0.001 m2/kg, no shadow", pres),
        std::to_string(TermCount(pres)) + " terms" + EdgeFigure());
  }

  void Nutation() {
    // Nutation: node first, arcseconds.
    std::string nut = Title("Nutation IAU 1980 (Seidelmann 1982), 106 terms, arcsec", 80);
    for (const NutationTerm& t : models_.nutation) {
      nut += Int3(t.om) + Int3(t.l) + Int3(t.lp) + Int3(t.f) + Int3(t.d) +
             FormatFixedField(t.a * 1e-4, 10) + FormatFixedField(t.a_rate * 1e-4, 10) +
             FormatFixedField(t.b * 1e-4, 10) + FormatFixedField(t.b_rate * 1e-4, 10) + kCrLf;
    }
    Add("NUT.PGM", nut, std::to_string(models_.nutation.size()) + " terms");
  }

  void LeapSeconds() {
    // The theory runs on TAI: the offset from UTC is TAI - UTC.
    std::string delta = "TAI-UTC (s) from 0h UTC of the MJD; IERS Bulletin C" + std::string(kCrLf);
    for (const LeapSecond& step : models_.leap_seconds) {
      char line[64];
      std::snprintf(line, sizeof line, "%8ld.0 %6.1f", step.mjd, step.tai_minus_utc);
      delta += line + std::string(kCrLf);
    }
    Add("Delta_TA.PGM", delta, std::to_string(models_.leap_seconds.size()) + " pairs");
  }

  const ModelTables& models_;
  const Spheroid spheroid_;
  const double R_;
  const LuniSolarGrid grid_;
  const double q0_;
  double edge_ = 0;
  GeneratedLists out_;
};

GeneratedLists MakeCoefficientLists(const ModelTables& models) {
  return ListMaker(models).Make();
}

GeneratedLists MakeCoefficientLists(const std::filesystem::path& models) {
  return MakeCoefficientLists(ReadModelTables(models, kMaxDegree));
}

GeneratedLists MakeAndWriteLists(const std::filesystem::path& models,
                                 const std::filesystem::path& folder) {
  GeneratedLists lists = MakeCoefficientLists(models);
  WriteLists(lists.files, folder);
  return lists;
}

void WriteLists(const std::vector<ListFile>& files, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> written;
  auto temporary = [&folder](const ListFile& file) { return folder / (file.name + ".new"); };
  auto discard = [&written] {
    std::error_code ignored;
    for (const auto& path : written) std::filesystem::remove(path, ignored);
  };
  for (const ListFile& file : files) {
    const std::filesystem::path path = temporary(file);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) written.push_back(path);
    out << file.text;
    out.close();
    if (!out) {
      discard();
      throw std::runtime_error(path.string() + ": cannot be written");
    }
  }
  for (const ListFile& file : files) {
    std::error_code error;
    std::filesystem::rename(temporary(file), folder / file.name, error);
    if (error) {
      discard();
      throw std::runtime_error((folder / file.name).string() + ": " + error.message());
    }
  }
}

std::string FormatExponentField(double value, int width, char letter) {
  // " -d.ddd...E+xx": a blank, the sign, 1 digit, the point, the decimals, 4 for the exponent.
  const int decimals = width - 8;
  char text[64];
  std::snprintf(text, sizeof text, "%*.*E", width, decimals, value);
  std::string s = text;
  if (s.size() != static_cast<std::size_t>(width) || !std::isfinite(value)) {
    throw std::logic_error("value " + s + " does not fit its field");
  }
  std::replace(s.begin(), s.end(), 'E', letter);
  return s;
}

std::string FormatFixedField(double value, int width) {
  // As many decimals as leave one blank before the number.
  const double magnitude = std::abs(value);
  int digits = 1;
  while (digits < width && magnitude >= std::pow(10.0, digits)) ++digits;
  const int decimals = width - digits - 3;  // blank, sign, point
  if (decimals < 0) throw std::logic_error("value does not fit its field");
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

}  // namespace zelmor::lists
