#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace zelmor::platform {
namespace {

// The program running now, for `StopRunningProgram`; 0 when none runs.
volatile sig_atomic_t g_running = 0;

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<std::filesystem::path> FindIn(const std::filesystem::path& directory,
                                            std::string_view name) {
  std::error_code error;
  std::filesystem::directory_iterator it(directory, error);
  if (error) return std::nullopt;
  std::optional<std::filesystem::path> found;
  for (const auto& entry : it) {
    const std::string file = entry.path().filename().string();
    if (!SameLetters(file, name) || !entry.is_regular_file(error)) continue;
    if (file == name) return entry.path();
    if (!found) found = entry.path();
  }
  return found;
}

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The two ends of the channel the program's output comes through: a pseudo-terminal, so that
// the program sees a console and sends each line (and each overprinted line) as it is written,
// or a pipe where no pseudo-terminal can be had.
bool OpenPseudoTerminal(Fd& reader, Fd& writer) {
  Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (master.get() < 0 || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
    return false;
  }
  std::array<char, 128> name{};
  if (::ptsname_r(master.get(), name.data(), name.size()) != 0) return false;
  Fd slave(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (slave.get() < 0) return false;
  termios mode{};
  if (::tcgetattr(slave.get(), &mode) == 0) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG);
    ::tcsetattr(slave.get(), TCSANOW, &mode);
  }
  reader.Reset(master.Release());
  writer.Reset(slave.Release());
  return true;
}

ProgramOutcome NotStarted(int error_number, const std::string& file) {
  using Failure = ProgramOutcome::Failure;
  ProgramOutcome outcome;
  outcome.kind = ProgramOutcome::Kind::kNotStarted;
  outcome.error_number = error_number;
  switch (error_number) {
    case ENOENT:
      outcome.failure = Failure::kNotFound;
      break;
    case ENOMEM:
    case E2BIG:
      outcome.failure = Failure::kNoMemory;
      break;
    case ENOEXEC:
    case EACCES:
    case EPERM:
    case EISDIR:
      outcome.failure = Failure::kNotExecutable;
      break;
    default:
      outcome.failure = Failure::kOther;
  }
  const std::string what = std::strerror(error_number);
  outcome.reason = outcome.failure == Failure::kNotExecutable
                       ? file + " cannot be run: it is not an executable program (" + what + ")"
                       : file + ": " + what;
  return outcome;
}

// The child's side of the start: the program's input from `input`, its output and errors to
// `output`, and a failed exec's errno to `status`.
[[noreturn]] void ExecProgram(const std::string& file, std::array<char*, 2>& arguments,
                              pid_t parent, int input, int output, int status) {
  // Only async-signal-safe calls from here to the exec. The program ends with the driver that
  // started it, however the driver ends: the kernel kills it when its parent dies.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  ::dup2(input, STDIN_FILENO);
  ::dup2(output, STDOUT_FILENO);
  ::dup2(output, STDERR_FILENO);
  // The program starts with the signals as a fresh process has them, whatever the driver set.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGWINCH}) {
    ::sigaction(s, &defaults, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(file.c_str(), arguments.data(), environ);
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(status, &error, sizeof error);
  ::_exit(127);
}

// Passes the program's output on and serves the watches until the output ends.
void RelayOutput(int reader, const OutputSink& output, std::span<const WatchedInput> watches) {
  std::vector<pollfd> fds;
  fds.push_back({reader, POLLIN, 0});
  for (const auto& watch : watches) fds.push_back({watch.fd, POLLIN, 0});
  std::array<char, 4096> buffer{};
  bool reading = true;
  while (reading) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(reader, buffer.data(), buffer.size());
      if (n > 0) {
        output(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        reading = false;  // end of file, or EIO once the pseudo-terminal has no writer
      }
    }
    for (std::size_t k = 1; k < fds.size(); ++k) {
      if (fds[k].revents & (POLLIN | POLLHUP)) watches[k - 1].on_ready();
    }
  }
}

}  // namespace

void StopRunningProgram() {
  const pid_t pid = g_running;
  if (pid > 0) ::kill(pid, SIGKILL);
}

std::optional<std::filesystem::path> FindProgram(std::string_view name) {
  std::string_view stem = name;
  if (stem.size() > 4 && SameLetters(stem.substr(stem.size() - 4), ".exe")) {
    stem.remove_suffix(4);
  }
  std::vector<std::filesystem::path> directories;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) directories.push_back(self.parent_path());
  directories.push_back(std::filesystem::current_path(error));
  for (const auto& directory : directories) {
    if (auto path = FindIn(directory, stem)) return path;
    if (stem.size() != name.size()) {
      if (auto path = FindIn(directory, name)) return path;
    }
  }
  return std::nullopt;
}

namespace {

// Waits for the ended child `pid`, whatever its status.
void Reap(pid_t pid) {
  int ignored = 0;
  while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
  }
  g_running = 0;
}

ProgramOutcome OutcomeOf(int status) {
  ProgramOutcome outcome;
  if (WIFSIGNALED(status)) {
    outcome.kind = ProgramOutcome::Kind::kSignalled;
    outcome.code = WTERMSIG(status);
  } else {
    outcome.kind = ProgramOutcome::Kind::kExited;
    outcome.code = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace

ProgramOutcome RunProgram(std::string_view name, const OutputSink& output,
                          std::span<const WatchedInput> watches) {
  const auto path = FindProgram(name);
  if (!path) return NotStarted(ENOENT, std::string(name));

  Fd reader, writer;
  if (!OpenPseudoTerminal(reader, writer)) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return NotStarted(errno, path->string());
    reader.Reset(ends[0]);
    writer.Reset(ends[1]);
  }
  Fd empty_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (empty_input.get() < 0) return NotStarted(errno, path->string());

  // The child learns of a failed exec through this pipe, which the exec closes on success.
  std::array<int, 2> status_ends{};
  if (::pipe2(status_ends.data(), O_CLOEXEC) != 0) return NotStarted(errno, path->string());
  Fd status_reader(status_ends[0]), status_writer(status_ends[1]);

  std::string program_name = path->filename().string();
  std::array<char*, 2> arguments{program_name.data(), nullptr};
  const std::string file = path->string();
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return NotStarted(errno, file);
  if (pid == 0) {
    ExecProgram(file, arguments, parent, empty_input.get(), writer.get(), status_writer.get());
  }
  g_running = pid;
  status_writer.Reset();
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(status_reader.get(), &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    Reap(pid);
    return NotStarted(exec_error, file);
  }
  // Only the program holds the writing end now, so its end is the end of the output.
  writer.Reset();
  empty_input.Reset();

  // A watch that throws (the terminal gone) ends the program before the driver goes on.
  struct StopOnThrow {
    pid_t pid;
    bool armed = true;
    ~StopOnThrow() {
      if (!armed) return;
      ::kill(pid, SIGKILL);
      Reap(pid);
    }
  } stop_on_throw{pid};
  RelayOutput(reader.get(), output, watches);

  stop_on_throw.armed = false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      g_running = 0;
      return NotStarted(errno, file);
    }
  }
  g_running = 0;
  return OutcomeOf(status);
}

}  // namespace zelmor::platform
