// The published model tables that the coefficient-list generator reads: the first byte chooses
// the table (and the degree to which a gravity field is read).

#include "coefficient_lists/model_tables.h"

#include <cmath>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace lists = zelmor::lists;
  zelmor::fuzz::EnterScratchDirectory();
  std::string_view bytes = zelmor::fuzz::Bytes(data, size);
  const std::size_t choice = zelmor::fuzz::TakeChoice(bytes, 6 * 4);
  const char* name = lists::kModelFiles[choice % 6];
  zelmor::fuzz::WriteScratchFile(name, bytes);
  try {
    // What reads holds only finite numbers, as every list made from it must.
    std::vector<double> values;
    switch (choice % 6) {
      case 0: {
        const auto field = lists::ReadGravityField(name, 2 + static_cast<int>(choice / 6) * 5);
        values = {field.gm, field.radius};
        values.insert(values.end(), field.c.begin(), field.c.end());
        values.insert(values.end(), field.s.begin(), field.s.end());
        break;
      }
      case 1:
        for (const auto& t : lists::ReadMoonSeries(name))
          values.insert(values.end(), {t.lon, t.lat, t.dist});
        break;
      case 2:
        for (const auto& t : lists::ReadNutation(name))
          values.insert(values.end(), {t.a, t.a_rate, t.b, t.b_rate});
        break;
      case 3:
        for (const auto& t : lists::ReadLeapSeconds(name)) values.push_back(t.tai_minus_utc);
        break;
      case 4:
        for (const auto& t : lists::ReadOceanTides(name))
          values.insert(values.end(), {t.c_plus, t.s_plus, t.c_minus, t.s_minus});
        break;
      default:
        for (const auto& t : lists::ReadSolidTideCorrections(name))
          values.insert(values.end(), {t.ip, t.op});
        break;
    }
    for (double v : values) {
      if (!std::isfinite(v)) std::abort();
    }
  } catch (const lists::ModelError&) {
  }
  return 0;
}
