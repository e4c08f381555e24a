#include "common/time.h"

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
  while (auto pair = reader.TryReals(2)) entries.push_back({(*pair)[0], (*pair)[1]});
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
