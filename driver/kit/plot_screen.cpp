/*
 * Opens the graphics screen, draws the prompt lines with their click boxes and turns a click or
 * key into one character for the plot's loop.
 */
#include "driver/kit/plot_screen.h"

#include <variant>

#include "driver/kit/screen_kit.h"
#include "driver/session.h"

namespace zelmor::driver {

std::unique_ptr<platform::GraphicsScreen> StartGraphics(Session& session) {
  auto graphics = platform::GraphicsScreen::Open(session.ui.display().RealTerminal());
  // Thrown with no message; the caller never gets a null screen.
  if (!graphics) throw DriverExit{1, {}};
  graphics->Picture().SetViewport(0, 0, graphics->Picture().MaxX(), graphics->Picture().MaxY(),
                                  true);
  return graphics;
}

PlotButton DrawPromptLine(platform::Canvas& canvas, int y, std::string_view text,
                          std::string_view keyword) {
  int w = canvas.TextWidth(text);
  int h = canvas.TextHeight("T");
  // With MaxX 639 and a text 300 wide, x is 164.
  int x = ((canvas.MaxX() - 5) - 5 - w) / 2;
  canvas.SetColour(14);
  canvas.OutText(x, y, text);
  canvas.SetColour(15);
  // Overprints the end of the line, so the text must end with the keyword for the two to coincide.
  canvas.OutText(x + w - canvas.TextWidth(keyword), y, keyword);
  return {x, x + w + 5, y - h / 2, y + h + h / 2};
}

char ReadPlotKey(platform::GraphicsScreen& graphics, const PlotButtons& buttons, char plot_key) {
  platform::PlotEvent event = graphics.Present();
  char key = ' ';
  if (auto* click = std::get_if<platform::PixelClick>(&event)) {
    if (buttons.key.Contains(click->x, click->y)) key = plot_key;
    if (buttons.escape.Contains(click->x, click->y)) key = kEsc;
  } else {
    KeyPress press = Normalise(std::get<platform::Key>(event));
    key = press.key;
  }
  // Checked last, after the buttons; an extended key comes back as 0.
  if (key == kEnter) key = plot_key;
  return key;
}

}  // namespace zelmor::driver
