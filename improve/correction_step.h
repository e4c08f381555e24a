#pragma once
// The least-squares correction step: corrections of the eight parameters from the residuals of
// the last pass, and the theory data file rewritten with the corrected set as its improved set.

namespace zelmor::improve {

/// Runs in the working directory. The theory data file is replaced only by a sound orbit; with
/// too few rows or a solution that is not one, the step fails with a message and keeps the file.
void RunCorrectionStep();

}  // namespace zelmor::improve
