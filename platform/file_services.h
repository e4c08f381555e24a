#pragma once
// Directory listing and time stamps of files. Deleting, the existence test and the lookup of one
// name without regard to case are in common/files.h.

#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmor::platform {

/// Whether `name` matches `pattern` without regard to case: '*' stands for any run of characters
/// (none included), '?' for exactly one. "*.*" and "*" match every name; "*." matches the names
/// without a point.
bool MatchesPattern(std::string_view pattern, std::string_view name);

/// The names of the regular files of `directory` (the working directory by default) that match
/// `pattern`, as stored (any length and case), sorted by name without regard to case (ties by
/// the bytes). Throws `std::filesystem::filesystem_error` when the directory cannot be read.
std::vector<std::string> ListFiles(std::string_view pattern,
                                   const std::filesystem::path& directory = ".");

/// The time of a file's last write, to the nanosecond; compares in time order.
struct FileStamp {
  std::int64_t seconds = 0;      ///< since 1970-01-01 00:00 UTC
  std::int32_t nanoseconds = 0;  ///< 0 to 999 999 999
  friend constexpr auto operator<=>(const FileStamp&, const FileStamp&) = default;
};

/// The stamp of the file at `path`, or nothing when it cannot be read.
std::optional<FileStamp> FileTimeStamp(const std::filesystem::path& path);

/// A stamp in the local time of this computer, to the second.
struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalDateTime ToLocalDateTime(FileStamp stamp);

/// Renames a closed file; a file of the new name is replaced. Throws
/// `std::filesystem::filesystem_error` (naming both files) when it fails.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

/// A working directory held by one process: the kernel's lock on a file of it (which stays
/// empty), held by that process alone and ended with it however it ends, so that no stale lock
/// is ever left behind.
///
/// Where the file system gives no record locks (a network file system without its lock service
/// answers ENOLCK or EOPNOTSUPP), or where the setting ZELMOR_RECORD_LOCKS=off says not to trust
/// them, the holder is a file of its own beside it (the name with the extension ".pid"), made
/// exclusively and holding the holder's process number and host. It is taken over only when
/// that process is gone from this host, and removed by its holder at the end.
class DirectoryLock {
 public:
  /// Takes the lock on the file `name` (made where it is missing), waiting up to `patience` for
  /// a holder that is just ending. Nothing when another process keeps it; `holder` then gets
  /// that process's number, or 0 when it cannot be read. Throws
  /// `std::filesystem::filesystem_error` when neither kind of lock can be had.
  static std::unique_ptr<DirectoryLock> Take(const std::filesystem::path& name,
                                             std::chrono::milliseconds patience, long& holder);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  /// Empty when the kernel's lock holds the directory; otherwise a sentence for the operator on
  /// why a lock file does, and which.
  const std::string& Note() const { return note_; }

 private:
  DirectoryLock(int fd, std::filesystem::path own_file, std::string note)
      : fd_(fd), own_file_(std::move(own_file)), note_(std::move(note)) {}
  int fd_;                          ///< of the kernel's lock; -1 with a lock file
  std::filesystem::path own_file_;  ///< the lock file, when it is one
  std::string note_;
};

}  // namespace zelmor::platform
