// The inputs of the first theory program, run whole in a scratch directory: the first byte
// chooses which of CONST.PGM, ElmSao.Tmp, SatNumF.in, CRefl.Tmp and an old theory data file gets
// the rest of the input; the others hold those of the medium simulated case, with a short zonal
// list. The program may refuse the input only with a stop or an input error.

#include "tests/fuzz/fuzz_support.h"
#include "theory/programs.h"

namespace {

constexpr const char* kElements =
    "                9003 99.0\r\n      61400.00000000\r\n      69.591754\r\n      40.256292\r\n"
    "      52.547981\r\n    0.013551544\r\n     0.02929251\r\n      6.46952408\r\n"
    "    0.000000000\r\n    1\r\n";
constexpr const char* kConstants =
    "mu, radius, c, sigma\r\n"
    "  398600448000000.0          6378137.0      209728.850857   -0.0355889244242\r\n";
constexpr const char* kZonal =
    "zonal\r\n  0  1  0  1.350643478160D+11  0.000000000000D+00\r\n"
    "  0  2  1  5.642572554339D+12  0.000000000000D+00\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fuzz = zelmor::fuzz;
  fuzz::EnterScratchDirectory();
  fuzz::ClearScratchDirectory();
  std::string_view bytes = fuzz::Bytes(data, size);
  const std::size_t choice = fuzz::TakeChoice(bytes, 5);
  fuzz::WriteScratchFile("ElmSao.Tmp", kElements);
  fuzz::WriteScratchFile("CONST.PGM", kConstants);
  fuzz::WriteScratchFile("ZON.PGM", kZonal);
  switch (choice) {
    case 0:
      fuzz::WriteScratchFile("ElmSao.Tmp", bytes);
      break;
    case 1:
      fuzz::WriteScratchFile("CONST.PGM", bytes);
      break;
    case 2:
      fuzz::WriteScratchFile("SatNumF.in", bytes);
      break;
    case 3:
      fuzz::WriteScratchFile("CRefl.Tmp", bytes);
      break;
    default:
      // An initial-vector start looks at the old theory of the satellite.
      fuzz::WriteScratchFile("SatNumF.in", "  -1\r\n0001\r\n");
      fuzz::WriteScratchFile("Zlmr0001.sao", bytes);
      break;
  }
  try {
    zelmor::theory::BuildTheory();
  } catch (const zelmor::InputError&) {
  } catch (const zelmor::Stop&) {
  }
  return 0;
}
