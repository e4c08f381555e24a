/*
 * Reads the satellite number first, because its code selects the theory data file, and returns the
 * two together or throws when that file is missing.
 */
#include "improve/working_satellite.h"

#include <optional>
#include <utility>

#include "common/errors.h"

namespace zelmor::improve {

WorkingSatellite ReadWorkingSatellite() {
  const SatelliteNumber number = ReadSatelliteNumber(0);
  std::optional<TheoryDataFile> data = ReadTheoryDataFile(number.code);
  if (!data) throw InputError(TheoryDataFileName(number.code), "the theory data file is missing");
  return {number, std::move(*data)};
}

}  // namespace zelmor::improve
