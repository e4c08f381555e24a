/*
 * Runs the improvement pass under `RunProgram`, whose result becomes the exit status.
 */
#include "common/program.h"
#include "improve/improvement_pass.h"

int main() {
  return zelmor::RunProgram(zelmor::improve::RunImprovementPass);
}
