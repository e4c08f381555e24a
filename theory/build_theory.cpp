// The main routine of the first theory program: the theory parameter vector, the series tables
// and every perturbation section, written for the second program to select from.

#include <cmath>
#include <optional>

#include "common/errors.h"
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

// The coefficient lists of the working directory that the elements call for: the tesseral
// list only for an orbit its series converge on, the lists of the Moon, the Sun, the tides and
// the pressure only for a full theory, those of the added and ocean tides only within five
// Earth radii.
struct CoefficientLists {
  std::optional<TextFile> zonal, tesseral, lunisolar, indirect, tides, ocean, inertial, pressure;
};

// Slow eccentric orbits, on which the tesseral series do not converge: they would spoil it.
bool TesseralSeriesDiverge(const MeanElements& e) {
  return e.eccentricity > 0.2 * std::max(1.0, e.mean_motion);
}

CoefficientLists ReadCoefficientLists(const TheoryInput& in, double ratio) {
  CoefficientLists lists;
  lists.zonal = ReadTextFileIfExists("ZON.PGM");
  if (in.flag != 1) {
    if (!TesseralSeriesDiverge(in.elements)) lists.tesseral = ReadTextFileIfExists("TES.PGM");
    lists.lunisolar = ReadTextFileIfExists("LUS.PGM");
    lists.indirect = ReadTextFileIfExists("NonDirPt.PGM");
    if (ratio <= 5.0) {
      lists.tides = ReadTextFileIfExists("TITU.PGM");
      lists.ocean = ReadTextFileIfExists("TIOC.PGM");
    }
  }
  lists.inertial = ReadTextFileIfExists("NUT.PGM");
  if (in.flag != 1) lists.pressure = ReadTextFileIfExists("PRES.PGM");
  return lists;
}

// The terms of every section, gravity and pressure apart, with the sections' lines on `print`.
struct TheoryTerms {
  TermSink gravity;
  std::optional<TermSink> pressure;
};

TheoryTerms ComputeTheoryTerms(const TheoryInput& in, const CoefficientLists& lists, double ratio,
                               TextWriter& print) {
  const TheoryParameters& p = in.data.parameters;
  const SeriesTables tables = BuildSeriesTables(p, in.data.derivatives);
  // The sections write the pieces of a term one by one, and only the selection merges them: a
  // coarse cut here would drop pieces whose sum passes the coarse limits there (so lost, the
  // Moon's terms bend a LAGEOS orbit along its track by metres within a week). The pieces are
  // cut at the fine limit, and the coarse limits act on whole terms.
  const SectionContext ctx{p, in.data.derivatives, tables, kFine.eps0, print};

  TheoryTerms terms;
  TermSink& gravity = terms.gravity;
  print.Line(" Perturbations due to zonal Harmonics");
  ZonalHarmonicTerms(ctx, lists.zonal, gravity);
  if (in.flag != 1) {
    print.Line(" Perturbations due to tesseral and sectorial Harmonics");
    const double e = in.elements.eccentricity, n = in.elements.mean_motion;
    if (TesseralSeriesDiverge(in.elements)) {
      print.Line(" tesseral Harmonics are left out: the eccentricity" + FormatFixed(e, 10, 6) +
                 " is too large for " + FormatFixed(n, 10, 6) + " rev/day");
    } else {
      TesseralHarmonicTerms(ctx, lists.tesseral, gravity);
    }
    print.Line(" Perturbations due to  the Moon , Sun , Tides");
    if (lists.lunisolar) ListSeriesTerms(ctx, *lists.lunisolar, 1.0, true, gravity);
    print.Line(" Perturbations due to  non direct influence of the Moon");
    if (lists.indirect) ListSeriesTerms(ctx, *lists.indirect, 1.0, false, gravity);
    if (ratio <= 5.0) {
      print.Line(" Perturbations due to add Tides");
      if (lists.tides) ListSeriesTerms(ctx, *lists.tides, 1.0, false, gravity);
      print.Line(" Perturbations due to  ocean Tides");
      if (lists.ocean) ListSeriesTerms(ctx, *lists.ocean, 1.0, false, gravity);
    }
  }
  print.Line(" Perturbations due to inercial Forces");
  InertialForceTerms(ctx, in.elements.epoch_mjd, lists.inertial, gravity);

  if (lists.pressure) {
    terms.pressure.emplace();
    print.Line(" Perturbations due to  Solar Pressure");
    ListSeriesTerms(ctx, *lists.pressure, in.data.reflectance, false, *terms.pressure);
  }
  return terms;
}

// Everything is computed: only now are files replaced, the limits last as the mark of a
// finished run.
void WriteTheory(const TheoryInput& in, const TheoryTerms& terms, const AccuracyLimits& limits,
                 TextWriter& print) {
  WriteTermFile(work_files::kShortTerms, terms.gravity.short_terms);
  WriteTermFile(work_files::kLongTerms, terms.gravity.long_terms);
  if (terms.pressure) {
    WriteTermFile(work_files::kPressureShortTerms, terms.pressure->short_terms);
    WriteTermFile(work_files::kPressureLongTerms, terms.pressure->long_terms);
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

}  // namespace

void BuildTheory() {
  // Files of an earlier run that did not finish must never reach Zelmor03.
  for (const char* name : work_files::kAll) RemoveFile(name);

  TextWriter print;
  print.Line(" programm  VrkTh  -> to construct a Theory");
  const TheoryInput in = PrepareTheoryData(print);
  if (in.outcome != TheoryOutcome::kBuilt && in.outcome != TheoryOutcome::kReused) {
    throw Stop(RefusalText(in));
  }
  const TheoryParameters& p = in.data.parameters;
  const double ratio = p[parameter::kAxis] / p[parameter::kEarthRadius];
  const AccuracyLimits limits = (ratio < 5.0 && in.flag < 0) ? kFine : Coarse();
  const CoefficientLists lists = ReadCoefficientLists(in, ratio);
  const TheoryTerms terms = ComputeTheoryTerms(in, lists, ratio, print);
  WriteTheory(in, terms, limits, print);
}

}  // namespace zelmor::theory
