/*
 * Runs a program's body and maps the ways it can end to console output, a message and an exit
 * code.
 */
#include "common/program.h"

#include <cstdio>
#include <exception>

#include "common/console.h"
#include "common/cp866.h"
#include "common/errors.h"

namespace zelmor {

int RunProgram(void (*body)()) {
  try {
    body();
    console::Finish();
    return 0;
  } catch (const Stop& stop) {
    // The stop text goes to the console and so precedes `Finish`; the other handlers finish the
    // console first and then write to stderr.
    console::Line(stop.what());
    console::Finish();
    return 1;
  } catch (const InputError& e) {
    console::Finish();
    std::fprintf(stderr, "run-time error in input or output: %s\n",
                 Cp866ToUtf8(e.what(), ControlBytes::kQuestionMarks).c_str());
    return 1;
  } catch (const std::exception& e) {
    console::Finish();
    std::fprintf(stderr, "run-time error %s\n",
                 Cp866ToUtf8(e.what(), ControlBytes::kQuestionMarks).c_str());
    return 1;
  }
}

}  // namespace zelmor
