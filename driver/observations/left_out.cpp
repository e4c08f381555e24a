#include "driver/observations/left_out.h"

#include <numeric>
#include <utility>

namespace zelmor::driver {

void LeftOut::Add(int line, LeftOutReason reason, std::string what) {
  ++counts_[static_cast<std::size_t>(reason)];
  lines_.push_back({line, reason, std::move(what)});
}

void LeftOut::Merge(const LeftOut& other) {
  for (const LeftOutLine& l : other.lines_) Add(l.line, l.reason, l.what);
}

int LeftOut::Total() const {
  return std::accumulate(counts_.begin(), counts_.end(), 0);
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
  for (std::size_t k = 0; k < kLeftOutReasons; ++k) {
    const auto reason = static_cast<LeftOutReason>(k);
    if (left_out.Count(reason) == 0) continue;
    counts.push_back(std::to_string(left_out.Count(reason)) + " " +
                     ReasonText(reason, station_table));
  }
  return counts;
}

}  // namespace zelmor::driver
