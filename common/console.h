#pragma once
// The console of a computing program: plain lines, and progress lines that overprint the current
// one by a carriage return. Texts are code page 866 and shown as UTF-8.

#include <string_view>

namespace zelmor::console {

/// Writes the text on a new line.
void Line(std::string_view text);
/// Writes the text over the current line.
void Overprint(std::string_view text);
/// Ends the current line; called once at the end of a run.
void Finish();

}  // namespace zelmor::console
