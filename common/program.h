#pragma once
// The ends of a computing program: a normal end (exit code 0), a stop with a text, and a failure
// of input or output, both of which exit with 1.

namespace zelmor {

/// Runs the body of a program and turns what it throws into the message and the exit code.
int RunProgram(void (*body)());

}  // namespace zelmor
