#pragma once
// Text files as the programs read and write them: lines of code-page-866 bytes. Readers take LF
// or CRLF, drop a leading UTF-8 byte-order mark and ignore blank lines at the end; writers end
// every line with CR LF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fields.h"

namespace zelmor {

/// The lines of a text file, without their line ends.
struct TextFile {
  std::string name;
  std::vector<std::string> lines;
  /// Whether the last line had its line end: a file broken off inside a line has none.
  bool last_line_ended = true;

  static TextFile FromBytes(std::string name, std::string_view bytes);
};

/// The text file, or nothing when it is missing.
std::optional<TextFile> ReadTextFileIfExists(std::string_view name);
/// The text file; a missing one throws `InputError`.
TextFile ReadTextFile(std::string_view name);

/// Reads a text file from its first line on, by fields or list-directed. Every read begins at the
/// start of the next line. Failures throw `InputError` with the file and line.
class TextReader {
 public:
  explicit TextReader(TextFile file);

  bool AtEnd() const { return next_ >= file_.lines.size(); }
  /// The number (from 1) of the line read last.
  int LineNumber() const { return static_cast<int>(next_); }
  const std::string& FileName() const { return file_.name; }

  /// The next line; the end of the file throws.
  const std::string& NextLine();
  /// The fields of the next line.
  FieldReader NextFields();
  /// Skips one line (a list-directed read with no items).
  void SkipLine();

  /// A list-directed read of `count` numbers: values are separated by blanks, commas or line
  /// ends, r*v repeats v, and a slash ends the read (the rest keep `defaults`). The end of the
  /// file before the first value gives nothing; within the read it throws.
  std::optional<std::vector<double>> TryReals(std::size_t count,
                                              const std::vector<double>& defaults = {});
  std::vector<double> Reals(std::size_t count);
  double Real();
  long Int();
  std::optional<long> TryInt();

  [[noreturn]] void Fail(const std::string& message) const;

  /// Whether the line read last is the file's last one and lacks its line end, as when the
  /// file was broken off inside it.
  bool LastLineBrokenOff() const { return AtEnd() && !file_.last_line_ended; }

 private:
  TextFile file_;
  std::size_t next_ = 0;
};

/// Collects the lines of a text file and replaces the file with them at once.
class TextWriter {
 public:
  void Line(std::string_view text);
  const std::string& Bytes() const { return bytes_; }
  void Commit(std::string_view name) const;

 private:
  std::string bytes_;
};

}  // namespace zelmor
