// The coefficient lists as the theory construction reads them: the first byte chooses the section
// (zonal, tesseral, a luni-solar or radiation list, nutation), the rest is the list. The orbit is
// the medium one of the simulated cases.

#include "common/term_file.h"
#include "common/text_file.h"
#include "orbitlib/intermediate_orbit.h"
#include "tests/fuzz/fuzz_support.h"
#include "theory/derivative_table.h"
#include "theory/sections.h"
#include "theory/series_tables.h"
#include "theory/theory_data.h"

namespace {

struct Orbit {
  zelmor::TheoryParameters p;
  zelmor::DerivativeTable t;
  zelmor::theory::SeriesTables tables;
};

const Orbit& Medium() {
  static const Orbit orbit = [] {
    zelmor::TheoryParameters earth{};
    earth[zelmor::parameter::kMu] = 398600.448;
    earth[zelmor::parameter::kEarthRadius] = 6378.137;
    earth[zelmor::parameter::kDistance] = 209.728850857;
    earth[zelmor::parameter::kAsymmetry] = -0.0355889244242;
    Orbit o;
    o.p = zelmor::orbitlib::ParametersForElements(earth, 6.46952408, 0.013551544, 52.547981);
    o.t = zelmor::theory::BuildDerivativeTable(o.p);
    o.tables = zelmor::theory::BuildSeriesTables(o.p, o.t);
    return o;
  }();
  return orbit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = zelmor::fuzz::Bytes(data, size);
  const std::size_t choice = zelmor::fuzz::TakeChoice(bytes, 4);
  const Orbit& orbit = Medium();
  zelmor::TextWriter print;
  const zelmor::theory::SectionContext ctx{orbit.p, orbit.t, orbit.tables, 1e-8, print};
  const auto list = zelmor::TextFile::FromBytes("LIST.PGM", bytes);
  zelmor::theory::TermSink sink;
  try {
    switch (choice) {
      case 0:
        zelmor::theory::ZonalHarmonicTerms(ctx, list, sink);
        break;
      case 1:
        zelmor::theory::TesseralHarmonicTerms(ctx, list, sink);
        break;
      case 2:
        zelmor::theory::ListSeriesTerms(ctx, list, 1.0, false, sink);
        break;
      default:
        zelmor::theory::InertialForceTerms(ctx, 61400.0, list, sink);
        break;
    }
  } catch (const zelmor::InputError&) {
    return 0;
  }
  // The program writes every term it made: a list that reads must give terms that write.
  for (const auto* terms : {&sink.short_terms, &sink.long_terms}) {
    for (const zelmor::TermRecord& term : *terms) zelmor::EncodeTermRecord(term);
  }
  return 0;
}
