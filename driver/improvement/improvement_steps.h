#pragma once
// The decisions of the orbit improvement that do not touch the screen: reading the RMS of a
// round, the spread of the residuals of the saved elements, the limit of rounds, the parameter
// selection of the accuracy table's rows, and whether the short-periodic differences of the
// observation file are older than the theory.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/iteration_files.h"
#include "common/text_file.h"

namespace zelmor::driver {

/// Above this RMS (arcseconds or metres) a round counts as failed.
inline constexpr double kLargestRms = 1000.0;
/// Failed rounds in a row after which the improvement gives up and restores the theory.
inline constexpr int kMostFailedRounds = 5;

/// The RMS of Zelmor06.Prt: columns 53-64 of its first line that holds "Root". Nothing when
/// there is no such line, or its field is blank or does not read as a number.
std::optional<double> ReadRoundRms(const TextFile& report);

/// The parameter selection of the eight answers ('Y' solve for it) given in the rows of the
/// accuracy table (perigee, node, inclination, eccentricity, mean anomaly, mean motion,
/// acceleration, reflectance), in the order of SelVar.Tmp.
ParameterFlags SelectionOfAnswers(const std::array<char, 8>& answers);

/// The answers of the accuracy table's flags: 'Y' where a row was solved for.
std::array<char, 8> AnswersOfTable(const AccuracyTable& table);

/// The residual line of the accuracy table: the extremes of the first measurement (right
/// ascension, or range) and of the second (declination; a range table repeats the range's), and
/// the standard deviation, in arcseconds or metres. All zero for a table without that line.
struct TableResiduals {
  double first_min = 0.0, first_max = 0.0;
  double second_min = 0.0, second_max = 0.0;
  double sigma = 0.0;
};
TableResiduals ResidualsOfTable(const AccuracyTable& table);

/// The spread of the residuals of Derv.tmp about the elements that wrote them, measured as the
/// least-squares step measures its own (rows of five standard deviations or more set aside in
/// turn and counted as zero; the squares about the mean divided by the rows less `rank`), with the
/// extremes of the rows in use: for angles those of right ascension and of declination, for
/// ranges the range's twice.
struct ResidualSpread {
  double sigma = 0.0;
  double first_min = 0.0, first_max = 0.0;
  double second_min = 0.0, second_max = 0.0;
  int rows_in_use = 0;
  int observations_in_use = 0;  ///< rows for ranges, pairs of rows that are both in use for angles
};
/// Nothing when there are fewer than two rows.
std::optional<ResidualSpread> SpreadOfResiduals(const std::vector<DerivativeRecord>& rows,
                                                bool angles, int rank);

/// The spread of the residuals of Derv.tmp about initial vectors, measured as the least-squares
/// step measures its own: rows in sixes (three of position in metres, three of velocity in metres
/// a second), the squares about the mean of each kind divided by its rows less one.
struct VectorSpread {
  double position = 0.0;
  double velocity = 0.0;
  int vectors = 0;
};
/// Nothing when the rows hold no whole vector.
std::optional<VectorSpread> SpreadOfVectorResiduals(const std::vector<DerivativeRecord>& rows);

/// The largest position spread (metres) of a fit to initial vectors that is kept as the theory.
/// Vectors of one orbit fit from decimetres (a medium orbit of simulated vectors) through tens of
/// metres (laser satellites' vectors) to 0.7 km (a geostationary satellite's precise orbit) and
/// 0.85 km (a simulated orbit of eccentricity 0.72, where the theory is weakest; its 3-D figure
/// may reach 4 km, 2.3 km a coordinate). Vectors that do not belong to one orbit leave far more:
/// a line of 57 moved 100 km leaves 7.6 km, two satellites under one number, a wrong frame or a
/// wrong month thousands of kilometres. Five kilometres keeps every sound fit and refuses those.
inline constexpr double kLargestVectorSpread = 5000.0;

/// The rank of the last solution that a pass report (Zelmor61.PRT .. Zelmor64.PRT) gives; 0
/// when it gives none.
int ReportedRank(const TextFile& report);

/// What a pass report says the pass made of the default parameters, in one line for the last
/// screen of the improvement, whose earlier lines have scrolled away by then: the reflectance
/// coefficient that ranges determine, solved for too (with the acceleration held, when it was),
/// or an acceleration that vectors do not determine, held. Nothing when the defaults stood.
std::optional<std::string> ReportedParameterChoice(const TextFile& report);

/// Whether the short-periodic differences in the observation file must be formed again: the
/// satellite's term file SThr<code>.seq was written after the observation file.
bool DifferencesOlderThanTheory(const std::string& code, const std::string& observation_file);

/// The summary line of an import: the count and the dates of the first observation and of the
/// day after the last (MJD).
std::string ImportSummary(int count, double first_mjd, double last_mjd);

}  // namespace zelmor::driver
