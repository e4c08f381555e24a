#pragma once
// Starting a computing program by name and waiting for it, with its console output handed back
// as it comes.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelmor::platform {

/// How a program run ended.
struct ProgramOutcome {
  enum class Kind {
    kNotStarted,  ///< the program could not be started; see `failure` and `error_number`
    kExited,      ///< it ended by itself with exit code `code`
    kSignalled,   ///< it was killed by signal `code`
  };
  enum class Failure { kNone, kNotFound, kNoMemory, kNotExecutable, kOther };

  Kind kind = Kind::kNotStarted;
  int code = 0;
  Failure failure = Failure::kNone;
  int error_number = 0;  ///< the system's errno of a failed start
  /// What went wrong with a failed start, in words for the operator: the file and the system's
  /// reason.
  std::string reason;
};

/// Kills the program that `RunProgram` runs now, if any. Safe to call from a signal handler.
void StopRunningProgram();

/// The file that runs for a program name such as "Zelmor02.Exe": looked for first in the
/// directory of the running executable, then in the working directory; in each, a regular file
/// whose name equals the name without its ".exe" suffix, or the whole name, without regard to
/// case. Nothing when there is none.
std::optional<std::filesystem::path> FindProgram(std::string_view name);

/// Receives console output of the running program, in pieces as they come (bytes as written).
using OutputSink = std::function<void(std::string_view)>;

/// Something else to watch while a program runs: `on_ready` is called whenever `fd` can be read.
struct WatchedInput {
  int fd = -1;
  std::function<void()> on_ready;
};

/// Runs the program `name` (found by `FindProgram`) without a shell and with no arguments, its
/// standard input empty and its standard output and error joined on a pseudo-terminal (a pipe
/// where none can be had), and waits for it to end, passing its output to `output` as it comes.
/// The `watches` are served meanwhile (the terminal reads keys and resizes through them); when
/// one throws, the program is killed and waited for before the exception goes on. The program
/// never outlives the process that started it: the kernel kills it when that process dies,
/// whatever killed it.
ProgramOutcome RunProgram(std::string_view name, const OutputSink& output,
                          std::span<const WatchedInput> watches = {});

}  // namespace zelmor::platform
