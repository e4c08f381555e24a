#pragma once
// The numbered vectors of the theory: the parameter vector P(1..50) and the derivative table
// T(1..30), each reached only through its own index type, counted from 1 as the theory counts
// them, and the names of the entries that code outside the transcribed formulas reads.

#include <array>
#include <cstddef>
#include <type_traits>

namespace zelmor {

/// An index into one numbered vector of the theory, counted from 1. The constructor is explicit,
/// so that an integer never passes for an index, and an index of one vector never fits another.
template <class Tag, int kCount>
class VectorIndex {
 public:
  /// The entry numbered `number`, 1 to kCount. A named entry outside the vector does not
  /// compile.
  constexpr explicit VectorIndex(int number) : number_(number) {
    if (std::is_constant_evaluated() && (number < 1 || number > kCount)) throw "no such entry";
  }
  /// Where the entry lies in the storage.
  constexpr std::size_t Offset() const { return static_cast<std::size_t>(number_ - 1); }

 private:
  int number_;
};

/// A vector of `kCount` entries of type `T` reached by its index type. The storage is the plain
/// array; the file readers and writers walk it in the order of the numbers.
template <class Tag, int kCount, class T = double>
class IndexedVector {
 public:
  using Index = VectorIndex<Tag, kCount>;
  static constexpr int kSize = kCount;

  constexpr T& operator[](Index k) { return values_[k.Offset()]; }
  constexpr const T& operator[](Index k) const { return values_[k.Offset()]; }

  /// The entries in the order of their numbers, for the readers and writers.
  constexpr auto begin() { return values_.begin(); }
  constexpr auto end() { return values_.end(); }
  constexpr auto begin() const { return values_.begin(); }
  constexpr auto end() const { return values_.end(); }

  friend constexpr bool operator==(const IndexedVector&, const IndexedVector&) = default;

 private:
  std::array<T, kCount> values_{};
};

/// A view that reads entry k of a vector as the symbol V(k), for the files that transcribe a
/// published formula in its own symbols; everywhere else the entries go by their names.
template <class Vector>
class FormulaSymbols {
 public:
  constexpr explicit FormulaSymbols(Vector& v) : v_(&v) {}
  constexpr auto& operator()(int k) const { return (*v_)[typename Vector::Index(k)]; }
  /// Column k of row j of a table, both counted from 1.
  constexpr auto& operator()(int j, int k) const {
    return (*this)(j)[static_cast<std::size_t>(k - 1)];
  }

 private:
  Vector* v_;
};

struct TheoryParameterTag;
/// The theory parameter vector P(1..50): the Earth model, the constants of motion, the
/// intermediate orbit's elements and the second-order coefficients of its relations.
using TheoryParameters = IndexedVector<TheoryParameterTag, 50>;
using ParameterIndex = TheoryParameters::Index;

/// The entries of the parameter vector that code outside the transcribed formulas reads.
namespace parameter {
// The Earth model.
inline constexpr ParameterIndex kMu{1};           ///< gravitational parameter, km^3/s^2
inline constexpr ParameterIndex kEarthRadius{2};  ///< equatorial radius, km
inline constexpr ParameterIndex kDistance{3};     ///< c, the distance parameter, km
inline constexpr ParameterIndex kAsymmetry{4};    ///< sigma, the asymmetry parameter, pure number
// The constants of motion.
inline constexpr ParameterIndex kAlpha1{5};  ///< -mu over the mean-motion axis, km^2/s^2
inline constexpr ParameterIndex kAlpha2{6};  ///< negative, km^4/s^2
inline constexpr ParameterIndex kAlpha3{7};  ///< km^2/s, with the sign of cos i
// The intermediate orbit.
inline constexpr ParameterIndex kAxis{8};                  ///< semi-major axis, km
inline constexpr ParameterIndex kEccentricity{9};          ///< eccentricity
inline constexpr ParameterIndex kSinInclination{10};       ///< sine of the inclination
inline constexpr ParameterIndex kCosInclination{11};       ///< cosine of the inclination
inline constexpr ParameterIndex kUpperLatitudeBound{12};   ///< s1 of the latitude variable, > 0
inline constexpr ParameterIndex kLowerLatitudeBound{13};   ///< s2 of the latitude variable, < 0
inline constexpr ParameterIndex kAnomalyEccentricity{14};  ///< eccentricity of the anomaly relation
inline constexpr ParameterIndex kLatitudeMomentum{17};     ///< G of the latitude motion, km^2/s
inline constexpr ParameterIndex kRadialMomentum{18};       ///< G of the radial motion, km^2/s
inline constexpr ParameterIndex kKeplerEccentricity{31};   ///< a e / a0 of the Kepler-type equation
// The mean motion and the secular rates.
inline constexpr ParameterIndex kMeanMotionCorrection{40};  ///< relative correction of n, pure
inline constexpr ParameterIndex kMeanMotion{41};            ///< n of the mean-motion axis, rad/s
inline constexpr ParameterIndex kMeanAnomalyRate{42};       ///< rate of l, rad/s: the mean motion
inline constexpr ParameterIndex kPerigeeRate{43};           ///< rate of g, rad/s
inline constexpr ParameterIndex kNodeRate{44};              ///< rate of h, rad/s
inline constexpr ParameterIndex kPerigeeRateFactor{45};     ///< rate factor of g, pure number
inline constexpr ParameterIndex kNodeRateFactor{46};        ///< rate factor of h, pure number
}  // namespace parameter

struct DerivativeRowTag;
/// The derivative table T(j, k): thirty quantities of the intermediate orbit (rows j = 1..30),
/// each with its partial derivatives by the three momenta (k, held from 0 as the momenta are).
using DerivativeTable = IndexedVector<DerivativeRowTag, 30, std::array<double, 3>>;
using DerivativeRow = DerivativeTable::Index;

/// The rows of the derivative table that code outside the transcribed formulas reads.
namespace derivative {
inline constexpr DerivativeRow kHalfAlpha1{1};             ///< alpha1 / 2, km^2/s^2
inline constexpr DerivativeRow kMinusAlpha2{2};            ///< -alpha2, km^4/s^2
inline constexpr DerivativeRow kAxis{3};                   ///< semi-major axis, km
inline constexpr DerivativeRow kEccentricity{4};           ///< eccentricity
inline constexpr DerivativeRow kSinInclination{5};         ///< sine of the inclination
inline constexpr DerivativeRow kLatitudeMomentum{6};       ///< G of the latitude motion, km^2/s
inline constexpr DerivativeRow kMeanMotion{22};            ///< n of the mean-motion axis, rad/s
inline constexpr DerivativeRow kPerigeeRateFactor{23};     ///< rate factor of g
inline constexpr DerivativeRow kNodeRateFactor{24};        ///< rate factor of h
inline constexpr DerivativeRow kMeanMotionCorrection{28};  ///< relative correction of n
}  // namespace derivative

}  // namespace zelmor
