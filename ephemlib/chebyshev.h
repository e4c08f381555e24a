#pragma once
// Chebyshev series of the satellite's position over one passage.
#include <functional>
#include <vector>

#include "common/time.h"
#include "ephemlib/astronomy.h"

namespace zelmor::ephemlib {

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

/// Fits a block of `degree` over [start, end] from the positions at degree + 2 Chebyshev-Lobatto
/// nodes (the discrete transform of order degree + 1, of which the terms up to `degree` are
/// kept). An orbit arc of a fifth of a revolution is fitted by degree 8 to a few millimetres, one
/// of half a revolution by degree 12 to about a millimetre.
ChebyshevBlock FitChebyshevBlock(TheoryTime start, TheoryTime end,
                                 const std::function<Vec3(TheoryTime)>& position, int degree = 8);

/// The degree, 8, 12 or at most 16, from which on the terms of the two highest degrees of the
/// fit add up to no more than `tolerance` (km) in any coordinate: the series has converged.
int ConvergedDegree(TheoryTime start, TheoryTime end,
                    const std::function<Vec3(TheoryTime)>& position, double tolerance);

/// A block with the size of what its series leaves out: the largest sum, over the coordinates, of
/// its last term and of the next one that the same nodes give (km). The interpolation through the
/// nodes is exact there; between them it is off by about this much.
struct FittedBlock {
  ChebyshevBlock block;
  double tail;
};
FittedBlock FitChebyshevBlockWithTail(TheoryTime start, TheoryTime end,
                                      const std::function<Vec3(TheoryTime)>& position, int degree);

/// The block of `ConvergedDegree`.
ChebyshevBlock FitConvergedBlock(TheoryTime start, TheoryTime end,
                                 const std::function<Vec3(TheoryTime)>& position, double tolerance);

/// The node times of `FitChebyshevBlock`, start first.
std::vector<TheoryTime> ChebyshevNodes(TheoryTime start, TheoryTime end, int degree = 8);
/// The block from the positions at `ChebyshevNodes(start, end, degree)`, degree + 2 of them.
ChebyshevBlock ChebyshevBlockFromNodes(TheoryTime start, TheoryTime end,
                                       const std::vector<Vec3>& positions);

}  // namespace zelmor::ephemlib
