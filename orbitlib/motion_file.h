#pragma once
// The mean motion as a chain of cubic pieces over whole days, and the motion file VrkL.TUV that
// holds such a chain: for each piece three records, (t0, t1), the 12 angle coefficients and the
// 12 momentum coefficients, grouped by power with the three components inside each power.

#include <array>
#include <string_view>
#include <vector>

#include "common/time.h"
#include "orbitlib/canonical.h"

namespace zelmor::orbitlib {

/// The cubic weights for nodes spaced `spacing` days apart: the inverse of the matrix of node
/// powers (1, t, t^2, t^3) at t = 0, h, 2h, 3h.
using CubicWeights = std::array<std::array<double, 4>, 4>;
CubicWeights CubicWeightsFor(double spacing);

/// One cubic of the mean state through four integrated states; coefficient 3p + q (from 0) is
/// that of power p of component q, time in days from `start`.
struct MotionPiece {
  TheoryTime start, end;
  std::array<double, 12> angles{};
  std::array<double, 12> momenta{};

  /// The mean state at `t`, exact at the four nodes; between them the interpolation error is
  /// about 1e-9 rad for one-day node spacing.
  MeanState At(TheoryTime t) const;
  bool Holds(TheoryTime t) const { return t.mjd >= start.mjd && t.mjd <= end.mjd; }
};

/// The piece through four states at node spacing of the weights.
MotionPiece FitPiece(const CubicWeights& w, const std::array<MeanState, 4>& nodes);

/// A chain of pieces in time order, each starting where the last one ends.
class MotionChain {
 public:
  MotionChain() = default;
  explicit MotionChain(std::vector<MotionPiece> pieces) : pieces_(std::move(pieces)) {}

  /// The mean state at `t`; a time outside the chain throws `std::out_of_range`.
  MeanState At(TheoryTime t) const;
  /// The piece that holds `t` (the later one on a seam); nothing outside the chain.
  const MotionPiece* Find(TheoryTime t) const;
  const std::vector<MotionPiece>& pieces() const { return pieces_; }
  bool empty() const { return pieces_.empty(); }

 private:
  std::vector<MotionPiece> pieces_;
};

/// Integrates the mean motion from `start` to the whole day `span_start`, reduces the angles to
/// [0, 2 pi), and then by pieces of three one-day steps until `span_end` is covered. A span start
/// more than 10000 days from the start state stops the program ("too long Interval for Prognos").
MotionChain IntegrateMotion(const MeanMotion& motion, const MeanState& start, TheoryTime span_start,
                            TheoryTime span_end);

inline constexpr std::string_view kMotionFileName = "VrkL.TUV";

/// Replaces the motion file with the chain.
void WriteMotionFile(const MotionChain& chain, std::string_view name = kMotionFileName);
/// Reads the motion file; a missing or damaged one throws `InputError`.
MotionChain ReadMotionFile(std::string_view name = kMotionFileName);

}  // namespace zelmor::orbitlib
