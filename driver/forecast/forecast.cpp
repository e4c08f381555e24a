/*
 * Leads the operator from the station chooser through the satellite's theory data to a series of
 * half-year charts. One ForecastSetting, built from the chosen station and the theory, serves the
 * whole series; only the start moves from chart to chart. The listing grows in one writer, under a
 * name picked once before the first chart.
 */
#include "driver/forecast/forecast.h"

#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "driver/astro.h"
#include "driver/ephemeris/stations.h"
#include "driver/forecast/forecast_chart.h"
#include "driver/kit/plot_screen.h"
#include "driver/kit/screen_kit.h"
#include "driver/satellite_files.h"
#include "driver/session.h"

namespace zelmor::driver {

Outcome ForecastCulminations(Session& s) {
  Ui& ui = s.ui;
  StationChoice chosen = ChooseStation(s);
  if (chosen.outcome != Outcome::kDone) {
    ui.ClearScreen();
    return s.dialog_result = chosen.outcome;
  }
  const Station& station = chosen.station;
  s.chosen_station_name = station.name;
  Geodetic g = CartesianToGeodetic(station.x, station.y, station.z);

  std::string code = ReadSatelliteCode();
  auto data = ReadTheoryDataFile(code);
  if (!data) {
    // The dereference of data below relies on CleanUpAndHalt not returning.
    CleanUpAndHalt({"there is no file with the initial theory data", "StrNum  ." + code + ".",
                    "StrElm  ." + TheoryDataFileName(code) + "."});
  }
  ForecastTheory theory = ForecastTheory::From(*data);
  ForecastSetting setting{ForecastSky(theory, station.x, station.y, station.z), g.longitude,
                          station.name};
  auto graphics = StartGraphics(s);

  const std::string listing_name = AllocateListingName();
  TextWriter listing;
  for (const auto& line : ListingHeader(station.name, theory.name)) listing.Line(line);
  double start = ChartStartFor(theory.epoch, g.longitude);
  while (true) {
    ChartResult chart = DrawForecastChart(graphics->Picture(), setting, start);
    for (const auto& line : chart.listing) listing.Line(line);
    // Committed before the wait for a key, under the same name each time, with the lines of all
    // charts so far.
    listing.Commit(listing_name);
    char key = ' ';
    while (key != 'P' && key != 'Q' && key != kEsc) {
      key = ReadPlotKey(*graphics, chart.buttons, 'P');
      graphics->DiscardInput();
    }
    if (key != 'P') break;
    // chart.end is the start plus whole days, so going back ten whole days keeps the start at
    // local noon and lets the charts overlap.
    start = chart.end - 10.0;
  }
  graphics.reset();
  ui.ClearScreen();
  return s.dialog_result = Outcome::kDone;
}

}  // namespace zelmor::driver
