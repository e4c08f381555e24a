// The hand-over files of the improvement and ephemeris runs: the first byte chooses the file
// (observation file, pass request, parameter selection, pass result, residuals and
// sensitivities, residual summary, accuracy table, ephemeris request), the rest is its content.

#include "common/ephemeris_request.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "tests/fuzz/fuzz_support.h"

// InputError is the one exception taken as an ordinary refusal; another exception, or a crash,
// ends the run and so shows as a finding. The results are dropped, since what counts is that
// parsing and writing back come to an end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fuzz = zelmor::fuzz;
  fuzz::EnterScratchDirectory();
  std::string_view bytes = fuzz::Bytes(data, size);
  // Cases 0 to 6 and the default share the eight choices; renumbering them would give this
  // target's kept inputs another meaning.
  const std::size_t choice = fuzz::TakeChoice(bytes, 8);
  try {
    switch (choice) {
      case 0:
        fuzz::WriteScratchFile("sobs0001.sap", bytes);
        // Written in lower case but asked for in mixed case, so the read has to cope with a name
        // whose case differs.
        for (const auto& r : zelmor::ReadObservationFile("SObs0001.Sap")) {
          zelmor::EncodeObservationRecord(r);
        }
        break;
      case 1:
        fuzz::WriteScratchFile("iter.sar", bytes);
        zelmor::ReadIterationRequest();
        break;
      case 2:
        fuzz::WriteScratchFile("selvar.tmp", bytes);
        zelmor::ReadParameterSelection();
        break;
      case 3:
        zelmor::FormatIterationResult(
            zelmor::ParseIterationResult(zelmor::TextFile::FromBytes("Iter.tmp", bytes)));
        break;
      case 4:
        fuzz::WriteScratchFile("derv.tmp", bytes);
        for (const auto& r : zelmor::ReadDerivativeFile()) zelmor::EncodeDerivativeRecord(r);
        break;
      case 5:
        zelmor::ParseReportedRms(zelmor::TextFile::FromBytes("Zelmor06.Prt", bytes));
        break;
      case 6:
        zelmor::FormatAccuracyTable(
            zelmor::ParseAccuracyTable(zelmor::TextFile::FromBytes("Zelmor07.Tmp", bytes)));
        break;
      default: {
        const zelmor::EphemerisRequest request =
            zelmor::ParseEphemerisRequest(zelmor::TextFile::FromBytes("ProgDay.Tmp", bytes));
        // The angles and the year come from whatever the parser let through, so a request it
        // accepts must also be usable here.
        request.LatitudeRadians();
        request.LongitudeRadians();
        zelmor::RequestYear(request.start.year);
        zelmor::FormatEphemerisRequest(request);
        break;
      }
    }
  } catch (const zelmor::InputError&) {
  }
  return 0;
}
