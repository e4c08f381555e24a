/*
 * Converts a set of mean elements to and from the ten lines of its file. The eight numbers carry
 * no labels, so ParseMeanElementFile and FormatMeanElementFile must list them in the same order.
 * Reading parses lines already loaded, and writing builds the whole text before ReplaceFile
 * touches the disk, so a value that cannot be formatted leaves the old file in place.
 */
#include "common/mean_element_file.h"

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"

namespace zelmor {

MeanElementFile ParseMeanElementFile(const TextFile& file) {
  TextReader in(file);
  MeanElementFile result;
  MeanElements& e = result.elements;
  FieldReader header = in.NextFields();
  e.name = header.Text(20);
  e.magnitude = header.Real(5, 1);
  // A blank field reads as 0 as well, so 0 means unknown here; a magnitude that rounds to 0.0 when
  // written also comes back as 99.0.
  if (e.magnitude == 0.0) e.magnitude = 99.0;
  e.designator = DesignatorOfLineRest(header.Rest());
  for (double* value : {&e.epoch_mjd, &e.perigee, &e.node, &e.inclination, &e.eccentricity,
                        &e.mean_anomaly, &e.mean_motion, &e.drift}) {
    *value = in.Real();
  }
  // The flag is optional: an old file without it, or with anything but an integer, builds the
  // full theory.
  try {
    result.flag = static_cast<int>(in.TryInt().value_or(0));
  } catch (const InputError&) {
    result.flag = 0;
  }
  return result;
}

std::string DesignatorOfLineRest(std::string_view rest) {
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  rest.remove_prefix(first);
  // Without a later blank the search gives npos and the whole rest is taken; "92070B x" gives
  // "92070B".
  return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

std::string DesignatorLineText(const std::string& designator) {
  return designator.empty() ? std::string() : " " + designator;
}

MeanElementFile ReadMeanElementFile() {
  return ParseMeanElementFile(ReadTextFile(kMeanElementFileName));
}

std::string FormatMeanElementFile(const MeanElementFile& file) {
  const MeanElements& e = file.elements;
  TextWriter out;
  out.Line(FormatText(e.name, 20) + FormatFixed(e.magnitude, 5, 1) +
           DesignatorLineText(e.designator));
  for (double value : {e.epoch_mjd, e.perigee, e.node, e.inclination, e.eccentricity,
                       e.mean_anomaly, e.mean_motion, e.drift}) {
    // A fixed number of decimals would lose the drift of a slow decay.
    out.Line(FormatExact(value, 20));
  }
  out.Line(FormatInt(file.flag, 2));
  return out.Bytes();
}

void WriteMeanElementFile(const MeanElementFile& file) {
  ReplaceFile(kMeanElementFileName, FormatMeanElementFile(file));
}

}  // namespace zelmor
