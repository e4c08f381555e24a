// make-samples ORBIT OUTPUT
//
// Makes the sample files of data/ from a simulated orbit (a file of Earth-fixed states, one line
// per epoch: MJD (UTC), x y z in metres, vx vy vz in metres per second; lines starting with '#'
// are comments). The simulation has UT1 = UTC and no polar motion. The samples are: the station
// tables, the satellite's elements in each element format, laser normal points and photographic
// positions as the station at Graz would have taken them, and an Earth rotation table.
//
// Everything here is computed anew from the orbit with textbook formulas, independently of the
// system's own models, so that a fit to the samples tests the system.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcsecond = kDegree / 3600.0;
constexpr double kLight = 299792458.0;
constexpr double kEarthRadius = 6378137.0;
constexpr double kMu = 3.986004418e14;
constexpr double kEarthRate = 7.2921151467e-5;

using Vec = std::array<double, 3>;

Vec Sub(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Norm(const Vec& a) {
  return std::sqrt(Dot(a, a));
}
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Rotations of the coordinate frame about the axes.
Vec R1(double a, const Vec& v) {
  return {v[0], std::cos(a) * v[1] + std::sin(a) * v[2], -std::sin(a) * v[1] + std::cos(a) * v[2]};
}
Vec R2(double a, const Vec& v) {
  return {std::cos(a) * v[0] - std::sin(a) * v[2], v[1], std::sin(a) * v[0] + std::cos(a) * v[2]};
}
Vec R3(double a, const Vec& v) {
  return {std::cos(a) * v[0] + std::sin(a) * v[1], -std::sin(a) * v[0] + std::cos(a) * v[1], v[2]};
}

// ---- the orbit ----

struct State {
  double mjd;
  Vec r, v;
};

std::vector<State> ReadOrbit(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<State> states;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    State st{};
    s >> st.mjd >> st.r[0] >> st.r[1] >> st.r[2] >> st.v[0] >> st.v[1] >> st.v[2];
    if (s) states.push_back(st);
  }
  if (states.size() < 20) throw std::runtime_error(path + " holds too few states");
  return states;
}

// Ten-point Lagrange interpolation of the Earth-fixed state.
State At(const std::vector<State>& orbit, double mjd) {
  const double step = orbit[1].mjd - orbit[0].mjd;
  long k = std::lround(std::floor((mjd - orbit[0].mjd) / step)) - 4;
  k = std::clamp<long>(k, 0, static_cast<long>(orbit.size()) - 10);
  State out{mjd, {0, 0, 0}, {0, 0, 0}};
  for (long i = k; i < k + 10; ++i) {
    double w = 1.0;
    for (long j = k; j < k + 10; ++j) {
      if (j != i) w *= (mjd - orbit[j].mjd) / (orbit[i].mjd - orbit[j].mjd);
    }
    for (int c = 0; c < 3; ++c) {
      out.r[c] += w * orbit[i].r[c];
      out.v[c] += w * orbit[i].v[c];
    }
  }
  return out;
}

// ---- Earth orientation: IAU 1976 precession, the leading nutation terms, 1982 sidereal time --

struct Nutation {
  double dpsi, deps, eps;
};

Nutation NutationAt(double mjd) {
  const double t = (mjd - 51544.5) / 36525.0;
  const double om = (125.04452 - 1934.136261 * t) * kDegree;
  const double ls = (280.4665 + 36000.7698 * t) * kDegree;
  const double lm = (218.3165 + 481267.8813 * t) * kDegree;
  Nutation n;
  n.dpsi = (-17.20 * std::sin(om) - 1.32 * std::sin(2 * ls) - 0.23 * std::sin(2 * lm) +
            0.21 * std::sin(2 * om)) *
           kArcsecond;
  n.deps = (9.20 * std::cos(om) + 0.57 * std::cos(2 * ls) + 0.10 * std::cos(2 * lm) -
            0.09 * std::cos(2 * om)) *
           kArcsecond;
  n.eps = (23.439291111 - 0.0130041667 * t) * kDegree;
  return n;
}

double ApparentSiderealAngle(double mjd) {
  const double d = mjd - 51544.5;
  const double t = d / 36525.0;
  double seconds = 67310.54841 + (876600.0 * 3600.0 + 8640184.812866) * t + 0.093104 * t * t -
                   6.2e-6 * t * t * t;
  double angle = std::fmod(seconds, 86400.0) / 86400.0 * 2 * kPi;
  const Nutation n = NutationAt(mjd);
  angle += n.dpsi * std::cos(n.eps);
  angle = std::fmod(angle, 2 * kPi);
  return angle < 0 ? angle + 2 * kPi : angle;
}

// Earth-fixed to the true equator and equinox of date.
Vec ToTrueOfDate(double mjd, const Vec& fixed) {
  return R3(-ApparentSiderealAngle(mjd), fixed);
}

// True equator and equinox of date to the mean equator and equinox of J2000.
Vec TrueOfDateToJ2000(double mjd, Vec v) {
  const Nutation n = NutationAt(mjd);
  v = R1(-n.eps, R3(n.dpsi, R1(n.eps + n.deps, v)));  // inverse nutation
  const double t = (mjd - 51544.5) / 36525.0;
  const double zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t * t * t) * kArcsecond;
  const double z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t * t * t) * kArcsecond;
  const double theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t * t * t) * kArcsecond;
  return R3(zeta, R2(-theta, R3(z, v)));  // inverse precession
}

// The satellite's velocity in the true-of-date frame.
Vec InertialVelocity(const State& s) {
  const double th = ApparentSiderealAngle(s.mjd);
  const Vec v = R3(-th, s.v);
  const Vec r = R3(-th, s.r);
  return {v[0] - kEarthRate * r[1], v[1] + kEarthRate * r[0], v[2]};
}

// ---- the station ----

struct Site {
  int number;
  const char* name;
  Vec r;            // Earth-fixed, metres
  double lat;       // geodetic latitude, radians
  double height;    // metres
  int pressure;     // 0.1 mbar
  int temperature;  // 0.1 K
  int humidity;     // percent
};

// The laser and photographic station at Graz-Lustbuehel.
const Site kGraz = {7839, "Graz", {4194426.0, 1162694.0, 4647247.0}, 47.0671 * kDegree, 493.0, 9560,
                    2760, 70};

double ElevationSine(const Site& site, const Vec& sat_fixed) {
  const Vec rho = Sub(sat_fixed, site.r);
  const double lon = std::atan2(site.r[1], site.r[0]);
  const Vec up = {std::cos(site.lat) * std::cos(lon), std::cos(site.lat) * std::sin(lon),
                  std::sin(site.lat)};
  return Dot(rho, up) / Norm(rho);
}

// Marini and Murray's tropospheric delay of a laser range (metres), wavelength in micrometres.
double TroposphericDelay(const Site& site, double wavelength, double sin_elevation) {
  const double p = site.pressure * 0.1, temp = site.temperature * 0.1;
  const double tc = temp - 273.15;
  const double e0 = site.humidity / 100.0 * 6.11 * std::pow(10.0, 7.5 * tc / (237.3 + tc));
  const double k = 1.163 - 0.00968 * std::cos(2 * site.lat) - 0.00104 * temp + 0.00001435 * p;
  const double a = 0.002357 * p + 0.000141 * e0;
  const double b = 1.084e-8 * p * temp * k + 4.734e-8 * p * p / temp * 2.0 / (3.0 - 1.0 / k);
  const double f_lambda =
      0.9650 + 0.0164 / (wavelength * wavelength) + 0.000228 / std::pow(wavelength, 4.0);
  const double f_site = 1.0 - 0.0026 * std::cos(2 * site.lat) - 0.00031 * site.height / 1000.0;
  return f_lambda / f_site * (a + b) / (sin_elevation + (b / (a + b)) / (sin_elevation + 0.01));
}

// The Sun's direction, true of date to about 0.01 degree.
Vec SunDirection(double mjd) {
  const double n = mjd - 51544.5;
  const double l = (280.460 + 0.9856474 * n) * kDegree;
  const double g = (357.528 + 0.9856003 * n) * kDegree;
  const double lambda = l + (1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kDegree;
  const double eps = (23.439 - 0.0000004 * n) * kDegree;
  return {std::cos(lambda), std::cos(eps) * std::sin(lambda), std::sin(eps) * std::sin(lambda)};
}

// ---- calendar and formatting ----

struct Civil {
  int year, month, day, hour, minute;
  double seconds;
  int day_of_year;
};

Civil CivilOf(double mjd) {
  const long days = static_cast<long>(std::floor(mjd));
  double fraction = (mjd - static_cast<double>(days)) * 86400.0;
  // Fliegel and Van Flandern's algorithm from the Julian day number.
  long l = days + 2400001 + 68569;
  const long n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  const long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const long j = 80 * l / 2447;
  Civil c{};
  c.day = static_cast<int>(l - 2447 * j / 80);
  l = j / 11;
  c.month = static_cast<int>(j + 2 - 12 * l);
  c.year = static_cast<int>(100 * (n - 49) + i + l);
  c.hour = static_cast<int>(fraction / 3600.0);
  fraction -= c.hour * 3600.0;
  c.minute = static_cast<int>(fraction / 60.0);
  c.seconds = fraction - c.minute * 60.0;
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
  c.day_of_year = kBefore[c.month - 1] + c.day + (leap && c.month > 2 ? 1 : 0);
  return c;
}

std::string Format(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Hours or degrees, minutes and seconds with `decimals` decimals, carried correctly.
std::string Sexagesimal(double value, int decimals, bool sign) {
  const double scale = std::pow(10.0, decimals);
  const bool negative = value < 0;
  const long long units = std::llround(std::fabs(value) * 3600.0 * scale);
  const long long whole = units / static_cast<long long>(3600 * scale);
  const long long rest = units % static_cast<long long>(3600 * scale);
  const long long minutes = rest / static_cast<long long>(60 * scale);
  const double seconds = static_cast<double>(rest % static_cast<long long>(60 * scale)) / scale;
  std::string out = sign ? std::string(1, negative ? '-' : '+') : std::string();
  return out + Format("%02lld %02lld %0*.*f", whole, minutes, decimals + 3, decimals, seconds);
}

class Output {
 public:
  explicit Output(std::string dir) : dir_(std::move(dir)) {}
  void Write(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    if (!out) throw std::runtime_error("cannot write " + name);
    std::printf("%-14s %5zu lines\n", name.c_str(), lines.size());
  }

 private:
  std::string dir_;
};

// ---- elements ----

struct Keplerian {
  double a, e, i, node, perigee, mean_anomaly;  // metres, radians
};

Keplerian Osculating(const Vec& r, const Vec& v) {
  const Vec h = Cross(r, v);
  const Vec nodal = {-h[1], h[0], 0.0};
  const double rn = Norm(r), vv = Dot(v, v);
  Keplerian k{};
  k.a = 1.0 / (2.0 / rn - vv / kMu);
  const Vec ev = Sub(
      Vec{r[0] * (vv / kMu - 1.0 / rn), r[1] * (vv / kMu - 1.0 / rn), r[2] * (vv / kMu - 1.0 / rn)},
      Vec{v[0] * Dot(r, v) / kMu, v[1] * Dot(r, v) / kMu, v[2] * Dot(r, v) / kMu});
  k.e = Norm(ev);
  k.i = std::acos(h[2] / Norm(h));
  k.node = std::atan2(nodal[1], nodal[0]);
  if (k.node < 0) k.node += 2 * kPi;
  k.perigee = std::acos(std::clamp(Dot(nodal, ev) / (Norm(nodal) * k.e), -1.0, 1.0));
  if (ev[2] < 0) k.perigee = 2 * kPi - k.perigee;
  double nu = std::acos(std::clamp(Dot(ev, r) / (k.e * rn), -1.0, 1.0));
  if (Dot(r, v) < 0) nu = 2 * kPi - nu;
  const double ecc = 2 * std::atan(std::sqrt((1 - k.e) / (1 + k.e)) * std::tan(nu / 2));
  k.mean_anomaly = std::fmod(ecc - k.e * std::sin(ecc) + 4 * kPi, 2 * kPi);
  return k;
}

// The ascending-node passages of the orbit: z changes sign upward (z is the same in the
// Earth-fixed and the true-of-date frame when there is no polar motion).
std::vector<double> NodePassages(const std::vector<State>& orbit) {
  std::vector<double> times;
  for (std::size_t k = 1; k < orbit.size(); ++k) {
    if (orbit[k - 1].r[2] < 0 && orbit[k].r[2] >= 0) {
      double t = orbit[k - 1].mjd;
      for (int it = 0; it < 6; ++it) {
        const State s = At(orbit, t);
        t -= s.r[2] / s.v[2] / 86400.0;
      }
      times.push_back(t);
    }
  }
  return times;
}

std::string Cat(double value, const char* format) {
  return Format(format, value);
}

// A catalogue block: the name and eight value lines.
std::vector<std::string> Block(const std::string& name, const std::vector<std::string>& values) {
  std::vector<std::string> lines = {name};
  lines.insert(lines.end(), values.begin(), values.end());
  return lines;
}

int TleChecksum(const std::string& line) {
  int sum = 0;
  for (char c : line) {
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') sum += 1;
  }
  return sum % 10;
}

struct MeanSet {
  double epoch, perigee, node, inclination, e, mean_anomaly, motion, acceleration;
};

MeanSet ReadMeanSet(const std::string& path) {
  std::ifstream in(path);
  std::string name;
  std::getline(in, name);
  MeanSet m{};
  in >> m.epoch >> m.perigee >> m.node >> m.inclination >> m.e >> m.mean_anomaly >> m.motion >>
      m.acceleration;
  if (!in) throw std::runtime_error("cannot read the mean elements " + path);
  return m;
}

// What every sample file is made from: the simulated orbit, its mean elements, the folder and
// the station, number and name of the sample satellite.
struct Sample {
  const std::vector<State>& orbit;
  MeanSet mean;
  const Output& out;
  const Site& site;
  int number;
  std::string name;
  double first;
};

// Stations: the photographic table and the laser table.
void WriteStations(const Sample& sample) {
  const Output& out = sample.out;
  const Site& site = sample.site;
  out.Write("StatAD.Pgm", {"  station coordinates in metr",
                           Format("%7d%20.3f%20.3f%20.3f 0  %10s   0  0  0", site.number, site.r[0],
                                  site.r[1], site.r[2], site.name)});
  out.Write("StnDoi.Pgm",
            {"station   X, Y, Z in metres",
             Format(" %4d %15.3f %15.3f %15.3f", site.number, site.r[0], site.r[1], site.r[2])});
}

// SAO mean elements, as they stand.
void WriteMeanElements(const Sample& sample) {
  const MeanSet& mean = sample.mean;
  const Output& out = sample.out;
  const int number = sample.number;
  const std::string& name = sample.name;
  out.Write("SAO.Elm",
            Block(name, {Cat(mean.epoch, "   %.5f"), Cat(mean.perigee, "    %.6f"),
                         Cat(mean.node, "    %.6f"), Cat(mean.inclination, "    %.6f"),
                         Cat(mean.e, "    %.7f"), Cat(mean.mean_anomaly, "    %.7f"),
                         Cat(mean.motion, "   %.8f"), Cat(mean.acceleration, "    %.1e")}));

  // The two-line set of the same mean elements.
  const Civil epoch = CivilOf(mean.epoch);
  const double day = epoch.day_of_year + (mean.epoch - std::floor(mean.epoch));
  // The designator gives the laser target of the normal points: 00090C is 0009003.
  std::string l1 = Format("1 %05dU 00090C   %02d%012.8f  .00000000  00000-0  00000-0 0  999",
                          number, epoch.year % 100, day);
  std::string ecc = Format("%.7f", mean.e).substr(2);
  std::string l2 = Format("2 %05d %8.4f %8.4f %s %8.4f %8.4f %11.8f    1", number, mean.inclination,
                          mean.node, ecc.c_str(), mean.perigee,
                          std::fmod(mean.mean_anomaly * 360.0 + 360.0, 360.0), mean.motion);
  l1 += std::to_string(TleChecksum(l1));
  l2 += std::to_string(TleChecksum(l2));
  out.Write("sample.tle", {name, l1, l2});
}

// Osculating and draconic sets at the first ascending node of the second day.
void WriteNodeSets(const Sample& sample) {
  const std::vector<State>& orbit = sample.orbit;
  const Output& out = sample.out;
  const int number = sample.number;
  const std::string& name = sample.name;
  const double first = sample.first;
  const std::vector<double> nodes = NodePassages(orbit);
  std::size_t n0 = 0;
  while (n0 + 2 < nodes.size() && nodes[n0] < first + 1.0) ++n0;
  const State at_node = At(orbit, nodes[n0]);
  const Keplerian k = Osculating(ToTrueOfDate(at_node.mjd, at_node.r), InertialVelocity(at_node));
  // Draconic period and its change from the node passages that follow.
  const double p1 = nodes[n0 + 1] - nodes[n0];
  const double revolutions = static_cast<double>(nodes.size() - 1 - n0);
  const double p_last = (nodes.back() - nodes[n0]) / revolutions;
  const double period_change = (p_last - p1) / (revolutions / 2.0) * 1440.0;  // min per rev
  const Civil node_utc = CivilOf(at_node.mjd);
  const Civil node_msk = CivilOf(at_node.mjd + 3.0 / 24.0);
  auto date = [](const Civil& c) {
    return Format("  %02d %2d  %02d", c.day, c.month, c.year % 100);
  };
  auto time = [](const Civil& c) {
    return Format("  %2d %2d  %5.2f", c.hour, c.minute, c.seconds);
  };
  out.Write("KOCMOC.Elm",
            Block(name, {date(node_msk), time(node_msk), Cat(period_change, "    %.3e"),
                         Cat(k.a / 1000.0, "   %.3f"), Cat(k.e, "    %.6f"),
                         Cat(k.i / kDegree, "    %.3f"), Cat(k.node / kDegree, "    %.3f"),
                         Cat(k.perigee / kDegree, "    %.3f")}));
  out.Write(
      "sample.kdr",
      Block(name, {date(node_utc), time(node_utc), Cat(p1 * 1440.0, "    %.5f"),
                   Cat(period_change, "    %.4e"), Cat(k.i / kDegree, "    %.3f"),
                   Cat(k.node / kDegree, "    %.3f"), Cat(k.e * std::cos(k.perigee), "    %.7f"),
                   Cat(k.e * std::sin(k.perigee), "    %.7f")}));

  // A special-object line: number, two free fields, date and time (UTC), three free fields,
  // axis (km), eccentricity, inclination, node and perigee (degrees), four free fields.
  {
    const std::vector<std::string> fields = {
        Format("%5d", number),
        "sample",
        "simulated",
        Format("%02d%02d%02d", node_utc.day, node_utc.month, node_utc.year % 100),
        Format("%02d%02d%05.2f", node_utc.hour, node_utc.minute, node_utc.seconds),
        "0",
        "0",
        "0",
        Format("%9.3f", k.a / 1000.0),
        Format("%8.6f", k.e),
        Format("%7.3f", k.i / kDegree),
        Format("%7.3f", k.node / kDegree),
        Format("%7.3f", k.perigee / kDegree),
        "0",
        "0",
        "0",
        "end"};
    std::string line;
    for (std::size_t f = 0; f < fields.size(); ++f) line += (f ? "!" : "") + fields[f];
    line.resize(130, ' ');
    out.Write("objects.lst", {line});
  }
}

// Initial vectors every three hours over the first day.
void WriteInitialVectors(const Sample& sample) {
  const std::vector<State>& orbit = sample.orbit;
  const Output& out = sample.out;
  const int number = sample.number;
  const double first = sample.first;
  std::vector<std::string> lines;
  for (int h = 0; h <= 24; h += 3) {
    const State s = At(orbit, first + h / 24.0);
    const Civil c = CivilOf(s.mjd + 1e-9);
    lines.push_back(Format(" %4d %2d %2d %2d %2d %4.1f%18.6f%18.6f%18.6f", c.year, c.month, c.day,
                           c.hour, c.minute, 0.0, s.r[0], s.r[1], s.r[2]));
    lines.push_back(Format(" %4d     1     1%23.9f%18.9f%18.9f", number, s.v[0], s.v[1], s.v[2]));
  }
  out.Write("sample.irv", lines);
}

// Laser normal points every two minutes above 15 degrees over the first three days.
void WriteLaserPoints(const Sample& sample) {
  const std::vector<State>& orbit = sample.orbit;
  const Output& out = sample.out;
  const Site& site = sample.site;
  const int number = sample.number;
  const double first = sample.first;
  const double wavelength = 0.5321;
  std::vector<std::string> lines;
  int block_day = -1;
  double last = -1.0;
  for (double t = first; t < first + 3.0; t += 120.0 / 86400.0) {
    const State s = At(orbit, t);
    const double sin_el = ElevationSine(site, s.r);
    if (sin_el < std::sin(15.0 * kDegree)) continue;
    // Light time in the true-of-date frame: up to the satellite at t, back down.
    const Vec sat = ToTrueOfDate(t, s.r);
    double up = Norm(Sub(s.r, site.r)) / kLight, down = up;
    for (int it = 0; it < 3; ++it) {
      up = Norm(Sub(sat, ToTrueOfDate(t - up / 86400.0, site.r))) / kLight;
      down = Norm(Sub(sat, ToTrueOfDate(t + down / 86400.0, site.r))) / kLight;
    }
    const double one_way = 0.5 * (up + down) + TroposphericDelay(site, wavelength, sin_el) / kLight;
    const double fire = (t - std::floor(t)) * 86400.0 - one_way;
    if (fire < 0) continue;  // fired the day before
    const Civil c = CivilOf(t);
    if (c.day_of_year != block_day || t - last > 0.02) {
      lines.push_back("99999");
      lines.push_back(Format("%07d%02d%03d%04d0100%04d000000000000000000000", number, c.year % 100,
                             c.day_of_year, site.number,
                             static_cast<int>(std::lround(wavelength * 10000.0))));
      block_day = c.day_of_year;
    }
    last = t;
    const long long tenth_us = std::llround(fire * 1e7);
    const long long tof_ps = std::llround(2.0 * one_way * 1e12);
    lines.push_back(Format("%06lld%06lld%06lld%06lld%07d%05d%04d%03d%011d", tenth_us / 1000000,
                           tenth_us % 1000000, tof_ps / 1000000, tof_ps % 1000000, 20,
                           site.pressure, site.temperature, site.humidity, 60));
  }
  out.Write("laser.obs", lines);
}

// Photographic positions (J2000) every minute while the station is dark, the satellite
// sunlit and above 20 degrees, over the first three days.
void WritePhotographicPositions(const Sample& sample) {
  const std::vector<State>& orbit = sample.orbit;
  const Output& out = sample.out;
  const Site& site = sample.site;
  const double first = sample.first;
  std::vector<std::string> lines = {"J2000"};
  for (double t = first; t < first + 3.0; t += 60.0 / 86400.0) {
    const State s = At(orbit, t);
    if (ElevationSine(site, s.r) < std::sin(20.0 * kDegree)) continue;
    const Vec sun = SunDirection(t);
    const Vec station = ToTrueOfDate(t, site.r);
    if (Dot(sun, station) / Norm(station) > std::sin(-10.0 * kDegree)) continue;
    const Vec sat_now = ToTrueOfDate(t, s.r);
    const double along = Dot(sat_now, sun);
    const Vec across = Sub(sat_now, Vec{along * sun[0], along * sun[1], along * sun[2]});
    if (along < 0 && Norm(across) < kEarthRadius) continue;  // in the Earth's shadow
    // The direction of the light that reaches the station at t.
    double tau = Norm(Sub(s.r, site.r)) / kLight;
    Vec rho{};
    for (int it = 0; it < 3; ++it) {
      const State emitted = At(orbit, t - tau / 86400.0);
      rho = Sub(ToTrueOfDate(emitted.mjd, emitted.r), station);
      tau = Norm(rho) / kLight;
    }
    const Vec j = TrueOfDateToJ2000(t, rho);
    double ra = std::atan2(j[1], j[0]);
    if (ra < 0) ra += 2 * kPi;
    const double dec = std::asin(j[2] / Norm(j));
    const Civil c = CivilOf(t);
    lines.push_back(Format("%4d %02d %02d %4d  ", site.number, c.day, c.month, c.year) +
                    Sexagesimal(c.hour + (c.minute + c.seconds / 60.0) / 60.0, 3, false) + "  " +
                    Sexagesimal(ra / kPi * 12.0, 3, false) + "  " +
                    Sexagesimal(dec / kDegree, 2, true));
  }
  out.Write("photo.obs", lines);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-samples ORBIT MEAN-ELEMENTS OUTPUT-FOLDER\n");
    return 2;
  }
  try {
    const std::vector<State> orbit = ReadOrbit(argv[1]);
    const MeanSet mean = ReadMeanSet(argv[2]);
    const Output out(argv[3]);
    const Sample sample{orbit, mean, out, kGraz, 9003, "SAMPLE", orbit.front().mjd};
    WriteStations(sample);
    WriteMeanElements(sample);
    WriteNodeSets(sample);
    WriteInitialVectors(sample);
    WriteLaserPoints(sample);
    WritePhotographicPositions(sample);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-samples: %s\n", error.what());
    return 1;
  }
}
