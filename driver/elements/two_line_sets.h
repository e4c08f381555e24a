#pragma once
// Two-line element sets: the sets of a file, names for sets that come without a name line, and
// the conversion of a set to SAO mean elements. The operator's files are only read.

#include <string>
#include <vector>

#include "common/mean_element_file.h"
#include "common/text_file.h"
#include "driver/elements/element_sets.h"

namespace zelmor::driver {

/// One set: the name line (supplied in memory when the file has none), line 1 and line 2, and
/// the file's line number of line 1.
struct TwoLineSet {
  std::string name_line;
  std::string line1, line2;
  int line_number = 0;
  bool named = true;  ///< the file gave the name line
};

/// A row of satname.pgm: catalogue number (columns 2-6, non-digits as zeros) and name (16-35).
struct SatelliteNameRecord {
  long number = 0;
  std::string name;
};
std::vector<SatelliteNameRecord> ParseSatelliteNames(const TextFile& file);

/// The sets of a file: each "1 " line with the first "2 " line after it; the line before the
/// "1 " line is its name line. Sets without one get a name from the international designator
/// (or the catalogue number) and the name table.
std::vector<TwoLineSet> ReadTwoLineSets(const TextFile& file,
                                        const std::vector<SatelliteNameRecord>& names = {});

/// The next set after `after` (1-based; 0 searches from the top) whose upper-case name contains
/// `pattern`; nothing when no later set does.
std::optional<int> FindSetByName(const std::vector<TwoLineSet>& sets, const std::string& pattern,
                                 int after);

/// The set as SAO mean elements (with the set's designator when line 1 holds one) and as the
/// eight value texts of the screens. Throws
/// `InputError` naming the file and line when inclination, node, perigee, anomaly or the mean
/// motion's derivative is no number.
struct ConvertedSet {
  MeanElements elements;
  ValueTexts values;
};
ConvertedSet ConvertNoradSet(const TwoLineSet& set, const std::string& file);

}  // namespace zelmor::driver
