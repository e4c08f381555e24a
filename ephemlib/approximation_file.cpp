/*
 * Turns the fixed-column text of an approximation file into Chebyshev blocks and back, and decides
 * whether a stored file can serve a request. The parser and the formatter describe the same
 * columns separately, so a width changed in one must be changed in the other. The parser also
 * guarantees the order of block starts on which the coverage test relies. The name-based test
 * joins reading and coverage, and treats malformed content as a plain "no" where direct reading
 * throws.
 */
#include "ephemlib/approximation_file.h"

#include <cmath>
#include <stdexcept>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/satellite_number.h"

namespace zelmor::ephemlib {
namespace {

// Follows the magnitude on the first line; the parser takes only the 25 columns before it.
constexpr std::string_view kHeaderText = "  satellite and stdmag , a try to use approx";
constexpr double kStationTolerance = 200000.0;  // metres
constexpr double kEventSlack = 0.5;             // days

}  // namespace

std::string ApproximationFileName(std::string_view code) {
  return SatelliteFileName("SApp", code, ".xyz");
}

ApproximationFile ParseApproximationFile(const TextFile& text) {
  TextReader reader(text);
  ApproximationFile file;
  ApproximationHeader& h = file.header;
  {
    FieldReader line = reader.NextFields();
    h.satellite_name = line.Text(20);
    h.magnitude = line.Real(5, 1);
  }
  {
    FieldReader line = reader.NextFields();
    h.station_number = static_cast<int>(line.Int(4));
    line.Skip(16);
    h.minimum_altitude = static_cast<int>(line.Int(2));
  }
  h.station_field = reader.NextFields().Text(14);
  h.x = reader.NextFields().Real(18, 6);
  h.y = reader.NextFields().Real(18, 6);
  h.z = reader.NextFields().Real(18, 6);
  // Each block takes 3 + 3 * (1 + count) lines, so three coefficients a coordinate make 15. A file
  // that ends after the header skips the loop and yields no blocks.
  while (!reader.AtEnd()) {
    FieldReader first = reader.NextFields();
    // Kept because the limits and the order are checked only after the coefficients are read, and
    // those errors should point at the head of the block.
    const int first_line = reader.LineNumber();
    const long degree = first.Int(4);
    const long count = first.Int(4);
    // Checked before `count` sizes the vector. Degree 9 with count 10 passes, degree 10 with count
    // 10 does not.
    if (count < 1 || count > 64 || degree != count - 1)
      reader.Fail("degree and number of coefficients do not agree");
    const double start = reader.NextFields().Real(20, 10);
    const double end = reader.NextFields().Real(20, 10);
    std::vector<Vec3> c(static_cast<std::size_t>(count));
    // The file lists all coefficients of one coordinate before the next, while memory keeps the
    // three coordinates of a coefficient together; hence the index order [j][k].
    for (int k = 0; k < 3; ++k) {
      if (reader.NextFields().Int(4) != k + 1) reader.Fail("coordinate number out of order");
      for (long j = 0; j < count; ++j) {
        FieldReader line = reader.NextFields();
        if (line.Int(4) != j + 1) reader.Fail("coefficient number out of order");
        c[static_cast<std::size_t>(j)][k] = line.Real(25, 15);
      }
    }
    // The block's constructor rejects its arguments with `std::invalid_argument`. Turned into
    // `InputError`, the failure names the file and is caught by ApproximationFileServes.
    try {
      file.blocks.emplace_back(TheoryTime{start}, TheoryTime{end}, std::move(c));
    } catch (const std::invalid_argument& e) {
      throw InputError(text.name, first_line, e.what());
    }
    // Only starts are compared: equal starts and overlapping blocks are accepted.
    if (file.blocks.size() > 1 &&
        file.blocks.back().start() < file.blocks[file.blocks.size() - 2].start())
      throw InputError(text.name, first_line, "block starts before the one above it");
  }
  return file;
}

std::optional<ApproximationFile> ReadApproximationFile(std::string_view name) {
  std::optional<TextFile> text = ReadTextFileIfExists(name);
  if (!text) return std::nullopt;
  return ParseApproximationFile(*text);
}

std::string FormatApproximationFile(const ApproximationFile& file) {
  const ApproximationHeader& h = file.header;
  TextWriter out;
  out.Line(FormatText(h.satellite_name, 20) + FormatFixed(h.magnitude, 5, 1) +
           std::string(kHeaderText));
  out.Line(FormatInt(h.station_number, 4) + std::string(16, ' ') +
           FormatInt(h.minimum_altitude, 2));
  std::string field = h.station_field;
  // Pads or cuts to exactly the 14 columns the parser takes.
  field.resize(14, ' ');
  out.Line(field);
  out.Line(FormatFixed(h.x, 18, 6));
  out.Line(FormatFixed(h.y, 18, 6));
  out.Line(FormatFixed(h.z, 18, 6));
  for (const ChebyshevBlock& block : file.blocks) {
    const int count = block.degree() + 1;
    out.Line(FormatInt(block.degree(), 4) + FormatInt(count, 4));
    // Ten decimals of a day resolve 8.64 microseconds.
    out.Line(FormatFixed(block.start().mjd, 20, 10));
    out.Line(FormatFixed(block.end().mjd, 20, 10));
    for (int k = 0; k < 3; ++k) {
      out.Line(FormatInt(k + 1, 4));
      for (int j = 0; j < count; ++j)
        out.Line(FormatInt(j + 1, 4) +
                 FormatScientific(block.coefficients()[static_cast<std::size_t>(j)][k], 25, 15));
    }
  }
  return out.Bytes();
}

void WriteApproximationFile(std::string_view name, const ApproximationFile& file) {
  ReplaceFile(name, FormatApproximationFile(file));
}

bool ApproximationServes(const ApproximationFile& file, const CoverageRequest& request) {
  if (file.blocks.empty()) return false;
  const double first_start = file.blocks.front().start().mjd;
  double last_end = file.blocks.front().end().mjd;
  // Blocks are ordered by start, not by end, so the latest end may belong to an earlier block.
  for (const ChebyshevBlock& block : file.blocks) last_end = std::max(last_end, block.end().mjd);
  if (request.mean_motion < kSliceMeanMotion)
    return first_start <= request.start.mjd && last_end >= request.end.mjd;
  const double d =
      std::sqrt(std::pow(file.header.x - request.x, 2) + std::pow(file.header.y - request.y, 2) +
                std::pow(file.header.z - request.z, 2));
  // Written as a negation so that a NaN distance is refused as well; exactly 200000 m still
  // passes.
  if (!(d <= kStationTolerance)) return false;
  // For a requested start of 60000.0 a first block at 60000.4 serves and one at 60000.5 does not.
  // Gaps between blocks are not examined.
  return first_start - request.start.mjd < kEventSlack && last_end - request.end.mjd > -kEventSlack;
}

bool ApproximationFileServes(std::string_view name, const CoverageRequest& request) {
  try {
    std::optional<ApproximationFile> file = ReadApproximationFile(name);
    return file && ApproximationServes(*file, request);
  } catch (const InputError&) {
    return false;
  }
}

}  // namespace zelmor::ephemlib
