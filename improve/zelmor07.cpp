/*
 * Runs the parameter accuracy evaluation under `RunProgram`, whose result becomes the exit status.
 */
#include "common/program.h"
#include "improve/parameter_accuracy.h"

int main() {
  return zelmor::RunProgram(zelmor::improve::RunParameterAccuracy);
}
