#pragma once
// The orbit improvement as the main loop starts it: importing a new observation file and running
// the improvement passes with their process menu.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/iteration_files.h"
#include "driver/outcome.h"

namespace zelmor::driver {

struct Session;  // the main loop's run-control state, with the screen
class Ui;

/// What the import and the improvement keep between their calls within one run of the driver.
struct ImprovementState {
  bool observations_ready = false;  ///< an observation file was listed, or one is on disk
  int observation_kind = 0;         ///< 0 angles, 1 ranges, -1 initial vectors
  int observation_count = 0;        ///< records of the last import
  /// What the last import read, imported and left out, for the screens of its improvement.
  std::vector<std::string> import_lines;
  /// The import's print as the import wrote it; the improvement adds the observations it used.
  std::vector<std::string> import_print;
  double residual_limit = 0.0;  ///< five times the last RMS, for the plots
  double saved_sigma = 0.0;     ///< the spread of the residuals of the elements last saved
  double start_sigma = 0.0;     ///< the spread of those the last passes began with
  int failed_rounds = 0;        ///< rounds in a row whose RMS was above the limit
  /// The theory data file as it was before the improvement began, put back when it fails.
  std::optional<std::string> theory_before;
  std::array<char, 8> answers{'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y'};  ///< of the parameter choice
};

/// The import dialogue: chooses an observation file, imports it into the satellite's observation
/// file and runs the short-periodic differences. Done, or nothing done when nothing was imported.
Outcome NewObservations(Session& session, ImprovementState& state);

/// Four improvement passes and the process menu: run again when the passes are to run again at
/// once, done when the improvement is over.
Outcome ImproveOrbit(Session& session, ImprovementState& state);

/// One improvement pass: Zelmor05 then Zelmor06. False when a program failed. `start` receives
/// the residuals of the elements the pass began with.
bool RunPass(Ui& ui, int pass, std::vector<DerivativeRecord>* start = nullptr);

/// How the elements that the passes saved compare with those they began with.
enum class SavedFit { kUnmeasured, kBetter, kWorse, kFailed };

/// The saved elements measured: Zelmor05 once more, so that Derv.tmp, Iter.tmp and the print file
/// hold the residuals of what was saved, and their spread as Zelmor06 measures its own (for
/// initial vectors, that of the positions in metres). Zelmor06 gives the spread that its linear
/// step predicts, which a step far from the solution misses: the saved elements' figure follows
/// its lines, and it is this figure (`state.saved_sigma`, beside `state.start_sigma` of the
/// residuals `start` the passes began with) that a round is judged by. Passes that leave the fit
/// worse than at their start put the theory data file `start_theory` back and say so, unless the
/// spread of that theory is above `refused_above`, where the caller refuses the fit and says so.
SavedFit MeasureSavedElements(Session& session, ImprovementState& state, int pass,
                              const std::vector<DerivativeRecord>& start,
                              const std::optional<std::string>& start_theory,
                              std::optional<double> refused_above = std::nullopt);

}  // namespace zelmor::driver
