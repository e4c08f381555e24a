/*
 * Runs the short-periodic differences under `RunProgram`, whose result becomes the exit status.
 */
#include "common/program.h"
#include "improve/short_periodic_run.h"

int main() {
  return zelmor::RunProgram(zelmor::improve::RunShortPeriodicDifferences);
}
