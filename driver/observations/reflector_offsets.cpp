/*
 * Reads a strict table of reflector offsets and adds each target's offset, where the table has
 * one, to the ranges of its normal points. A line that cannot be read stops the parse with an
 * `InputError`, so the caller gets a whole table or none. The correction edits the points in place
 * and returns one record per target, with its count of ranges and its offset. The notes and the
 * print lines are then made from those records, without going back to the points.
 */
#include "driver/observations/reflector_offsets.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "common/errors.h"
#include "common/fields.h"

namespace zelmor::driver {
namespace {

/// The target of a line: digits alone, at most seven of them.
std::optional<long> TargetOf(const std::string& word) {
  if (word.empty() || word.size() > 7) return std::nullopt;
  long value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // `from_chars` takes a minus sign, so the test on the value refuses "-5" as well as "0"; the
  // test on `end` refuses "92x".
  if (error != std::errc() || end != word.data() + word.size() || value <= 0) return std::nullopt;
  return value;
}

/// The offset of a line: a number in metres with a decimal point, such as 0.245.
std::optional<double> OffsetOf(const std::string& word) {
  if (word.empty() || word.size() > 12) return std::nullopt;
  // `from_chars` would also take a minus sign, an exponent, "inf" or "nan"; with digits and points
  // alone, no negative offset gets through.
  if (word.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  // "245" is refused for want of a point; "." alone passes here and fails in `from_chars`.
  if (std::count(word.begin(), word.end(), '.') != 1) return std::nullopt;
  double value = 0.0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::string Ranges(int count) {
  return std::to_string(count) + (count == 1 ? " range" : " ranges");
}

/// The note on a target whose ranges stay at the reflectors, for want of its line or of the table.
std::string AtTheReflectors(const TargetRanges& t, bool table_present) {
  const std::string target = std::to_string(t.target), ranges = Ranges(t.ranges);
  const std::string table = kReflectorOffsetsName;
  if (table_present)
    return "target " + target + " not in " + table + ": " + ranges + " taken at the reflectors";
  return "no " + table + ": " + ranges + " of target " + target + " taken at the reflectors";
}

}  // namespace

ReflectorOffsets ParseReflectorOffsets(const TextFile& file) {
  ReflectorOffsets table;
  table.present = true;
  for (std::size_t i = 1; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const int line_number = static_cast<int>(i + 1);
    std::istringstream words(line);
    std::string first, second;
    // Words after the second stay unread; a line with a target alone leaves `second` empty, which
    // `OffsetOf` refuses.
    words >> first >> second;
    const std::optional<long> target = TargetOf(first);
    if (!target) throw InputError(file.name, line_number, "the laser target does not read");
    const std::optional<double> offset = OffsetOf(second);
    if (!offset) {
      throw InputError(file.name, line_number, "the offset does not read (metres, as 0.245)");
    }
    if (!(*offset <= kLargestReflectorOffset)) {
      throw InputError(file.name, line_number,
                       "an offset of " + second + " m is not one of a satellite's reflectors");
    }
    // `emplace` keeps the first entry and reports false for a repeat, so a target given twice
    // throws even when both offsets agree.
    if (!table.by_target.emplace(*target, *offset).second) {
      throw InputError(file.name, line_number,
                       "target " + std::to_string(*target) + " is given twice");
    }
  }
  return table;
}

ReflectorOffsets ReadReflectorOffsets() {
  const std::optional<TextFile> file = ReadTextFileIfExists(kReflectorOffsetsName);
  return file ? ParseReflectorOffsets(*file) : ReflectorOffsets{};
}

// Run this once on a set of points: a second call would add the offsets again.
std::vector<TargetRanges> RangesToCentreOfMass(std::vector<NormalPoint>& points,
                                               const ReflectorOffsets& offsets) {
  std::vector<TargetRanges> targets;
  for (NormalPoint& p : points) {
    auto it = std::find_if(targets.begin(), targets.end(),
                           [&](const TargetRanges& t) { return t.target == p.target; });
    if (it == targets.end()) {
      TargetRanges t{p.target, 0, std::nullopt};
      if (auto found = offsets.by_target.find(p.target); found != offsets.by_target.end()) {
        t.offset = found->second;
      }
      targets.push_back(t);
      // `push_back` can move the records and invalidate `it`, so it is set afresh before the count
      // below uses it.
      it = targets.end() - 1;
    }
    ++it->ranges;
    // With an offset of 0.245, a range of 7000000.000 becomes 7000000.245; without one the range
    // stays, though it is counted.
    if (it->offset) p.range += *it->offset;
  }
  return targets;
}

std::vector<std::string> ReflectorNotes(const std::vector<TargetRanges>& targets,
                                        const ReflectorOffsets& offsets) {
  std::vector<std::string> notes;
  for (const TargetRanges& t : targets) {
    if (!t.offset) notes.push_back(AtTheReflectors(t, offsets.present));
  }
  return notes;
}

std::vector<std::string> ReflectorOffsetsUsed(const std::vector<TargetRanges>& targets) {
  std::vector<std::string> lines;
  for (const TargetRanges& t : targets) {
    // An offset of 0.0 lengthened nothing, so it gets no line.
    if (!t.offset || *t.offset == 0.0) continue;
    lines.push_back(Ranges(t.ranges) + " of target " + std::to_string(t.target) +
                    " lengthened by " + FormatFixed(*t.offset, 5, 3) +
                    " m, the reflectors' offset, to the centre of mass");
  }
  return lines;
}

}  // namespace zelmor::driver
