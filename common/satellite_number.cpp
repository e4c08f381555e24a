#include "common/satellite_number.h"

#include "common/errors.h"
#include "common/text_file.h"

namespace zelmor {

SatelliteNumber ReadSatelliteNumber(int preset_kind) {
  SatelliteNumber number{preset_kind, "0000"};
  auto file = ReadTextFileIfExists("SatNumF.in");
  if (!file) return number;
  // The file is the driver's word on which satellite and which observations a program works on:
  // one that does not read must not send the program to another satellite's files.
  if (file->lines.empty()) throw InputError(file->name, "the file is empty");
  number.kind = static_cast<int>(FieldReader(file->lines[0], file->name, 1).Int(4));
  if (number.kind < -1 || number.kind > 1) {
    throw InputError(file->name, 1, "the kind of the observations must be -1, 0 or 1");
  }
  if (file->lines.size() < 2) throw InputError(file->name, 2, "the satellite's code is missing");
  number.code = FieldReader(file->lines[1], file->name, 2).Text(4);
  if (number.code.find_first_not_of(' ') == std::string::npos) {
    throw InputError(file->name, 2, "the satellite's code is blank");
  }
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
