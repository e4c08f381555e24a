#pragma once
// How a dialogue of the driver ended, in the terms its caller goes on from.

namespace zelmor::driver {

enum class Outcome {
  kDone,         ///< the dialogue did its work
  kNothingDone,  ///< there was nothing to work on, or the work could not be done
  kCancelled,    ///< the operator went back (Q, Esc or the right title panel)
  kQuit,         ///< the operator asked to leave the program (X, F10 or Alt-X)
  kRunAgain,     ///< the improvement's passes are to run again at once
};

}  // namespace zelmor::driver
