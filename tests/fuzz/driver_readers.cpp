// The readers of the driver for files that come from outside: the first byte chooses the reader
// (catalogues of the three element formats with their values, station tables, angular
// observations, laser stations and normal points, two-line sets with the name table, the
// magnitude table, special objects, the Earth rotation table, initial vectors), the rest is the
// file.

#include "common/earth_rotation.h"
#include "driver/elements/element_sets.h"
#include "driver/elements/initial_vectors.h"
#include "driver/elements/special_objects.h"
#include "driver/elements/two_line_sets.h"
#include "driver/ephemeris/stations.h"
#include "driver/observations/angular_observations.h"
#include "driver/observations/normal_points.h"
#include "driver/satellite_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace driver = zelmor::driver;

// Fixed stations for the observation readers, so that an input can reach them without also having
// to read as a station table.
const std::vector<driver::ObservingStation> kStations = {{1873, 2.8e6, 1.6e6, 5.5e6},
                                                         {7840, 4.03e6, 2.3e4, 4.9e6}};

// Takes each entry through the steps after reading: code from the name, writing back as a block,
// and decoding of the values by format. Draconic values are also converted to mean elements. An
// exception leaves the loop, so the entries after a bad one are not tried.
void Catalogue(const zelmor::TextFile& file, driver::ElementFormat format) {
  for (const driver::CatalogueEntry& entry : driver::ParseCatalogue(file, format)) {
    driver::SatelliteCodeFromName(entry.name);
    driver::FormatCatalogueBlock(entry, format);
    switch (format) {
      case driver::ElementFormat::kDraconic:
        driver::DraconicToMean(driver::ParseDraconicValues(entry, file.name), entry.name);
        break;
      case driver::ElementFormat::kSao:
        driver::ParseSaoValues(entry, file.name);
        break;
      default:
        driver::ParseOsculatingValues(entry, file.name);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = zelmor::fuzz::Bytes(data, size);
  // The count must equal the number of cases below, default included: byte 20 gives 20 % 13 = 7.
  // Changing it or reordering the cases sends kept inputs to other readers.
  const std::size_t choice = zelmor::fuzz::TakeChoice(bytes, 13);
  const zelmor::TextFile file = zelmor::TextFile::FromBytes("input.txt", bytes);
  try {
    switch (choice) {
      case 0:
        Catalogue(file, driver::ElementFormat::kDraconic);
        break;
      case 1:
        Catalogue(file, driver::ElementFormat::kSao);
        break;
      case 2:
        Catalogue(file, driver::ElementFormat::kOsculating);
        break;
      case 3:
        driver::ParseStationTable(file);
        break;
      case 4:
        // The same bytes serve as station table and as observations. The table is read first, and
        // if it throws, the observations are never reached; the next case avoids this with
        // kStations.
        driver::ParseAngularObservations(file, driver::ParseObservingStations(file), 1873).points;
        break;
      case 5:
        driver::ParseAngularObservations(file, kStations, 1873).points;
        break;
      case 6:
        driver::ParseNormalPoints(file, driver::ParseLaserStations(file), 0).points;
        break;
      case 7:
        // Here too the fixed stations replace the table that the case before reads from the input.
        driver::ParseNormalPoints(file, kStations, 7603901).points;
        break;
      case 8:
        driver::ReadTwoLineSets(file, driver::ParseSatelliteNames(file));
        break;
      case 9:
        driver::ParseMagnitudeTable(file);
        break;
      case 10:
        // Lines are parsed one by one, but the first that throws ends the input.
        for (const std::string& line : file.lines) driver::ParseSpecialObjectLine(line);
        break;
      case 11:
        zelmor::EarthRotationTable::Parse(file);
        break;
      default:
        // The pairs are collected from the whole file before those of the first satellite are
        // picked.
        driver::PairsOfFirstSatellite(driver::CollectVectorPairs(file));
        break;
    }
  } catch (const zelmor::InputError&) {
  } catch (const zelmor::Stop&) {
  }
  return 0;
}
