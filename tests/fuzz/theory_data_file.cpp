// The theory data file, parsed as every reader does; what parses must also write back (a value
// too wide for its field may then fail to read again, but only as an input error).

#include "common/theory_data_file.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const zelmor::TheoryDataFile parsed = zelmor::ParseTheoryDataFile(
        zelmor::TextFile::FromBytes("Zlmr0001.sao", zelmor::fuzz::Bytes(data, size)));
    parsed.Inclination();
    zelmor::ParseTheoryDataFile(
        zelmor::TextFile::FromBytes("again", zelmor::FormatTheoryDataFile(parsed)));
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
