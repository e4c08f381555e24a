/*
 * Shows the residuals of the last improvement pass as two pictures and lets the user reject the
 * worst angular observation. PlotResiduals and PlotPassages read the files, pass the rows through
 * the arithmetic functions and hand the results to the drawing functions, which touch neither keys
 * nor files. Rejection has two stages: PlotResiduals blanks the residual row and makes the
 * record's station number negative, both on disk, and DropRejectedObservations removes the marked
 * records. The pictures depend on the row order, since a row's position alone tells its series and
 * its observation.
 */
#include "driver/improvement/residual_plots.h"

#include <algorithm>
#include <cmath>

#include "common/fields.h"
#include "driver/improvement/improvement.h"
#include "driver/kit/screen_kit.h"
#include "driver/session.h"

namespace zelmor::driver {
namespace {

// The most observations one passage group holds; a longer run goes on in the next group even
// without a gap.
constexpr int kGroupLimit = 143;

void Update(ResidualSeries& s, double r, std::size_t row, double limit) {
  // Until a residual is shown, a series that has rows points at one of them, so MarkedRow has a
  // row to give even when every residual is beyond the limit.
  if (s.shown == 0 && s.largest_magnitude == 0.0 && s.largest_row == 0) s.largest_row = row;
  // The negated comparison also drops a NaN residual, which a test for r >= limit would let
  // through.
  if (!(std::abs(r) < limit)) return;
  ++s.shown;
  s.smallest = std::min(s.smallest, r);
  s.largest = std::max(s.largest, r);
  if (std::abs(r) > s.largest_magnitude) {
    s.largest_magnitude = std::abs(r);
    s.largest_row = row;
  }
}

bool IsDeltaRow(std::size_t row, bool angles) {
  return angles && row % 2 == 1;
}

/// The common frame of both plots: panel, prompt band, legend and axes.
struct Axes {
  int x0 = 50, x_end = 0, y_top = 0, y_bottom = 0, y_zero = 0;
  double x_scale = 1.0, y_scale = 1.0;
  int X(double a) const { return x0 + static_cast<int>(std::lround(a * x_scale)); }
  // Canvas rows grow downwards, so a positive value is taken off the zero line: with y_zero 200
  // and a scale of 10, the value 2.5 lands on row 175.
  int Y(double v) const { return y_zero - static_cast<int>(std::lround(v * y_scale)); }
};

// The upper panel takes the plot and the lower one the prompts. DrawAxes and DrawPrompts place
// their parts by the same text heights counted from the bottom, so a change of the offsets here
// must be carried into both.
void DrawPanels(platform::Canvas& canvas) {
  int h = canvas.TextHeight("Test Height");
  int max_x = canvas.MaxX(), max_y = canvas.MaxY();
  canvas.Clear();
  canvas.SetColour(14);
  canvas.SetFillStyle(platform::FillStyle::kSolid, 1);
  canvas.Bar(5, 5, max_x - 5, max_y - 9 * h);
  canvas.Rectangle(5, 5, max_x - 5, max_y - 9 * h);
  canvas.Bar(5, max_y - 8 * h, max_x - 5, max_y - h);
  canvas.Rectangle(5, max_y - 8 * h, max_x - 5, max_y - h);
}

void DrawLegend(platform::Canvas& canvas, bool angles, bool passage) {
  int h = canvas.TextHeight("Test Height");
  int radius = passage ? 2 : 1;
  std::string first = angles ? "residuals in ArcSec  :     " : "residuals in   Metr  :     ";
  canvas.SetColour(7);
  canvas.OutText(50, h + 5, first);
  int x = 50 + canvas.TextWidth(first);
  int y = h + h / 2 + 5;
  // The disc is centred where the entry's text begins, and the leading blanks of the text leave
  // room for it. Then x moves on by the text's width to the start of the next entry.
  auto entry = [&](int colour, std::string_view text) {
    canvas.SetColour(colour);
    canvas.SetFillStyle(platform::FillStyle::kSolid, colour);
    canvas.PieSlice(x, y, 0, 360, radius);
    canvas.SetColour(7);
    canvas.OutText(x, h + 5, text);
    x += canvas.TextWidth(text);
  };
  if (angles) {
    entry(14, passage ? "  - for Alfa ,   " : "  - for Alpha ,   ");
    entry(15, "  - for Delta");
  } else {
    entry(14, "  - for range");
  }
}

/// Axes for abscissae up to `extent` and values up to `amplitude`; an empty extent or amplitude
/// is drawn as one unit, so that a plot without points still has a frame.
Axes DrawAxes(platform::Canvas& canvas, double extent, double amplitude) {
  int h = canvas.TextHeight("Test Height");
  Axes a;
  a.x_end = canvas.MaxX() - 20;
  a.y_top = 3 * h + 5;
  a.y_bottom = canvas.MaxY() - 9 * h - 10;
  a.y_zero = a.y_top + (a.y_bottom - a.y_top) / 2;
  if (!(extent > 0.0)) extent = 1.0;
  if (!(amplitude > 0.0)) amplitude = 1.0;
  // Five pixels stay free at the ends of the axes: with x0 50, x_end 620 and an extent of 100 the
  // scale is 5.65, and the last point falls on column 615.
  a.x_scale = (a.x_end - a.x0 - 5) / extent;
  a.y_scale = (a.y_bottom - a.y_zero - 5) / amplitude;
  canvas.SetColour(7);
  canvas.Line(a.x0, a.y_top, a.x0, a.y_bottom);
  canvas.Line(a.x0, a.y_zero, a.x_end, a.y_zero);
  // The ticks stand at the whole part of the amplitude, 12 and -12 for 12.7; for an amplitude
  // below 1 both fall on the zero line.
  long tick = static_cast<long>(std::trunc(amplitude));
  for (long value : {tick, -tick}) {
    int y = a.Y(static_cast<double>(value));
    canvas.Line(a.x0, y, a.x0 + 5, y);
    std::string label = FormatInt(value, 4);
    canvas.OutText(a.x0 - 3 - canvas.TextWidth(label), y - h / 2, label);
  }
  return a;
}

void Disc(platform::Canvas& canvas, int x, int y, int colour, int radius) {
  canvas.SetColour(colour);
  canvas.SetFillStyle(platform::FillStyle::kSolid, colour);
  canvas.PieSlice(x, y, 0, 360, radius);
}

// The lines lie two text heights apart and each click box reaches half a height beyond its text,
// so the boxes do not overlap. With a height of 8 they share one edge, which belongs to neither
// because Contains is strict.
PlotButtons DrawPrompts(platform::Canvas& canvas, std::string_view line1, std::string_view key1,
                        std::string_view line2, std::string_view key2) {
  int h = canvas.TextHeight("Test Height");
  PlotButtons buttons;
  buttons.key = DrawPromptLine(canvas, canvas.MaxY() - 6 * h, line1, key1);
  buttons.escape = DrawPromptLine(canvas, canvas.MaxY() - 4 * h, line2, key2);
  return buttons;
}

}  // namespace

ResidualStatistics ComputeResidualStatistics(const std::vector<DerivativeRecord>& rows, bool angles,
                                             double limit) {
  ResidualStatistics s;
  bool alpha_seen = false, delta_seen = false;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    bool delta = IsDeltaRow(row, angles);
    ResidualSeries& series = delta ? s.delta : s.alpha;
    bool& seen = delta ? delta_seen : alpha_seen;
    if (!seen) {
      // Starts each series at its own first row, which for declination is row 1 and not the
      // default 0.
      series.largest_row = row;
      seen = true;
    }
    Update(series, rows[row].residual, row, limit);
  }
  // An amplitude that covers both series: alpha from -3 to 5 and delta from -7 to 2 give top 5,
  // bottom -7 and amplitude 7.
  double top = std::max(s.alpha.largest, s.delta.largest);
  double bottom = std::min(s.alpha.smallest, s.delta.smallest);
  // With nothing shown, the extremes still hold their starting values of 1000 and -1000, which
  // would pass for an amplitude.
  if (s.alpha.shown + s.delta.shown == 0) top = bottom = 0.0;
  s.amplitude = std::max(std::abs(top), std::abs(bottom));
  s.x_extent = s.alpha.shown;
  return s;
}

std::vector<std::size_t> RecordsInUse(const std::vector<ObservationRecord>& records) {
  std::vector<std::size_t> in_use;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].Rejected()) in_use.push_back(i);
  }
  return in_use;
}

std::optional<std::size_t> RecordOfRow(const std::vector<std::size_t>& in_use, std::size_t row,
                                       bool angles) {
  // Rows 6 and 7 of an angle pass are both observation 3. If record 1 was already rejected before
  // the pass, in_use is 0, 2, 3, 4 and so on, and the answer is record 4.
  std::size_t observation = angles ? row / 2 : row;
  if (observation >= in_use.size()) return std::nullopt;
  return in_use[observation];
}

void MarkRejected(ObservationRecord& record) {
  // Taking the absolute value first lets a record be marked twice: 1234 becomes -1234 and stays
  // so.
  record.station_number = -std::abs(record.station_number);
  // A record of station 0 cannot carry the mark in its sign.
  if (record.station_number == 0) record.station_number = -1;
}

std::vector<ObservationRecord> WithoutRejected(const std::vector<ObservationRecord>& records) {
  std::vector<ObservationRecord> kept;
  for (const auto& r : records) {
    if (!r.Rejected()) kept.push_back(r);
  }
  return kept;
}

// The gap must be positive. The first row of a group is compared with its own time, a difference
// of 0, and only 0 < gap lets the row in and the position advance.
std::vector<PassageGroup> SplitPassages(const std::vector<DerivativeRecord>& rows, bool angles,
                                        double limit, double gap) {
  std::vector<PassageGroup> groups;
  std::size_t per_observation = angles ? 2 : 1;
  std::size_t p = 0;
  auto value = [&](std::size_t row) {
    double v = rows[row].residual;
    // A residual beyond the limit keeps its place as 0, so the times and residuals of a group stay
    // in step; DrawPassageGroup leaves zeros out.
    return std::abs(v) > limit ? 0.0 : v;
  };
  // Only whole observations are taken: with angles, a single row left at the end is ignored.
  while (p + per_observation <= rows.size()) {
    PassageGroup group;
    double previous = rows[p].time;
    while (p + per_observation <= rows.size() &&
           static_cast<int>(group.times.size()) < kGroupLimit) {
      double dt = rows[p].time - previous;
      if (!(dt < gap)) break;
      previous = rows[p].time;
      group.times.push_back(rows[p].time);
      for (std::size_t k = 0; k < per_observation; ++k) {
        double v = value(p + k);
        group.smallest = std::min(group.smallest, v);
        group.largest = std::max(group.largest, v);
        (k == 0 ? group.alpha : group.delta).push_back(v);
      }
      p += per_observation;
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

PlotButtons DrawResidualPlot(platform::Canvas& canvas, const std::vector<DerivativeRecord>& rows,
                             bool angles, double limit) {
  ResidualStatistics s = ComputeResidualStatistics(rows, angles, limit);
  DrawPanels(canvas);
  PlotButtons buttons = angles
                            ? DrawPrompts(canvas, "selected point will be erased when You press  Y",
                                          "Y", "any  Key  for  Quit", "Quit")
                            : DrawPrompts(canvas, "   ", " ", "any  Key  for  Quit", "Quit");
  DrawLegend(canvas, angles, false);
  Axes a = DrawAxes(canvas, s.x_extent, s.amplitude);
  // Points are numbered by the residuals shown in their series, not by row, so a hidden residual
  // leaves no hole in the plot.
  int alpha_k = 0, delta_k = 0;
  std::optional<std::pair<int, int>> marked;
  std::size_t marked_row = s.MarkedRow();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    double r = rows[row].residual;
    bool delta = IsDeltaRow(row, angles);
    if (!(std::abs(r) < limit)) {
      // When the marked row itself is beyond the limit, the mark goes on the zero line at the last
      // point drawn of its series.
      if (row == marked_row && angles) marked = std::pair{a.X(delta ? delta_k : alpha_k), a.Y(0.0)};
      continue;
    }
    int k = delta ? ++delta_k : ++alpha_k;
    int x = a.X(k), y = a.Y(r);
    Disc(canvas, x, y, delta ? 15 : 14, 1);
    if (row == marked_row) marked = std::pair{x, y};
  }
  // The marked point is drawn after all others, larger and with a cross around it, so that no
  // later disc covers it.
  if (angles && marked && !rows.empty()) {
    auto [x, y] = *marked;
    Disc(canvas, x, y, IsDeltaRow(marked_row, angles) ? 15 : 14, 3);
    canvas.SetColour(7);
    canvas.Line(x - 9, y, x - 4, y);
    canvas.Line(x + 4, y, x + 9, y);
    canvas.Line(x, y - 9, x, y - 4);
    canvas.Line(x, y + 4, x, y + 9);
  }
  return buttons;
}

PlotButtons DrawPassageGroup(platform::Canvas& canvas, const PassageGroup& group, int number,
                             bool angles) {
  DrawPanels(canvas);
  // The added 0.0001 day, about 9 seconds, gives a group of a single time a positive extent. The
  // points get the same shift, which keeps the first one off the vertical axis and puts the last
  // one at the full extent.
  double extent = group.times.empty() ? 0.0 : group.times.back() - group.times.front() + 0.0001;
  double amplitude = std::max(std::abs(group.smallest), std::abs(group.largest));
  // Residuals all under 0.01 are drawn on a scale of 1 and not stretched to the height of the
  // panel.
  if (group.times.empty() || amplitude < 0.01) amplitude = 1.0;
  Axes a = DrawAxes(canvas, extent, amplitude);
  PlotButtons buttons = DrawPrompts(
      canvas, "interval" + FormatInt(number, 4) + " , for the next please press  P or Enter",
      "P    Enter", "any  Key  for  Quit", "Quit");
  DrawLegend(canvas, angles, true);
  for (std::size_t i = 0; i < group.times.size(); ++i) {
    double abscissa = group.times[i] - group.times.front() + 0.0001;
    // A zero is a residual beyond the limit or a rejected row, so it gets no point.
    if (group.alpha[i] != 0.0) Disc(canvas, a.X(abscissa), a.Y(group.alpha[i]), 14, 2);
    if (angles && group.delta[i] != 0.0) Disc(canvas, a.X(abscissa), a.Y(group.delta[i]), 15, 2);
  }
  return buttons;
}

int PlotResiduals(Session& session, ImprovementState& state) {
  bool angles = state.observation_kind == 0;
  auto rows = ReadDerivativeFile();
  auto records = ReadObservationFile(session.observation_file);
  // The rows belong to the records that the pass used, fixed before anything is marked.
  auto in_use = RecordsInUse(records);
  auto graphics = StartGraphics(session);
  int rejected = 0;
  while (true) {
    PlotButtons buttons = DrawResidualPlot(graphics->Picture(), rows, angles, state.residual_limit);
    char key = ReadPlotKey(*graphics, buttons, 'Y');
    // ReadPlotKey also turns Enter and a click on the first prompt into 'Y', so these reject the
    // marked observation too.
    if (key != 'Y' || !angles || rows.empty()) break;
    // Computed from the same rows and limit as the picture just drawn, so the row rejected is the
    // one the user saw marked.
    std::size_t row = ComputeResidualStatistics(rows, angles, state.residual_limit).MarkedRow();
    auto record = RecordOfRow(in_use, row, angles);
    if (!record) break;
    ++rejected;
    DerivativeRecord& marked = rows[row];
    // The row is blanked, not removed: its time stays, the number of rows stays, and in_use still
    // fits. The next picture then marks the largest residual that is left.
    marked = DerivativeRecord{marked.time, 0.0, {}};
    MarkRejected(records[*record]);
    // Both files are written at each rejection, so leaving the plot needs no saving step.
    WriteDerivativeFile(rows);
    WriteObservationFile(session.observation_file, records);
  }
  graphics->DiscardInput();
  return rejected;
}

void PlotPassages(Session& session, ImprovementState& state, double mean_motion) {
  bool angles = state.observation_kind == 0;
  auto rows = ReadDerivativeFile();
  // A mean motion of 12.5 gives a gap of 0.02 days; one that is zero or negative falls back to a
  // whole day, which keeps the gap positive for SplitPassages.
  double gap = mean_motion > 0.0 ? 0.25 / mean_motion : 1.0;
  auto groups = SplitPassages(rows, angles, state.residual_limit, gap);
  auto graphics = StartGraphics(session);
  int number = 0;
  for (const auto& group : groups) {
    // Counted before the short groups are skipped, so the interval number on the screen is the
    // group's place among all groups and may jump.
    ++number;
    if (group.times.size() < 3) continue;
    PlotButtons buttons = DrawPassageGroup(graphics->Picture(), group, number, angles);
    if (ReadPlotKey(*graphics, buttons, 'P') != 'P') break;
  }
  graphics->DiscardInput();
}

void DropRejectedObservations(const std::string& observation_file) {
  WriteObservationFile(observation_file, WithoutRejected(ReadObservationFile(observation_file)));
}

}  // namespace zelmor::driver
