#pragma once
// The coefficient lists of the theory, derived from the model tables: the harmonic lists of the
// Earth's field, the five series lists (Moon and Sun, the Moon on the Earth's bulge, solid and
// ocean tides, radiation pressure), the nutation and the table of leap seconds.

#include <filesystem>
#include <string>
#include <vector>

#include "coefficient_lists/luni_solar.h"
#include "coefficient_lists/model_tables.h"
#include "coefficient_lists/shapes.h"

namespace zelmor::lists {

/// One line (order, u, v, cv, sv) of a harmonic list: cv and sv in m^4/s^2 multiply
/// (R/xi)^u eta^v and the real or imaginary part of ((x + iy)/sqrt(xi^2 + c^2))^order.
struct HarmonicLine {
  int order, u, v;
  double cv, sv;
};

/// A shape line of a series block: power a of the alternate second-angle table (xi/R)^a for
/// a >= 0, of the second-angle table (R/xi)^|a| for a < 0 (or for every line of the second kind),
/// and power b of eta; value dimensionless.
struct ShapeLine {
  int a, b;
  double value;
};

/// A luni-solar term of a block: multipliers of (L, l, l', F, D), r1 and r2 in m^4/s^2, and the
/// rate of the argument in rad/s.
struct TermLine {
  Multipliers j;
  double r1, r2, rate;
};

/// One block of a series list: a shape of degree n and order m, and the terms that multiply it.
/// Letter 'C' holds the real parts of the series, 'S' the imaginary parts.
struct SeriesBlock {
  int n, m;
  char letter;
  std::vector<ShapeLine> first, second;
  std::vector<TermLine> terms;
};

/// Unnormalised coefficient = normalisation factor x fully normalised one.
double NormalisationFactor(int n, int m);

/// The zonal (order 0, after removing what the intermediate orbit holds) and tesseral lines of
/// the field to its degree, u <= 14 and v <= 15.
std::vector<HarmonicLine> ZonalLines(const GravityField& gravity, const Spheroid& spheroid);
std::vector<HarmonicLine> TesseralLines(const GravityField& gravity, const Spheroid& spheroid);

/// The shape lines of degree n and order m, k <= 2, each value times `factor`. Inner lines take
/// a = n + 2 - k; outer ones u = n - 1 + k, written as a = -u (first kind) or a = u (second kind).
enum class LineKind { kFirst, kSecond };
std::vector<ShapeLine> ShapeLines(int n, int m, Field field, double factor, LineKind kind,
                                  const Spheroid& spheroid);

/// The 'C' and 'S' blocks of a series (those with at least one term): each pair +-j once, keeping
/// a term where |r1| or |r2| exceeds the cut (m^4/s^2).
std::vector<SeriesBlock> SeriesBlocks(int n, int m, const std::vector<ShapeLine>& first,
                                      const std::vector<ShapeLine>& second, const FourierSeries& q,
                                      double cut);

/// A list file as written: its name and its text, CRLF line ends.
struct ListFile {
  std::string name;
  std::string text;
};

/// All lists, and a line of figures for each (line counts, the largest coefficient lost at the
/// edge of the transform's grid).
struct GeneratedLists {
  std::vector<ListFile> files;
  std::vector<std::string> figures;
};

GeneratedLists MakeCoefficientLists(const ModelTables& models);
/// Reads the tables of the folder (ModelError naming a missing or malformed one) and derives.
GeneratedLists MakeCoefficientLists(const std::filesystem::path& models);

/// Writes the lists into the folder. All are written to temporary files first and renamed into
/// place only when every one is complete, so that a failed write leaves the old lists as they
/// were. Throws std::runtime_error naming the file at fault.
void WriteLists(const std::vector<ListFile>& files, const std::filesystem::path& folder);

/// Derives the lists from the tables of `models` and writes them into `folder`: a missing or
/// malformed table is reported (ModelError naming it) before any list is touched.
GeneratedLists MakeAndWriteLists(const std::filesystem::path& models,
                                 const std::filesystem::path& folder);

// Fixed-field writers of the reals of the lists: one digit before the point and as many after it
// as the field holds behind one blank.
std::string FormatExponentField(double value, int width, char letter);
std::string FormatFixedField(double value, int width);

}  // namespace zelmor::lists
