#include "driver/kit/viewer.h"

#include <algorithm>
#include <variant>

#include "common/files.h"
#include "common/text_file.h"
#include "driver/kit/screen_kit.h"
#include "driver/session.h"
#include "platform/file_services.h"

namespace zelmor::driver {
namespace {

/// A click of the viewer: the title panels end it (Enter, 'E', Esc); the marks of the top and
/// bottom rows page ("Up" and "Down" by a page, "Home" and "End" to the ends).
PagerSpec::ClickAnswer ViewerClick(CellClick click, long first, long count) {
  if (click.row == 1)
    return {std::nullopt, click.column < 27 ? kEnter : click.column < 53 ? 'E' : kEsc};
  ViewerMove move = ViewerMove::kNone;
  if (click.row == 3) move = click.column < 75 ? ViewerMove::kPageUp : ViewerMove::kHome;
  if (click.row == 25) move = click.column < 75 ? ViewerMove::kPageDown : ViewerMove::kEnd;
  if (move == ViewerMove::kNone) return {};
  return {static_cast<int>(PageViewer(first, count, move)), ' '};
}

void DrawViewerScreen(Ui& ui, const std::string& name) {
  ui.ClearScreen();
  ui.PanelColours();
  ui.TitlePanel(1, "ENTER to the next file");
  ui.TitlePanel(3, " for Quit   Q or Esc  ");
  ui.TitlePanel(2, "E or F8 to erase file", colour::kHighlightText);
  ui.ClearBox(1, 3, 80, 25, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 1, " file " + name);
  ui.WriteAt(39, 1, "Up");
  ui.WriteAt(75, 1, "Home");
  ui.WriteAt(38, 23, "Down");
  ui.WriteAt(76, 23, "End");
}

/// A message in place of a file that cannot be shown; the operator's key leaves it.
void ShowMissing(Ui& ui, const std::string& name) {
  ui.ClearScreen();
  ui.TextColour(7);
  ui.WriteAt(1, 1, "the file  " + name + "  cannot be read");
  ui.WriteAt(1, 3, " Any Key for continue ");
  ui.WaitKeyOrClick();
}

}  // namespace

long PageViewer(long first, long count, ViewerMove move) {
  switch (move) {
    case ViewerMove::kUp:
      --first;
      break;
    case ViewerMove::kDown:
      ++first;
      break;
    case ViewerMove::kPageUp:
      first -= kViewerPage;
      break;
    case ViewerMove::kPageDown:
      first += kViewerPage;
      break;
    case ViewerMove::kHome:
      first = 1;
      break;
    case ViewerMove::kEnd:
      first = count - (kViewerPage - 1);
      break;
    case ViewerMove::kNone:
      break;
  }
  if (first <= 0) first = 1;
  if (first > count - (kViewerPage - 1)) first = count - (kViewerPage - 1);
  return std::max(first, 1L);
}

std::vector<std::string> ViewerPage(const std::vector<std::string>& lines, long first) {
  std::vector<std::string> page;
  for (long i = std::max(first, 1L);
       i <= static_cast<long>(lines.size()) && static_cast<long>(page.size()) < kViewerPage; ++i) {
    page.push_back(lines[static_cast<std::size_t>(i - 1)].substr(0, kViewerWidth));
  }
  return page;
}

void EraseViewedFile(const std::string& name) {
  DeleteFileIfExists(name);
  if (platform::MatchesPattern("*.afu", name)) {
    DeleteFileIfExists(name.substr(0, name.size() - 4) + ".AHU");
  }
}

ViewerExit ViewTextFile(Session& session, const std::string& name) {
  Ui& ui = session.ui;
  session.viewed_file_name = name;
  auto file = ReadTextFileIfExists(name);
  if (!file) {
    ShowMissing(ui, name);
    return ViewerExit::kQuit;
  }
  const long count = static_cast<long>(file->lines.size());
  DrawViewerScreen(ui, name);

  // The kit's pager with the first line shown as its current entry: the keys move the page by
  // a line or a page and stop where the last page is still full, as `PageViewer` does.
  PagerSpec shape;
  shape.count = static_cast<int>(PageViewer(count, count, ViewerMove::kEnd));
  shape.page = static_cast<int>(kViewerPage);
  shape.page_for = [](int current, PageSpan) {
    return PageSpan{current, current + static_cast<int>(kViewerPage) - 1};
  };
  shape.draw_page = [&](int first, int, int) {
    ui.ClearBox(1, 4, 80, 24, colour::kPanelBackground);
    ui.TextColour(7);
    auto page = ViewerPage(file->lines, first);
    for (std::size_t row = 0; row < page.size(); ++row) {
      ui.WriteAt(1, static_cast<int>(row + 1), page[row]);
    }
  };
  shape.click = [count](CellClick click, int first, int, int) {
    return ViewerClick(click, first, count);
  };
  shape.key_map = [](KeyPress press) -> std::optional<char> {
    if (press.Extended() && press.scan == platform::scan::kF1 + 7) return 'E';  // F8
    return std::nullopt;
  };
  shape.end_keys = "E";
  const PagerResult result = RunPager(ui, shape);
  if (result.key == 'E') {
    EraseViewedFile(name);
    return ViewerExit::kErase;
  }
  return result.key == kEsc ? ViewerExit::kQuit : ViewerExit::kNext;
}

void ReviewEphemerisFiles(Session& session) {
  for (std::string_view pattern : {"*.afu", "*.eph"}) {
    for (const auto& name : platform::ListFiles(pattern)) {
      if (!FileExists(name)) continue;  // erased with its pointing table
      if (ViewTextFile(session, name) == ViewerExit::kQuit) break;
    }
  }
  session.ui.WholeScreen();
  session.ui.Background(colour::kBackground);
  session.ui.TextColour(7);
  session.ui.Clear();
}

}  // namespace zelmor::driver
