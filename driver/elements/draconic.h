#pragma once
// Draconic element files: a *.kdr file or KOCMOCDr.Elm is cleaned into the work catalogue
// KDrOne.tmp, with the sets of a few known satellites named after them and repeated names
// dropped.

#include <optional>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "driver/elements/element_sets.h"
#include "driver/outcome.h"

namespace zelmor::driver {

class Ui;

/// The first word of a line and its number; `error` is 0 when it converts, else the position
/// of the fault (from 1).
struct FirstWord {
  std::string word;
  double number = 0;
  int error = 0;
};
FirstWord FirstWordNumber(const std::string& line);

/// The lines of KDrOne.tmp made from a draconic file, and for each the number of the file's line
/// it came from (0 for a line the cleaning supplied), so that a fault is told by the operator's
/// own file and line.
struct CleanedCatalogue {
  std::vector<std::string> lines;
  std::vector<int> source_lines;
};
CleanedCatalogue NormaliseDraconicFile(const TextFile& file);

/// Reads every set of the cleaned catalogue, so that a fault is told before the work catalogue is
/// written; throws `InputError` naming `file`, the operator's file, and its line.
void CheckDraconicSets(const CleanedCatalogue& cleaned, const std::string& file);

/// The earlier set of the same satellite that the comparison takes for the set `current`
/// (0-based index): period and inclination within 1 of its own, epoch 0 to 35 days earlier,
/// the nearest in time. Sets whose values are no numbers take no part.
std::optional<int> ComparisonPartner(const std::vector<CatalogueEntry>& sets, int current);

/// The position of the earlier set propagated on the theory's intermediate orbit to the epoch
/// of the current one, minus the current set's position there (km, the theory's frame).
struct PositionDifference {
  double x = 0, y = 0, z = 0;
};
PositionDifference CompareElementSets(const DraconicSet& current, const DraconicSet& earlier);

/// The comparison panel under the draconic list (window columns 28-78 from row 14).
void ShowDraconicComparison(Ui& ui, const std::vector<CatalogueEntry>& sets, int current);

/// Lets the operator choose a draconic file and writes KDrOne.tmp from it: done, nothing done
/// when there is no draconic file, cancelled when the chooser was left or the file was refused.
Outcome ImportDraconicCatalogue(Ui& ui);

}  // namespace zelmor::driver
