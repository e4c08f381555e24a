#pragma once
// The Satellite Format menu and the start of a theory: an element set is chosen, entered or
// converted in one of six formats, written as SAO mean elements to ElmSao.Tmp, and the two
// theory programs are run.

namespace zelmor::driver {

struct Session;

/// How the format menu was left.
enum class FormatMenuOutcome {
  kTheoryBuilt,  ///< a theory has been built from a new set
  kVectorStart,  ///< an initial-vector start is complete
  kCancelled,    ///< the operator left the menu, or the theory could not be built
};

/// The format menu and its dialogues, until a theory has been built, an initial-vector start is
/// complete or the operator leaves the menu.
FormatMenuOutcome ChooseSatelliteFormat(Session& session);

/// Rebuilds the full theory of the working satellite from its current elements.
void RebuildTheory(Session& session);

}  // namespace zelmor::driver
