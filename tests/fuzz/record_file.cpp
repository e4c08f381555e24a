// Sequential record files: the framing, then each record taken apart as the readers do.

#include "common/record_file.h"

#include <string>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zelmor::fuzz::Bytes(data, size);
  try {
    const std::vector<std::string> records = zelmor::DecodeSequentialFile(bytes, "records.tmp");
    for (const std::string& record : records) {
      zelmor::RecordParser in(record);
      try {
        while (in.Remaining() > 0) {
          switch (in.Remaining() % 5) {
            case 0:
              in.Real64();
              break;
            case 1:
              in.Int16();
              break;
            case 2:
              in.Int32();
              break;
            case 3:
              in.Real32();
              break;
            default:
              in.Bytes(3);
              break;
          }
        }
      } catch (const zelmor::FieldError&) {
      }
    }
    // What was read frames back to the same records.
    if (zelmor::DecodeSequentialFile(zelmor::EncodeSequentialFile(records), "again") != records)
      std::abort();
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
