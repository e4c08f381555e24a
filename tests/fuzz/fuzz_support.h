#pragma once
// Helpers of the fuzz targets. Every target defines LLVMFuzzerTestOneInput, which hands the bytes
// to one reader and lets through only the failures that the reader documents; anything else that
// it throws escapes, so that the fuzzer (or the replay of the kept cases) reports it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/errors.h"

namespace zelmor::fuzz {

/// The bytes of the input as a string view.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Moves once into a scratch directory of its own, for readers of the working directory; the
/// directory goes when the process ends.
inline void EnterScratchDirectory() {
  static std::string dir = (std::filesystem::temp_directory_path() / "zelmor-fuzz-XXXXXX").string();
  static const bool entered = [] {
    if (!mkdtemp(dir.data())) std::abort();
    std::filesystem::current_path(dir);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
      std::filesystem::remove_all(dir, ignored);
    });
    return true;
  }();
  (void)entered;
}

/// Empties the scratch directory, so that no file of one input is seen by the next.
inline void ClearScratchDirectory() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove_all(entry.path());
  }
}

inline void WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

/// Takes the first byte of the input as a choice among `count`; none when the input is empty.
inline std::size_t TakeChoice(std::string_view& bytes, std::size_t count) {
  if (bytes.empty()) return 0;
  const std::size_t choice = static_cast<unsigned char>(bytes.front()) % count;
  bytes.remove_prefix(1);
  return choice;
}

}  // namespace zelmor::fuzz
