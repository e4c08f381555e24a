/*
 * Holds the refused lines in one list in the order they were added, and counts them afresh from it
 * on each call, so a count cannot disagree with the lines listed.
 */
#include "driver/observations/left_out.h"

#include <algorithm>
#include <utility>

namespace zelmor::driver {

void LeftOut::Add(int line, LeftOutReason reason, std::string what) {
  lines_.push_back({line, reason, std::move(what)});
}

// Appends without sorting: duplicates merged in after the parse stand behind lines with higher
// numbers.
void LeftOut::Merge(const LeftOut& other) {
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

int LeftOut::Count(LeftOutReason reason) const {
  return static_cast<int>(std::count_if(
      lines_.begin(), lines_.end(), [reason](const LeftOutLine& l) { return l.reason == reason; }));
}

std::string ReasonText(LeftOutReason reason, const std::string& station_table) {
  switch (reason) {
    case LeftOutReason::kNoStation:
      return "with no station in " + station_table;
    case LeftOutReason::kUnreadableField:
      return "with a field that does not read";
    case LeftOutReason::kOutsideLimits:
      return "with a field out of range";
    case LeftOutReason::kDuplicate:
      return "duplicated";
  }
  return "";
}

std::vector<std::string> LeftOutCounts(const LeftOut& left_out, const std::string& station_table) {
  std::vector<std::string> counts;
  // Walks the enumerators by value, so they must run from 0 without gaps and `kLeftOutReasons`
  // must grow with them.
  for (std::size_t k = 0; k < kLeftOutReasons; ++k) {
    const auto reason = static_cast<LeftOutReason>(k);
    if (left_out.Count(reason) == 0) continue;
    counts.push_back(std::to_string(left_out.Count(reason)) + " " +
                     ReasonText(reason, station_table));
  }
  return counts;
}

}  // namespace zelmor::driver
