// Zelmor02: builds the analytical theory of the satellite of SatNumF.in from its mean elements in
// ElmSao.Tmp. Writes the theory data file and the raw perturbation terms for Zelmor03.

#include "common/program.h"
#include "theory/programs.h"

int main() {
  return zelmor::RunProgram(zelmor::theory::BuildTheory);
}
