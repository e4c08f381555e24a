#pragma once
// The accuracy of the eight parameters for the residuals of the last pass: their values, the
// corrections a least-squares solution proposes and their formal errors, in the units of the
// element sets (Zelmor07.Tmp and the print file Zelmor07.PRT). No file of the theory changes.

namespace zelmor::improve {

void RunParameterAccuracy();

}  // namespace zelmor::improve
