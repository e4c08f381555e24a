#pragma once
// The main loop of the driver: each turn derives the working satellite's state from its files,
// shows the screen of that state and starts the chosen dialogue.

#include <array>
#include <string>

#include "common/mean_element_file.h"

namespace zelmor::driver {

class Ui;
struct Session;

/// Runs until the operator leaves; ends by throwing `DriverExit`.
[[noreturn]] void RunMainLoop(Session& session);

/// The eight values of an element set in the order of the screens: epoch, perigee, node,
/// inclination, eccentricity, mean anomaly, mean motion, drift.
std::array<double, 8> ElementValues(const MeanElements& e);

/// The satellite box (title panel 1 and its framed name) and title panel 2 with `title`, in the
/// highlight text colour on the panel background.
void ShowSatelliteHeader(Ui& ui, const std::string& name, const std::string& title);
/// The element values at column 3 of rows 2-9 (values 1-7 as 16:8, value 8 as 16:12) in window
/// columns 28-52, rows 3-12; only the first `count` values.
void ShowElementValues(Ui& ui, const MeanElements& e, int count = 8, int bottom = 12);

}  // namespace zelmor::driver
