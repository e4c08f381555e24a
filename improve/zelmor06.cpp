/*
 * Runs the correction step under `RunProgram`, whose result becomes the exit status.
 */
#include "common/program.h"
#include "improve/correction_step.h"

int main() {
  return zelmor::RunProgram(zelmor::improve::RunCorrectionStep);
}
