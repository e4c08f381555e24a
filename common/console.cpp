/*
 * Prints code page 866 texts on stdout as UTF-8. Line leaves its line open, so a later Overprint
 * can return to its start; the newline comes with the next Line or with Finish.
 */
#include "common/console.h"

#include <cstdio>
#include <string>

#include "common/cp866.h"

namespace zelmor::console {
namespace {

bool line_open = false;
// Columns taken by the open line: bytes of the code page 866 text, not of its longer UTF-8 form.
std::size_t open_width = 0;

}  // namespace

void Line(std::string_view text) {
  if (line_open) std::fputc('\n', stdout);
  std::string shown = Cp866ToUtf8(text, ControlBytes::kQuestionMarks);
  std::fputs(shown.c_str(), stdout);
  line_open = true;
  open_width = text.size();
  std::fflush(stdout);
}

void Overprint(std::string_view text) {
  std::string shown = Cp866ToUtf8(text, ControlBytes::kQuestionMarks);
  std::fputc('\r', stdout);
  std::fputs(shown.c_str(), stdout);
  // A shorter text must not leave the tail of the longer one standing.
  for (std::size_t i = text.size(); i < open_width; ++i) std::fputc(' ', stdout);
  line_open = true;
  open_width = text.size();
  std::fflush(stdout);
}

void Finish() {
  if (line_open) std::fputc('\n', stdout);
  line_open = false;
  open_width = 0;
  std::fflush(stdout);
}

}  // namespace zelmor::console
