#include "platform/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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
  // A lock of the whole file; the kernel keeps it for this process alone (not for the programs
  // it starts) and knows its holder, so the file itself stays empty.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  const auto end = std::chrono::steady_clock::now() + patience;
  while (::fcntl(fd, F_SETLK, &whole) != 0) {
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= end) {
      struct flock probe {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holder = probe.l_pid;
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::unique_ptr<DirectoryLock>(new DirectoryLock(fd));
}

DirectoryLock::~DirectoryLock() {
  ::close(fd_);
}

}  // namespace zelmor::platform
