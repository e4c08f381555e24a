// ElmSao.Tmp, parsed; what parses must also write back (a value too wide for its field may then
// fail to read again, but only as an input error).

#include "common/mean_element_file.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const zelmor::MeanElementFile parsed = zelmor::ParseMeanElementFile(
        zelmor::TextFile::FromBytes("ElmSao.Tmp", zelmor::fuzz::Bytes(data, size)));
    zelmor::ParseMeanElementFile(
        zelmor::TextFile::FromBytes("again", zelmor::FormatMeanElementFile(parsed)));
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
