#include "platform/file_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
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

std::unique_ptr<DirectoryLock> DirectoryLock::Take(const std::filesystem::path& name,
                                                   std::chrono::milliseconds patience,
                                                   long& holder) {
  holder = 0;
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::filesystem::filesystem_error("cannot open the lock file", name,
                                            std::error_code(errno, std::generic_category()));
  }
  const auto end = std::chrono::steady_clock::now() + patience;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= end) {
      std::string text(32, '\0');
      const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
      if (n > 0) holder = std::strtol(text.c_str(), nullptr, 10);
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The holder's number, for the one that finds the directory in use.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<DirectoryLock>(new DirectoryLock(fd));
}

DirectoryLock::~DirectoryLock() {
  ::close(fd_);
}

}  // namespace zelmor::platform
