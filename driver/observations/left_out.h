#pragma once
// What an observation import left out of the file it read: a count per reason, and each line
// left out with its reason, for the screens and the import's print.

#include <cstddef>
#include <string>
#include <vector>

namespace zelmor::driver {

/// Why an observation of the file is not among the records imported.
enum class LeftOutReason : std::size_t {
  kNoStation,        ///< its station is not in the station table
  kUnreadableField,  ///< a field of it, or of the header or date it stands under, does not read
  kOutsideLimits,    ///< a field reads but lies outside its limits (a day of year 400, 25 h)
  kDuplicate,        ///< a second record of one station at one time
};
inline constexpr std::size_t kLeftOutReasons = 4;

/// One line of the file left out: its line number (1-based), reason and what was wrong.
struct LeftOutLine {
  int line = 0;
  LeftOutReason reason = LeftOutReason::kUnreadableField;
  std::string what;
};

/// The observations left out of an import, by reason.
class LeftOut {
 public:
  void Add(int line, LeftOutReason reason, std::string what);
  void Merge(const LeftOut& other);

  int Count(LeftOutReason reason) const;
  int Total() const { return static_cast<int>(lines_.size()); }
  const std::vector<LeftOutLine>& lines() const { return lines_; }

 private:
  std::vector<LeftOutLine> lines_;
};

/// The words of a reason after a count ("56 with no station in StnDoi.Pgm"); `station_table`
/// names the table the import looked the stations up in.
std::string ReasonText(LeftOutReason reason, const std::string& station_table);

/// A count and its reason for each reason that left something out, in the order of the reasons.
std::vector<std::string> LeftOutCounts(const LeftOut& left_out, const std::string& station_table);

}  // namespace zelmor::driver
