#pragma once
// Small fixed vectors of the orbit computations.

#include <array>
#include <cmath>

#include "common/units.h"

namespace zelmor::orbitlib {

/// Three values that belong together: the angles l, g, h (radians), the three momenta, or their
/// rates. Which of them is said where it is used.
using Triple = std::array<double, 3>;

inline Triple operator+(const Triple& a, const Triple& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Triple operator-(const Triple& a, const Triple& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Triple operator*(double f, const Triple& a) {
  return {f * a[0], f * a[1], f * a[2]};
}

/// A position or velocity, km or km/s; the frame is said where it is used.
struct Vector3 {
  double x = 0.0, y = 0.0, z = 0.0;

  friend Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend Vector3 operator*(double f, const Vector3& a) { return {f * a.x, f * a.y, f * a.z}; }
  double Dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
  double Norm() const { return std::sqrt(Dot(*this)); }
};

/// A 3 x 3 rotation, element (row, column) multiplying component `column`.
struct Matrix3 {
  std::array<std::array<double, 3>, 3> m{};

  static Matrix3 Identity() { return {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}}; }
  Vector3 operator*(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
};

/// The remainder of `angle` by a full turn, in [0, 2 pi).
inline double ReducedAngle(double angle) {
  double r = std::fmod(angle, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  return r;
}

}  // namespace zelmor::orbitlib
