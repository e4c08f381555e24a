/*
 * Composes the what() text of an InputError once at construction; the constructor without a line
 * leaves line_ at 0.
 */
#include "common/errors.h"

namespace zelmor {

InputError::InputError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ", line " + std::to_string(line) + ": " + message),
      file_(file),
      line_(line) {}

InputError::InputError(const std::string& file, const std::string& message)
    : std::runtime_error(file + ": " + message), file_(file) {}

}  // namespace zelmor
