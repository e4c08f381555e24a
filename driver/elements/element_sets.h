#pragma once
// The six element formats of the format menu, their labels and examples, the element catalogues
// (SAO.Elm, KOCMOC.Elm, KOCMOCDr.Elm and the draconic work catalogue) and the conversions of a
// catalogue's value texts to SAO mean elements. Nothing here touches the screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/mean_element_file.h"
#include "common/text_file.h"
#include "driver/elements/conversions.h"

namespace zelmor::driver {

enum class ElementFormat {
  kDraconic = 1,
  kSao = 2,
  kOsculating = 3,
  kInitialVectors = 4,
  kTwoLine = 5,
  kSpecial = 6,
};

using ValueTexts = std::array<std::string, 8>;

/// The seven items of the format menu (the last leaves the program).
const std::array<std::string, 7>& FormatMenuItems();
/// The title of a format in the middle title panel.
std::string FormatTitle(ElementFormat format);
/// The eight value labels of a format.
const ValueTexts& FormatValueLabels(ElementFormat format);
/// The example texts of the three catalogue formats, taken when Enter comes first.
const ValueTexts& FormatExampleValues(ElementFormat format);
/// The catalogue file of a catalogue format.
std::string CatalogueFileName(ElementFormat format);

/// One satellite of a catalogue: its name and the eight value texts, with the lines they came
/// from (0 for a typed set).
struct CatalogueEntry {
  std::string name;
  ValueTexts values;
  std::array<int, 8> lines{};
};

/// The first 20 characters of a catalogue line; a text of blanks only is empty.
std::string CatalogueText(std::string_view line);

/// Reads a catalogue: blocks of a name line and eight value lines, blank lines passed over; a
/// later block of an equal name replaces the earlier; an incomplete block is dropped, the last
/// one or one that a name line as the driver writes it (with its label) cuts short; at
/// most 20 satellites. In the draconic format a fourth value above 0.001 is an inclination: the
/// set has no change of period.
std::vector<CatalogueEntry> ParseCatalogue(const TextFile& file, ElementFormat format);

/// The nine lines of a catalogue block, as the driver appends it.
std::vector<std::string> FormatCatalogueBlock(const CatalogueEntry& entry, ElementFormat format);
/// Appends a block to a catalogue file (creating it), replacing the file whole. Its labelled
/// name line starts a block of its own, also after a damaged last block.
void AppendCatalogueBlock(std::string_view file_name, const CatalogueEntry& entry,
                          ElementFormat format);

/// Whether a typed value text reads as the numbers the format needs there (a date or time of
/// three numbers, or one number) and holds what an orbit can have: a real date and time of day,
/// an eccentricity in [0, 1), an inclination in [0, 180] degrees, a mean motion of an orbit
/// outside the Earth.
bool ValueTextIsValid(ElementFormat format, int value_index, std::string_view text);
/// Why such a text is not taken, with what is taken (as "the eccentricity is taken from 0 up to,
/// not including, 1"); nothing when it is taken.
std::optional<std::string> ValueTextFault(ElementFormat format, int value_index,
                                          std::string_view text);

/// The satellite code of a name: blanks removed, the first four characters (padded with '0'),
/// upper case; characters that would act in a file name or on a terminal become '_'; three
/// names of old sets have fixed codes.
std::string SatelliteCodeFromName(std::string_view name);

/// The codes a satellite of `name` may take when the code of its name belongs to a satellite of
/// another name (LAGEOS 1 and LAGEOS 2 both give LAGE), in the order they are tried: the first
/// three characters of that code with the last character of the name (LAG2), with a digit or a
/// letter, then its first two characters with two digits. Codes of digits alone are left out,
/// since the driver reads such a code as a satellite number, and so are the fixed codes; a name
/// whose code is a number has none, the number being the satellite's.
std::vector<std::string> AlternativeCodes(std::string_view name);

/// A draconic set: node-passage epoch, draconic period (min), its change, inclination and node
/// (degrees), l = e cos omega, h = e sin omega.
struct DraconicSet {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
  double seconds = 0;
  double period = 0, period_change = 0, inclination = 0, node = 0, l = 0, h = 0;
  double Epoch() const;
};

/// The value texts of a catalogue entry read as numbers. Throws `InputError` naming the file
/// and the line of a value that is no number.
DraconicSet ParseDraconicValues(const CatalogueEntry& entry, const std::string& file);
MeanElements ParseSaoValues(const CatalogueEntry& entry, const std::string& file);
OsculatingSet ParseOsculatingValues(const CatalogueEntry& entry, const std::string& file);

/// The SAO mean elements of a draconic set (epoch UTC); a circular set gets perigee 0.
MeanElements DraconicToMean(const DraconicSet& set, const std::string& name);

}  // namespace zelmor::driver
