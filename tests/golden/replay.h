#pragma once
// The golden replay: a chain of runs in a working directory of its own, with a digest of every
// file that each step writes, changes or removes, and of each program's console output, held
// against a committed manifest. ZELMOR_GOLDEN_REMAKE=1 writes the manifest instead.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelmor::golden {

/// The 64-bit FNV-1a digest of the bytes.
std::uint64_t Fnv1a64(std::string_view bytes);

/// One line of a manifest: what a step left of one file (or of a console stream).
struct Entry {
  std::string step, file;
  std::uintmax_t size = 0;
  std::uint64_t digest = 0;
  bool removed = false;

  std::string Line() const;
  friend bool operator==(const Entry&, const Entry&) = default;
};

class Replay {
 public:
  /// A new, empty working directory for the case, made the current directory.
  explicit Replay(std::string case_name);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  const std::filesystem::path& dir() const { return work_; }
  /// Where things outside the working directory go, such as the driver's exit code.
  const std::filesystem::path& aside() const { return aside_; }

  /// Records, under the next step's number and `label`, each file of the directory that is new,
  /// changed or gone since the last record (the first record lists the inputs), and `extra`
  /// texts (a screen, a console stream) under their own names.
  void Record(const std::string& label, const std::map<std::string, std::string>& extra = {});
  /// Runs a program of the build in the directory and records the step under its name, with its
  /// standard output and standard error where they are not empty. A failure of the test where it
  /// does not end with exit code 0.
  void Run(const std::string& program);
  /// Holds the entries against the manifest, or writes the manifest when remaking. The files of
  /// the run are kept in the build directory, beside those of the last run that matched.
  void Finish();

 private:
  struct Seen {
    std::uintmax_t size;
    std::uint64_t digest;
  };
  void Keep(const std::string& step, const std::string& name, const std::string& bytes);

  std::string case_;
  std::filesystem::path base_, work_, aside_, old_;
  std::filesystem::path kept_;  ///< this run's copies, in the build directory
  std::map<std::string, Seen> seen_;
  std::vector<Entry> entries_;
  int steps_ = 0;
  bool finished_ = false;
};

}  // namespace zelmor::golden
