#pragma once
// The reflectors of a laser target lie off its centre of mass, towards the station: a range
// measured to them is short of the range to the centre, which the theory follows, by the
// target's offset. RetroCM.PGM gives the offsets; the import lengthens the ranges by them.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "driver/observations/normal_points.h"

namespace zelmor::driver {

/// The name of the offsets table in the working directory.
inline constexpr const char* kReflectorOffsetsName = "RetroCM.PGM";
/// Metres: no satellite's reflectors lie farther from its centre (the largest, Ajisai's, about
/// one metre).
inline constexpr double kLargestReflectorOffset = 5.0;

/// The offsets of the table, metres, by laser target (the number of the normal points' headers).
struct ReflectorOffsets {
  bool present = false;  ///< whether the working directory has the table
  std::map<long, double> by_target;
};

/// The table: a title line, then per line a target, its offset in metres and, after them, its
/// name. A line that does not read, a target given twice or an offset outside 0 to
/// `kLargestReflectorOffset` throws `InputError` naming the line.
ReflectorOffsets ParseReflectorOffsets(const TextFile& file);

/// The table of the working directory; one not present when there is none.
ReflectorOffsets ReadReflectorOffsets();

/// The ranges of one target in an import, and the offset they were lengthened by (nothing when
/// the table has none for the target: the ranges stay those to the reflectors).
struct TargetRanges {
  long target = 0;
  int ranges = 0;
  std::optional<double> offset;
};

/// The points' ranges lengthened to the centre of mass by their targets' offsets; the targets in
/// the order they first come.
std::vector<TargetRanges> RangesToCentreOfMass(std::vector<NormalPoint>& points,
                                               const ReflectorOffsets& offsets);

/// The import's lines on the ranges that stay at the reflectors, one per target without an
/// offset; none when every target had one.
std::vector<std::string> ReflectorNotes(const std::vector<TargetRanges>& targets,
                                        const ReflectorOffsets& offsets);

/// The print's lines on the offsets used, one per target that had one.
std::vector<std::string> ReflectorOffsetsUsed(const std::vector<TargetRanges>& targets);

}  // namespace zelmor::driver
