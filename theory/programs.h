#pragma once
// The main routines of the two theory programs, callable from tests.

namespace zelmor::theory {

/// Builds the theory of the satellite of SatNumF.in from ElmSao.Tmp and the coefficient lists of
/// the working directory: writes the theory data file, the raw term work files and vrkth.prt.
/// Throws `Stop` for elements that are no orbit and `InputError` for unreadable input.
void BuildTheory();

/// Merges, selects and orders the raw terms of the work files into the theory term files and
/// removes the work files. Throws `InputError` when the first program did not finish.
void SelectTheoryTerms();

}  // namespace zelmor::theory
