#pragma once
// The main routines of the two theory programs, callable from tests.

namespace zelmor::theory {

/// Builds the theory of the satellite of SatNumF.in from ElmSao.Tmp and the coefficient lists of
/// the working directory: writes the theory data file, the raw term work files and vrkth.prt.
/// Elements that give no orbit end it with a message (`Stop`); unreadable input throws
/// `InputError`.
void BuildTheory();

/// Merges, selects and orders the raw terms of the work files into the theory term files and
/// removes the work files. Throws `InputError` when the first program did not finish.
void SelectTheoryTerms();

}  // namespace zelmor::theory
