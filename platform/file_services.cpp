#include "platform/file_services.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace zelmor::platform {
namespace {

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // "*." asks for names without an extension, as the old directory search did.
  if (pattern == "*.") return name.find('.') == std::string_view::npos;
  // Iterative matching with one back-up point for the last '*': linear in practice and never
  // recursive, whatever the pattern.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  if (p == pattern.size()) return true;
  // "*.*" also takes names without a point.
  return pattern.substr(p) == ".*" && name.find('.') == std::string_view::npos;
}

std::vector<std::string> ListFiles(std::string_view pattern,
                                   const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::error_code error;
    if (!entry.is_regular_file(error)) continue;
    std::string name = entry.path().filename().string();
    if (MatchesPattern(pattern, name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = UpperText(a), ub = UpperText(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

std::optional<FileStamp> FileTimeStamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::int32_t>(info.st_mtim.tv_nsec)};
}

LocalDateTime ToLocalDateTime(FileStamp stamp) {
  const std::time_t t = static_cast<std::time_t>(stamp.seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::rename(from, to);
}

namespace {

// The answers of a file system that keeps no record locks, as against a lock held by another.
bool RecordLocksRefused(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS ||
         error == EINVAL;
}

std::string HostName() {
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "?";
  return name.data();
}

// What a lock file says: its holder's process number and host; nothing while it is empty or
// does not read (being written, or damaged).
struct LockFileHolder {
  long pid = 0;
  std::string host;
};
std::optional<LockFileHolder> ReadLockFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  LockFileHolder h;
  if (!(in >> h.pid >> h.host) || h.pid <= 0) return std::nullopt;
  return h;
}

bool ProcessRuns(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the holder named in a lock file is gone: a process of this host that no longer runs,
// or a file that has not read for a while (one being written reads within moments).
bool HolderGone(const std::filesystem::path& path, const std::optional<LockFileHolder>& h) {
  if (h) return h->host == HostName() && !ProcessRuns(h->pid);
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return false;
  return std::filesystem::file_time_type::clock::now() - written > std::chrono::seconds(10);
}

// Moves a stale lock file aside and removes it; where it turns out to be another's new one by
// then, it is put back.
void RemoveStaleLockFile(const std::filesystem::path& path,
                         const std::optional<LockFileHolder>& seen) {
  std::filesystem::path aside = path;
  aside += "." + std::to_string(::getpid());
  if (::rename(path.c_str(), aside.c_str()) != 0) return;
  const std::optional<LockFileHolder> moved = ReadLockFile(aside);
  const bool same = seen ? (moved && moved->pid == seen->pid && moved->host == seen->host) : !moved;
  if (!same) {
    // Another's new lock file, moved aside by mistake, goes back unless a third holds the name.
    [[maybe_unused]] const int restored = ::link(aside.c_str(), path.c_str());
  }
  ::unlink(aside.c_str());
}

}  // namespace

std::unique_ptr<DirectoryLock> DirectoryLock::Take(const std::filesystem::path& name,
                                                   std::chrono::milliseconds patience,
                                                   long& holder) {
  holder = 0;
  const auto end = std::chrono::steady_clock::now() + patience;
  const char* setting = std::getenv("ZELMOR_RECORD_LOCKS");
  const bool trusted = setting == nullptr || std::string_view(setting) != "off";
  std::string why;
  if (trusted) {
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      throw std::filesystem::filesystem_error("cannot open the lock file", name,
                                              std::error_code(errno, std::generic_category()));
    }
    // A lock of the whole file; the kernel keeps it for this process alone (not for the
    // programs it starts) and knows its holder, so the file itself stays empty.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (::fcntl(fd, F_SETLK, &whole) != 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (RecordLocksRefused(error)) {
        ::close(fd);
        why = std::string("the file system gives no record locks (") + std::strerror(error) + ")";
        break;
      }
      if ((error != EAGAIN && error != EACCES) || std::chrono::steady_clock::now() >= end) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holder = probe.l_pid;
        ::close(fd);
        if (error != EAGAIN && error != EACCES) {
          throw std::filesystem::filesystem_error("cannot lock the lock file", name,
                                                  std::error_code(error, std::generic_category()));
        }
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (why.empty()) {
      return std::unique_ptr<DirectoryLock>(new DirectoryLock(fd, {}, {}));
    }
  } else {
    why = "record locks are not to be trusted here (ZELMOR_RECORD_LOCKS=off)";
  }

  std::filesystem::path own = name;
  own.replace_extension(".pid");
  const std::string mine = std::to_string(::getpid()) + " " + HostName() + "\n";
  while (true) {
    const int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const bool written =
          ::write(fd, mine.data(), mine.size()) == static_cast<ssize_t>(mine.size());
      const bool closed = ::close(fd) == 0;
      if (!written || !closed) {
        const int error = errno;
        ::unlink(own.c_str());
        throw std::filesystem::filesystem_error("cannot write the lock file", own,
                                                std::error_code(error, std::generic_category()));
      }
      return std::unique_ptr<DirectoryLock>(new DirectoryLock(
          -1, own,
          "The directory is held by the lock file " + own.filename().string() + ": " + why + "."));
    }
    if (errno != EEXIST) {
      throw std::filesystem::filesystem_error("cannot make the lock file", own,
                                              std::error_code(errno, std::generic_category()));
    }
    const std::optional<LockFileHolder> seen = ReadLockFile(own);
    if (HolderGone(own, seen)) {
      RemoveStaleLockFile(own, seen);
      continue;
    }
    if (std::chrono::steady_clock::now() >= end) {
      holder = seen ? seen->pid : 0;
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
  if (!own_file_.empty()) {
    // Only a file that still names this process is this lock's.
    const std::optional<LockFileHolder> h = ReadLockFile(own_file_);
    if (h && h->pid == ::getpid()) ::unlink(own_file_.c_str());
  }
}

}  // namespace zelmor::platform
