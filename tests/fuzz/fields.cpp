// Fixed-width fields: a line read field by field with widths and decimals taken from the input,
// and every value read written back in each of the field formats.

#include "common/fields.h"

#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

// Tries nine combinations of width and decimals, including 11 decimals in a field of one
// character. The results are dropped: what counts is that formatting copes with any value read.
void WriteBack(double value) {
  for (int width : {1, 8, 20}) {
    for (int decimals : {0, 3, 11}) {
      zelmor::FormatFixed(value, width, decimals);
      zelmor::FormatExponent(value, width, decimals);
      zelmor::FormatScientific(value, width, decimals, 'D');
    }
  }
  zelmor::FormatListValue(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = zelmor::fuzz::Bytes(data, size);
  // Widths run from 1 to 40 and decimals from 0 to 15; a first byte of 47 gives 47 % 40 + 1 = 8.
  const int width = 1 + static_cast<int>(zelmor::fuzz::TakeChoice(bytes, 40));
  const int decimals = static_cast<int>(zelmor::fuzz::TakeChoice(bytes, 16));
  const std::string line(bytes);

  zelmor::FieldReader reader(line, "fields", 1);
  // The bound includes the line's size, so a line of 8 with width 4 also gets a read at column 8,
  // past its end. Fields rotate through integer, real and text.
  for (std::size_t column = 0; column <= line.size(); column += static_cast<std::size_t>(width)) {
    // Caught per field, so a bad one does not stop the loop.
    try {
      if ((column / static_cast<std::size_t>(width)) % 3 == 0) {
        WriteBack(static_cast<double>(reader.Int(width)));
      } else if ((column / static_cast<std::size_t>(width)) % 3 == 1) {
        WriteBack(reader.Real(width, decimals));
      } else {
        zelmor::FormatText(reader.Text(width), width);
      }
    } catch (const zelmor::InputError&) {
    }
  }
  reader.Rest();

  // The whole line now goes to the parsers as a single field, without the reader; they fail with
  // FieldError instead.
  try {
    WriteBack(zelmor::ParseRealField(line, decimals));
  } catch (const zelmor::FieldError&) {
  }
  try {
    WriteBack(static_cast<double>(zelmor::ParseIntField(line)));
  } catch (const zelmor::FieldError&) {
  }
  return 0;
}
