// The coefficient lists: the derivation against published values, and the committed lists read
// back as the theory reads them and summed against the potentials they stand for.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "coefficient_lists/lists.h"

namespace zelmor::lists {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;
constexpr double kDegree = std::numbers::pi / 180.0;

const fs::path kModels = fs::path(ZELMOR_REFERENCE_DATA) / "models";
const fs::path kCommitted = fs::path(ZELMOR_SOURCE_DIR) / "data";

#define SKIP_WITHOUT_MODELS()                                               \
  if (!fs::exists(kModels / "gravity.txt")) {                               \
    FAIL() << "the model tables are not here (" << kModels.string() << ")"; \
  }

// One derivation for the whole test program: it takes seconds.
const GeneratedLists& Fresh() {
  static const GeneratedLists lists = MakeCoefficientLists(kModels);
  return lists;
}
const ModelTables& Models() {
  static const ModelTables models = ReadModelTables(kModels, 15);
  return models;
}

// --- Reading the lists back by their columns, as the theory does ---

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) throw std::runtime_error("line without CRLF");
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double Field(const std::string& line, std::size_t column, std::size_t width) {
  std::string text = line.substr(column, width);
  for (char& c : text) {
    if (c == 'D') c = 'E';
  }
  return std::stod(text);
}
int IntField(const std::string& line, std::size_t column) {
  return static_cast<int>(Field(line, column, 3));
}

struct ParsedHarmonic {
  int order, u, v;
  double cv, sv;
};
std::vector<ParsedHarmonic> ParseHarmonic(const std::string& text) {
  std::vector<ParsedHarmonic> lines;
  const auto all = Lines(text);
  for (std::size_t i = 1; i < all.size(); ++i) {
    const std::string& l = all[i];
    lines.push_back(
        {IntField(l, 0), IntField(l, 3), IntField(l, 6), Field(l, 9, 20), Field(l, 29, 20)});
  }
  return lines;
}

struct ParsedShape {
  int a, b;
  double value;
};
struct ParsedTerm {
  std::array<int, 5> j;
  double r1, r2, rate;
};
struct ParsedBlock {
  int n, m;
  char letter;
  std::vector<ParsedShape> first, second;
  std::vector<ParsedTerm> terms;
};
std::vector<ParsedBlock> ParseSeries(const std::string& text) {
  const auto all = Lines(text);
  std::vector<ParsedBlock> blocks;
  std::size_t i = 1;
  while (i < all.size()) {
    const std::string& header = all[i++];
    ParsedBlock block{IntField(header, 6), IntField(header, 9), header.at(13), {}, {}, {}};
    const int na = IntField(header, 0), nb = IntField(header, 3);
    for (int k = 0; k < na + nb; ++k, ++i) {
      const ParsedShape shape{IntField(all.at(i), 0), IntField(all[i], 3), Field(all[i], 6, 16)};
      (k < na ? block.first : block.second).push_back(shape);
    }
    const int nt = IntField(all.at(i++), 3);
    for (int k = 0; k < nt; ++k, ++i) {
      const std::string& l = all.at(i);
      ParsedTerm term{};
      for (int a = 0; a < 5; ++a) term.j[a] = IntField(l, 3 * a);
      term.r1 = Field(l, 15, 15);
      term.r2 = Field(l, 30, 15);
      term.rate = Field(l, 45, 15);
      block.terms.push_back(term);
    }
    blocks.push_back(block);
  }
  return blocks;
}

const std::string& Committed(const std::string& name) {
  static std::map<std::string, std::string> texts;
  auto [it, added] = texts.try_emplace(name);
  if (added) it->second = ReadFile(kCommitted / name);
  return it->second;
}

// --- The potentials the lists stand for, from their defining formulas ---

const Spheroid kSpheroid;

// A point given by its spheroidal coordinates and longitude.
struct Point {
  double xi, eta, lambda;
  double x() const { return Rho() * std::cos(lambda); }
  double y() const { return Rho() * std::sin(lambda); }
  double z() const { return xi * eta + kSpheroid.c * kSpheroid.sigma; }
  double Rho() const { return std::sqrt((xi * xi + kSpheroid.c * kSpheroid.c) * (1 - eta * eta)); }
  double r() const { return std::hypot(Rho(), z()); }
  double J() const { return xi * xi + kSpheroid.c * kSpheroid.c * eta * eta; }
  // ((x + iy) / sqrt(xi^2 + c^2))^m, the factor of the theory's order tables.
  Complex Order(int m) const { return std::pow(std::polar(std::sqrt(1 - eta * eta), lambda), m); }
};

const std::array<Point, 3> kPoints = {Point{7.0e6, 0.3, 0.4}, Point{1.2e7, -0.7, 2.5},
                                      Point{2.66e7, 0.85, -1.9}};
const std::array<Angles, 3> kTimes = {Angles{0.3, 1.1, 2.0, -0.7, 4.0},
                                      Angles{2.9, -2.2, 0.4, 1.9, -1.3},
                                      Angles{-1.6, 0.6, -2.8, 3.0, 2.2}};

// Fully normalised associated Legendre function (4 pi, no Condon-Shortley phase) of sin(phi).
double NormalisedLegendre(int n, int m, double sin_phi) {
  const double cos_phi = std::sqrt(1 - sin_phi * sin_phi);
  double pmm = 1;
  for (int k = 1; k <= m; ++k) pmm *= cos_phi * std::sqrt((2.0 * k + 1) / (k == 1 ? 1.0 : 2.0 * k));
  if (n == m) return pmm;
  double previous = pmm, current = std::sqrt(2.0 * m + 3) * sin_phi * pmm;
  for (int k = m + 2; k <= n; ++k) {
    const double a = std::sqrt((2.0 * k + 1) * (2.0 * k - 1) / ((k - m) * (k + m)));
    const double b =
        std::sqrt((2.0 * k + 1) * (k + m - 1) * (k - m - 1) / ((k - m) * (k + m) * (2.0 * k - 3)));
    const double next = a * sin_phi * current - b * previous;
    previous = current;
    current = next;
  }
  return current;
}
double Legendre(int n, double x) {
  return NormalisedLegendre(n, 0, x) / std::sqrt(2.0 * n + 1);
}

// The field of the Earth in degrees 2..15, Earth-fixed: sum over orders from `first_order`.
double EarthPotential(const Point& p, int first_order) {
  const GravityField& g = Models().gravity;
  const double r = p.r(), sin_phi = p.z() / r, lambda = std::atan2(p.y(), p.x());
  double v = 0;
  for (int n = 2; n <= 15; ++n) {
    for (int m = first_order; m <= (first_order == 0 ? 0 : n); ++m) {
      v += kSpheroid.mu / r * std::pow(g.radius / r, n) * NormalisedLegendre(n, m, sin_phi) *
           (g.C(n, m) * std::cos(m * lambda) + g.S(n, m) * std::sin(m * lambda));
    }
  }
  return v;
}

// What the intermediate orbit holds: the field of a complex point mass at c (sigma + i) on the
// axis (its real part), beyond the central term.
double IntermediatePotential(const Point& p) {
  const Complex dz = p.z() - kSpheroid.c * Complex(kSpheroid.sigma, 1.0);
  const Complex d = std::sqrt(p.Rho() * p.Rho() + dz * dz);
  return kSpheroid.mu * std::real(Complex(1.0, kSpheroid.sigma) / d) - kSpheroid.mu / p.r();
}

double SumHarmonic(const std::vector<ParsedHarmonic>& lines, const Point& p) {
  double sum = 0;
  for (const ParsedHarmonic& l : lines) {
    const Complex order = p.Order(l.order);
    sum += (l.cv * order.real() + l.sv * order.imag()) * std::pow(kSpheroid.radius / p.xi, l.u) *
           std::pow(p.eta, l.v);
  }
  return sum;
}

// J times the potential of a series list at a point and a time, as the reader combines it.
double SumSeries(const std::vector<ParsedBlock>& blocks, const Point& p, const Angles& angles) {
  double sum = 0;
  const double R = kSpheroid.radius;
  for (const ParsedBlock& block : blocks) {
    double shape = 0;
    for (const ParsedShape& s : block.first) {
      shape +=
          s.value * std::pow(s.a >= 0 ? p.xi / R : R / p.xi, std::abs(s.a)) * std::pow(p.eta, s.b);
    }
    for (const ParsedShape& s : block.second) {
      shape += 0.3 * s.value * std::pow(R / p.xi, std::abs(s.a)) * std::pow(p.eta, s.b);
    }
    Complex q = 0;
    for (const ParsedTerm& t : block.terms) {
      double arg = 0;
      for (int a = 0; a < 5; ++a) arg += t.j[a] * angles[a];
      const bool constant = t.j == std::array<int, 5>{};
      const Complex plus = std::polar(1.0, arg);
      // 'C': r1 = 2 Re q(-j), r2 = 2 Re q(j); 'S': r1 = -2 Im q(j), r2 = 2 Im q(-j).
      if (block.letter == 'C') {
        q += constant ? t.r2 : 0.5 * (t.r2 * plus + t.r1 * std::conj(plus));
      } else {
        q +=
            constant ? Complex(0, t.r2) : Complex(0, 0.5) * (-t.r1 * plus + t.r2 * std::conj(plus));
      }
    }
    sum += std::real(q * p.Order(block.m)) * shape;
  }
  return sum;
}

struct Vec {
  double x, y, z;
};
Vec Direction(const BodyPosition& body) {
  return {body.w.real(), body.w.imag(), body.s};
}
double CosAngle(const Point& p, const BodyPosition& body) {
  const Vec u = Direction(body);
  return (p.x() * u.x + p.y() * u.y + p.z() * u.z) / p.r();
}

constexpr double kGmMoon = 4.9028001e12, kGmSun = 1.32712440041e20;

// The direct tide of a body and the solid tide the theory applies with Love numbers 0.3, 0.093.
double LuniSolarPotential(const Point& p, const Angles& angles) {
  double v = 0;
  const double r = p.r(), R = kSpheroid.radius;
  for (const auto& [gm, body] : {std::pair{kGmMoon, MoonPosition(Models().moon, angles)},
                                 std::pair{kGmSun, SunPosition(angles)}}) {
    const double c = CosAngle(p, body), d = body.d;
    for (int n = 2; n <= 4; ++n) v += gm / d * std::pow(r / d, n) * Legendre(n, c);
    v += 0.3 * gm / d * std::pow(R / d, 2) * std::pow(R / r, 3) * Legendre(2, c);
    v += 0.093 * gm / d * std::pow(R / d, 3) * std::pow(R / r, 4) * Legendre(3, c);
  }
  return v;
}

// Earth-fixed longitude of a point at a sidereal angle.
constexpr double kSiderealAngle = 1.234;

// A tidal wave's argument from its Doodson multipliers (s = L, h = L - D, p = L - l, N' = F - L,
// ps = L - D - l', tau = sidereal angle + pi - s).
double TidalArgument(const DoodsonMultipliers& n, const Angles& a) {
  const auto [L, l, lp, F, D] = a;
  const double tau = kSiderealAngle + std::numbers::pi - L;
  return n[0] * tau + n[1] * L + n[2] * (L - D) + n[3] * (L - l) + n[4] * (F - L) +
         n[5] * (L - D - lp);
}

// Potential of changes of the normalised coefficients of degree n, order m, at a point.
double StokesPotential(const Point& p, int n, int m, double dc, double ds) {
  const double r = p.r(), lambda = std::atan2(p.y(), p.x()) - kSiderealAngle;
  return kSpheroid.mu / r * std::pow(kSpheroid.radius / r, n) *
         NormalisedLegendre(n, m, p.z() / r) *
         (dc * std::cos(m * lambda) + ds * std::sin(m * lambda));
}

double SolidTidePotential(const Point& p, const Angles& angles) {
  const std::array<Complex, 3> love = {Complex(0.30190, 0), Complex(0.29830, -0.00144),
                                       Complex(0.30102, -0.00130)};
  double v = 0;
  const double r = p.r(), R = kSpheroid.radius;
  const Complex xy(p.x(), p.y());
  for (const auto& [gm, body] : {std::pair{kGmMoon, MoonPosition(Models().moon, angles)},
                                 std::pair{kGmSun, SunPosition(angles)}}) {
    for (int m = 0; m <= 2; ++m) {
      // Order m of P2(cos psi) by the addition theorem, from the normalised functions.
      const Complex body_part = NormalisedLegendre(2, m, body.s) *
                                std::pow(std::conj(body.w) / std::sqrt(1 - body.s * body.s), m);
      const Complex point_part =
          NormalisedLegendre(2, m, p.z() / r) * std::pow(xy / std::abs(xy), m);
      v += std::real((love[m] - 0.3) * gm / body.d * std::pow(R / body.d, 2) * std::pow(R / r, 3) *
                     body_part * point_part) /
           5.0;
    }
  }
  for (const SolidTideCorrection& w : Models().solid) {
    const double theta = TidalArgument(w.doodson, angles);
    const double ip = w.ip * 1e-12, op = w.op * 1e-12;
    double dc = 0, ds = 0;
    if (w.m == 0) dc = ip * std::cos(theta) - op * std::sin(theta);
    if (w.m == 1) {
      dc = ip * std::sin(theta) + op * std::cos(theta);
      ds = ip * std::cos(theta) - op * std::sin(theta);
    }
    if (w.m == 2) {
      dc = ip * std::cos(theta);
      ds = -ip * std::sin(theta);
    }
    v += StokesPotential(p, 2, w.m, dc, ds);
  }
  return v;
}

// The prograde ocean waves of degrees 2-4, orders 0-2, whose sidereal angle cancels.
double OceanTidePotential(const Point& p, const Angles& angles) {
  double v = 0;
  for (const OceanWave& w : Models().ocean) {
    if (w.n > 4 || w.m > 2 || w.doodson[0] != w.m || w.name == "Om1" || w.name == "Om2") continue;
    const double theta = TidalArgument(w.doodson, angles);
    const double c = w.c_plus * 1e-11, s = w.s_plus * 1e-11;
    const double dc = c * std::cos(theta) + s * std::sin(theta);
    const double ds = w.m == 0 ? 0.0 : s * std::cos(theta) - c * std::sin(theta);
    v += StokesPotential(p, w.n, w.m, dc, ds);
  }
  return v;
}

// The Moon pulling at the Earth's J2 accelerates the frame by a uniform field.
double BulgePotential(const Point& p, const Angles& angles) {
  const BodyPosition moon = MoonPosition(Models().moon, angles);
  const double j2 = -Models().gravity.C(2, 0) * std::sqrt(5.0);
  const double f = 1.5 * j2 * kGmMoon * std::pow(kSpheroid.radius, 2) / std::pow(moon.d, 4);
  const Vec u = Direction(moon);
  return f * ((5 * moon.s * moon.s - 1) * (p.x() * u.x + p.y() * u.y + p.z() * u.z) -
              2 * moon.s * p.z());
}

// Radiation pressure on 0.001 m^2/kg, pushing away from the Sun.
double PressurePotential(const Point& p, const Angles& angles) {
  const BodyPosition sun = SunPosition(angles);
  const double f = -4.56e-9 * std::pow(1.495978707e11 / sun.d, 2);
  const Vec u = Direction(sun);
  return f * (p.x() * u.x + p.y() * u.y + p.z() * u.z);
}

// --- Tests ---

TEST(CoefficientLists, MeetThePublishedSpotValues) {
  SKIP_WITHOUT_MODELS();
  std::map<std::string, std::string> texts;
  for (const ListFile& f : Fresh().files) texts[f.name] = f.text;

  const auto zonal = ParseHarmonic(texts["ZON.PGM"]);
  const auto tesseral = ParseHarmonic(texts["TES.PGM"]);
  EXPECT_EQ(zonal.size(), 70u);
  EXPECT_EQ(tesseral.size(), 371u);
  auto find = [](const std::vector<ParsedHarmonic>& lines, int order, int u, int v) {
    for (const auto& l : lines) {
      if (l.order == order && l.u == u && l.v == v) return l;
    }
    return ParsedHarmonic{-1, 0, 0, 0, 0};
  };
  EXPECT_NEAR(find(zonal, 0, 2, 1).cv, 5.64257255e12, 0.6e4);
  EXPECT_NEAR(find(tesseral, 1, 2, 0).cv, -8.36355431e15, 0.6e7);
  EXPECT_NEAR(find(tesseral, 1, 2, 0).sv, -1.02236369e15, 0.6e7);

  auto term = [](const std::vector<ParsedBlock>& blocks, int n, int m, char letter,
                 std::array<int, 5> j) {
    for (const auto& b : blocks) {
      if (b.n != n || b.m != m || b.letter != letter) continue;
      for (const auto& t : b.terms) {
        if (t.j == j) return t;
      }
    }
    return ParsedTerm{};
  };
  const auto lus = ParseSeries(texts["LUS.PGM"]);
  const ParsedTerm semidiurnal = term(lus, 2, 2, 'C', {2, 0, 0, 0, 0});
  EXPECT_NEAR(semidiurnal.r1, 6.487e13, 0.0005e13);
  EXPECT_NEAR(semidiurnal.r2, 1.200e11, 0.0005e11);
  const ParsedTerm sun = term(ParseSeries(texts["PRES.PGM"]), 1, 1, 'C', {1, 0, 0, 0, -1});
  EXPECT_NEAR(sun.r1, -2.268e12, 0.0005e12);
  EXPECT_NEAR(sun.r2, -9.76e10, 0.005e10);
  // The cut of the recipe gives a list of about 600 lines.
  const std::size_t lus_lines = Lines(texts["LUS.PGM"]).size();
  EXPECT_GT(lus_lines, 550u);
  EXPECT_LT(lus_lines, 650u);
}

TEST(CoefficientLists, MoonAndSunMatchPublishedExamples) {
  SKIP_WITHOUT_MODELS();
  // Moon, 1992 April 12 0h TD (Meeus, example 47.a): lambda 133.162655, beta -3.229126 deg,
  // distance 368409.7 km. Its terms in A1, A2, A3 (+0.003993 and -0.000544 deg there) are
  // left out here, and E differs by 7e-4 from its value on that date.
  const Angles angles = {134.290182 * kDegree, 5.150833 * kDegree, 97.643514 * kDegree,
                         219.889721 * kDegree, 113.842304 * kDegree};
  const auto [lon, lat, dist] = MoonEcliptic(Models().moon, angles);
  EXPECT_NEAR(lon / kDegree, 133.162655 - 0.003993, 3e-4);
  EXPECT_NEAR(lat / kDegree, -3.229126 + 0.000544, 3e-4);
  EXPECT_NEAR(dist, 368409.7e3, 1e3);

  // Sun, 1992 October 13 0h TD (Meeus, example 25.a): mean longitude 201.80720, mean anomaly
  // 278.99397 deg; true longitude 199.90988 deg (to the mean equinox of date), distance 0.99766 au.
  const Angles sun_angles = {201.80720 * kDegree, 0, 278.99397 * kDegree, 0, 0};
  const BodyPosition sun = SunPosition(sun_angles);
  const double eps = ListObliquity();
  const double y_ecliptic = std::cos(eps) * sun.w.imag() + std::sin(eps) * sun.s;
  const double longitude = std::atan2(y_ecliptic, sun.w.real()) / kDegree + 360.0;
  EXPECT_NEAR(longitude, 199.90988, 2e-3);
  EXPECT_NEAR(sun.d / 1.495978707e11, 0.99766, 2e-5);
}

// Each committed list, summed at a few points and times, against its defining potential. The
// allowance is what the list's cut leaves out: a number of terms at the cut, each times its
// table powers at the point (J times potential, m^4/s^2).
struct ReadBackCase {
  const char* list;
  double (*potential)(const Point&, const Angles&);
  double (*unit)(const Point&);
  double bound;  // in units
};

double ZonalPotential(const Point& p, const Angles&) {
  return EarthPotential(p, 0) - IntermediatePotential(p);
}
double TesseralPotential(const Point& p, const Angles&) {
  return EarthPotential(p, 1);
}

// The harmonic lists stop at (R/xi)^14: degree 15 keeps only its leading term, and what it
// loses is about kappa times the degree-15 field. The unit is that loss.
double DegreeFifteen(const Point& p, int first_order) {
  const GravityField& g = Models().gravity;
  double sum = 0;
  for (int m = first_order; m <= (first_order == 0 ? 0 : 15); ++m) {
    sum += g.C(15, m) * g.C(15, m) + g.S(15, m) * g.S(15, m);
  }
  return p.J() * kSpheroid.kappa() * kSpheroid.mu / p.r() * std::pow(g.radius / p.r(), 15) *
         std::sqrt(31.0 * sum);
}
double ZonalUnit(const Point& p) {
  return DegreeFifteen(p, 0) + 1e-9 * kSpheroid.mu * p.xi;
}
double TesseralUnit(const Point& p) {
  return DegreeFifteen(p, 1) + 1e-9 * kSpheroid.mu * p.xi;
}

const double kQ0 = kGmMoon * std::pow(kSpheroid.radius, 4) / std::pow(3.85e8, 3);
double LuniSolarUnit(const Point& p) {
  return 1e-4 * kQ0 * std::pow(p.xi / kSpheroid.radius, 4);
}
double TideUnit(const Point& p) {
  return 1e-3 * kQ0 * kSpheroid.radius / p.xi;
}
double BulgeUnit(const Point& p) {
  return 2e-12 * std::pow(p.xi, 3);
}
double PressureUnit(const Point& p) {
  return 2e-3 * 4.56e-9 * std::pow(p.xi, 3);
}

class ReadBack : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, SumsToTheDefiningPotential) {
  SKIP_WITHOUT_MODELS();
  const ReadBackCase& c = GetParam();
  const std::string& text = Committed(c.list);
  ASSERT_FALSE(text.empty()) << c.list << " is not committed";
  const bool harmonic = std::string(c.list) == "ZON.PGM" || std::string(c.list) == "TES.PGM";
  const auto harmonic_lines = harmonic ? ParseHarmonic(text) : std::vector<ParsedHarmonic>{};
  const auto blocks = harmonic ? std::vector<ParsedBlock>{} : ParseSeries(text);
  double worst = 0, signal = 0;
  for (const Point& p : kPoints) {
    for (const Angles& t : kTimes) {
      const double list = harmonic ? SumHarmonic(harmonic_lines, p) : SumSeries(blocks, p, t);
      const double direct = p.J() * c.potential(p, t);
      const double error = std::abs(list - direct) / c.unit(p);
      worst = std::max(worst, error);
      signal = std::max(signal, std::abs(direct) / c.unit(p));
      EXPECT_LT(error, c.bound) << c.list << " at xi " << p.xi << ", eta " << p.eta << ": list "
                                << list << ", formula " << direct;
      if (harmonic) break;  // no time in the Earth's field
    }
  }
  std::printf("%s: worst error %.2e units, signal up to %.2e units\n", c.list, worst, signal);
}

INSTANTIATE_TEST_SUITE_P(
    CommittedLists, ReadBack,
    testing::Values(ReadBackCase{"ZON.PGM", ZonalPotential, ZonalUnit, 1.0},
                    ReadBackCase{"TES.PGM", TesseralPotential, TesseralUnit, 1.0},
                    ReadBackCase{"LUS.PGM", LuniSolarPotential, LuniSolarUnit, 10.0},
                    ReadBackCase{"TITU.PGM", SolidTidePotential, TideUnit, 3.0},
                    ReadBackCase{"TIOC.PGM", OceanTidePotential, TideUnit, 3.0},
                    ReadBackCase{"NonDirPt.PGM", BulgePotential, BulgeUnit, 3.0},
                    ReadBackCase{"PRES.PGM", PressurePotential, PressureUnit, 2.0}),
    [](const testing::TestParamInfo<ReadBackCase>& param) {
      std::string name = param.param.list;
      return name.substr(0, name.find('.'));
    });

// The committed lists are what the derivation writes, to the rounding of their fields.
TEST(CoefficientLists, CommittedListsAreAFreshDerivation) {
  SKIP_WITHOUT_MODELS();
  ASSERT_EQ(Fresh().files.size(), 9u);
  for (const ListFile& fresh : Fresh().files) {
    const auto expected = Lines(fresh.text);
    const auto committed = Lines(Committed(fresh.name));
    ASSERT_EQ(committed.size(), expected.size()) << fresh.name;
    EXPECT_EQ(committed[0], expected[0]) << fresh.name;
    for (std::size_t i = 1; i < expected.size(); ++i) {
      std::istringstream a(committed[i]), b(expected[i]);
      std::string x, y;
      // Compare the numbers field by field where the layout puts blanks between them; elsewhere
      // (3-column integers run together) the texts must agree exactly.
      if (committed[i].size() != expected[i].size()) {
        ADD_FAILURE() << fresh.name << " line " << i + 1 << " differs in length";
        continue;
      }
      for (std::size_t col = 0; col < expected[i].size();) {
        if (expected[i][col] == ' ' || std::isdigit(static_cast<unsigned char>(expected[i][col])) ||
            expected[i][col] == '-') {
          // Find the next real field (one holding a point) or step a character.
          const std::size_t point = expected[i].find('.', col);
          if (point == std::string::npos) {
            EXPECT_EQ(committed[i].substr(col), expected[i].substr(col))
                << fresh.name << " line " << i + 1;
            break;
          }
          std::size_t start = expected[i].rfind(' ', point);
          start = start == std::string::npos ? 0 : start;
          EXPECT_EQ(committed[i].substr(col, start - col), expected[i].substr(col, start - col))
              << fresh.name << " line " << i + 1;
          std::size_t end = expected[i].find(' ', point);
          end = end == std::string::npos ? expected[i].size() : end;
          auto number = [&](const std::string& l) {
            std::string t = l.substr(start, end - start);
            for (char& ch : t) {
              if (ch == 'D') ch = 'E';
            }
            return std::stod(t);
          };
          const double u = number(committed[i]), v = number(expected[i]);
          EXPECT_LE(std::abs(u - v), 1e-7 * std::abs(v)) << fresh.name << " line " << i + 1;
          col = end;
        } else {
          ++col;
        }
      }
    }
  }
}

// A table that is missing or does not read as its layout says is named, and no list is written.
struct BrokenTable {
  const char* file;
  const char* find;  // text to replace; empty: remove the file
  const char* replace;
};

class BrokenModels : public testing::TestWithParam<BrokenTable> {};

TEST_P(BrokenModels, AreNamedAndLeaveNoList) {
  SKIP_WITHOUT_MODELS();
  const BrokenTable& c = GetParam();
  const fs::path root =
      fs::temp_directory_path() /
      ("zelmor-lists-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<std::uintptr_t>(&c)));
  fs::remove_all(root);
  fs::create_directories(root / "models");
  fs::create_directories(root / "out");
  for (const char* name : kModelFiles) fs::copy_file(kModels / name, root / "models" / name);
  const fs::path broken = root / "models" / c.file;
  if (std::string(c.find).empty()) {
    fs::remove(broken);
  } else {
    std::string text = ReadFile(broken);
    const std::size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.find).size(), c.replace);
    std::ofstream(broken, std::ios::binary) << text;
  }
  // An older list in the output stays as it was.
  std::ofstream(root / "out" / "ZON.PGM", std::ios::binary) << "old\r\n";
  try {
    MakeAndWriteLists(root / "models", root / "out");
    ADD_FAILURE() << "no error for " << c.file;
  } catch (const ModelError& error) {
    EXPECT_NE(std::string(error.what()).find(c.file), std::string::npos) << error.what();
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root / "out")) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"ZON.PGM"});
  EXPECT_EQ(ReadFile(root / "out" / "ZON.PGM"), "old\r\n");
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BrokenModels,
    testing::Values(BrokenTable{"gravity.txt", "", ""}, BrokenTable{"moon-series.txt", "", ""},
                    BrokenTable{"nutation-iau1980.txt", "", ""},
                    BrokenTable{"leap-seconds.txt", "", ""}, BrokenTable{"ocean-tides.txt", "", ""},
                    BrokenTable{"solid-tide-corrections.txt", "", ""},
                    BrokenTable{"gravity.txt", " 4  1 -5.3615", " 4  1 -5.3x15"},
                    BrokenTable{"gravity.txt", "# radius = 6378136.3", "# radius unknown"},
                    BrokenTable{"gravity.txt", "\n 9  4 ", "\n# 9  4 "},
                    BrokenTable{"moon-series.txt", " 2  0 -1  0  1274027", " 2  0 -1  1274027"},
                    BrokenTable{"nutation-iau1980.txt", "\n 0  1  0  1  0", "\n# 0  1  0  1  0"},
                    BrokenTable{"leap-seconds.txt", "57754 37", "50000 37"},
                    BrokenTable{"ocean-tides.txt", "056.554 Sa   2 0", "05X.554 Sa   2 0"},
                    BrokenTable{"solid-tide-corrections.txt", "470.9", "470,9"}));

// When one list cannot be written, none takes the place of the old one and no temporary is left.
TEST(CoefficientLists, WritesAllListsOrNone) {
  const fs::path root = fs::temp_directory_path() / "zelmor-lists-write";
  fs::remove_all(root);
  fs::create_directories(root / "B.PGM.new");  // the second list's temporary cannot be opened
  std::ofstream(root / "A.PGM", std::ios::binary) << "old\r\n";
  const std::vector<ListFile> files = {{"A.PGM", "a\r\n"}, {"B.PGM", "b\r\n"}};
  EXPECT_THROW(WriteLists(files, root), std::runtime_error);
  EXPECT_EQ(ReadFile(root / "A.PGM"), "old\r\n");
  EXPECT_FALSE(fs::exists(root / "A.PGM.new"));
  EXPECT_FALSE(fs::exists(root / "B.PGM"));
  fs::remove_all(root);

  fs::create_directories(root);
  WriteLists(files, root);
  EXPECT_EQ(ReadFile(root / "A.PGM"), "a\r\n");
  EXPECT_EQ(ReadFile(root / "B.PGM"), "b\r\n");
  fs::remove_all(root);
}

}  // namespace
}  // namespace zelmor::lists
