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

/// Where `table` leaves the rows from 0 h of `start` to the end of the day `end` (UTC) without
/// UT1 and the pole: nothing when it serves them all, else two lines that name the days it serves
/// or, when it serves none of them, where it ends or begins. Dates never run backwards.
std::vector<std::string> EarthRotationNotes(const EarthRotationTable& table, UniversalTime start,
                                            UniversalTime end);

/// The lines of the run's notes: those of the Earth rotation table, then the weather warnings.
std::vector<std::string> RunNotes(const EarthRotationTable& table, UniversalTime start,
                                  UniversalTime end, const RefractionParameters& weather);

}  // namespace zelmor::ephemlib
