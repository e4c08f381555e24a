// The time-offset table, and the conversions it serves.

#include "common/time.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto table = zelmor::TimeOffsetTable::Parse(
        zelmor::TextFile::FromBytes("Delta_TA.PGM", zelmor::fuzz::Bytes(data, size)));
    // Each day goes to theory time and back; the ends, a million days either way, try the table
    // far outside ordinary dates.
    for (double mjd : {-1e6, 0.0, 41317.0, 51544.5, 60000.0, 1e6}) {
      table.ToUniversal(table.ToTheory({mjd}));
    }
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
