/*
 * Formats and parses the files that the steps of an orbit improvement hand to each other. The text
 * files hold bare numbers whose meaning lies only in their order, so each formatter and its parser
 * must change together. The derivative file is binary and is cut into records by length alone.
 * Parsing is kept apart from file access for the iteration result, the accuracy table and the
 * reported RMS, which work on lines already read.
 */
#include "common/iteration_files.h"

#include <cmath>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/record_file.h"

namespace zelmor {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

// Pass 3 gives "   3  iteration".
std::string FormatIterationRequest(int pass) {
  return FormatInt(pass, 4) + "  iteration";
}

void WriteIterationRequest(int pass) {
  TextWriter w;
  w.Line(FormatIterationRequest(pass));
  w.Commit(kIterationRequestName);
}

std::optional<int> ReadIterationRequest() {
  auto file = ReadTextFileIfExists(kIterationRequestName);
  if (!file) return std::nullopt;
  TextReader reader(std::move(*file));
  return static_cast<int>(reader.Int());
}

void WriteParameterSelection(const ParameterFlags& flags) {
  TextWriter w;
  for (int f : flags) w.Line(FormatInt(f, 2));
  w.Commit(kParameterSelectionName);
}

std::optional<ParameterSelectionRead> ReadParameterSelection() {
  auto file = ReadTextFileIfExists(kParameterSelectionName);
  if (!file) return std::nullopt;
  TextReader reader(std::move(*file));
  ParameterSelectionRead read;
  // Reading stops at eight flags, at the end of the file or at the first line without a number,
  // and keeps what came before: five numbers and then a word give five flags, for which Complete()
  // is false.
  while (read.flags.size() < kParameterCount && !reader.AtEnd()) {
    try {
      const auto value = reader.TryInt();
      if (!value) break;
      read.flags.push_back(static_cast<int>(*value));
    } catch (const InputError&) {
      break;
    }
  }
  return read;
}

// Eight lines of one value each, in the order in which ParseIterationResult takes them. With 17
// decimals in 20 columns, two places remain before the point, so a mean motion of 100 or more
// would come out as asterisks.
std::string FormatIterationResult(const IterationResult& r) {
  // The epoch reads back as the same number: the next step saves the values at it. The mean
  // motion carries 17 decimals: 1e-12 rad/s would be metres of along-track error in a week.
  std::vector<std::string> lines = {" " + FormatInt(r.pass, 2), " " + FormatExact(r.epoch_mjd, 20),
                                    " " + FormatFixed(r.mean_motion, 20, 17),
                                    " " + FormatFixed(r.eccentricity, 20, 12),
                                    " " + FormatFixed(r.inclination, 20, 12)};
  for (double a : r.angles) lines.push_back(" " + FormatFixed(a, 20, 12));
  return Joined(lines);
}

IterationResult ParseIterationResult(const TextFile& file) {
  TextReader reader(file);
  IterationResult r;
  r.pass = static_cast<int>(reader.Int());
  r.epoch_mjd = reader.Real();
  r.mean_motion = reader.Real();
  r.eccentricity = reader.Real();
  r.inclination = reader.Real();
  for (double& a : r.angles) a = reader.Real();
  return r;
}

void WriteIterationResult(const IterationResult& result) {
  ReplaceFile(kIterationResultName, FormatIterationResult(result));
}

IterationResult ReadIterationResult() {
  return ParseIterationResult(ReadTextFile(kIterationResultName));
}

// Time, residual and eight partials make ten values of 8 bytes, the 80 of kDerivativeRecordLength.
// A field added here needs that constant and DecodeDerivativeRecord changed too, as the file is
// split by the constant.
std::string EncodeDerivativeRecord(const DerivativeRecord& r) {
  RecordBuilder b;
  b.Real64(r.time).Real64(r.residual);
  for (double p : r.partials) b.Real64(p);
  return b.bytes();
}

DerivativeRecord DecodeDerivativeRecord(std::string_view bytes) {
  RecordParser p(bytes);
  DerivativeRecord r;
  r.time = p.Real64();
  r.residual = p.Real64();
  for (double& v : r.partials) v = p.Real64();
  return r;
}

std::vector<DerivativeRecord> ReadDerivativeFile() {
  return DecodeRecords(kDerivativeFileName,
                       ReadFixedRecords(kDerivativeFileName, kDerivativeRecordLength),
                       DecodeDerivativeRecord);
}

void WriteDerivativeFile(const std::vector<DerivativeRecord>& records) {
  WriteFixedRecords(kDerivativeFileName, EncodeRecords(records, EncodeDerivativeRecord));
}

std::vector<std::string> FormatResidualSummary(bool ranges, int rows, double mean, double sigma) {
  // Millimetres and milliarcseconds: the driver's residual plots take five times this RMS as
  // their limit, and a laser fit of a few centimetres must not round to nothing.
  const int decimals = 3;
  const char* unit_mean = ranges ? " in metr" : "  Arcsec";
  const char* unit_rms = ranges ? " in metr" : "  ArcSec";
  return {" ",
          "   Mean value of  Residuals  for  " + FormatInt(rows, 7) + "  Points is  " +
              FormatFixed(mean, 10, decimals) + unit_mean,
          "   Root Mean Square in total for  " + FormatInt(rows, 7) + "  Points is  " +
              FormatFixed(sigma, 10, decimals) + unit_rms,
          ""};
}

std::optional<double> ParseReportedRms(const TextFile& file) {
  for (const std::string& line : file.lines) {
    // The first line holding "Root" decides: if its field does not read as a number, later lines
    // are not tried.
    if (line.find("Root") == std::string::npos) continue;
    // A line that ends before column 53 gives an all-blank field, which the loop below turns into
    // zeros, so it reads as 0 and not as nothing.
    std::string field = line.size() > 52 ? line.substr(52, 12) : std::string();
    field.resize(12, ' ');
    // For an RMS of 0.012 the field "       0.012" becomes "00000000.012", still the same number.
    for (char& ch : field) {
      if (ch == ' ') ch = '0';
    }
    try {
      // The written value carries its own decimal point, so no decimals are implied. A value of a
      // million or more does not fit its 10 columns with 3 decimals; its asterisks end in the
      // handler below.
      return ParseRealField(field, 0);
    } catch (const FieldError&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string FormatAccuracyTable(const AccuracyTable& t) {
  std::vector<std::string> lines = {FormatInt(t.rank, 5)};
  // Absent residuals leave out the whole line instead of writing blanks; ParseAccuracyTable relies
  // on the resulting line count.
  if (t.residuals) {
    std::string line;
    for (double v : *t.residuals) line += FormatFixed(v, 15, 2);
    lines.push_back(line);
  }
  for (const AccuracyRow& row : t.rows) {
    lines.push_back(FormatFixed(row.value, 25, 10) + FormatFixed(row.correction, 25, 10) +
                    FormatFixed(row.error, 25, 10) + FormatInt(row.flag, 2));
  }
  lines.push_back(FormatInt(t.observations_in_use, 10) + FormatInt(t.observations, 10));
  return Joined(lines);
}

AccuracyTable ParseAccuracyTable(const TextFile& file) {
  TextReader reader(file);
  AccuracyTable t;
  t.rank = static_cast<int>(reader.Int());
  // Rank, eight rows and the counts make 10 lines, and the residuals an eleventh. Nothing else
  // marks their presence, so another line added to the table would make the first row be read as
  // residuals.
  const bool with_residuals = file.lines.size() >= 11;
  if (with_residuals) {
    const std::vector<double> v = reader.Reals(5);
    t.residuals = std::array<double, 5>{v[0], v[1], v[2], v[3], v[4]};
  }
  for (AccuracyRow& row : t.rows) {
    // The integer flag is read as a real along with its three neighbours, then rounded back.
    const std::vector<double> v = reader.Reals(4);
    row = {v[0], v[1], v[2], static_cast<int>(std::lround(v[3]))};
  }
  const std::vector<double> counts = reader.Reals(2);
  t.observations_in_use = static_cast<int>(std::lround(counts[0]));
  t.observations = static_cast<int>(std::lround(counts[1]));
  return t;
}

int AngularObservationsInUse(const std::vector<bool>& excluded) {
  int in_use = 0;
  // Rows k and k + 1 are the two angles of one observation. Exclusions {false, false, true, false}
  // give 1, as one excluded row drops its pair; a last row without a partner is not counted.
  for (std::size_t k = 0; k + 1 < excluded.size(); k += 2) {
    if (!excluded[k] && !excluded[k + 1]) ++in_use;
  }
  return in_use;
}

}  // namespace zelmor
