#include "coefficient_lists/shapes.h"

#include <algorithm>

namespace zelmor::lists {
namespace {

// A truncated power series in t = c/xi whose coefficients are polynomials in eta: s[k][v].
using Series = std::vector<std::vector<double>>;

Series Zero(int max_k) {
  return Series(max_k + 1);
}

Series Constant(int max_k, double value) {
  Series s = Zero(max_k);
  s[0] = {value};
  return s;
}

void Add(Series& s, int k, int v, double value) {
  if (k >= static_cast<int>(s.size())) return;
  if (static_cast<int>(s[k].size()) <= v) s[k].resize(v + 1, 0.0);
  s[k][v] += value;
}

Series Multiply(const Series& a, const Series& b) {
  const int max_k = static_cast<int>(a.size()) - 1;
  Series product = Zero(max_k);
  for (int ka = 0; ka <= max_k; ++ka) {
    for (int kb = 0; ka + kb <= max_k; ++kb) {
      for (std::size_t va = 0; va < a[ka].size(); ++va) {
        for (std::size_t vb = 0; vb < b[kb].size(); ++vb) {
          Add(product, ka + kb, static_cast<int>(va + vb), a[ka][va] * b[kb][vb]);
        }
      }
    }
  }
  return product;
}

// (1 + x)^alpha by the binomial series, for an x without constant term (x = O(t)); the series
// ends by itself when alpha is a whole number >= 0.
Series BinomialPower(const Series& x, double alpha) {
  const int max_k = static_cast<int>(x.size()) - 1;
  Series sum = Constant(max_k, 1.0);
  Series power = Constant(max_k, 1.0);
  double binomial = 1.0;
  for (int j = 1; j <= max_k; ++j) {
    binomial *= (alpha - (j - 1)) / j;
    if (binomial == 0.0) break;
    power = Multiply(power, x);
    for (int k = 0; k <= max_k; ++k) {
      for (std::size_t v = 0; v < power[k].size(); ++v) {
        Add(sum, k, static_cast<int>(v), binomial * power[k][v]);
      }
    }
  }
  return sum;
}

}  // namespace

std::vector<double> LegendreDerivative(int n, int m) {
  // (k+1) P_{k+1} = (2k+1) x P_k - k P_{k-1}
  std::vector<double> previous{1.0}, current{0.0, 1.0};
  if (n == 0) current = previous;
  for (int k = 1; k < n; ++k) {
    std::vector<double> next(k + 2, 0.0);
    for (int i = 0; i <= k; ++i) next[i + 1] += (2.0 * k + 1.0) * current[i] / (k + 1.0);
    for (int i = 0; i < k; ++i) next[i] -= k * previous[i] / (k + 1.0);
    previous = current;
    current = next;
  }
  for (int d = 0; d < m; ++d) {
    std::vector<double> derivative(std::max<std::size_t>(current.size() - 1, 1), 0.0);
    for (std::size_t i = 1; i < current.size(); ++i) derivative[i - 1] = i * current[i];
    current = derivative;
  }
  return current;
}

ShapeSeries ExpandShape(int n, int m, Field field, int max_k, const Spheroid& spheroid) {
  const double sigma = spheroid.sigma;
  const int p = field == Field::kOuter ? -(n + m + 1) : n - m;

  // With t = c/xi:  r^2 / xi^2 = 1 + X,  X = 2 sigma eta t + (1 + sigma^2 - eta^2) t^2;
  // z / xi = eta + sigma t;  J / xi^2 = 1 + t^2 eta^2;  (xi^2 + c^2)^(m/2) / xi^m = (1 +
  // t^2)^(m/2).
  Series x = Zero(max_k);
  Add(x, 1, 1, 2.0 * sigma);
  Add(x, 2, 0, 1.0 + sigma * sigma);
  Add(x, 2, 2, -1.0);
  Series z = Zero(max_k);
  Add(z, 0, 1, 1.0);
  Add(z, 1, 0, sigma);
  Series jacobian = Constant(max_k, 1.0);
  Add(jacobian, 2, 2, 1.0);
  Series t2 = Zero(max_k);
  Add(t2, 2, 0, 1.0);

  // r^p P(z/r) = sum_i c_i z^i r^(p-i), each power of z paired with its power of r.
  const std::vector<double> legendre = LegendreDerivative(n, m);
  Series sum = Zero(max_k);
  Series z_power = Constant(max_k, 1.0);
  for (std::size_t i = 0; i < legendre.size(); ++i) {
    if (i > 0) z_power = Multiply(z_power, z);
    if (legendre[i] == 0.0) continue;
    const Series term = Multiply(z_power, BinomialPower(x, 0.5 * (p - static_cast<double>(i))));
    for (int k = 0; k <= max_k; ++k) {
      for (std::size_t v = 0; v < term[k].size(); ++v) {
        Add(sum, k, static_cast<int>(v), legendre[i] * term[k][v]);
      }
    }
  }
  return Multiply(Multiply(jacobian, BinomialPower(t2, 0.5 * m)), sum);
}

}  // namespace zelmor::lists
