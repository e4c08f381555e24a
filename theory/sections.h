#pragma once
// The perturbation sections of the theory construction. Each reads one coefficient list, turns it
// into terms of the disturbing function divided by their frequencies, and hands the terms on as
// records: short-periodic ones and long-periodic (or secular) ones.

#include <optional>
#include <vector>

#include "common/term_file.h"
#include "common/text_file.h"
#include "theory/series_tables.h"

namespace zelmor::theory {

/// The terms a run has produced so far, in the order they were made.
struct TermSink {
  std::vector<TermRecord> short_terms;
  std::vector<TermRecord> long_terms;
};

/// What every section needs: the parameter vector, its derivative table and series tables, the
/// amplitude limit of the short-periodic terms, and the print file.
struct SectionContext {
  const TheoryParameters& p;
  const DerivativeTable& t;
  const SeriesTables& tables;
  double eps0;
  TextWriter& print;

  /// The long-periodic limit of the frequency division.
  double Threshold() const {
    return 1.31389478573928e-06 * p[parameter::kAxis] * p[parameter::kAxis];
  }
};

/// Counts of the records a section wrote.
struct SectionCounts {
  long short_count = 0;
  long long_count = 0;
};

/// Zonal harmonics from ZON.PGM (nothing when the list is missing).
SectionCounts ZonalHarmonicTerms(const SectionContext& ctx, const std::optional<TextFile>& list,
                                 TermSink& sink);
/// Tesseral and sectorial harmonics from TES.PGM, grouped by order.
SectionCounts TesseralHarmonicTerms(const SectionContext& ctx, const std::optional<TextFile>& list,
                                    TermSink& sink);
/// A list of luni-solar, tidal or radiation terms; `scale` multiplies every amplitude, `show`
/// puts the progress on the console.
SectionCounts ListSeriesTerms(const SectionContext& ctx, const TextFile& list, double scale,
                              bool show, TermSink& sink);
/// Precession and nutation of the frame of date, for the epoch (MJD); NUT.PGM gives the
/// nutation series, and without it no inertial term is made. The precession rates are those of
/// the IAU 1976 precession (Lieske et al. 1977), the rates of the lunar and solar arguments those
/// of the IAU 1980 nutation.
SectionCounts InertialForceTerms(const SectionContext& ctx, double epoch_mjd,
                                 const std::optional<TextFile>& nutation, TermSink& sink);

}  // namespace zelmor::theory
