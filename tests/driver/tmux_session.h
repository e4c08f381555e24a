// The real driver in a terminal for the tests: a tmux server of its own with one window of
// 80 x 25, keys and text sent to it, clicks on its cells and waits for what its screen shows.
// Header only, so that any test program may use it without a library of its own.

#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelmor::terminal_testing {

/// `s` as one word of the shell.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

/// A name no other test program or call of this one uses at the same time.
inline std::string UniqueName(const std::string& prefix) {
  static std::atomic<int> count{0};
  return prefix + std::to_string(getpid()) + "-" + std::to_string(++count);
}

/// The output of a shell command; empty where the command fails.
inline std::string Shell(const std::string& command) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / UniqueName("zelmor-tmux-shell-");
  std::string text;
  if (std::system((command + " > " + Quote(out.string())).c_str()) == 0) {
    std::ifstream in(out, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(out);
  return text;
}

/// `pid` and the processes it started, theirs too.
inline std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> all;
  if (pid > 0) all.push_back(pid);
  for (std::size_t k = 0; k < all.size(); ++k) {
    std::ifstream in("/proc/" + std::to_string(all[k]) + "/task/" + std::to_string(all[k]) +
                     "/children");
    for (pid_t child = 0; in >> child;) all.push_back(child);
  }
  return all;
}

/// The processes whose working directory is `dir`.
inline std::vector<pid_t> ProcessesIn(const std::filesystem::path& dir) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path() / "cwd", error) == dir) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

/// Whether the process runs still: there, and not a zombie that only waits to be reaped.
inline bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

/// The processor time the process has used so far, in clock ticks; 0 where it is gone.
inline long long ProcessorTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  // After the name: state and eleven more fields, then the user and the system time.
  std::istringstream fields(line.substr(close + 2));
  std::string skipped;
  for (int k = 0; k < 12; ++k) fields >> skipped;
  long long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

/// The name of the program a process runs; empty where it is gone.
inline std::string ProgramName(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error)
      .filename()
      .string();
}

/// How long the terminal is given after each thing sent to it.
struct Pacing {
  std::chrono::milliseconds key{60};   // after each key
  std::chrono::milliseconds glyph{0};  // text typed a character at a time, and after each
  std::chrono::milliseconds typed{0};  // after the text, where it goes at once
  std::chrono::milliseconds click{100};
  std::chrono::milliseconds poll{100};    // between looks at the screen
  std::chrono::milliseconds settle{150};  // once the awaited text shows, for the rest to draw
  // A screen that stays as it is this long while the driver starts no program and computes
  // nothing waits for a key: the text awaited will not come.
  std::chrono::milliseconds still{15000};
};

/// A tmux server of its own with one window of 80 x 25 whose shell runs `command`.
class TmuxSession {
 public:
  TmuxSession(const std::string& prefix, const std::string& command, Pacing pacing = {})
      : socket_(UniqueName(prefix)), pacing_(pacing) {
    Tmux("kill-server");
    Tmux("new-session -d -x 80 -y 25 " + Quote(command));
    pid_ = std::atoi(Tmux("list-panes -F '#{pane_pid}'").c_str());
    socket_path_ = Tmux("display-message -p '#{socket_path}'");
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  }
  ~TmuxSession() {
    // The window's processes end their own way once the terminal is gone (the driver cleans up
    // first): the next session in the same directory waits for them.
    const std::vector<pid_t> processes = Descendants(pid_);
    Tmux("kill-server");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (pid_t p : processes) {
      while (Alive(p) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // A server whose window ended with its process leaves its socket behind.
    if (!socket_path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(socket_path_, ignored);
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// The process of the window, as it was started.
  pid_t pid() const { return pid_; }
  std::string Screen() { return Tmux("capture-pane -p"); }
  /// A value of the window as tmux formats it, such as "#{cursor_flag}", without the line end.
  std::string Format(const std::string& format) {
    std::string value = Tmux("display-message -p " + Quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  /// Gives the window a new size, as a terminal that is made smaller or larger does.
  void Resize(int columns, int rows) {
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  /// Closes the window and its terminal, as an operator closes a terminal window.
  void Kill() { Tmux("kill-server"); }
  /// Keys by their tmux names, separated by spaces.
  void Keys(const std::string& keys) {
    for (std::istringstream in(keys); !in.eof();) {
      std::string key;
      in >> key;
      if (!key.empty()) Tmux("send-keys " + key);
      std::this_thread::sleep_for(pacing_.key);
    }
  }
  void Type(const std::string& text) {
    if (pacing_.glyph.count() > 0) {
      for (char c : text) {
        Tmux("send-keys -l " + Quote(std::string(1, c)));
        std::this_thread::sleep_for(pacing_.glyph);
      }
      return;
    }
    Tmux("send-keys -l " + Quote(text));
    if (pacing_.typed.count() > 0) std::this_thread::sleep_for(pacing_.typed);
  }
  /// A left click on a text cell, as the terminal reports it.
  void Click(int column, int row) {
    const std::string at = std::to_string(column) + ";" + std::to_string(row);
    Tmux("send-keys -l " + Quote("\x1b[<0;" + at + "M\x1b[<0;" + at + "m"));
    std::this_thread::sleep_for(pacing_.click);
  }
  /// Whether the driver of the window (the first process below it that runs a program named
  /// Zelmor...) has a program of its own running. False where the driver has ended.
  bool DriverRunsAProgram() {
    const std::vector<pid_t> all = Descendants(pid_);
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (ProgramName(all[k]).starts_with("Zelmor")) {
        const std::vector<pid_t> below = Descendants(all[k]);
        return std::any_of(below.begin() + 1, below.end(), [](pid_t p) { return Alive(p); });
      }
    }
    return false;
  }
  /// The processor time used by the window's processes, in clock ticks.
  long long WindowTicks() {
    long long ticks = 0;
    for (pid_t p : Descendants(pid_)) ticks += ProcessorTicks(p);
    return ticks;
  }
  /// The screen once it shows `text`, if it does within `limit`. Gives up early where the
  /// screen has gone still (see `Pacing::still`), as it does when the driver waits on another
  /// screen than the one awaited.
  std::optional<std::string> Awaited(const std::string& text, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    went_still_ = false;
    std::string last;
    auto still_since = Clock::now();
    long long ticks_then = WindowTicks();
    static const long kTicksPerSecond = sysconf(_SC_CLK_TCK);
    do {
      const std::string screen = Screen();
      if (screen.find(text) != std::string::npos) {
        std::this_thread::sleep_for(pacing_.settle);
        return Screen();
      }
      const auto now = Clock::now();
      const long long ticks = WindowTicks();
      // Computing in the driver itself counts as work while it takes a fifth of a processor.
      const double busy_ticks =
          0.2 * kTicksPerSecond * std::chrono::duration<double>(now - still_since).count();
      if (screen != last || DriverRunsAProgram() ||
          static_cast<double>(ticks - ticks_then) > busy_ticks + 2) {
        last = screen;
        still_since = now;
        ticks_then = ticks;
      } else if (now - still_since >= pacing_.still) {
        went_still_ = true;
        return std::nullopt;
      }
      std::this_thread::sleep_for(pacing_.poll);
    } while (Clock::now() < end);
    return std::nullopt;
  }
  /// Whether the screen shows `text` within `limit`.
  bool Shows(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return Awaited(text, limit).has_value();
  }
  /// Waits until the screen shows `text`; the screen as it then is. A failure of the test, and
  /// an exception, where it does not within `limit`.
  std::string WaitFor(const std::string& text,
                      std::chrono::seconds limit = std::chrono::seconds(30)) {
    if (std::optional<std::string> screen = Awaited(text, limit)) return std::move(*screen);
    ADD_FAILURE() << "no \"" << text << "\" on the screen"
                  << (went_still_ ? " (it stood still with nothing running)" : "") << ":\n"
                  << Screen();
    throw std::runtime_error("screen");
  }

 private:
  std::string Tmux(const std::string& args) {
    return Shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string socket_, socket_path_;
  Pacing pacing_;
  bool went_still_ = false;  // the last wait ended on a still screen
  pid_t pid_ = 0;
};

/// The driver `program` in a window of its own, started in `dir`, paced for the whole-chain
/// sessions: each key waits for the screen it leads to, since the dialogues drop keys typed ahead.
class DriverTerminal : public TmuxSession {
 public:
  DriverTerminal(const std::string& prefix, const std::filesystem::path& dir,
                 const std::filesystem::path& program)
      : TmuxSession(prefix,
                    "cd " + Quote(dir.string()) + " && " + Quote(program.string()) + "; sleep 600",
                    {.key = std::chrono::milliseconds(150),
                     .poll = std::chrono::milliseconds(200),
                     .settle = std::chrono::milliseconds(300)}) {}
};

/// The last standard deviation that an improvement's screen shows; a failure of the test, and a
/// huge value, where it shows none.
inline double ShownSigma(const std::string& screen) {
  const std::size_t at = screen.rfind("standard deviation   -");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no standard deviation on the screen:\n" << screen;
    return 1e30;
  }
  return std::stod(screen.substr(at + 22, 15));
}

/// A fresh working directory for a real case of the reference data: the coefficient lists and
/// time tables of the project's data, then the case's files from `folder` over them (name in the
/// folder, name in the directory). Removed at the end unless the test failed.
class RealCaseDirectory {
 public:
  RealCaseDirectory(const std::string& prefix, const std::filesystem::path& folder,
                    const std::vector<std::pair<std::string, std::string>>& files)
      : path_(std::filesystem::temp_directory_path() / UniqueName(prefix)) {
    namespace fs = std::filesystem;
    fs::create_directories(path_);
    for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
      if (entry.path().extension() == ".PGM")
        fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
    for (const auto& [from, to] : files) {
      if (!fs::exists(folder / from)) ADD_FAILURE() << "reference data absent: " << from;
      fs::copy_file(folder / from, path_ / to, fs::copy_options::overwrite_existing);
    }
  }
  ~RealCaseDirectory() {
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_);
  }
  RealCaseDirectory(const RealCaseDirectory&) = delete;
  RealCaseDirectory& operator=(const RealCaseDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The screens of the process menu after the two fits of `FitRangesFromTwoLineSet`.
struct RangeFitScreens {
  std::string first, full;
};

/// From the format menu of a driver without satellites to its main menu, its bar on the
/// ephemeris: the only set of the two-line file `tle` taken, and its first theory built.
inline void TheoryFromTwoLineSet(TmuxSession& t, const std::string& tle) {
  using namespace std::chrono_literals;
  t.WaitFor("Satellite Format");
  t.Keys("Down Enter");
  t.WaitFor(tle);
  t.Keys("Enter");
  t.WaitFor("number  of set of the elements");
  t.Keys("Enter");
  t.WaitFor("Any Key for continue", 600s);
  t.Keys("Space");
  t.WaitFor("to improve Orbit");
}

/// The operator's way from a two-line set to laser ranges fitted with its first theory, from the
/// format menu of a driver without satellites: the set of the file `tle` and its theory, the
/// observation file listed first imported and fitted. The driver is left at the process menu of
/// the fit, whose screen is returned.
inline std::string FitRangesWithFirstTheory(TmuxSession& t, const std::string& tle) {
  using namespace std::chrono_literals;
  TheoryFromTwoLineSet(t, tle);
  t.Keys("Up Up Enter");
  t.WaitFor("observations file");
  t.Keys("Enter");
  return t.WaitFor("choice of Process", 900s);
}

/// The same way on to a full theory fitted to the ranges: after the first fit the theory rebuilt
/// about the fitted orbit and the ranges fitted again. The driver is left at the process menu of
/// the second fit.
inline RangeFitScreens FitRangesFromTwoLineSet(TmuxSession& t, const std::string& tle) {
  using namespace std::chrono_literals;
  RangeFitScreens screens;
  screens.first = FitRangesWithFirstTheory(t, tle);
  t.Keys("Enter");
  // The theory rebuilt about the fitted orbit, and the ranges fitted again.
  t.WaitFor("to rebuild Theory");
  t.Keys("Up Up Up Enter");
  t.WaitFor("Any Key for continue", 900s);
  t.Keys("Enter");
  t.WaitFor("to improve Orbit");
  t.Keys("Up Enter");
  t.WaitFor("observations file");
  t.Keys("Enter");
  screens.full = t.WaitFor("choice of Process", 900s);
  return screens;
}

}  // namespace zelmor::terminal_testing
