#pragma once
// The two ways a computing program ends early: a stop with a text of its own, and an input or
// output failure that names the file and, where there is one, the line.

#include <stdexcept>
#include <string>

namespace zelmor {

/// A failure of reading or writing a file. `what()` reads "<file>, line <n>: <message>" (without
/// the line where none applies).
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& file, int line, const std::string& message);
  InputError(const std::string& file, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }  ///< 0 when the failure belongs to no line

 private:
  std::string file_;
  int line_ = 0;
};

/// A fault in one field of a line, before it is known which file and line it came from.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A stop with a text, such as " T < TN": the program prints the text and ends with exit code 1.
class Stop : public std::runtime_error {
 public:
  explicit Stop(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace zelmor
