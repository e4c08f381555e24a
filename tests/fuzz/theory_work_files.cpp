// The work files of the second theory program, run whole in a scratch directory: the first byte
// chooses which of the accuracy limits, the four raw term files and ElmSao.Tmp gets the rest of
// the input; the others hold a small valid set. The program may refuse the input only with a
// stop or an input error.

#include "common/record_file.h"
#include "common/term_file.h"
#include "tests/fuzz/fuzz_support.h"
#include "theory/programs.h"
#include "theory/work_files.h"

namespace {

std::string Limits() {
  std::vector<std::string> records;
  for (double v : {1e-8, 1e-5, 1e-8, 1e-8, 1e-10, 1e-11, 1e-16}) {
    records.push_back(zelmor::RecordBuilder().Real64(v).bytes());
  }
  return zelmor::EncodeSequentialFile(records);
}

std::string Terms() {
  std::vector<std::string> records;
  for (int k = 0; k < 4; ++k) {
    zelmor::TermRecord term;
    term.multipliers = {k, 1 - k, 0, 0, 0, 0, 0, 0, 0};
    term.coefficients = {1e-3 / (k + 1), 1e-6, -2e-7, 3e-9};
    term.kind = k % 2 ? 'S' : 'C';
    records.push_back(zelmor::EncodeTermRecord(term));
  }
  return zelmor::EncodeSequentialFile(records);
}

constexpr const char* kElements =
    "                9003 99.0\r\n      61400.00000000\r\n      69.591754\r\n      40.256292\r\n"
    "      52.547981\r\n    0.013551544\r\n     0.02929251\r\n      6.46952408\r\n"
    "    0.000000000\r\n    0\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fuzz = zelmor::fuzz;
  namespace work = zelmor::theory::work_files;
  fuzz::EnterScratchDirectory();
  fuzz::ClearScratchDirectory();
  static const std::string limits = Limits(), terms = Terms();
  std::string_view bytes = fuzz::Bytes(data, size);
  const std::size_t choice = fuzz::TakeChoice(bytes, 6);
  fuzz::WriteScratchFile("ElmSao.Tmp", kElements);
  fuzz::WriteScratchFile("SatNumF.in", "   1\r\n0001\r\n");
  fuzz::WriteScratchFile(work::kAccuracyLimits, limits);
  for (const char* name :
       {work::kShortTerms, work::kLongTerms, work::kPressureShortTerms, work::kPressureLongTerms}) {
    fuzz::WriteScratchFile(name, terms);
  }
  const char* target = choice < work::kAll.size() ? work::kAll[choice] : "ElmSao.Tmp";
  fuzz::WriteScratchFile(target, bytes);
  try {
    zelmor::theory::SelectTheoryTerms();
  } catch (const zelmor::InputError&) {
  } catch (const zelmor::Stop&) {
  }
  return 0;
}
