#pragma once
// The element files of the working directory: the scans that find the candidate files of a kind
// (with the kind's collection file), and the one-column file chooser with its preview.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmor::driver {

class Ui;
struct ListSpec;

enum class CatalogueKind {
  kInitialVectors,  ///< *.irv with a vector line, IRVs.Elm, names without extension, *.slr
  kTwoLine,         ///< *.geo, Norad.Elm, *.tle
  kDraconic,        ///< *.kdr, KOCMOCDr.Elm
};

/// The candidate files of a kind, in the order the chooser lists them (at most 39 initial-vector
/// files, 13 of the others).
std::vector<std::string> ScanCatalogueFiles(CatalogueKind kind);

/// The lines a file preview shows (the file is read whole, its line ends whatever they are).
using PreviewLines = std::function<std::vector<std::string>(const std::string& file, int rows)>;
/// The first 72 characters of the lines of at least 3 characters.
std::vector<std::string> PlainPreview(const std::string& file, int rows);

/// The names of the one-column chooser as a list: right-aligned in window columns 28-52 from
/// row 4, an item hit by a click strictly between columns 30 and 50, the right title panel as Esc.
/// The caller adds its preview; `ui` and `files` must outlive the list.
ListSpec FileColumn(Ui& ui, const std::vector<std::string>& files);

/// The one-column chooser: names at window columns 28-52 from row 4, the preview below; Up and
/// Down wrap, PgUp and PgDn go to the first and the last. The chosen name, or nothing on Esc.
std::optional<std::string> ChooseListedFile(Ui& ui, const std::vector<std::string>& files,
                                            const PreviewLines& preview, bool framed_preview);

}  // namespace zelmor::driver
