// The approximation file of the ephemeris programs, and the test of whether it serves a request.

#include "ephemlib/approximation_file.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ephemlib = zelmor::ephemlib;
  try {
    const ephemlib::ApproximationFile file = ephemlib::ParseApproximationFile(
        zelmor::TextFile::FromBytes("SApp0001.xyz", zelmor::fuzz::Bytes(data, size)));
    for (double n : {1.0, 6.5}) {
      ephemlib::ApproximationServes(file, {4e6, 2e6, 4.5e6, {61400.0}, {61402.0}, n});
    }
    ephemlib::FormatApproximationFile(file);
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
