#pragma once
// The notes of a table run on what its rows rest on: where the Earth rotation table leaves rows
// without values, and weather that no station sees. The table programs print them and put them
// in the protocol; the driver shows them with the run's result.
#include <string>
#include <vector>

#include "common/earth_rotation.h"
#include "common/time.h"
#include "ephemlib/astronomy.h"

namespace zelmor::ephemlib {

/// The longest note line: the result window of the driver holds 75 characters.
inline constexpr std::size_t kRunNoteWidth = 75;

/// What the rows from 0 h of `start` to the end of the day `end` (UTC) rest on: the notes of
/// reading the table's files (refused, zeros, another layout, gaps), then, where the table does
/// not serve every row, which rows have no UT1 and pole (before its first line, or no table) and
/// from which date its last values are held. Nothing when it serves them all. Dates never run
/// backwards.
std::vector<std::string> EarthRotationNotes(const EarthRotationTable& table, UniversalTime start,
                                            UniversalTime end);

/// The lines of the run's notes: those of the Earth rotation table, then the weather warnings.
std::vector<std::string> RunNotes(const EarthRotationTable& table, UniversalTime start,
                                  UniversalTime end, const RefractionParameters& weather);

}  // namespace zelmor::ephemlib
