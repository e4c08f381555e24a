#pragma once
// The long-term culmination forecast of the main menu: a chart of half a year with the nights
// shaded and the culminations of the working satellite, and its listing SatYea<nn>.Eph.

namespace zelmor::driver {

struct Session;

/// Returns 'Y', or 'Q' / 'X' when the operator left the station chooser that way.
char ForecastCulminations(Session& session);

}  // namespace zelmor::driver
