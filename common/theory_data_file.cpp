/*
 * Converts a satellite's theory data between its text file and a `TheoryDataFile`. Parser and
 * formatter must keep one order: header, parameters, elements, derivative rows, reflectance, then
 * a pass number that tells whether an improved set follows. Only the header is read by columns;
 * the other values are list-directed, so their widths may change, but not their order.
 */
#include "common/theory_data_file.h"

#include <cmath>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/mean_element_file.h"

namespace zelmor {
namespace {

TheoryElements ElementsFrom(const std::vector<double>& v) {
  // The values fill the members in order of declaration, so that order and the one `WriteElements`
  // lists have to agree.
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void WriteHeader(TextWriter& out, const TheoryDataFile& data) {
  // The name is padded and cut to exactly 20 characters, as the parser takes the magnitude from
  // the columns after them.
  out.Line(FormatText(data.name + std::string(20, ' '), 20).substr(0, 20) +
           FormatFixed(data.magnitude, 5, 1) + DesignatorLineText(data.designator));
}

void WriteParameters(TextWriter& out, const TheoryParameters& p) {
  for (double v : p) out.Line("  " + FormatFixed(v, 30, 15));
}

void WriteElements(TextWriter& out, const TheoryElements& e) {
  for (double v : {e.epoch_mjd, e.mean_motion, e.perigee, e.node, e.mean_anomaly, e.drift}) {
    out.Line("  " + FormatFixed(v, 25, 15));
  }
}

}  // namespace

double TheoryDataFile::Inclination() const {
  // Using both sine and cosine keeps the quadrant: for 98 degrees, 0.990 and -0.139 give 1.710
  // rad, where the arcsine alone would give 82 degrees.
  return std::atan2(parameters[parameter::kSinInclination], parameters[parameter::kCosInclination]);
}

std::string TheoryDataFileName(std::string_view code) {
  return "Zlmr" + std::string(code) + ".sao";
}

TheoryDataFile ParseTheoryDataFile(const TextFile& file, MagnitudeField magnitude) {
  TextReader in(file);
  TheoryDataFile data;
  FieldReader header = in.NextFields();
  data.name = header.Text(20);
  try {
    data.magnitude = header.Real(5, 1);
  } catch (const InputError&) {
    if (magnitude == MagnitudeField::kRequired) throw;
    data.magnitude = 0.0;
  }
  // A magnitude of zero, whether read or put in for an unreadable optional field, becomes 99.0 and
  // is written back as such.
  if (data.magnitude == 0.0) data.magnitude = 99.0;
  data.designator = DesignatorOfLineRest(header.Rest());
  // Each `Real` starts a new line, so every parameter needs its own; the six elements are one read
  // and may share lines or span them.
  for (double& p : data.parameters) p = in.Real();
  data.elements = ElementsFrom(in.Reals(6));
  for (auto& row : data.derivatives) {
    auto v = in.Reals(3);
    row = {v[0], v[1], v[2]};
  }
  data.reflectance = in.Real();
  long pass = in.Int();
  if (pass != 0) {
    ImprovedSet improved;
    improved.pass = static_cast<int>(pass);
    for (double& p : improved.parameters) p = in.Real();
    improved.elements = ElementsFrom(in.Reals(6));
    improved.reflectance = in.Real();
    data.improved = improved;
  }
  return data;
}

std::optional<TheoryDataFile> ReadTheoryDataFile(std::string_view code, MagnitudeField magnitude) {
  auto file = ReadTextFileIfExists(TheoryDataFileName(code));
  if (!file) return std::nullopt;
  return ParseTheoryDataFile(*file, magnitude);
}

std::string FormatTheoryDataFile(const TheoryDataFile& data) {
  TextWriter out;
  WriteHeader(out, data);
  WriteParameters(out, data.parameters);
  WriteElements(out, data.elements);
  for (const auto& row : data.derivatives) {
    out.Line(" " + FormatFixed(row[0], 25, 15) + " " + FormatFixed(row[1], 25, 15) + " " +
             FormatFixed(row[2], 25, 15));
  }
  if (!data.improved) {
    out.Line(FormatFixed(data.reflectance, 25, 15));
    out.Line(FormatInt(0, 5));
  } else {
    out.Line(" " + FormatFixed(data.reflectance, 15, 6));
    // The pass of an improved set must not be 0, since the parser takes 0 to mean that no set
    // follows.
    out.Line(FormatInt(data.improved->pass, 5));
    WriteParameters(out, data.improved->parameters);
    WriteElements(out, data.improved->elements);
    out.Line(" " + FormatFixed(data.improved->reflectance, 15, 6));
  }
  return out.Bytes();
}

void WriteTheoryDataFile(std::string_view code, const TheoryDataFile& data) {
  ReplaceFile(TheoryDataFileName(code), FormatTheoryDataFile(data));
}

}  // namespace zelmor
