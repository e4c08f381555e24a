#pragma once
// The chart of the culmination forecast and its listing lines: about half a year across, the 24
// hours of each day from local noon upwards, the twilight and the night of every day shaded and
// every culmination a point.

#include <string>
#include <vector>

#include "driver/forecast/forecast_astronomy.h"
#include "driver/kit/plot_screen.h"
#include "platform/graphics.h"

namespace zelmor::driver {

/// The chart's geometry in pixels for a canvas of maxX, maxY and a font of w x h.
struct ChartLayout {
  int max_x = 0, max_y = 0, w = 8, h = 8;
  int upper_bottom = 0;  ///< U: the upper panel runs from 5 to U
  int left = 0, right = 0, top = 0, bottom = 0;
  int ppd = 0;  ///< pixels a day
  int pph = 0;  ///< pixels an hour

  static ChartLayout For(int max_x, int max_y, int w, int h);
};

/// One forecast: the sky of a station, its east longitude (degrees, 0-360) and its name.
struct ForecastSetting {
  ForecastSky sky;
  double longitude = 0.0;
  std::string station_name;
};

struct ChartResult {
  double end = 0.0;                  ///< the last day drawn (MJD)
  std::vector<std::string> listing;  ///< the listing lines of its culminations, in time order
  PlotButtons buttons;
};

/// The local mean noon (universal time, MJD) of the epoch's day at a longitude.
double ChartStartFor(double epoch, double longitude);

/// The pixel row of the time `mjd` on the hour axis (local noon at `bottom`).
int HourRow(const ChartLayout& layout, double mjd, double longitude);

/// Draws the chart that begins at `start` and returns its end and listing lines.
ChartResult DrawForecastChart(platform::Canvas& canvas, const ForecastSetting& setting,
                              double start);

/// The listing's line for a culmination at `mjd`, or nothing when it is below 10 degrees or the
/// Sun is not yet a degree below the horizon.
std::optional<std::string> CulminationLine(const ForecastSetting& setting, double mjd,
                                           double elevation, bool in_shadow);

/// The 17 header lines of the listing.
std::vector<std::string> ListingHeader(const std::string& station_name,
                                       const std::string& satellite_name);

/// SatYea<nn>.Eph with the first nn from 01 to 99 whose file does not exist; SatYea01.Eph when
/// all do.
std::string AllocateListingName();

}  // namespace zelmor::driver
