/*
 * Splits a file's bytes into lines, reads fields and numbers from them in sequence, and collects
 * output lines for a single replacement of the file. The reads of a `TextReader` advance one
 * shared index, `next_`; as it stands just past the line read last, it is also that line's number
 * counted from 1. The numeric reads all rest on `TryReals`, which turns a `FieldError` into an
 * `InputError` with file and line.
 */
#include "common/text_file.h"

#include <cctype>

#include "common/errors.h"
#include "common/files.h"

namespace zelmor {

TextFile TextFile::FromBytes(std::string name, std::string_view bytes) {
  TextFile file{std::move(name), {}};
  // Editors on other systems open a file with the UTF-8 byte-order mark; it is no part of the text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    std::string_view line = bytes.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    file.lines.emplace_back(line);
    // The bytes "a\r\nb" give the lines a and b with the flag false; after "a\r\nb\r\n" the loop
    // ends by its own condition and the flag stays true.
    if (end == std::string_view::npos) {
      file.last_line_ended = false;
      break;
    }
    start = end + 1;
  }
  auto blank = [](const std::string& s) {
    for (unsigned char c : s) {
      if (!std::isspace(c) && c != 0x1A) return false;
    }
    return true;
  };
  // With the blank tail gone, `AtEnd` becomes true right after the last line that has content. The
  // byte 0x1A counts as blank here.
  while (!file.lines.empty() && blank(file.lines.back())) {
    file.lines.pop_back();
    file.last_line_ended = true;  // the last line kept ended before the blank ones
  }
  return file;
}

std::optional<TextFile> ReadTextFileIfExists(std::string_view name) {
  auto bytes = ReadFileBytes(name);
  if (!bytes) return std::nullopt;
  return TextFile::FromBytes(std::string(name), *bytes);
}

TextFile ReadTextFile(std::string_view name) {
  auto file = ReadTextFileIfExists(name);
  if (!file) throw InputError(std::string(name), "file is missing or cannot be read");
  return *file;
}

TextReader::TextReader(TextFile file) : file_(std::move(file)) {}

void TextReader::Fail(const std::string& message) const {
  throw InputError(file_.name, LineNumber(), message);
}

const std::string& TextReader::NextLine() {
  if (AtEnd()) {
    ++next_;
    Fail("unexpected end of file");
  }
  return file_.lines[next_++];
}

FieldReader TextReader::NextFields() {
  const std::string& line = NextLine();
  return FieldReader(line, file_.name, LineNumber());
}

void TextReader::SkipLine() {
  if (!AtEnd()) ++next_;
}

// With a `count` of 5 and no defaults, the line "1 2*3.5 /" gives 1, 3.5, 3.5, 0, 0. Whatever
// follows the last value needed on a line is passed over, because the next read starts on a new
// line.
std::optional<std::vector<double>> TextReader::TryReals(std::size_t count,
                                                        const std::vector<double>& defaults) {
  std::vector<double> values = defaults;
  // Short defaults are filled up with zeros, then long ones are cut to `count`, so positions that
  // the input leaves out always hold something.
  values.resize(std::max(values.size(), count), 0.0);
  values.resize(count);
  std::size_t filled = 0;
  bool started = false;
  while (filled < count) {
    if (AtEnd()) {
      if (!started) return std::nullopt;
      ++next_;
      Fail("unexpected end of file in a list of values");
    }
    started = true;
    const std::string& line = file_.lines[next_++];
    std::size_t i = 0;
    while (i < line.size() && filled < count) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
      if (i >= line.size()) break;
      if (line[i] == '/') return values;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' &&
             line[j] != '/')
        ++j;
      std::string item = line.substr(i, j - i);
      i = j;
      std::size_t repeat = 1;
      if (auto star = item.find('*'); star != std::string::npos) {
        try {
          long r = ParseIntField(item.substr(0, star));
          if (r < 1) Fail("bad repeat count '" + item + "'");
          repeat = static_cast<std::size_t>(r);
        } catch (const FieldError& e) {
          Fail(e.what());
        }
        item = item.substr(star + 1);
        if (item.empty()) {
          // An item such as "2*" has no value: it passes over two positions, which keep their
          // defaults. The minimum stops a large repeat at `count`.
          filled = std::min(count, filled + repeat);
          continue;
        }
      }
      double value = 0.0;
      try {
        value = ParseRealField(item, 0);
      } catch (const FieldError& e) {
        Fail(e.what());
      }
      for (std::size_t r = 0; r < repeat && filled < count; ++r) values[filled++] = value;
    }
  }
  return values;
}

std::vector<double> TextReader::Reals(std::size_t count) {
  auto values = TryReals(count);
  if (!values) {
    ++next_;
    Fail("unexpected end of file");
  }
  return *values;
}

double TextReader::Real() {
  return Reals(1)[0];
}

// The number is read as a real, so 2.0 gives 2 while 2.5 fails; a NaN fails the range test. A
// slash in place of the value gives 0, the default of `TryReals`.
std::optional<long> TextReader::TryInt() {
  if (AtEnd()) return std::nullopt;
  auto values = TryReals(1);
  if (!values) return std::nullopt;
  double v = (*values)[0];
  // Beyond the range of long the value is no integer of any file (and cannot be converted).
  if (!(v > -9.2e18 && v < 9.2e18) || v != static_cast<double>(static_cast<long>(v)))
    Fail("an integer was expected");
  return static_cast<long>(v);
}

long TextReader::Int() {
  auto v = TryInt();
  if (!v) {
    ++next_;
    Fail("unexpected end of file");
  }
  return *v;
}

void TextWriter::Line(std::string_view text) {
  bytes_.append(text);
  bytes_.append("\r\n");
}

void TextWriter::Commit(std::string_view name) const {
  ReplaceFile(name, bytes_);
}

}  // namespace zelmor
