#pragma once
// The ephemeris run of the main menu: station, interval, step, altitude and visibility, then the
// prognosis and ephemeris programs and the viewer.

namespace zelmor::driver {

struct Session;

/// Returns 'Y' after a run, 'Q' when the operator left the station chooser, 'X' when the
/// operator asked to leave the program.
char RunEphemeris(Session& session);

}  // namespace zelmor::driver
