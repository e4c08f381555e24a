// Zelmor and ZelmorB: the operator's program. The two builds differ in the build switch only.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "common/cp866.h"
#include "common/errors.h"
#include "driver/kit/screen_kit.h"
#include "driver/main_loop.h"
#include "driver/session.h"
#include "platform/file_services.h"
#include "platform/terminal.h"

#ifndef ZELMOR_BUILD_SWITCH
#define ZELMOR_BUILD_SWITCH 0
#endif

int main() {
  using namespace zelmor::driver;
  // One driver to a working directory: a second one would mix its files with the first's.
  std::unique_ptr<zelmor::platform::DirectoryLock> lock;
  try {
    long holder = 0;
    lock = zelmor::platform::DirectoryLock::Take("Zelmor.lck", std::chrono::seconds(3), holder);
    if (!lock) {
      std::fprintf(stderr,
                   "The working directory is in use by another Zelmor%s; only one may work in a "
                   "directory at a time.\n",
                   holder > 0 ? (" (process " + std::to_string(holder) + ")").c_str() : "");
      return 1;
    }
    // Said before the screen takes the terminal, so that it stands there again afterwards.
    if (!lock->Note().empty()) std::fprintf(stderr, "%s\n", lock->Note().c_str());
  } catch (const std::filesystem::filesystem_error& e) {
    std::fprintf(stderr, "The working directory cannot be locked: %s\n", e.what());
    return 1;
  }
  std::unique_ptr<zelmor::platform::Terminal> terminal;
  try {
    terminal = zelmor::platform::Terminal::Open();
  } catch (const zelmor::platform::TerminalError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  TerminalDisplay display(*terminal);
  Ui ui(display);
  Session session(ui, ZELMOR_BUILD_SWITCH);
  DriverExit exit;
  try {
    RunMainLoop(session);
  } catch (const DriverExit& end) {
    exit = end;
  } catch (const zelmor::platform::TerminalError& e) {
    // The window closed or the driver was asked to end: the usual clean-up, then the end.
    exit = {1, {e.what()}};
  } catch (const zelmor::InputError& e) {
    exit = {100, {std::string("run-time error: ") + e.what()}};
  } catch (const std::exception& e) {
    exit = {101, {std::string("run-time error: ") + e.what()}};
  }
  try {
    display.DiscardInput();
  } catch (const zelmor::platform::TerminalError&) {
    // nothing is left to discard on a terminal that has gone
  }
  terminal->Close();
  for (const std::string& line : exit.message)
    std::printf("%s\n", zelmor::Cp866ToUtf8(line, zelmor::ControlBytes::kQuestionMarks).c_str());
  std::fflush(stdout);
  try {
    DeleteTemporaryFiles();
  } catch (const zelmor::InputError& e) {
    std::printf("%s\n", zelmor::Cp866ToUtf8(std::string("run-time error: ") + e.what(),
                                            zelmor::ControlBytes::kQuestionMarks)
                            .c_str());
    return 100;
  }
  lock.reset();  // a lock file of the driver's own goes before a signal ends the process
  zelmor::platform::Terminal::EndAsAskedBySignal();
  return exit.code;
}
