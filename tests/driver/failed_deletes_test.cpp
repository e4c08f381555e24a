// Deletes that fail end the driver with the run-time error report, naming the file, instead of
// leaving it behind without a word. An immutable file stands for any file the system refuses to
// delete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "common/errors.h"
#include "common/files.h"
#include "driver/kit/screen_kit.h"
#include "driver/satellite_files.h"
#include "driver/session.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedDisplay;
using testing::WorkingDirectory;

// Makes a file immutable for its lifetime: not even its owner may delete it.
class Undeletable {
 public:
  explicit Undeletable(const fs::path& path) : path_(path) { set_ = Flag(true); }
  ~Undeletable() {
    if (set_) Flag(false);
  }
  Undeletable(const Undeletable&) = delete;
  Undeletable& operator=(const Undeletable&) = delete;
  bool set() const { return set_; }

 private:
  bool Flag(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  fs::path path_;
  bool set_ = false;
};

TheoryDataFile SampleTheory() {
  TheoryDataFile t;
  t.name = "LAGEOS 1";
  t.parameters[parameter::kEccentricity] = 0.01;
  t.parameters[parameter::kSinInclination] = 0.8;
  t.parameters[parameter::kCosInclination] = 0.6;
  t.elements = {61000.5, 13.5, 1.0, 2.0, 3.0, 1e-9};
  return t;
}

TEST(FailedDeletes, EndTheDriverWithTheFileNamed) {
  struct Case {
    const char* what;
    const char* file;  // the file that cannot be deleted
    std::function<void(Session&)> act;
  };
  const Case cases[] = {
      {"erasing the satellite", "SApp1155.xyz", [](Session&) { DeleteSatelliteFiles("1155"); }},
      {"the clean-up at the end", "Derv.Tmp", [](Session&) { DeleteTemporaryFiles(); }},
      {"the approximation file older than the theory", "SApp1155.xyz",
       [](Session& s) { SelectWorkingSatellite(s, DriverState::kSixItemMenu); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkingDirectory dir("failed-deletes");
    WriteTheoryDataFile("1155", SampleTheory());
    for (const char* name :
         {"SThr1155.seq", "SThr1155.sat", "StPr1155.seq", "SApp1155.xyz", "Derv.Tmp"}) {
      ReplaceFile(name, "x");
    }
    // The approximation file is older than the term file, so the state derivation drops it.
    fs::last_write_time("SApp1155.xyz",
                        fs::last_write_time("SThr1155.seq") - std::chrono::hours(1));
    ScriptedDisplay display;
    Ui ui(display);
    Session session(ui);
    Undeletable lock(c.file);
    ASSERT_TRUE(lock.set()) << "no file can be made immutable here";
    try {
      c.act(session);
      ADD_FAILURE() << "the failed delete went unnoticed";
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.file) + ": cannot be deleted", 0), 0u)
          << e.what();
    }
    EXPECT_TRUE(fs::exists(c.file));
  }
}

}  // namespace
}  // namespace zelmor::driver
