#pragma once
// What the residual plots and the forecast chart share: graphics mode, the two click targets of
// the prompt lines, the prompt lines themselves and the key reader of a shown picture.

#include <memory>
#include <string_view>

#include "platform/graphics.h"

namespace zelmor::driver {

struct Session;

/// A click target in canvas pixels; a click counts when it lies strictly inside.
struct PlotButton {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool Contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

/// The plot's own key and its Esc.
struct PlotButtons {
  PlotButton key, escape;
};

/// Graphics mode for a plot: a window where there is a display, else the terminal. Ends the
/// driver with exit code 1 when neither can show it.
std::unique_ptr<platform::GraphicsScreen> StartGraphics(Session& session);

/// Draws `text` centred between the panel sides 5 and maxX - 5 at height `y` in colour 14 and
/// its last `keyword` again in colour 15; returns the line's click box.
PlotButton DrawPromptLine(platform::Canvas& canvas, int y, std::string_view text,
                          std::string_view keyword);

/// Shows the picture and waits: a click inside the key button gives `plot_key`, inside the Esc
/// button Esc, elsewhere a blank; a key gives its upper-case character, Enter `plot_key`.
char ReadPlotKey(platform::GraphicsScreen& graphics, const PlotButtons& buttons, char plot_key);

}  // namespace zelmor::driver
