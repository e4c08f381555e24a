// SatNumF.in, read from the working directory, and the file names made from its code.

#include "common/satellite_number.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelmor::fuzz::EnterScratchDirectory();
  zelmor::fuzz::WriteScratchFile("satnumf.in", zelmor::fuzz::Bytes(data, size));
  try {
    const zelmor::SatelliteNumber number = zelmor::ReadSatelliteNumber(1);
    if (number.code.size() != 4) std::abort();
    zelmor::SatelliteFileName("SThr", number.code, ".Sat");
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
