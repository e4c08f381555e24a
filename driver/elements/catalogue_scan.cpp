/*
 * Builds the lists of element files an operator can pick from and runs the one-column chooser that
 * shows them. A scan goes through the kind's name patterns, reads each candidate whole and keeps
 * those whose content passes the tests for that pattern, while the kind's collection file goes in
 * by name alone. The chooser takes its column from FileColumn, adds a preview that is redrawn for
 * the highlighted item, and leaves the loop to RunList. Items are 1-based throughout, so a vector
 * index is the item less one.
 */
#include "driver/elements/catalogue_scan.h"

#include <algorithm>
#include <optional>

#include "common/files.h"
#include "common/text_file.h"
#include "driver/elements/initial_vectors.h"
#include "driver/kit/screen_kit.h"
#include "platform/file_services.h"

namespace zelmor::driver {
namespace {

std::optional<TextFile> Read(const std::string& name) {
  const std::optional<std::string> bytes = ReadFileBytes(name);
  if (!bytes) return std::nullopt;
  return TextFile::FromBytes(name, *bytes);
}

// A file with no lines passes, so this test bounds only the first line; the scans that need
// content ask HasVectorLine or HasBlank as well.
bool FirstLineShort(const TextFile& file, std::size_t limit) {
  return file.lines.empty() || file.lines[0].size() <= limit;
}

// With `dsidp` set, a line that merely contains that word is enough; without it a line must pass
// IsInitialVectorLine.
bool HasVectorLine(const TextFile& file, bool dsidp) {
  return std::any_of(file.lines.begin(), file.lines.end(), [&](const std::string& line) {
    return (dsidp && line.find("DSIDP") != std::string::npos) || IsInitialVectorLine(1, line);
  });
}

bool HasBlank(const TextFile& file) {
  return std::any_of(file.lines.begin(), file.lines.end(),
                     [](const std::string& line) { return line.find(' ') != std::string::npos; });
}

// A full list or a name already listed is skipped silently, which lets the scan offer the
// collection file even when a pattern has found it. Names are compared exactly, case included.
void AddIfRoom(std::vector<std::string>& list, std::size_t most, const std::string& name) {
  if (list.size() >= most) return;
  for (const std::string& listed : list) {
    if (listed == name) return;
  }
  list.push_back(name);
}

}  // namespace

std::vector<std::string> ScanCatalogueFiles(CatalogueKind kind) {
  // The limit also keeps the one-column chooser on the screen: 13 names end its window at row 17
  // and leave rows 19-23 to the preview.
  const std::size_t most = kind == CatalogueKind::kInitialVectors ? 39 : 13;
  const char* pattern = kind == CatalogueKind::kInitialVectors ? "*.irv"
                        : kind == CatalogueKind::kTwoLine      ? "*.geo"
                                                               : "*.kdr";
  std::vector<std::string> list;
  for (const std::string& name : platform::ListFiles(pattern)) {
    if (list.size() >= most) break;
    const std::optional<TextFile> file = Read(name);
    if (!file || !FirstLineShort(*file, 128)) continue;
    const bool ok =
        kind == CatalogueKind::kInitialVectors ? HasVectorLine(*file, true) : HasBlank(*file);
    if (ok) AddIfRoom(list, most, name);
  }
  const char* collection = kind == CatalogueKind::kInitialVectors ? "IRVs.Elm"
                           : kind == CatalogueKind::kTwoLine      ? "Norad.Elm"
                                                                  : "KOCMOCDr.Elm";
  // The collection is listed without being read, and only by its file name, so any directory in
  // the found path is dropped. It comes after the pattern's files and is left out if they have
  // filled the list.
  if (const std::optional<std::filesystem::path> path = FindFile(collection)) {
    AddIfRoom(list, most, path->filename().string());
  }
  if (kind == CatalogueKind::kInitialVectors) {
    // Files without extension, and laser files, whose line ends the reader takes as they are.
    for (const char* more : {"*.", "*.slr"}) {
      for (const std::string& name : platform::ListFiles(more)) {
        // This leaves the inner loop only; a full list then stops the next pattern at its first
        // name too.
        if (list.size() >= most) break;
        const std::optional<TextFile> file = Read(name);
        if (file && FirstLineShort(*file, 128) && HasVectorLine(*file, false)) {
          AddIfRoom(list, most, name);
        }
      }
    }
  } else if (kind == CatalogueKind::kTwoLine) {
    for (const std::string& name : platform::ListFiles("*.tle")) {
      if (list.size() >= most) break;
      const std::optional<TextFile> file = Read(name);
      if (file && FirstLineShort(*file, 127)) AddIfRoom(list, most, name);
    }
  }
  return list;
}

std::vector<std::string> PlainPreview(const std::string& file, int rows) {
  std::vector<std::string> out;
  const std::optional<TextFile> text = Read(file);
  if (!text) return out;
  for (const std::string& line : text->lines) {
    // Only kept lines count towards `rows`, so skipped short lines do not shorten the preview.
    if (static_cast<int>(out.size()) >= rows) break;
    if (line.size() < 3) continue;
    out.push_back(line.substr(0, 72));
  }
  return out;
}

ListSpec FileColumn(Ui& ui, const std::vector<std::string>& files) {
  const int count = static_cast<int>(files.size());
  ListSpec shape;
  shape.count = count;
  shape.draw = [&ui, &files, count](int item, bool highlighted) {
    const std::string& name = files[static_cast<std::size_t>(item - 1)];
    // A name longer than the column ends in ".." there, and the highlighted one stands whole on
    // the row under the column.
    const bool cut = name.size() > 20;
    // The row is cleared for each highlighted item, not just a long one, so that the full name of
    // the previous item does not stay behind.
    if (highlighted && count + 5 <= 25) {
      ui.ClearBox(2, count + 5, 78, count + 5, colour::kBackground);
      if (cut) {
        ui.TextColour(colour::kHighlightText);
        ui.WriteAt(1, 1, LeftAligned("file " + name, 76));
      }
    }
    // The column's window is set again at each item, since the full name above and the chooser's
    // preview write in boxes of their own.
    ui.Window(28, 3, 52, count + 4);
    ItemColours(ui, highlighted);
    // A cut name still fills the 20 places: 18 characters and the two dots.
    ui.WriteAt(3, item + 1, RightAligned(cut ? name.substr(0, 18) + ".." : name, 20));
  };
  shape.item_at = ColumnHits(count, 4, 30, 50);
  shape.click_key = TitleEscape;
  return shape;
}

std::optional<std::string> ChooseListedFile(Ui& ui, const std::vector<std::string>& files,
                                            const PreviewLines& preview, bool framed_preview) {
  const int count = static_cast<int>(files.size());
  if (count == 0) return std::nullopt;
  // The window ends at row count + 4 and the full name takes count + 5, so the preview starts one
  // row lower. Beyond 17 files it would start past row 23 and is not drawn.
  const int preview_top = count + 6;
  ui.ClearBox(28, 3, 52, count + 4, colour::kPanelBackground);
  ListSpec shape = FileColumn(ui, files);
  shape.on_highlight = [&](int item) {
    if (preview_top > 23) return;
    ui.ClearBox(2, preview_top, 78, 23, colour::kPanelBackground);
    ui.TextColour(colour::kHighlightText);
    int row = 1;
    int rows = 23 - preview_top + 1;
    if (framed_preview) {
      ui.DrawFrame();
      row = 2;
      // The frame takes the first and last row: with 13 files the preview box has 5 rows, and 3
      // lines go in from row 2.
      rows = 22 - preview_top;
    }
    for (const std::string& line : preview(files[static_cast<std::size_t>(item - 1)], rows)) {
      ui.WriteAt(framed_preview ? 3 : 1, row++, line.substr(0, 75));
    }
  };
  const ListResult result = RunList(ui, shape);
  ui.ClearBox(28, 3, 52, count + 4, colour::kBackground);
  ui.ClearBox(2, count + 5, 78, count + 5, colour::kBackground);
  if (preview_top <= 23) ui.ClearBox(2, preview_top, 78, 23, colour::kBackground);
  // The boxes are cleared before this test, so the screen is restored on both ways out.
  if (result.key != kEnter) return std::nullopt;
  return files[static_cast<std::size_t>(result.item - 1)];
}

}  // namespace zelmor::driver
