// Text files read list-directed and by fields, as the programs read their inputs: the first bytes
// choose how many values each read asks for.

#include <string>
#include <vector>

#include "common/text_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = zelmor::fuzz::Bytes(data, size);
  std::vector<std::size_t> counts;
  for (int k = 0; k < 4; ++k) counts.push_back(zelmor::fuzz::TakeChoice(bytes, 12));
  zelmor::TextReader in(zelmor::TextFile::FromBytes("list.txt", bytes));
  try {
    for (std::size_t round = 0; !in.AtEnd() && round < 64; ++round) {
      switch (counts[round % counts.size()] % 6) {
        case 0:
          in.TryInt();
          break;
        case 1:
          in.Real();
          break;
        case 2:
          in.NextFields().Real(15, 5);
          break;
        case 3:
          in.SkipLine();
          break;
        default:
          in.TryReals(counts[round % counts.size()], {1.0, 2.0});
          break;
      }
    }
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
