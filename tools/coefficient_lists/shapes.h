#pragma once
// The shape of a harmonic in the spheroidal coordinates of the intermediate orbit, as a double
// power series in c/xi and eta. The coefficient lists hold these series times the forces.

#include <vector>

namespace zelmor::lists {

/// The constants of the intermediate orbit that the lists belong to.
struct Spheroid {
  double mu = 398600.448e9;         ///< m^3/s^2
  double radius = 6378137.0;        ///< R, m
  double c = 209728.850857;         ///< focal distance, m
  double sigma = -0.0355889244242;  ///< offset of the foci along the axis, in units of c
  double kappa() const { return c / radius; }
};

/// Coefficients of the Legendre polynomial P_n differentiated m times, in ascending powers of x.
std::vector<double> LegendreDerivative(int n, int m);

/// Whether the harmonic's source lies inside the orbit (the Earth and its tides, r^-(n+m+1)) or
/// outside it (Moon, Sun, radiation, r^(n-m)).
enum class Field { kOuter, kInner };

/// w[k][v] of  J (xi^2 + c^2)^(m/2) r^p P_n^(m)(z/r) = xi^(2+m+p) sum_kv w[k][v] (c/xi)^k eta^v,
/// with J = xi^2 + c^2 eta^2, z = xi eta + c sigma, and p = -(n+m+1) (outer) or n-m (inner).
/// Exact up to the truncation at k <= max_k.
using ShapeSeries = std::vector<std::vector<double>>;
ShapeSeries ExpandShape(int n, int m, Field field, int max_k, const Spheroid& spheroid);

}  // namespace zelmor::lists
