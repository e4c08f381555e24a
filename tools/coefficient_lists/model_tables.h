#pragma once
// The published model tables from which the coefficient lists are derived, as read from their
// text files. Each reader checks the layout and throws ModelError naming the file and line.

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmor::lists {

/// A model table that is missing or does not read as its layout says. The message names the file.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Spherical-harmonic gravity field, fully normalised (4 pi, no Condon-Shortley phase).
struct GravityField {
  double gm = 0;      ///< m^3/s^2
  double radius = 0;  ///< m
  int max_degree = 0;
  std::vector<double> c, s;  ///< index Index(n, m)

  static int Index(int n, int m) { return n * (n + 1) / 2 + m; }
  double C(int n, int m) const { return c[Index(n, m)]; }
  double S(int n, int m) const { return s[Index(n, m)]; }
};

/// One row of the lunar series: multipliers of (D, l', l, F); lon, lat in 1e-6 degree, dist in m.
struct MoonTerm {
  int d, lp, l, f;
  double lon, lat, dist;
};

/// One row of the IAU 1980 nutation: multipliers of (l, l', F, D, Om); amplitudes in 1e-4 arcsec
/// and their rates in 1e-4 arcsec per Julian century.
struct NutationTerm {
  int l, lp, f, d, om;
  double a, a_rate, b, b_rate;
};

/// TAI - UTC in seconds from 0h UTC of the given Modified Julian Date.
struct LeapSecond {
  long mjd;
  double tai_minus_utc;
};

/// The six multipliers n1..n6 of a tidal argument theta = n1 tau + n2 s + n3 h + n4 p + n5 N' + n6
/// ps.
using DoodsonMultipliers = std::array<int, 6>;

/// One ocean wave in one normalised Stokes coefficient, amplitudes in units of 1e-11.
struct OceanWave {
  std::string name;
  DoodsonMultipliers doodson;
  int n, m;
  double c_plus, s_plus, c_minus, s_minus;
};

/// One frequency-dependent correction of the solid tide (degree 2), amplitudes in units of 1e-12.
struct SolidTideCorrection {
  int m;
  DoodsonMultipliers doodson;
  double ip, op;
};

struct ModelTables {
  GravityField gravity;
  std::vector<MoonTerm> moon;
  std::vector<NutationTerm> nutation;
  std::vector<LeapSecond> leap_seconds;
  std::vector<OceanWave> ocean;
  std::vector<SolidTideCorrection> solid;
};

// Readers of the single tables, given the path of the file.
GravityField ReadGravityField(const std::filesystem::path& file, int max_degree);
std::vector<MoonTerm> ReadMoonSeries(const std::filesystem::path& file);
std::vector<NutationTerm> ReadNutation(const std::filesystem::path& file);
std::vector<LeapSecond> ReadLeapSeconds(const std::filesystem::path& file);
std::vector<OceanWave> ReadOceanTides(const std::filesystem::path& file);
std::vector<SolidTideCorrection> ReadSolidTideCorrections(const std::filesystem::path& file);

/// The names of the tables within the folder of models.
inline constexpr std::array<const char*, 6> kModelFiles = {
    "gravity.txt",      "moon-series.txt", "nutation-iau1980.txt",
    "leap-seconds.txt", "ocean-tides.txt", "solid-tide-corrections.txt"};

/// Reads all six tables from the folder; gravity is read to the given degree.
ModelTables ReadModelTables(const std::filesystem::path& folder, int max_degree);

}  // namespace zelmor::lists
