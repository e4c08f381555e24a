#pragma once
// Files of the working directory. Names match without regard to case, on creation too, and a file
// that outlives a run is replaced whole: a new one is written beside it and renamed over it, so
// that a kill or a full disk leaves the old one as it was.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelmor {

/// The existing file of `directory` whose name equals `name` without regard to case; an exact
/// match is preferred.
std::optional<std::filesystem::path> FindFile(const std::filesystem::path& directory,
                                              std::string_view name);
/// The same in the working directory.
std::optional<std::filesystem::path> FindFile(std::string_view name);

/// The path under which `name` is written: the existing file of another case when there is one.
std::filesystem::path PathForWriting(std::string_view name);

/// The bytes of the file, or nothing when it is missing or unreadable.
std::optional<std::string> ReadFileBytes(std::string_view name);

/// Replaces the file by one holding `bytes`, atomically. Throws `InputError` when it cannot be
/// written; the old file then stays whole.
void ReplaceFile(std::string_view name, std::string_view bytes);
/// The same, with `before_rename` called once the new file is wholly written, just before it
/// takes the old one's place: files that belong only to the old one are removed there, so that a
/// failed write still leaves them, and the old file, as they were.
void ReplaceFile(std::string_view name, std::string_view bytes,
                 const std::function<void()>& before_rename);

/// Deletes the file (any case); false when there was none.
bool RemoveFile(std::string_view name);

bool FileExists(std::string_view name);

}  // namespace zelmor
