#pragma once
// The theory data file Zlmr<code>.sao: the satellite's name, the theory parameter vector, the
// mean elements and the derivative table, and after a least-squares step the improved set.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_file.h"
#include "common/theory_vectors.h"

namespace zelmor {

inline constexpr int kTheoryParameterCount = TheoryParameters::kSize;
inline constexpr int kDerivativeRows = DerivativeTable::kSize;

/// The six element values of lines 52-57 (and 140-145). The epoch is universal time.
struct TheoryElements {
  double epoch_mjd = 0.0;
  double mean_motion = 0.0;   ///< revolutions a day
  double perigee = 0.0;       ///< argument of perigee, radians
  double node = 0.0;          ///< ascending node, radians
  double mean_anomaly = 0.0;  ///< radians
  double drift = 0.0;         ///< second derivative of the mean anomaly, radians a day squared
};

/// The set that a least-squares step adds.
struct ImprovedSet {
  int pass = 1;  ///< the improvement pass that wrote it, 1 to 4
  TheoryParameters parameters{};
  TheoryElements elements;
  double reflectance = 1.0;
};

struct TheoryDataFile {
  std::string name;          ///< 20 characters
  double magnitude = 99.0;   ///< standard magnitude
  std::string designator{};  ///< of the two-line set the theory was built from; may be empty
  TheoryParameters parameters{};
  TheoryElements elements;
  DerivativeTable derivatives{};
  double reflectance = 1.0;  ///< reflectance coefficient the theory was built with
  std::optional<ImprovedSet> improved;

  /// The elements in force: the improved ones when there are any.
  const TheoryElements& CurrentElements() const { return improved ? improved->elements : elements; }
  double CurrentReflectance() const { return improved ? improved->reflectance : reflectance; }
  /// Inclination of the built theory, radians.
  double Inclination() const;
};

std::string TheoryDataFileName(std::string_view code);

/// How a reader takes a first line whose magnitude does not read: as a failure, or as no magnitude
/// given (99.0), reading on.
enum class MagnitudeField { kRequired, kOptional };

/// Parses the file as every reader does (list-directed after line 1); throws `InputError`.
TheoryDataFile ParseTheoryDataFile(const TextFile& file,
                                   MagnitudeField magnitude = MagnitudeField::kRequired);
/// Reads Zlmr<code>.sao; nothing when it is missing.
std::optional<TheoryDataFile> ReadTheoryDataFile(
    std::string_view code, MagnitudeField magnitude = MagnitudeField::kRequired);

/// The 89 lines (146 with an improved set) in the file's layout.
std::string FormatTheoryDataFile(const TheoryDataFile& data);
/// Replaces Zlmr<code>.sao atomically.
void WriteTheoryDataFile(std::string_view code, const TheoryDataFile& data);

}  // namespace zelmor
