#pragma once
// The choosers of the format menu's dialogues: a satellite of a catalogue (with the entry of a
// new one), a two-line file and a set of it, an initial-vector file.

#include <optional>
#include <string>
#include <vector>

#include "driver/elements/element_sets.h"
#include "driver/elements/two_line_sets.h"

namespace zelmor::driver {

class Ui;

/// The list of a catalogue's satellites with "new elements" as the last entry; the values and
/// labels of the highlighted one beside it. A typed new set is appended to `catalogue_file` (and
/// to KOCMOCDr.Elm in the draconic format) and added to `entries`. The chosen entry (1-based),
/// or nothing when the operator left.
std::optional<int> ChooseSatellite(Ui& ui, ElementFormat format,
                                   std::vector<CatalogueEntry>& entries,
                                   const std::string& catalogue_file);

/// The entry of a new satellite: a name and the eight values; a value that does not read as
/// the format's numbers is asked for again. Nothing when the operator pressed Esc.
std::optional<CatalogueEntry> EnterNewSatellite(Ui& ui, ElementFormat format);

/// The two-line files with a preview of their sets; the chosen name.
std::optional<std::string> ChooseTwoLineFile(Ui& ui, const std::vector<std::string>& files,
                                             const std::vector<SatelliteNameRecord>& names);
/// The pager of a file's sets, six to a page, with the search by name; the chosen set (1-based).
std::optional<int> ChooseTwoLineSet(Ui& ui, const std::vector<TwoLineSet>& sets);

/// The initial-vector files in up to three columns; `remembered` is the file chosen last (kept
/// within the list) and is set to the new choice.
std::optional<std::string> ChooseInitialVectorFile(Ui& ui, const std::vector<std::string>& files,
                                                   int& remembered);

}  // namespace zelmor::driver
