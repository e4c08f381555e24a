// The main routine of the first theory program: the theory parameter vector, the series tables
// and every perturbation section, written for the second program to select from.

#include <cmath>
#include <optional>

#include "common/console.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "common/term_file.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "theory/programs.h"
#include "theory/sections.h"
#include "theory/series_tables.h"
#include "theory/theory_data.h"
#include "theory/work_files.h"

namespace zelmor::theory {
namespace {

constexpr AccuracyLimits kFine = {1e-11, {1e-7, 1e-10, 1e-10, 1e-12, 1e-13}, 1e-20};

AccuracyLimits Coarse() {
  AccuracyLimits limits = kFine;
  limits.eps0 = 1e-8;
  for (double& e : limits.term) e *= 100.0;
  limits.eps6 = 1e-16;
  return limits;
}

}  // namespace

void BuildTheory() {
  // Files of an earlier run that did not finish must never reach Zelmor03.
  for (const char* name : work_files::kAll) RemoveFile(name);

  TextWriter print;
  print.Line(" programm  VrkTh  -> to construct a Theory");
  const TheoryInput in = PrepareTheoryData(print);
  const TheoryParameters& p = in.data.parameters;
  const double ratio = p[parameter::kAxis] / p[parameter::kEarthRadius];
  const AccuracyLimits limits = (ratio < 5.0 && in.flag < 0) ? kFine : Coarse();
  const SeriesTables tables = BuildSeriesTables(p, in.data.derivatives);
  // The sections write the pieces of a term one by one, and only the selection merges them: a
  // coarse cut here would drop pieces whose sum passes the coarse limits there (so lost, the
  // Moon's terms bend a LAGEOS orbit along its track by metres within a week). The pieces are
  // cut at the fine limit, and the coarse limits act on whole terms.
  const SectionContext ctx{p, in.data.derivatives, tables, kFine.eps0, print};

  TermSink gravity;
  print.Line(" Perturbations due to zonal Harmonics");
  ZonalHarmonicTerms(ctx, ReadTextFileIfExists("ZON.PGM"), gravity);
  if (in.flag != 1) {
    print.Line(" Perturbations due to tesseral and sectorial Harmonics");
    // For slow eccentric orbits the tesseral series do not converge: they would spoil the orbit.
    const double e = in.elements.eccentricity, n = in.elements.mean_motion;
    if (e > 0.2 * std::max(1.0, n)) {
      print.Line(" tesseral Harmonics are left out: the eccentricity" + FormatFixed(e, 10, 6) +
                 " is too large for " + FormatFixed(n, 10, 6) + " rev/day");
    } else {
      TesseralHarmonicTerms(ctx, ReadTextFileIfExists("TES.PGM"), gravity);
    }
    print.Line(" Perturbations due to  the Moon , Sun , Tides");
    if (auto list = ReadTextFileIfExists("LUS.PGM"))
      ListSeriesTerms(ctx, *list, 1.0, true, gravity);
    print.Line(" Perturbations due to  non direct influence of the Moon");
    if (auto list = ReadTextFileIfExists("NonDirPt.PGM")) {
      ListSeriesTerms(ctx, *list, 1.0, false, gravity);
    }
    if (ratio <= 5.0) {
      print.Line(" Perturbations due to add Tides");
      if (auto list = ReadTextFileIfExists("TITU.PGM"))
        ListSeriesTerms(ctx, *list, 1.0, false, gravity);
      print.Line(" Perturbations due to  ocean Tides");
      if (auto list = ReadTextFileIfExists("TIOC.PGM"))
        ListSeriesTerms(ctx, *list, 1.0, false, gravity);
    }
  }
  print.Line(" Perturbations due to inercial Forces");
  InertialForceTerms(ctx, in.elements.epoch_mjd, ReadTextFileIfExists("NUT.PGM"), gravity);

  std::optional<TermSink> pressure;
  if (in.flag != 1) {
    if (auto list = ReadTextFileIfExists("PRES.PGM")) {
      pressure.emplace();
      print.Line(" Perturbations due to  Solar Pressure");
      ListSeriesTerms(ctx, *list, in.data.reflectance, false, *pressure);
    }
  }

  // Everything is computed: only now are files replaced, the limits last as the mark of a
  // finished run.
  WriteTermFile(work_files::kShortTerms, gravity.short_terms);
  WriteTermFile(work_files::kLongTerms, gravity.long_terms);
  if (pressure) {
    WriteTermFile(work_files::kPressureShortTerms, pressure->short_terms);
    WriteTermFile(work_files::kPressureLongTerms, pressure->long_terms);
  }
  if (!in.reused) {
    // The old term files go just before the new theory data file takes the old one's place: a
    // rebuild cut short after it then leaves a theory data file without terms, which asks for a
    // rebuild, never the new file beside the old file's terms.
    ReplaceFile(TheoryDataFileName(in.number.code), FormatTheoryDataFile(in.data), [&] {
      for (const char* prefix : {"SThr", "StPr"}) {
        for (const char* extension : {".Seq", ".Sat"}) {
          RemoveFile(SatelliteFileName(prefix, in.number.code, extension));
        }
      }
    });
  }
  print.Commit("vrkth.prt");
  WriteAccuracyLimits(limits);
}

}  // namespace zelmor::theory
