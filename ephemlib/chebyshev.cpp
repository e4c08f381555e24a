/*
 * Fits Chebyshev series to positions sampled over a time span and evaluates them. Time is mapped
 * linearly to -1..1, the span is sampled at cosine-spaced nodes, and weighted sums over those
 * samples give the coefficients. Sampling and summing take the abscissae from the same function,
 * so positions must arrive in node order, start first. The degree can be given by the caller or
 * raised until the last terms are small.
 */
#include "ephemlib/chebyshev.h"

#include <cmath>
#include <stdexcept>

#include "common/units.h"

namespace zelmor::ephemlib {
std::vector<double> ChebyshevPolynomials(int n, double x) {
  // At least two places, so that the writes to t[0] and t[1] stay in range for n below 2.
  std::vector<double> t(static_cast<std::size_t>(std::max(n, 2)));
  t[0] = 1.0;
  t[1] = x;
  for (std::size_t k = 2; k < t.size(); ++k) t[k] = 2.0 * x * t[k - 1] - t[k - 2];
  return t;
}

ChebyshevBlock::ChebyshevBlock(TheoryTime start, TheoryTime end, std::vector<Vec3> coefficients)
    : start_(start), end_(end), coefficients_(std::move(coefficients)) {
  // The negated comparison also refuses NaN limits; the finiteness tests are still needed for an
  // infinite end.
  if (!(end_.mjd > start_.mjd) || !std::isfinite(start_.mjd) || !std::isfinite(end_.mjd))
    throw std::invalid_argument("a block must end after it starts");
  if (coefficients_.empty()) throw std::invalid_argument("a block needs coefficients");
  for (const Vec3& c : coefficients_) {
    for (double v : c) {
      if (!std::isfinite(v)) throw std::invalid_argument("a coefficient is not finite");
    }
  }
}

Vec3 ChebyshevBlock::Position(TheoryTime t) const {
  const double half = (end_.mjd - start_.mjd) / 2.0;
  const double x = (t.mjd - (start_.mjd + end_.mjd) / 2.0) / half;
  Vec3 p = coefficients_[0];
  // Only the two latest polynomials are kept and advanced by the recurrence. The constant term is
  // added whole, since the fit has already halved it.
  double t0 = 1.0, t1 = x;
  for (std::size_t j = 1; j < coefficients_.size(); ++j) {
    for (int k = 0; k < 3; ++k) p[k] += coefficients_[j][k] * t1;
    const double t2 = 2.0 * x * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  return p;
}

namespace {

double NodeAbscissa(int k, int nodes) {
  // k runs from 1 to nodes, and the reversed angle makes the abscissae rise with time: three nodes
  // lie at -1, about 0 and 1.
  return std::cos((nodes - k) * kPi / (nodes - 1));
}

}  // namespace

std::vector<TheoryTime> ChebyshevNodes(TheoryTime start, TheoryTime end, int degree) {
  const double mid = (start.mjd + end.mjd) / 2.0, half = (end.mjd - start.mjd) / 2.0;
  const int count = degree + 2;
  std::vector<TheoryTime> nodes;
  for (int k = 1; k <= count; ++k) {
    const double u = NodeAbscissa(k, count);
    nodes.push_back({mid + half * u});
  }
  // The end nodes are the block limits themselves, not their rounded images.
  nodes.front() = start;
  nodes.back() = end;
  return nodes;
}

ChebyshevBlock ChebyshevBlockFromNodes(TheoryTime start, TheoryTime end,
                                       const std::vector<Vec3>& positions) {
  const int nodes = static_cast<int>(positions.size());
  if (nodes < 3) throw std::invalid_argument("a block needs three node positions or more");
  // The highest term that the nodes determine is dropped: 10 positions give 9 coefficients, degree
  // 8.
  const int coefficients = nodes - 1;
  std::vector<Vec3> c(static_cast<std::size_t>(coefficients), Vec3{0.0, 0.0, 0.0});
  for (int k = 1; k <= nodes; ++k) {
    // With the end nodes weighted by half the sums are the discrete Chebyshev transform.
    const double weight = (k == 1 || k == nodes) ? 1.0 : 2.0;
    const std::vector<double> t = ChebyshevPolynomials(coefficients, NodeAbscissa(k, nodes));
    for (int j = 0; j < coefficients; ++j) {
      for (int i = 0; i < 3; ++i) c[j][i] += weight * t[j] * positions[k - 1][i];
    }
  }
  // The weights add up to 2 (nodes - 1), so the constant term takes an extra half. Three equal
  // positions p sum to 4p, and 4p x 0.5 / 2 gives p back.
  for (auto& cj : c) {
    for (int i = 0; i < 3; ++i) cj[i] *= ((&cj == &c[0]) ? 0.5 : 1.0) / (nodes - 1);
  }
  return ChebyshevBlock(start, end, std::move(c));
}

ChebyshevBlock FitChebyshevBlock(TheoryTime start, TheoryTime end,
                                 const std::function<Vec3(TheoryTime)>& position, int degree) {
  std::vector<Vec3> positions;
  for (TheoryTime t : ChebyshevNodes(start, end, degree)) positions.push_back(position(t));
  return ChebyshevBlockFromNodes(start, end, positions);
}

namespace {

constexpr int kLowestDegree = 8, kDegreeStep = 4, kHighestDegree = 16;

}  // namespace

int ConvergedDegree(TheoryTime start, TheoryTime end,
                    const std::function<Vec3(TheoryTime)>& position, double tolerance) {
  for (int degree = kLowestDegree;; degree += kDegreeStep) {
    // Degree 16 is returned without a fit or a tolerance test, so only 8 and 12 are tried, at 10
    // and 14 calls of `position`.
    if (degree >= kHighestDegree) return kHighestDegree;
    const ChebyshevBlock block = FitChebyshevBlock(start, end, position, degree);
    const std::vector<Vec3>& c = block.coefficients();
    double tail = 0.0;
    // Two neighbouring terms are added because one of them vanishes when a coordinate is even or
    // odd about the middle of the span.
    for (int k = 0; k < 3; ++k)
      tail = std::max(tail, std::fabs(c[c.size() - 1][k]) + std::fabs(c[c.size() - 2][k]));
    if (tail <= tolerance) return degree;
  }
}

FittedBlock FitChebyshevBlockWithTail(TheoryTime start, TheoryTime end,
                                      const std::function<Vec3(TheoryTime)>& position, int degree) {
  std::vector<Vec3> positions;
  // The positions are kept here because the sum for the next term needs them again, which saves a
  // second round of calls.
  for (TheoryTime t : ChebyshevNodes(start, end, degree)) positions.push_back(position(t));
  ChebyshevBlock block = ChebyshevBlockFromNodes(start, end, positions);
  // The term of degree + 1 that the nodes determine: T_(degree+1) is +1 and -1 at them in turn,
  // and its sum is halved like the first one.
  const int nodes = static_cast<int>(positions.size());
  Vec3 next{0.0, 0.0, 0.0};
  for (int k = 1; k <= nodes; ++k) {
    const double weight = ((k == 1 || k == nodes) ? 1.0 : 2.0) * ((nodes - k) % 2 == 0 ? 1 : -1);
    for (int i = 0; i < 3; ++i) next[i] += weight * positions[k - 1][i];
  }
  double tail = 0.0;
  for (int i = 0; i < 3; ++i) {
    tail = std::max(
        tail, std::fabs(block.coefficients().back()[i]) + std::fabs(next[i] * 0.5 / (nodes - 1)));
  }
  return {std::move(block), tail};
}

ChebyshevBlock FitConvergedBlock(TheoryTime start, TheoryTime end,
                                 const std::function<Vec3(TheoryTime)>& position,
                                 double tolerance) {
  // The trial fits are not reused: a result of degree 8 costs 20 calls of `position`, 10 for the
  // trial and 10 for the block.
  return FitChebyshevBlock(start, end, position, ConvergedDegree(start, end, position, tolerance));
}

}  // namespace zelmor::ephemlib
