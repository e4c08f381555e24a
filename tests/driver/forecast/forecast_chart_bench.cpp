// Draws one culmination chart of the working directory's satellite in memory, for timing: the
// station is the first of StatAD.Pgm, or the station entry's default. Exit code 1 when there is
// no theory data file.

#include <cstdio>

#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "driver/astro.h"
#include "driver/ephemeris/stations.h"
#include "driver/forecast/forecast_chart.h"

int main() {
  using namespace zelmor;
  using namespace zelmor::driver;
  auto data = ReadTheoryDataFile(ReadSatelliteNumber(0).code);
  if (!data) {
    std::fprintf(stderr, "no theory data file\n");
    return 1;
  }
  Station station = DefaultStation();
  if (auto table = ReadTextFileIfExists("StatAD.Pgm")) {
    auto stations = ParseStationTable(*table);
    if (!stations.empty()) station = stations.front();
  }
  Geodetic g = CartesianToGeodetic(station.x, station.y, station.z);
  ForecastTheory theory = ForecastTheory::From(*data);
  ForecastSetting setting{ForecastSky(theory, station.x, station.y, station.z), g.longitude,
                          station.name};
  platform::Canvas canvas;
  ChartResult chart = DrawForecastChart(canvas, setting, ChartStartFor(theory.epoch, g.longitude));
  std::printf("%zu listed culminations\n", chart.listing.size());
  return 0;
}
