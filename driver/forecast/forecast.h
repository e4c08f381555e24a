#pragma once
// The long-term culmination forecast of the main menu: a chart of half a year with the nights
// shaded and the culminations of the working satellite, and its listing SatYea<nn>.Eph.

#include "driver/outcome.h"

namespace zelmor::driver {

struct Session;

/// Done, or cancelled / quit when the operator left the station chooser that way.
Outcome ForecastCulminations(Session& session);

}  // namespace zelmor::driver
