#pragma once
// Special objects: tables whose element lines are long lines of '!'-separated fields, each an
// osculating set of an object at the passage of its ascending node.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/elements/conversions.h"

namespace zelmor::driver {

class Ui;

/// Blanks become '0'; a '-' or '+' after the first character becomes '0', and a '-' moves to the
/// front.
std::string NormaliseSignedField(std::string_view text);

/// Whether a line may be an element line: at least 127 characters, exactly sixteen '!', and only
/// blanks, points and digits in the date and axis fields.
bool IsSpecialObjectCandidate(std::string_view line);

/// The osculating set of an element line (its time three hours ahead of UTC, as the osculating
/// format counts it), or nothing when a field breaks the rules.
std::optional<OsculatingSet> ParseSpecialObjectLine(std::string_view line);

/// Whether a file name's extension excludes it from the search.
bool ExcludedFromSpecialObjects(std::string_view name);

struct SpecialObjectFile {
  std::string name;
  int sets = 0;
};
/// The files of the working directory that hold element lines, at most 13.
std::vector<SpecialObjectFile> ScanSpecialObjectFiles();

/// The file list and the line pager; the chosen set. Nothing when the file list was left; an
/// empty list is told by `files_found`.
struct SpecialObjectChoice {
  bool files_found = true;
  std::optional<OsculatingSet> set;
};
SpecialObjectChoice ChooseSpecialObject(Ui& ui);

}  // namespace zelmor::driver
