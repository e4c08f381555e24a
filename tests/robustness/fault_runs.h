#pragma once
// Runs of the computing programs in a working directory with a fault: a kill after a delay, a
// kill as a program asks for its n-th rename or deletion (it runs traced), or a limit on the size
// of the files it writes, beyond which a write kills it or, with the signal ignored, fails as on
// a full disk.

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelmor::testing {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// How a run is disturbed.
struct Fault {
  std::optional<std::chrono::microseconds> kill_after;  ///< SIGKILL this long after the start
  std::optional<rlim_t> file_size_limit;                ///< RLIMIT_FSIZE of the programs
  bool ignore_size_signal = false;  ///< writes beyond the limit fail instead of killing
  /// SIGKILL the named program as it asks for its n-th rename or deletion (from 1), before the
  /// system carries it out.
  std::string traced_program;
  int kill_at_change = 0;
};

inline bool ChangesFiles(long call) {
  return call == SYS_rename || call == SYS_renameat || call == SYS_renameat2 ||
         call == SYS_unlink || call == SYS_unlinkat || call == SYS_rmdir;
}

/// Follows the traced child `pid`, stopped after its exec, through its system calls; kills it
/// at the `kill_at`-th call that renames or deletes a file (never when 0). Returns the wait
/// status and counts the calls seen in `changes`.
inline int FollowChanges(pid_t pid, int kill_at, int& changes) {
  int status = 0;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool entry = false;
  int pass_signal = 0;
  changes = 0;
  while (true) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, pass_signal);
    pass_signal = 0;
    if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) return status;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass_signal = WSTOPSIG(status);
      continue;
    }
    entry = !entry;
    if (!entry) continue;
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
    if (ChangesFiles(static_cast<long>(regs.orig_rax)) && ++changes == kill_at) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
  }
}

/// Runs one program in `dir` with the fault; true when it ended normally with exit code 0.
/// `deadline` is when the kill falls; a program still running then is killed.
inline bool RunProgram(const std::string& name, const fs::path& dir, const Fault& fault,
                       std::optional<std::chrono::steady_clock::time_point> deadline, bool& killed,
                       int* changes = nullptr) {
  const fs::path program = fs::path(ZELMOR_PROGRAM_DIR) / name;
  const bool traced = fault.traced_program == name;
  const pid_t pid = fork();
  if (pid == 0) {
    if (traced) {
      // The leak check of a sanitizer build cannot run under a tracer.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    }
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (fault.file_size_limit) {
      const rlimit limit{*fault.file_size_limit, *fault.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    signal(SIGXFSZ, fault.ignore_size_signal ? SIG_IGN : SIG_DFL);
    execl(program.c_str(), name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (traced) {
    int seen = 0;
    waitpid(pid, &status, 0);  // stopped at its exec
    status = FollowChanges(pid, fault.kill_at_change, seen);
    if (changes) *changes = seen;
  } else if (deadline) {
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= *deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        killed = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  } else {
    waitpid(pid, &status, 0);
  }
  if (WIFSIGNALED(status)) killed = true;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Programs run in turn as the driver runs them, each only after the one before has succeeded.
/// Returns whether all succeeded; `killed` tells whether a signal ended one of them, and
/// `changes` counts the renames and deletions of a traced program.
inline bool RunChain(const std::vector<std::string>& programs, const fs::path& dir,
                     const Fault& fault, bool& killed, int* changes = nullptr) {
  killed = false;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (fault.kill_after) deadline = std::chrono::steady_clock::now() + *fault.kill_after;
  for (const std::string& program : programs) {
    if (!RunProgram(program, dir, fault, deadline, killed, changes)) return false;
  }
  return true;
}

}  // namespace zelmor::testing
