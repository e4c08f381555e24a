// Zelmor03: selects, merges and orders the terms that Zelmor02 made into the satellite's theory
// term files.

#include "common/program.h"
#include "theory/programs.h"

int main() {
  return zelmor::RunProgram(zelmor::theory::SelectTheoryTerms);
}
