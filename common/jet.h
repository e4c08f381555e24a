#pragma once
// A value with its partial derivatives by the three momenta of the satellite's canonical state.
// Every coefficient of the theory construction is such a value: the arithmetic below carries the
// derivatives along by the product and quotient rules, so a formula is written once.

#include <array>
#include <cmath>

namespace zelmor {

struct Jet {
  double v = 0.0;             ///< the value
  std::array<double, 3> d{};  ///< its derivatives by the first, second and third momentum

  constexpr Jet() = default;
  constexpr Jet(double value) : v(value) {}  // NOLINT: a constant has no derivatives
  constexpr Jet(double value, std::array<double, 3> derivatives) : v(value), d(derivatives) {}

  Jet& operator+=(const Jet& o) {
    v += o.v;
    for (int k = 0; k < 3; ++k) d[k] += o.d[k];
    return *this;
  }
  Jet& operator-=(const Jet& o) {
    v -= o.v;
    for (int k = 0; k < 3; ++k) d[k] -= o.d[k];
    return *this;
  }
  Jet& operator*=(double s) {
    v *= s;
    for (double& x : d) x *= s;
    return *this;
  }
};

inline Jet operator-(const Jet& a) {
  return {-a.v, {-a.d[0], -a.d[1], -a.d[2]}};
}
inline Jet operator+(Jet a, const Jet& b) {
  return a += b;
}
inline Jet operator-(Jet a, const Jet& b) {
  return a -= b;
}
inline Jet operator*(Jet a, double s) {
  return a *= s;
}
inline Jet operator*(double s, Jet a) {
  return a *= s;
}
inline Jet operator*(const Jet& a, const Jet& b) {
  return {a.v * b.v,
          {a.d[0] * b.v + a.v * b.d[0], a.d[1] * b.v + a.v * b.d[1], a.d[2] * b.v + a.v * b.d[2]}};
}
inline Jet operator/(const Jet& a, double s) {
  return a * (1.0 / s);
}
inline Jet operator/(const Jet& a, const Jet& b) {
  double f = 1.0 / b.v;
  double q = a.v * f;
  return {q, {(a.d[0] - q * b.d[0]) * f, (a.d[1] - q * b.d[1]) * f, (a.d[2] - q * b.d[2]) * f}};
}
inline Jet operator/(double s, const Jet& b) {
  return Jet(s) / b;
}

inline Jet sqrt(const Jet& a) {
  double r = std::sqrt(a.v);
  double f = 0.5 / r;
  return {r, {a.d[0] * f, a.d[1] * f, a.d[2] * f}};
}

/// The integer power, by repeated products.
inline Jet pow(const Jet& a, int n) {
  Jet r(1.0);
  for (int i = 0; i < n; ++i) r = r * a;
  return r;
}

}  // namespace zelmor
