#pragma once
// The hand-over files of one orbit improvement, shared by the improvement programs and the
// driver: the pass request Iter.Sar, the parameter selection SelVar.Tmp, the pass result
// Iter.tmp, the residuals and sensitivities Derv.tmp, the residual summary Zelmor06.Prt and the
// accuracy table Zelmor07.Tmp.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"

namespace zelmor {

inline constexpr std::string_view kIterationRequestName = "Iter.Sar";
inline constexpr std::string_view kParameterSelectionName = "SelVar.Tmp";
inline constexpr std::string_view kIterationResultName = "Iter.tmp";
inline constexpr std::string_view kDerivativeFileName = "Derv.tmp";
inline constexpr std::string_view kResidualSummaryName = "Zelmor06.Prt";
inline constexpr std::string_view kAccuracyTableName = "Zelmor07.Tmp";

/// The eight solved-for parameters, in the order of every table of the improvement.
enum class Parameter {
  kMeanMotion,
  kEccentricity,
  kInclination,
  kMeanAnomaly,
  kPerigee,
  kNode,
  kAcceleration,
  kReflectance
};
inline constexpr int kParameterCount = 8;

// Iter.Sar: one line, the pass number in 4 columns and "  iteration".

std::string FormatIterationRequest(int pass);
void WriteIterationRequest(int pass);
/// The pass number, or nothing when the file is missing; a bad number throws `InputError`.
std::optional<int> ReadIterationRequest();

// SelVar.Tmp: eight lines of one integer each (2 columns), 1 = solve for the parameter.

using ParameterFlags = std::array<int, kParameterCount>;
void WriteParameterSelection(const ParameterFlags& flags);
/// What a reader found: the flags read from the start of the file, all eight when complete.
struct ParameterSelectionRead {
  std::vector<int> flags;
  bool Complete() const { return flags.size() == kParameterCount; }
};
/// Nothing when the file is missing. A line that does not hold a number ends the read there.
std::optional<ParameterSelectionRead> ReadParameterSelection();

// Iter.tmp: the pass, the epoch of the six mean values (universal time) and the values.

struct IterationResult {
  int pass = 1;
  double epoch_mjd = 0.0;    ///< universal time
  double mean_motion = 0.0;  ///< rad/s
  double eccentricity = 0.0;
  double inclination = 0.0;        ///< degrees
  std::array<double, 3> angles{};  ///< l, g = omega + pi/2, h = Omega - pi/2 (radians)
};

std::string FormatIterationResult(const IterationResult& result);
IterationResult ParseIterationResult(const TextFile& file);
void WriteIterationResult(const IterationResult& result);
/// A missing file throws `InputError`.
IterationResult ReadIterationResult();

// Derv.tmp: fixed records of ten doubles (80 bytes).

inline constexpr std::size_t kDerivativeRecordLength = 80;

struct DerivativeRecord {
  double time = 0.0;      ///< MJD as in the observation record
  double residual = 0.0;  ///< observed minus computed: arcseconds, metres or m/s
  /// The change of the computed value when one parameter is raised by its increment (not divided
  /// by it), in the order of `Parameter`.
  std::array<double, kParameterCount> partials{};
  friend bool operator==(const DerivativeRecord&, const DerivativeRecord&) = default;
};

std::string EncodeDerivativeRecord(const DerivativeRecord& record);
/// Throws `FieldError` for a record shorter than 80 bytes or a value that is not finite.
DerivativeRecord DecodeDerivativeRecord(std::string_view bytes);
/// A missing file, a partial record or a value that is not finite throws `InputError`.
std::vector<DerivativeRecord> ReadDerivativeFile();
void WriteDerivativeFile(const std::vector<DerivativeRecord>& records);

// Zelmor06.Prt: a line of one blank, the mean line, the RMS line ("Root ...") and an empty line.

/// The four lines of the summary of `rows` post-fit residuals with their mean and sigma, in
/// arcseconds (angles) or metres (ranges).
std::vector<std::string> FormatResidualSummary(bool ranges, int rows, double mean, double sigma);
/// The RMS as the driver reads it: columns 53-64 of the first line holding "Root", each blank
/// taken as '0'. Nothing when there is no such line or it does not read as a number.
std::optional<double> ParseReportedRms(const TextFile& file);

// Zelmor07.Tmp: the accuracy of the eight parameters.

struct AccuracyRow {
  double value = 0.0, correction = 0.0, error = 0.0;  ///< in the units of the element sets
  int flag = 0;                                       ///< solved for in the last solve
};

struct AccuracyTable {
  int rank = 0;
  /// Angles: right ascension and declination extremes and sigma (arcseconds); ranges: the range
  /// extremes twice and sigma (metres). Absent for other kinds.
  std::optional<std::array<double, 5>> residuals;
  /// Rows in the table order: perigee, node, inclination, eccentricity, mean anomaly, mean
  /// motion, acceleration, reflectance.
  std::array<AccuracyRow, kParameterCount> rows{};
  /// The observations in use (of angles, those whose two rows are both in use) and in all.
  int observations_in_use = 0, observations = 0;
};

/// The parameter of each row of the accuracy table.
inline constexpr std::array<Parameter, kParameterCount> kAccuracyTableOrder = {
    Parameter::kPerigee,      Parameter::kNode,        Parameter::kInclination,
    Parameter::kEccentricity, Parameter::kMeanAnomaly, Parameter::kMeanMotion,
    Parameter::kAcceleration, Parameter::kReflectance};

std::string FormatAccuracyTable(const AccuracyTable& table);
AccuracyTable ParseAccuracyTable(const TextFile& file);

/// The angular observations in use among rows in pairs (right ascension, declination), of which
/// `excluded` tells the rows left out: an observation is in use while neither of its rows is.
int AngularObservationsInUse(const std::vector<bool>& excluded);

}  // namespace zelmor
