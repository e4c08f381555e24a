#pragma once
// Perturbation terms of the theory, as the theory programs write them and the orbit programs
// read them: sequential record files of 51-byte records.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zelmor {

/// Multiplier order: the satellite angles l, g, h, the Greenwich sidereal angle, then the
/// luni-solar arguments L, l, l', F, D.
inline constexpr int kTermArguments = 9;

/// One term: amplitude c1 with its derivatives c2..c4 by the three momenta, multiplying the sine
/// ('S') or cosine ('C') of the argument given by the nine multipliers.
struct TermRecord {
  std::array<int, kTermArguments> multipliers{};
  std::array<double, 4> coefficients{};
  char kind = 'S';

  friend bool operator==(const TermRecord&, const TermRecord&) = default;
};

std::string EncodeTermRecord(const TermRecord& term);
/// Throws `FieldError` for a record shorter than 51 bytes.
TermRecord DecodeTermRecord(std::string_view record);

/// Reads a whole term file; a missing file or bad framing throws `InputError`.
std::vector<TermRecord> ReadTermFile(std::string_view name);
/// Replaces a term file atomically.
void WriteTermFile(std::string_view name, const std::vector<TermRecord>& terms);

}  // namespace zelmor
