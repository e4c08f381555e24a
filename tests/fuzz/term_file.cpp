// Term files as the orbit programs read them from the working directory; every term read must
// also write, as the second theory program writes what it selects.

#include "common/term_file.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelmor::fuzz::EnterScratchDirectory();
  zelmor::fuzz::WriteScratchFile("sthr0001.sat", zelmor::fuzz::Bytes(data, size));
  try {
    for (const zelmor::TermRecord& term : zelmor::ReadTermFile("SThr0001.Sat")) {
      zelmor::EncodeTermRecord(term);
    }
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
