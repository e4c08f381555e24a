#include "common/time.h"

#include "common/errors.h"

namespace zelmor {

TimeOffsetTable TimeOffsetTable::Read(std::string_view name) {
  auto file = ReadTextFileIfExists(name);
  if (!file) return {};
  return Parse(*file);
}

TimeOffsetTable TimeOffsetTable::Parse(const TextFile& file) {
  TextReader reader(file);
  reader.SkipLine();
  std::vector<Entry> entries;
  while (true) {
    try {
      const auto pair = reader.TryReals(2);
      if (!pair) break;
      entries.push_back({(*pair)[0], (*pair)[1]});
    } catch (const InputError& e) {
      // The end of the file inside a pair ends the table there; a value that is no number
      // stays an error.
      if (e.line() <= static_cast<int>(file.lines.size())) throw;
      break;
    }
  }
  return TimeOffsetTable(std::move(entries));
}

double TimeOffsetTable::OffsetDays(double mjd) const {
  double seconds = 0.0;
  for (const Entry& e : entries_) {
    if (e.mjd <= mjd) seconds = e.seconds;
  }
  return seconds / kSecondsPerDay;
}

}  // namespace zelmor
