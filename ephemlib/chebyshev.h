#pragma once
// Chebyshev series of the satellite's position over one passage.
#include <functional>
#include <vector>

#include "common/time.h"
#include "ephemlib/astronomy.h"

namespace zelmor::ephem {

/// T_0(x) .. T_(n-1)(x); at least two values are returned.
std::vector<double> ChebyshevPolynomials(int n, double x);

/// A position as Chebyshev series over [start, end] on the theory's time scale. The first
/// coefficient is stored already halved, so the position is the plain sum.
class ChebyshevBlock {
 public:
  /// `coefficients[j]` holds the coefficients of T_j for x, y, z (km). Refuses a block of no
  /// length, no coefficients or values that are not finite.
  ChebyshevBlock(TheoryTime start, TheoryTime end, std::vector<Vec3> coefficients);
  TheoryTime start() const { return start_; }
  TheoryTime end() const { return end_; }
  int degree() const { return static_cast<int>(coefficients_.size()) - 1; }
  const std::vector<Vec3>& coefficients() const { return coefficients_; }
  bool Contains(TheoryTime t) const { return start_ <= t && t <= end_; }
  /// The position at t (km); outside the block the series is extrapolated.
  Vec3 Position(TheoryTime t) const;

 private:
  TheoryTime start_, end_;
  std::vector<Vec3> coefficients_;
};

/// Fits a block of degree 8 over [start, end] from the positions at the ten Chebyshev-Lobatto
/// nodes (the discrete transform of order 9). For an orbit arc of up to half a revolution the
/// series is within a few metres of the function.
ChebyshevBlock FitChebyshevBlock(TheoryTime start, TheoryTime end,
                                 const std::function<Vec3(TheoryTime)>& position);

/// The ten node times of `FitChebyshevBlock`, start first.
std::vector<TheoryTime> ChebyshevNodes(TheoryTime start, TheoryTime end);
/// The block from the positions at `ChebyshevNodes(start, end)`.
ChebyshevBlock ChebyshevBlockFromNodes(TheoryTime start, TheoryTime end,
                                       const std::vector<Vec3>& positions);

}  // namespace zelmor::ephem
