/*
 * Looks names up in a directory without regard to case, then reads, replaces or deletes the file
 * found. Reading, writing, deleting and the existence test all pass the name through FindFile, so
 * they agree on which file it means. A write goes on from there: links are followed to the real
 * file, the bytes go into a temporary file beside it, and a rename puts that in place. Failed
 * reads and lookups come back as empty results, while a failed write throws.
 */
#include "common/files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "common/errors.h"

namespace zelmor {
namespace fs = std::filesystem;
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters for bytes above 127: as a negative char they would be outside what
           // tolower accepts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The file that a name stands for: a symbolic link (a catalogue shared between stations, say) is
// followed, so that the shared file is the one replaced and the link stays.
fs::path LinkTarget(fs::path path) {
  std::error_code ec;
  // The bound on hops ends the walk when links form a cycle.
  for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
    fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    // A relative link counts from the directory that holds it, not from the working directory: a/b
    // pointing to c leads to a/c.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

}  // namespace

std::optional<fs::path> FindFile(const fs::path& directory, std::string_view name) {
  std::error_code ec;
  fs::path exact = directory / fs::path(std::string(name));
  if (fs::is_regular_file(exact, ec)) return exact;
  // Only the last part of the name is matched without regard to case; a directory part must exist
  // as spelled.
  fs::path sub = fs::path(std::string(name)).parent_path();
  std::string leaf = fs::path(std::string(name)).filename().string();
  fs::path where = directory / sub;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(where.empty() ? fs::path(".") : where, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (SameIgnoringCase(candidate, leaf) && it->is_regular_file(ec)) {
      // Directory order is unspecified, so among names that differ only in case the smallest in
      // byte order wins: ITER.TMP before Iter.tmp.
      if (!found || candidate < found->filename().string()) found = it->path();
    }
  }
  return found;
}

std::optional<fs::path> FindFile(std::string_view name) {
  return FindFile(fs::path(), name);
}

fs::path PathForWriting(std::string_view name) {
  if (auto existing = FindFile(name)) return *existing;
  return fs::path(std::string(name));
}

std::optional<std::string> ReadFileBytes(std::string_view name) {
  auto path = FindFile(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file makes this insertion fail on `content`, but only `in` is tested afterwards, so
  // the result is an empty string and not the empty optional of a missing file.
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

void ReplaceFile(std::string_view name, std::string_view bytes) {
  ReplaceFile(name, bytes, [] {});
}

void ReplaceFile(std::string_view name, std::string_view bytes,
                 const std::function<void()>& before_rename) {
  fs::path target = LinkTarget(PathForWriting(name));
  static std::mt19937_64 random{std::random_device{}()};
  fs::path temporary = target;
  // The temporary stays in the target's directory because a rename cannot replace a file across
  // file systems.
  temporary += ".new-" + std::to_string(random() % 1000000000ULL);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();  // a write that fails only as the file is closed counts too
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw InputError(std::string(name), "cannot be written");
    }
  }
  before_rename();
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw InputError(std::string(name), "cannot be replaced: " + ec.message());
  }
}

bool RemoveFile(std::string_view name) {
  bool removed = false;
  // Several files may differ only in case, so the search repeats until none is left. A failed
  // removal must end the loop, or FindFile would return the same path forever.
  while (auto path = FindFile(name)) {
    std::error_code ec;
    if (!fs::remove(*path, ec) || ec) break;
    removed = true;
  }
  return removed;
}

bool FileExists(std::string_view name) {
  return FindFile(name).has_value();
}

}  // namespace zelmor
