/*
 * Lays out, paints and lists one chart of the forecast. DrawForecastChart derives a ChartLayout
 * from the canvas and font and hands it to the drawing helpers in painting order: panels, legend,
 * title, axes, night bands, then points. The date axis returns the day that ends the search for
 * culminations. Bands and points get their rows from HourRow, so they share one vertical scale.
 * Each culmination found is offered to the chart and to the listing separately, and either may
 * turn it down.
 */
#include "driver/forecast/forecast_chart.h"

#include <array>
#include <cmath>

#include "common/fields.h"
#include "common/files.h"
#include "common/time.h"
#include "driver/astro.h"
#include "driver/kit/screen_kit.h"

namespace zelmor::driver {
namespace {

constexpr std::array<const char*, 12> kMonths = {
    " January ", " February ", " March ",     " April ",   " May ",      " June ",
    " July ",    " August ",   " September ", " October ", " November ", " December "};

// These limits are sines of the Sun's altitude, not angles: the sine of -6 degrees is -0.1045.
constexpr double kNightLimit = -0.10453;  // the Sun about 6 degrees down
constexpr double kTwilightLimit = 0.0;    // the Sun below the horizon
constexpr double kListingLimit = -0.018;  // the Sun about a degree down

int Trunc(double x) {
  return static_cast<int>(std::trunc(x));
}
int Round(double x) {
  return static_cast<int>(std::nearbyint(x));
}
double Frac(double x) {
  return x - std::trunc(x);
}

std::string TwoDigits(int value) {
  std::string text = FormatInt(value, 2);
  if (text[0] == ' ') text[0] = '0';
  return text;
}

std::string DateText(double mjd) {
  CalendarDate d = MjdToDate(mjd);
  return TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + FormatInt(d.year, 4);
}

bool SunBelow(const ForecastSky& sky, double mjd, double limit) {
  return sky.SunAltitudeSine(mjd, ForecastSunDirection(mjd)) < limit;
}

int DayColumn(const ChartLayout& layout, int k) {
  return layout.left + k * layout.ppd;
}

/// The number of day columns: while the previous column lies left of right - ppd.
int DayCount(const ChartLayout& layout) {
  // ppd must be at least 1 for the loop to end. With left 37, right 610 and ppd 3 it stops at
  // column 607, after 190 days.
  int k = 0;
  while (DayColumn(layout, k) < layout.left + (layout.right - layout.left) - layout.ppd) ++k;
  return k;
}

void DrawLegend(platform::Canvas& canvas, const ChartLayout& l, const ForecastSetting& setting,
                ChartResult& result) {
  std::string line1 = "station  " + TrimBlanks(setting.station_name) + " , satellite  " +
                      TrimBlanks(setting.sky.theory().name);
  int y1 = l.upper_bottom + l.h + l.h;
  canvas.SetColour(10);
  canvas.OutText(((l.max_x - 5) - 5 - canvas.TextWidth(line1)) / 2, y1, line1);
  int y2 = y1 + 2 * l.h;
  result.buttons.key = DrawPromptLine(canvas, y2, "for the next period You may press  P", "P");
  result.buttons.escape = DrawPromptLine(canvas, y2 + 2 * l.h, "Keys  Q or Esc  for  Quit", "Quit");
}

// Fills the plot area as well, so it has to run before the axes, the bands and the points, which
// it would cover.
void DrawTitle(platform::Canvas& canvas, const ChartLayout& l, double start) {
  std::string title = "Visibility from " + DateText(start) + "  to " + DateText(start + 183.0);
  canvas.SetColour(14);
  canvas.OutText(5 + ((l.max_x - 5) - 5) / 2 - canvas.TextWidth(title) / 2, l.h + 5, title);
  canvas.SetFillStyle(platform::FillStyle::kSolid, 9);
  canvas.Bar(l.left, l.top, l.right, l.bottom);
}

// Returns the time of the last day drawn, which bounds the search for culminations and places the
// next chart; with no day columns it is start itself.
double DrawDateAxis(platform::Canvas& canvas, const ChartLayout& l, double start) {
  canvas.SetColour(7);
  canvas.Line(l.left, l.bottom, l.right, l.bottom);
  int label_y = l.bottom + l.h / 2;
  int month_y = label_y + l.h + l.h / 2;
  CalendarDate first = MjdToDate(start);
  int month = first.month;
  if ((31 - first.day) * l.w > l.left + 12 * l.w) {
    canvas.SetColour(14);
    canvas.OutText(l.left, month_y, kMonths[static_cast<std::size_t>(month - 1)]);
  }
  double end = start;
  int days = DayCount(l);
  for (int k = 1; k <= days; ++k) {
    double t = start + k;
    CalendarDate d = MjdToDate(t);
    int x = DayColumn(l, k);
    if (d.month != month) {
      // Updated even when the name has no room, so that no later day of that month writes it.
      month = d.month;
      if (x + 12 * l.w < l.max_x - 5) {
        canvas.SetColour(14);
        canvas.OutText(x, month_y, kMonths[static_cast<std::size_t>(month - 1)]);
      }
    }
    canvas.SetColour(7);
    int tick = d.day % 10 == 0 || d.day == 1 ? 10 : d.day % 5 == 0 ? 8 : 5;
    canvas.Line(x, l.bottom, x, l.bottom - tick);
    if (d.day == 10 || d.day == 20 || d.day == 30) {
      canvas.SetColour(0);
      canvas.OutText(x - l.w, label_y, FormatInt(d.day, 2));
    }
    end = t;
  }
  return end;
}

void DrawHourAxis(platform::Canvas& canvas, const ChartLayout& l, double longitude) {
  int hour_offset = Trunc(longitude / 15.0);
  canvas.SetColour(7);
  canvas.Line(l.left, l.top, l.left, l.bottom);
  canvas.SetColour(0);
  canvas.OutText(l.left - l.w, l.top - 2 * l.h, "UT");
  for (int i = 0; i <= 24; ++i) {
    int y = l.bottom - i * l.pph;
    // The universal time i hours after local noon. Longitude 30 gives offset 2, so row 0 reads -14
    // + 24 = 10. Longitude 300 gives -32, which takes two additions to reach 16, hence the loop.
    int label = i - 12 - hour_offset;
    while (label < 0) label += 24;
    canvas.SetColour(7);
    canvas.Line(l.left, y, l.left - (label % 6 == 0 ? 8 : 5), y);
    canvas.SetColour(0);
    canvas.OutText(l.left - 3 * l.w, y - l.h / 2, FormatInt(label, 2));
  }
}

void ShadeNights(platform::Canvas& canvas, const ChartLayout& l, const ForecastSetting& s,
                 double start) {
  int days = DayCount(l);
  // Twilight goes first because the narrower night band is painted over it.
  for (auto [colour, limit] : {std::pair{1, kTwilightLimit}, std::pair{0, kNightLimit}}) {
    canvas.SetColour(colour);
    canvas.SetFillStyle(platform::FillStyle::kSolid, colour);
    std::array<platform::Point, 4> band{};
    int count = 0;
    double dusk = start, dawn = start;  // kept from day to day within a band
    for (int k = 1; k <= days; ++k) {
      double t = start + k;
      bool dark = SunBelow(s.sky, t, limit);
      bool found = false;
      // 240 samples six minutes apart cover the day from one local noon to the next, so dusk
      // normally comes before dawn; each change of state sets one of the two.
      for (int i = 1; t + (i - 1) / 240.0 < t + 1.0; ++i) {
        double u = t + i / 240.0;
        bool now = SunBelow(s.sky, u, limit);
        if (now != dark) {
          (now ? dusk : dawn) = u;
          dark = now;
          found = true;
        }
      }
      int x = DayColumn(l, k);
      if (!found) {
        // A day without a crossing breaks the band, so the next day that has one starts a new
        // quadrilateral instead of bridging the gap.
        count = 0;
        continue;
      }
      if (count == 0) {
        band[0] = {x, HourRow(l, dusk, s.longitude)};
        band[1] = {x, HourRow(l, dawn, s.longitude)};
        count = 2;
      } else {
        // The corners run round the quadrilateral: earlier dusk, earlier dawn, this dawn, this
        // dusk. The last two then become the first two of the next piece.
        band[2] = {x, HourRow(l, dawn, s.longitude)};
        band[3] = {x, HourRow(l, dusk, s.longitude)};
        canvas.FillPolygon(band);
        band[0] = band[3];
        band[1] = band[2];
      }
    }
  }
}

void PlotCulmination(platform::Canvas& canvas, const ChartLayout& l, double start, double mjd,
                     double elevation, bool shadow, double longitude) {
  int colour = shadow ? 7 : 15;
  int x = l.left + Trunc(mjd - start) * l.ppd + Round(l.ppd * Frac(mjd));
  int y = HourRow(l, mjd, longitude);
  // The margin of two pixels fits the largest disc, so no point spills over the noon edges. A
  // culmination dropped here can still be listed.
  if (y < l.top + 2 || y > l.bottom - 2 || x > l.right) return;
  canvas.SetColour(colour);
  canvas.SetFillStyle(platform::FillStyle::kSolid, colour);
  if (elevation < 10.0) {
    canvas.PutPixel(x, y, colour);
  } else {
    canvas.PieSlice(x, y, 0, 360, elevation < 30.0 ? 1 : 2);
  }
}

}  // namespace

ChartLayout ChartLayout::For(int max_x, int max_y, int w, int h) {
  ChartLayout l;
  l.max_x = max_x;
  l.max_y = max_y;
  l.w = w;
  l.h = h;
  l.upper_bottom = max_y - 9 * h;
  l.left = 5 + 4 * w;
  l.right = (max_x - 5) - 3 * w;
  l.bottom = l.upper_bottom - 3 * h - h / 2;
  l.ppd = (l.right - l.left) / 183;
  // Whole pixels an hour keep the rows even, and top is then set back from bottom so that the plot
  // is exactly 24 hours high. For max_y 479 and h 8, bottom is 379, pph is 354 / 24 = 14 and top
  // is 43.
  l.pph = (l.bottom - (2 * h + 5 + h / 2)) / 24;
  l.top = l.bottom - 24 * l.pph;
  return l;
}

// Longitude 30 puts noon at 10 h of the epoch's date; longitude 300 gives -8 h, which is 16 h on
// the date before.
double ChartStartFor(double epoch, double longitude) {
  return std::trunc(epoch) + (12.0 - longitude / 15.0) / 24.0;
}

int HourRow(const ChartLayout& l, double mjd, double longitude) {
  // Hours since local noon, whatever the date: at longitude 30, 10 h UT adds up to a whole day and
  // falls on bottom, while 22 h gives 12 and lies half way up.
  double hour = Frac(mjd + (longitude / 15.0 + 12.0) / 24.0) * 24.0;
  return l.bottom - Trunc(hour) * l.pph - Round(l.pph * Frac(hour));
}

std::optional<std::string> CulminationLine(const ForecastSetting& setting, double mjd,
                                           double elevation, bool in_shadow) {
  if (elevation < 10.0) return std::nullopt;
  // The Sun must be about one degree down for a line at all; from about six degrees down it is
  // marked N, between the two T.
  if (!SunBelow(setting.sky, mjd, kListingLimit)) return std::nullopt;
  bool night = SunBelow(setting.sky, mjd, kNightLimit);
  Topocentric direction = setting.sky.Direction(mjd);
  // The moment and the length are rounded to the whole second before they are split, so that a
  // half second and more carries into the minute, the hour and the day.
  const double day = std::floor(mjd);
  long clock = std::lround((mjd - day) * kSecondsPerDay);
  // A moment of 23:59:59.7 rounds to 86400 s, so carry is 1 and the line shows zero hours, minutes
  // and seconds of the next day.
  const long carry = clock / static_cast<long>(kSecondsPerDay);
  clock -= carry * static_cast<long>(kSecondsPerDay);
  CalendarDate date = MjdToDate(day + static_cast<double>(carry));
  const long length = std::lround(setting.sky.PassLengthAbove10(mjd));
  // The length is told in whole minutes, so a pass of an hour or more keeps its hour.
  return FormatInt(date.day, 5) + "." + FormatInt(date.month, 2) + "." + FormatInt(date.year, 4) +
         FormatInt(clock / 3600, 4) + FormatInt(clock / 60 % 60, 3) + FormatInt(clock % 60, 3) +
         FormatFixed(direction.azimuth, 11, 2) + FormatFixed(direction.elevation, 11, 2) +
         FormatFixed(direction.range, 11, 1) + (night ? "    N" : "    T") +
         (in_shadow ? "  S" : "   ") + FormatInt(length / 60, 6) + "m" + FormatInt(length % 60, 2) +
         "s";
}

ChartResult DrawForecastChart(platform::Canvas& canvas, const ForecastSetting& setting,
                              double start) {
  ChartResult result;
  ChartLayout l =
      ChartLayout::For(canvas.MaxX(), canvas.MaxY(), canvas.TextWidth("T"), canvas.TextHeight("T"));
  canvas.Clear();
  canvas.SetColour(14);
  canvas.SetFillStyle(platform::FillStyle::kSolid, 2);
  canvas.Bar(5, 5, l.max_x - 5, l.upper_bottom);
  canvas.Rectangle(5, 5, l.max_x - 5, l.upper_bottom);
  canvas.SetFillStyle(platform::FillStyle::kSolid, 1);
  canvas.Bar(5, l.upper_bottom + l.h, l.max_x - 5, l.max_y - l.h);
  canvas.Rectangle(5, l.upper_bottom + l.h, l.max_x - 5, l.max_y - l.h);

  DrawLegend(canvas, l, setting, result);
  DrawTitle(canvas, l, start);
  result.end = DrawDateAxis(canvas, l, start);
  DrawHourAxis(canvas, l, setting.longitude);
  ShadeNights(canvas, l, setting, start);

  // One culmination a pass: after each, the search goes on where the satellite has set (or, one
  // that never sets, climbs again). A pass that is up and sinking when the chart begins
  // culminated before it.
  double t = start + 1.0;
  if (setting.sky.Elevation(t) > 0.0 &&
      setting.sky.Elevation(t + kMinuteInDays) <= setting.sky.Elevation(t))
    t = setting.sky.EndOfDescent(t, result.end);
  // FindCulmination gives a top and EndOfDescent moves on from it by at least a minute, so each
  // turn advances and does not meet the same top again.
  while (t < result.end) {
    Culmination c = setting.sky.FindCulmination(t, result.end);
    t = c.mjd;
    // A pass still rising at the chart's end culminates in the next chart.
    if (!(c.elevation > 0.0) || t >= result.end) break;
    bool shadow = InEarthShadow(setting.sky.theory().PositionAt(t), ForecastSunDirection(t));
    PlotCulmination(canvas, l, start, t, c.elevation, shadow, setting.longitude);
    if (auto line = CulminationLine(setting, t, c.elevation, shadow))
      result.listing.push_back(*line);
    t = setting.sky.EndOfDescent(t, result.end);
  }
  return result;
}

// The last two lines head the columns of CulminationLine, so the widths must change together: the
// hour ends in column 17, the azimuth in 34 and the closing s in 74.
std::vector<std::string> ListingHeader(const std::string& station_name,
                                       const std::string& satellite_name) {
  return {"",
          "   long time prognosis of culmination",
          "   on the observatory    " + station_name,
          "   for the satellite  " + satellite_name,
          "",
          "   Vis.  for visibility conditions",
          "",
          "   N  for night",
          "   T  for twilight",
          "   S  for shadow",
          "",
          "   l.of p.  long of passage",
          "            in minute (m) and second (s)",
          "            with altitude higher 10 degree",
          "",
          "         date   h  m  s     Azimut   Altitude   Distance    Vis.   l.of p.",
          std::string(28, ' ') + "   o          o         km                m  s"};
}

// Looks for a free name and creates nothing, so the number stays open until the caller commits the
// listing.
std::string AllocateListingName() {
  for (int n = 1; n <= 99; ++n) {
    std::string name = "SatYea" + TwoDigits(n) + ".Eph";
    if (!FileExists(name)) return name;
  }
  return "SatYea01.Eph";
}

}  // namespace zelmor::driver
