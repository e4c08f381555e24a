#include "common/satellite_number.h"

#include "common/errors.h"
#include "common/text_file.h"

namespace zelmor {

SatelliteNumber ReadSatelliteNumber(int preset_kind) {
  SatelliteNumber number{preset_kind, "0000"};
  auto file = ReadTextFileIfExists("SatNumF.in");
  if (!file || file->lines.empty()) return number;
  try {
    number.kind = static_cast<int>(FieldReader(file->lines[0]).Int(4));
  } catch (const InputError&) {
    return number;
  }
  if (file->lines.size() > 1) number.code = FieldReader(file->lines[1]).Text(4);
  return number;
}

void WriteSatelliteNumber(const SatelliteNumber& number) {
  TextWriter out;
  out.Line(FormatInt(number.kind, 4));
  out.Line(FormatText(number.code, 4));
  out.Commit("SatNumF.in");
}

std::string SatelliteFileName(std::string_view prefix, std::string_view code,
                              std::string_view extension) {
  std::string name(prefix);
  name += code;
  name += extension;
  return name;
}

}  // namespace zelmor
