#pragma once
// The ephemeris run of the main menu: station, interval, step, altitude and visibility, then the
// prognosis and ephemeris programs and the viewer.

#include "driver/outcome.h"

namespace zelmor::driver {

struct Session;

/// Done after a run, cancelled when the operator left the station chooser, quit when the
/// operator asked to leave the program.
Outcome RunEphemeris(Session& session);

}  // namespace zelmor::driver
