#pragma once
// Draconic element files: a *.kdr file or KOCMOCDr.Elm is cleaned into the work catalogue
// KDrOne.tmp, with the sets of a few known satellites named after them and repeated names
// dropped.

#include <string>
#include <vector>

#include "common/text_file.h"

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

/// The lines of KDrOne.tmp made from a draconic file.
std::vector<std::string> NormaliseDraconicFile(const TextFile& file);

/// Lets the operator choose a draconic file and writes KDrOne.tmp from it. 'N' when there is no
/// draconic file, Esc when the chooser was left, else 'Y'.
char ImportDraconicCatalogue(Ui& ui);

}  // namespace zelmor::driver
