// The main routine of the second theory program: the raw terms merged, selected and ordered
// into the theory term files.

#include "common/console.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/term_file.h"
#include "theory/programs.h"
#include "theory/term_selection.h"
#include "theory/work_files.h"

namespace zelmor::theory {
namespace {

constexpr TermLimits kLongLimits = {1e-18, 1e-20, 1e-20, 1e-22, 1e-22};
constexpr TermLimits kPressureShortLimits = {1e-7, 1e-10, 1e-10, 1e-12, 1e-13};

// The count line as the print file holds it; on the console its first column, the carriage
// control, is not shown.
std::string TotalLine(long total, const char* what, double limit) {
  return "     now are " + FormatInt(total, 8) + what + "   limitation is" +
         FormatScientific(limit, 11, 2);
}

void ShowTotalLine(const std::string& line) {
  console::Line(std::string_view(line).substr(1));
  console::Line("");
}

}  // namespace

void SelectTheoryTerms() {
  const SatelliteNumber number = ReadSatelliteNumber(1);
  ReadMeanElementFile();
  // The limits are written last by Zelmor02: without them its terms are not complete.
  const AccuracyLimits limits = ReadAccuracyLimits();
  const std::vector<TermRecord> short_input = ReadTermFile(work_files::kShortTerms);
  const std::vector<TermRecord> long_input = ReadTermFile(work_files::kLongTerms);

  TextWriter print;
  const std::vector<TermRecord> short_terms =
      SelectTerms(short_input, Grouping::kByNode, limits.term, print);
  const std::string short_line =
      TotalLine(static_cast<long>(short_terms.size()), "  short periodic terms", limits.eps0);
  print.Line(short_line);
  print.Line("");
  ShowTotalLine(short_line);

  const std::vector<TermRecord> long_terms =
      SortTermsByAmplitude(SelectTerms(long_input, Grouping::kAll, kLongLimits, print));
  const std::string long_line =
      TotalLine(static_cast<long>(long_terms.size()), "   long periodic terms", limits.eps6);
  print.Line(long_line);
  print.Line("");
  ShowTotalLine(long_line);

  const std::string sat = SatelliteFileName("SThr", number.code, ".Sat");
  const std::string seq = SatelliteFileName("SThr", number.code, ".Seq");
  const std::string pressure_sat = SatelliteFileName("StPr", number.code, ".Sat");
  const std::string pressure_seq = SatelliteFileName("StPr", number.code, ".Seq");
  if (FileExists(work_files::kPressureShortTerms)) {
    const std::vector<TermRecord> pressure_short = SelectTerms(
        ReadTermFile(work_files::kPressureShortTerms), Grouping::kAll, kPressureShortLimits, print);
    print.Line(
        TotalLine(static_cast<long>(pressure_short.size()), "  short periodic terms", limits.eps0));
    print.Line("");
    const std::vector<TermRecord> pressure_long = SortTermsByAmplitude(SelectTerms(
        ReadTermFile(work_files::kPressureLongTerms), Grouping::kAll, kLongLimits, print));
    print.Line(
        TotalLine(static_cast<long>(pressure_long.size()), "   long periodic terms", limits.eps6));
    print.Line("");
    WriteTermFile(pressure_sat, pressure_short);
    WriteTermFile(pressure_seq, pressure_long);
  } else {
    // A theory without pressure terms must not be completed by those of an earlier theory.
    RemoveFile(pressure_sat);
    RemoveFile(pressure_seq);
  }
  // The long-periodic terms go last: the driver takes the theory for complete once they are
  // not older than the theory data file, so a run cut short before them leaves no mixture of
  // two theories' terms that counts as one.
  WriteTermFile(sat, short_terms);
  WriteTermFile(seq, long_terms);
  print.Commit("vrkthor.prt");
  for (const char* name : work_files::kAll) RemoveFile(name);
}

}  // namespace zelmor::theory
