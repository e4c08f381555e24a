// The real driver in a terminal, killed while it writes a file of its own: a catalogue (a typed
// set appended to the element file of its format), the station table (the first station entered)
// and the satellite's observation file (an import). The driver is killed, with the program it
// runs, as it asks for each of its first renames or deletions (it runs traced) and after short
// delays, and it is given a full disk. Afterwards the file is the old or the new one whole, and
// the driver starts again. And the driver is killed alone while each computing program runs:
// the program ends with it, and the results are the old or the new ones whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/errors.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "tests/driver/tmux_session.h"
#include "tests/robustness/fault_runs.h"
#include "tests/robustness/fault_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace zelmor {
namespace {

using testing::ReadBytes;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kCase = fs::path(ZELMOR_REFERENCE_DATA) / "real" / "lageos2-2026";
// Optical directions of a satellite: only angles may be rejected in the residual plot.
const fs::path kOptical = fs::path(ZELMOR_REFERENCE_DATA) / "real" / "geo-optical-2009";

using terminal_testing::ProcessesIn;
using terminal_testing::Quote;
using terminal_testing::Shell;

std::string Unique() {
  static int count = 0;
  return std::to_string(getpid()) + "-" + std::to_string(++count);
}

// A tmux server of its own with one window of 80 x 25 whose process is the driver. Each key and
// each text waits a little, since the dialogues drop keys typed ahead.
class Terminal : public terminal_testing::TmuxSession {
 public:
  explicit Terminal(const fs::path& dir)
      : TmuxSession("zelmor-driver-faults-",
                    "cd " + Quote(dir.string()) + " && exec " + Quote((kBin / "Zelmor").string()),
                    {.key = 150ms, .typed = 150ms, .poll = 100ms, .settle = 300ms}) {}
};

// Kills `pid` and every process it started, children first being listed before the kill.
void KillWithChildren(pid_t pid) {
  std::vector<pid_t> all = {pid};
  for (std::size_t k = 0; k < all.size(); ++k) {
    std::ifstream in("/proc/" + std::to_string(all[k]) + "/task/" + std::to_string(all[k]) +
                     "/children");
    for (pid_t child = 0; in >> child;) all.push_back(child);
  }
  for (pid_t p : all) kill(p, SIGKILL);
}

// Follows a running process through its system calls from another thread and kills it, with its
// children, as it asks for its `kill_at`-th rename or deletion. Ends when the process does.
class KillPoint {
 public:
  KillPoint(pid_t pid, int kill_at) : pid_(pid) {
    thread_ = std::thread([this, kill_at] { Follow(kill_at); });
    while (!ready_) std::this_thread::sleep_for(1ms);
  }
  ~KillPoint() {
    KillWithChildren(pid_);
    thread_.join();
  }
  KillPoint(const KillPoint&) = delete;
  KillPoint& operator=(const KillPoint&) = delete;

  bool attached() const { return attached_; }
  bool killed() const { return killed_; }
  int changes() const { return changes_; }

 private:
  void Follow(int kill_at) {
    int status = 0;
    attached_ = ptrace(PTRACE_SEIZE, pid_, nullptr, PTRACE_O_TRACESYSGOOD) == 0 &&
                ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) == 0 &&
                waitpid(pid_, &status, __WALL) == pid_;
    ready_ = true;
    if (!attached_) return;
    int pass_signal = 0;
    bool entry = false;
    while (true) {
      if (ptrace(PTRACE_SYSCALL, pid_, nullptr, pass_signal) != 0) return;
      pass_signal = 0;
      if (waitpid(pid_, &status, __WALL) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) return;
      if (!WIFSTOPPED(status)) continue;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        if ((status >> 16) == 0) pass_signal = WSTOPSIG(status);  // not an event stop
        continue;
      }
      entry = !entry;
      if (!entry) continue;
      user_regs_struct regs{};
      ptrace(PTRACE_GETREGS, pid_, nullptr, &regs);
      if (testing::ChangesFiles(static_cast<long>(regs.orig_rax)) && ++changes_ == kill_at) {
        killed_ = true;
        KillWithChildren(pid_);
        waitpid(pid_, &status, __WALL);
        return;
      }
    }
  }

  pid_t pid_;
  std::thread thread_;
  std::atomic<bool> ready_{false}, attached_{false}, killed_{false};
  std::atomic<int> changes_{0};
};

// The records of an observation file marked as rejected.
int RejectedIn(const std::string& bytes) {
  const fs::path name = fs::temp_directory_path() / ("zelmor-driver-faults-obs-" + Unique());
  testing::WriteBytes(name, bytes);
  int rejected = 0;
  for (const ObservationRecord& r : ReadObservationFile(name.string())) rejected += r.Rejected();
  fs::remove(name);
  return rejected;
}

// One activity of the driver: the keys up to the one that makes it write, that key, and what the
// screen shows once the file is written.
struct Activity {
  std::string name;
  std::function<void(Terminal&)> lead_in;
  std::string commit_key;
  std::string done;
};

class DriverFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBin / "Zelmor") || !fs::exists(kBin / "Zelmor04")) {
      FAIL() << "the programs are not built";
    }
    if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
    if (!fs::exists(kCase / "lageos2.obs") || !fs::exists(kOptical / "mitex1.obs")) {
      FAIL() << "reference data absent";
    }
    root_ = fs::temp_directory_path() / ("zelmor-driver-faults-" + Unique());
    fs::remove_all(root_);
    old_ = root_ / "old";
    fs::create_directories(old_);
    for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
      if (entry.path().extension() == ".PGM") {
        fs::copy_file(entry.path(), old_ / entry.path().filename());
      }
    }
  }

  // The case's files over the project's data in the old state.
  void CopyCase(const fs::path& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      fs::copy_file(folder / name, old_ / name, fs::copy_options::overwrite_existing);
      fs::permissions(old_ / name, fs::perms::owner_write, fs::perm_options::add);
    }
  }

  // The old state of the tests of the laser satellite's files.
  void LaserState() {
    CopyCase(kCase, {"ERP.PGM", "StnDoi.Pgm", "lageos2.tle", "lageos2.obs"});
    // The old state: a typed set in the catalogue, then the working satellite from its
    // two-line set with its theory built.
    Terminal t(old_);
    t.WaitFor("Satellite Format");
    t.Keys("Up Up Enter");
    t.WaitFor("satellite name ?");
    t.Type("Arax");
    t.Keys("Enter Enter Enter Enter Enter Enter Enter Enter Enter");
    t.WaitFor("Any Key for continue");
    t.Keys("Space");
    t.WaitFor("for Quit   Q or Esc");
    t.Keys("Down Down Down Enter");
    terminal_testing::TheoryFromTwoLineSet(t, "lageos2.tle");
  }

  void TearDown() override {
    disk_.reset();
    if (!root_.empty() && !HasFailure()) fs::remove_all(root_);
  }

  // A copy of the old state named `name` below `base`.
  fs::path Trial(const fs::path& base, const std::string& name) const {
    fs::path dir = base / name;
    fs::remove_all(dir);
    fs::copy(old_, dir);
    return dir;
  }

  // What is done to the driver once the commit key is pressed: a kill at its `kill_at`-th change
  // of a file (none when INT_MAX), or a kill `delay` after the key, or before the key the disk
  // filled but for `free_pages` pages of 4096 bytes (then nothing is killed).
  struct Disturbance {
    int kill_at = INT_MAX;
    std::optional<std::chrono::milliseconds> delay;
    std::optional<std::uintmax_t> free_pages;

    static Disturbance KillAt(int change) {
      Disturbance d;
      d.kill_at = change;
      return d;
    }
    static Disturbance KillAfter(std::chrono::milliseconds delay) {
      Disturbance d;
      d.delay = delay;
      return d;
    }
    static Disturbance FullDisk(std::uintmax_t free_pages) {
      Disturbance d;
      d.free_pages = free_pages;
      return d;
    }
  };

  // Runs the activity in a copy of the old state, disturbed as `d` says; `check` judges what is
  // left. Returns the changes seen and whether the kill fell.
  std::pair<int, bool> Run(const Activity& a, const std::string& what, const Disturbance& d,
                           const std::function<void(const fs::path&)>& check) {
    SCOPED_TRACE(a.name + ": " + what);
    // The small disk holds one trial at a time.
    const fs::path dir = d.free_pages ? Trial(disk_->path(), a.name)
                                      : Trial(root_, a.name + "-" + std::to_string(++trials_));
    int changes = 0;
    bool killed = false;
    {
      Terminal t(dir);
      // With two satellites the driver starts in the choice of one; the working one is offered.
      t.WaitFor("for Quit   Q or Esc");
      if (t.Screen().find("choice of Satellite") != std::string::npos) t.Keys("Enter");
      t.WaitFor("to improve Orbit");
      a.lead_in(t);
      if (d.delay) {
        t.Keys(a.commit_key);
        std::this_thread::sleep_for(*d.delay);
        KillWithChildren(t.pid());
        killed = true;
      } else if (d.free_pages) {
        disk_->Fill(*d.free_pages);
        t.Keys(a.commit_key);
        // The driver finishes, or reports the failed write and waits for a key, or ends with
        // its report.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end && kill(t.pid(), 0) == 0) {
          const std::string screen = t.Screen();
          if (screen.find(a.done) != std::string::npos ||
              screen.find("any key to continue") != std::string::npos) {
            break;
          }
          std::this_thread::sleep_for(100ms);
        }
        if (*d.free_pages == 0 && kill(t.pid(), 0) == 0) {
          EXPECT_EQ(t.Screen().find(a.done), std::string::npos) << "success on a full disk";
        }
      } else {
        KillPoint point(t.pid(), d.kill_at);
        if (!point.attached()) {
          traced_ = false;
          return {0, false};
        }
        t.Keys(a.commit_key);
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!point.killed() && std::chrono::steady_clock::now() < end &&
               !t.Shows(a.done, 100ms)) {
        }
        changes = point.changes();
        killed = point.killed();
      }
    }
    if (d.free_pages) disk_->Free();
    check(dir);
    // The driver starts again on what is left.
    Terminal again(dir);
    EXPECT_TRUE(again.Shows("for Quit   Q or Esc")) << "the driver does not start again";
    return {changes, killed};
  }

  // The small disk, mounted on first use; false where none can be mounted here.
  bool SmallDiskMounted() {
    if (!disk_) disk_.emplace(root_ / "disk", "4m");
    return disk_->mounted();
  }

  // Kills at the first changes of the activity, then after delays; then the activity on a disk
  // that is full, or nearly so, as it writes.
  void DisturbThroughout(const Activity& a, const std::function<void(const fs::path&)>& check) {
    int n = 1;
    for (; n <= 5; ++n) {
      const auto [changes, killed] =
          Run(a, "change " + std::to_string(n), Disturbance::KillAt(n), check);
      if (!traced_) break;
      if (!killed) break;
    }
    EXPECT_TRUE(!traced_ || n > 1) << a.name << ": no kill fell at a change";
    for (auto delay : {0ms, 100ms, 500ms}) {
      Run(a, "after " + std::to_string(delay.count()) + " ms", Disturbance::KillAfter(delay),
          check);
    }
    if (!SmallDiskMounted()) FAIL() << "no small file system can be mounted here";
    for (std::uintmax_t pages : {0, 1, 2, 4, 8}) {
      Run(a, "disk full but " + std::to_string(pages) + " pages", Disturbance::FullDisk(pages),
          check);
    }
  }

  // What the activity leaves when it is not disturbed: the file named.
  std::string Reference(const Activity& a, const std::string& file) {
    std::string bytes;
    Run(a, "undisturbed", {}, [&](const fs::path& dir) {
      ASSERT_TRUE(fs::exists(dir / file)) << file << " is not written";
      bytes = ReadBytes(dir / file);
    });
    return bytes;
  }

  void OldOrNew(const fs::path& dir, const std::string& file, const std::optional<std::string>& old,
                const std::string& fresh) {
    if (!fs::exists(dir / file)) {
      EXPECT_FALSE(old) << file << " is gone";
      return;
    }
    const std::string bytes = ReadBytes(dir / file);
    EXPECT_TRUE(bytes == fresh || (old && bytes == *old))
        << file << " is neither the old nor the new one";
  }

  fs::path root_, old_;
  std::optional<testing::SmallDisk> disk_;
  int trials_ = 0;
  bool traced_ = true;
};

TEST_F(DriverFaults, CatalogueOfTypedSets) {
  LaserState();
  const Activity a{"catalogue",
                   [](Terminal& t) {
                     t.Keys("Down Down Down Enter");
                     t.WaitFor("Satellite Format");
                     t.Keys("Up Up Enter");
                     t.WaitFor("new elements");
                     t.Keys("Down Enter");
                     t.WaitFor("satellite name ?");
                     t.Type("Bela");
                     t.Keys("Enter Enter Enter Enter Enter Enter Enter Enter");
                   },
                   "Enter", "Any Key for continue"};
  const std::string old = ReadBytes(old_ / "SAO.Elm");
  const std::string fresh = Reference(a, "SAO.Elm");
  ASSERT_GT(fresh.size(), old.size());
  ASSERT_EQ(fresh.substr(0, old.size()), old) << "the typed set is not appended";
  const auto check = [&](const fs::path& dir) { OldOrNew(dir, "SAO.Elm", old, fresh); };
  DisturbThroughout(a, check);
}

TEST_F(DriverFaults, StationTable) {
  LaserState();
  const Activity a{"stations",
                   [](Terminal& t) {
                     t.Keys("Enter");
                     t.WaitFor("Number of Station ?");
                     t.Type("123");
                     t.Keys("Enter Enter Enter");
                   },
                   "Enter", "choice of Station"};
  ASSERT_FALSE(fs::exists(old_ / "StatAD.Pgm"));
  const std::string fresh = Reference(a, "StatAD.Pgm");
  const auto check = [&](const fs::path& dir) { OldOrNew(dir, "StatAD.Pgm", {}, fresh); };
  DisturbThroughout(a, check);
}

TEST_F(DriverFaults, ObservationImport) {
  LaserState();
  const Activity a{"import",
                   [](Terminal& t) {
                     t.Keys("Up Up Enter");
                     t.WaitFor("lageos2.obs");
                     t.WaitFor(" 99999");  // the chosen file shown
                   },
                   "Enter", "choice of Process"};
  std::string file;
  for (const auto& entry : fs::directory_iterator(old_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Zlmr", 0) == 0 && name.find("ARAX") == std::string::npos) {
      file = "SObs" + name.substr(4, 4) + ".sap";
    }
  }
  ASSERT_FALSE(file.empty()) << "no theory of the working satellite";
  ASSERT_FALSE(fs::exists(old_ / file));
  // The passes after the import rewrite the differences of the records, never their number.
  const std::size_t size = Reference(a, file).size();
  ASSERT_GT(size, 0u);
  ASSERT_EQ(size % 108, 0u);
  const auto check = [&](const fs::path& dir) {
    if (fs::exists(dir / file)) {
      EXPECT_EQ(fs::file_size(dir / file), size) << file << " is cut";
    }
  };
  DisturbThroughout(a, check);
}

// The residual plot after an import of directions: 'Y' marks the worst point and rewrites the
// observation file, Quit runs the passes again.
TEST_F(DriverFaults, Rejection) {
  CopyCase(kOptical, {"ERP.PGM", "StatAD.Pgm", "mitex1.tle", "mitex1.obs"});
  {
    Terminal t(old_);
    terminal_testing::TheoryFromTwoLineSet(t, "mitex1.tle");
  }
  const Activity a{"rejection",
                   [](Terminal& t) {
                     t.Keys("Up Up Enter");
                     t.WaitFor("mitex1.obs");
                     t.Keys("Enter");
                     t.WaitFor("choice of Process", 120s);
                     t.Keys("Down Enter");
                     t.WaitFor("erased");
                   },
                   "y q", "choice of Process"};
  const std::string file = "SObsMITE.sap";
  // The 29 directions imported; the rejected one is dropped once the passes have run again.
  constexpr std::size_t kImported = 29 * 108;
  const std::string fresh = Reference(a, file);
  ASSERT_EQ(fresh.size(), kImported - 108) << "the rejected point is not dropped";
  const auto check = [&](const fs::path& dir) {
    ASSERT_TRUE(fs::exists(dir / file)) << file << " is gone";
    const std::string bytes = ReadBytes(dir / file);
    const int rejected = RejectedIn(bytes);
    if (bytes.size() == kImported) {
      EXPECT_LE(rejected, 1) << "more than the one point is rejected";
    } else {
      EXPECT_EQ(bytes.size(), kImported - 108) << file << " is cut";
      EXPECT_EQ(rejected, 0);
    }
  };
  DisturbThroughout(a, check);
}

// The name of a child of `pid` that runs now, or nothing.
std::optional<std::string> RunningChild(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  if (!(in >> child)) return std::nullopt;
  std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
  std::string name;
  if (!std::getline(comm, name)) return std::nullopt;
  return name;
}

// The results of the programs, as they are after a run: the satellites' files and the tables.
// The observation file is completed in place, so only its size counts.
std::map<std::string, std::string> Results(const fs::path& dir) {
  std::map<std::string, std::string> results;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // A new file not yet renamed over the old one is no result.
    if (name.find(".new-") != std::string::npos) continue;
    for (const char* stem :
         {"Zlmr", "SThr", "StPr", "STPr", "SApp", "SObs", "EfKesp", "SatOrb", "SatVux", "S_Hour"}) {
      if (name.rfind(stem, 0) != 0) continue;
      const std::string bytes = ReadBytes(entry.path());
      results[name] = name.rfind("SObs", 0) == 0 ? std::to_string(bytes.size()) : bytes;
    }
  }
  return results;
}

// The driver killed alone, by SIGKILL, as soon as each computing program is seen to run: the
// program does not outlive it, the results are the old or the new ones, and the driver starts
// again.
TEST_F(DriverFaults, DriverKilledAloneDuringEachProgram) {
  LaserState();
  {
    // A station to compute the ephemerides for.
    Terminal t(old_);
    t.WaitFor("for Quit   Q or Esc");
    if (t.Screen().find("choice of Satellite") != std::string::npos) t.Keys("Enter");
    t.WaitFor("to improve Orbit");
    t.Keys("Enter");
    t.WaitFor("Number of Station ?");
    t.Type("123");
    t.Keys("Enter Enter Enter Enter");
    t.WaitFor("choice of Station");
  }
  const auto import = [](Terminal& t) {
    t.Keys("Up Up Enter");
    t.WaitFor("lageos2.obs");
    t.WaitFor(" 99999");
  };
  const auto ephemeris = [](Terminal& t) {
    t.Keys("Enter");
    t.WaitFor("choice of Station");
    t.Keys("Enter Enter Enter Enter Enter");  // the station, the dates, the step, the altitude
  };
  const Activity rebuild{"rebuild", [](Terminal& t) { t.Keys("Up Up Up"); }, "Enter",
                         "Any Key for continue"};
  const Activity improvement{"improvement", import, "Enter", "choice of Process"};
  const Activity accuracy{"accuracy",
                          [&](Terminal& t) {
                            import(t);
                            t.Keys("Enter");
                            t.WaitFor("choice of Process", 120s);
                            t.Keys("Down Down Down");
                          },
                          "Enter", "Q or Esc for ReTurn"};
  const Activity tables{"tables", ephemeris, "Enter", "Any Key for continue"};
  struct Case {
    const char* program;
    const Activity* activity;
  };
  const Case cases[] = {
      {"Zelmor02", &rebuild},     {"Zelmor03", &rebuild},     {"Zelmor04", &improvement},
      {"Zelmor05", &improvement}, {"Zelmor06", &improvement}, {"Zelmor07", &accuracy},
      {"Zelmor08", &tables},      {"Zelmor09", &tables},      {"Zelmor10", &tables}};
  const std::map<std::string, std::string> old = Results(old_);
  std::map<const Activity*, std::map<std::string, std::string>> fresh;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const Activity& a = *c.activity;
    if (!fresh.count(&a)) {
      // What the activity leaves when nothing disturbs it.
      const fs::path dir = Trial(root_, a.name + "-undisturbed");
      {
        Terminal t(dir);
        t.WaitFor("for Quit   Q or Esc");
        if (t.Screen().find("choice of Satellite") != std::string::npos) t.Keys("Enter");
        t.WaitFor("to improve Orbit");
        a.lead_in(t);
        t.Keys(a.commit_key);
        t.WaitFor(a.done, 300s);
      }
      fresh[&a] = Results(dir);
    }
    // A program of a few milliseconds can end between two looks of the watcher, most of all on
    // a busy machine: the trial is then made again from the old state, a few times at most.
    fs::path dir;
    bool caught = false;
    for (int attempt = 1; attempt <= 5 && !caught; ++attempt) {
      dir = Trial(root_, a.name + "-" + c.program);
      Terminal t(dir);
      t.WaitFor("for Quit   Q or Esc");
      if (t.Screen().find("choice of Satellite") != std::string::npos) t.Keys("Enter");
      t.WaitFor("to improve Orbit");
      a.lead_in(t);
      // Watched from before the key, since some programs run for a few milliseconds only; the
      // driver is killed the moment its program is seen.
      std::atomic<bool> seen{false}, stop{false};
      std::thread watcher([&] {
        while (!stop && !seen) {
          if (RunningChild(t.pid()) == std::string(c.program)) {
            kill(t.pid(), SIGKILL);
            seen = true;
          }
        }
      });
      t.Keys(a.commit_key);
      const auto end = std::chrono::steady_clock::now() + 120s;
      while (!seen && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
      stop = true;
      watcher.join();
      caught = seen;
      if (!caught && attempt < 5) continue;
      ASSERT_TRUE(caught) << c.program << " was not seen to run in five trials:\n" << t.Screen();
      bool alone = false;
      for (int k = 0; k < 300 && !alone; ++k) {
        alone = ProcessesIn(dir).empty();
        if (!alone) std::this_thread::sleep_for(10ms);
      }
      EXPECT_TRUE(alone) << c.program << " outlived the driver";
    }
    const std::map<std::string, std::string> left = Results(dir);
    const std::map<std::string, std::string>& now = fresh[&a];
    for (const auto& [name, bytes] : left) {
      const bool as_old = old.count(name) && old.at(name) == bytes;
      const bool as_new = now.count(name) && now.at(name) == bytes;
      // Nothing can put the theory back once the driver is killed: between the passes of an
      // improvement it is the whole theory of the passes that ran, from which the next
      // improvement goes on. Which pass the kill meets depends on how busy the machine is.
      bool a_pass_of_it = false;
      if (!as_old && !as_new && &a == &improvement && name.rfind("Zlmr", 0) == 0) {
        try {
          zelmor::ParseTheoryDataFile(zelmor::TextFile::FromBytes(name, bytes));
          a_pass_of_it = true;
        } catch (const zelmor::InputError&) {
        }
      }
      EXPECT_TRUE(as_old || as_new || a_pass_of_it)
          << name << " is neither the old nor the new one, nor a whole theory of a pass";
    }
    // A rebuild cut short may have taken the old terms away, so that they never stand beside
    // another theory data file; the driver then offers to build the theory.
    bool terms_gone = false;
    for (const auto& [name, bytes] : old) {
      const bool terms = name.rfind("SThr", 0) == 0 || name.rfind("StPr", 0) == 0;
      if (terms && &a == &rebuild && !left.count(name)) {
        terms_gone = true;
        continue;
      }
      EXPECT_TRUE(left.count(name) || !now.count(name)) << name << " is gone";
    }
    Terminal again(dir);
    EXPECT_TRUE(again.Shows("for Quit   Q or Esc")) << "the driver does not start again";
    if (terms_gone) {
      if (again.Screen().find("choice of Satellite") != std::string::npos) again.Keys("Enter");
      EXPECT_TRUE(again.Shows("to constr. Theory")) << again.Screen();
    }
  }
}

// An improvement on a disk that fills up as it runs. It ends with the process menu and the
// improved theory, or with the notice that it failed and the theory from before it, or with the
// run-time error report, which then says the same; never with the theory of some of its passes.
TEST_F(DriverFaults, ImprovementOnAFullDisk) {
  LaserState();
  // The observations imported and improved on once, so that the next improvement starts at once.
  {
    Terminal t(old_);
    t.WaitFor("for Quit   Q or Esc");
    if (t.Screen().find("choice of Satellite") != std::string::npos) t.Keys("Enter");
    t.WaitFor("to improve Orbit");
    t.Keys("Up Up Enter");
    t.WaitFor(" 99999");
    t.Keys("Enter");
    t.WaitFor("choice of Process", 300s);
    t.Keys("Enter");
    t.WaitFor("to improve Orbit");
  }
  std::string theory;
  for (const auto& entry : fs::directory_iterator(old_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Zlmr", 0) == 0 && name.find("ARAX") == std::string::npos) theory = name;
  }
  ASSERT_FALSE(theory.empty()) << "no theory of the working satellite";
  const std::string old = ReadBytes(old_ / theory);
  if (!SmallDiskMounted()) FAIL() << "no small file system can be mounted here";

  enum class End { kImproved, kFailedNotice, kReport, kNone };
  // The improvement in a copy of the old state on the small disk, filled but for `pages` pages
  // as it starts (none: not filled); what it ended with and the theory data file it left.
  const auto improve = [&](std::optional<std::uintmax_t> pages) {
    const fs::path dir = Trial(disk_->path(), "improvement");
    End end = End::kNone;
    std::string screen;
    {
      // The driver's report stays on the screen after it ends.
      terminal_testing::TmuxSession t(
          "zelmor-driver-faults-",
          "cd " + Quote(dir.string()) + " && " + Quote((kBin / "Zelmor").string()) +
              "; echo driver ended; sleep 600",
          {.key = 150ms, .typed = 150ms, .poll = 100ms, .settle = 300ms});
      t.WaitFor("for Quit   Q or Esc");
      if (t.Screen().find("choice of Satellite") != std::string::npos) t.Keys("Enter");
      t.WaitFor("to improve Orbit");
      t.Keys("Up Up");
      if (pages) disk_->Fill(*pages);
      t.Keys("Enter");
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (end == End::kNone && std::chrono::steady_clock::now() < deadline) {
        screen = t.Screen();
        if (screen.find("choice of Process") != std::string::npos) {
          end = End::kImproved;
        } else if (screen.find("driver ended") != std::string::npos) {
          end = End::kReport;
        } else if (screen.find("the orbit improvement failed;") != std::string::npos) {
          end = End::kFailedNotice;
        } else if (screen.find("any key to continue") != std::string::npos) {
          t.Keys("Space");  // a program's failure
        }
        std::this_thread::sleep_for(200ms);
      }
    }
    disk_->Free();
    return std::make_tuple(end, screen, ReadBytes(dir / theory));
  };

  const auto [reference_end, reference_screen, improved] = improve(std::nullopt);
  ASSERT_EQ(reference_end, End::kImproved) << reference_screen;
  ASSERT_NE(improved, old);
  std::set<End> seen;
  for (std::uintmax_t pages : {0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64}) {
    SCOPED_TRACE("disk full but " + std::to_string(pages) + " pages");
    const auto [end, screen, left] = improve(pages);
    seen.insert(end);
    switch (end) {
      case End::kImproved: {
        // The theory of all four passes.
        const TheoryDataFile data = ParseTheoryDataFile(TextFile::FromBytes(theory, left));
        EXPECT_NE(left, old);
        ASSERT_TRUE(data.improved);
        EXPECT_EQ(data.improved->pass, 4);
        break;
      }
      case End::kFailedNotice:
        EXPECT_NE(screen.find("the theory data are those from before the improvement"),
                  std::string::npos)
            << screen;
        EXPECT_EQ(left, old) << "the theory is not the one from before the improvement";
        break;
      case End::kReport:
        // Ended before the passes began, or during them with the theory put back.
        EXPECT_EQ(left, old) << screen;
        break;
      case End::kNone:
        ADD_FAILURE() << "the improvement does not end:\n" << screen;
        break;
    }
  }
  // The disk filled within the passes for some of the cases.
  EXPECT_TRUE(seen.count(End::kFailedNotice) || seen.count(End::kReport));
}

}  // namespace
}  // namespace zelmor
