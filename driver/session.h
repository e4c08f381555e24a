#pragma once
// The state of the dialogue that the driver's screens share within one run: what the main loop
// derives each turn and what the dialogues leave for each other. One instance lives in the main
// loop and is passed to every dialogue.

#include <string>

#include "common/mean_element_file.h"
#include "common/time.h"
#include "driver/improvement/improvement.h"
#include "driver/kit/screen_kit.h"
#include "driver/outcome.h"

namespace zelmor::driver {

struct Session {
  explicit Session(Ui& screen_kit, int switch_value = 0)
      : ui(screen_kit), build_switch(switch_value) {}

  Ui& ui;
  /// 0 in Zelmor, 1 in ZelmorB: line 10 of the ephemeris request, and nothing else.
  int build_switch = 0;

  /// The working satellite's code, as in SatNumF.in.
  std::string code;
  /// Its observation file SObs<code>.sap, and whether it exists.
  std::string observation_file;
  bool observation_file_present = false;
  /// The working satellite is not in the state of the six-item menu (or a theory has just been
  /// built from a new set).
  bool full_menu = false;
  /// The elements, name and magnitude of the working satellite, as its theory data file holds
  /// them; reloaded by every screen that shows them (`ReadTheoryElements`).
  MeanElements elements;
  /// The time-offset table, read whenever a working satellite has been chosen.
  TimeOffsetTable time_offsets;

  /// Left by the dialogues: quit when the operator asked to leave the program.
  Outcome dialog_result = Outcome::kDone;
  /// The name of the station chosen last (shown by the forecast).
  std::string chosen_station_name;
  /// The result file shown last by the viewer.
  std::string viewed_file_name;
  /// The initial-vector file chosen last, offered first the next time.
  int remembered_vector_file = 1;
  /// What the observation import and the improvement keep between their calls.
  ImprovementState improvement;
};

}  // namespace zelmor::driver
