/*
 * Sorts the columns of a matrix into independent and dependent ones while it builds the matrix
 * returned as inverse, one row for each column. Columns are taken from left to right; what is left
 * of one after removing its share in the earlier columns decides its kind. Independent columns
 * fill order from the front and the others from the back, so four columns of which only the third
 * is dependent give 0, 1, 3, 2.
 */
#include "orbitlib/least_squares_inverse.h"

namespace zelmor::orbitlib {

ColumnSelection SelectIndependentColumns(const Matrix& a, double tolerance) {
  const int m = a.rows(), n = a.columns();
  ColumnSelection out;
  out.order.assign(static_cast<std::size_t>(n), 0);
  out.inverse = Matrix(n, m);
  Matrix& B = out.inverse;
  int back = n - 1;
  std::vector<double> col(static_cast<std::size_t>(m)), b(static_cast<std::size_t>(m)),
      d(static_cast<std::size_t>(n)), res(static_cast<std::size_t>(m));
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int i = 0; i < m; ++i) {
      col[i] = a(i, j);
      s += col[i] * col[i];
    }
    bool update_earlier = false;
    // The tolerance applies to squared lengths: 1e-12 rejects a column shorter than 1e-6.
    if (s <= tolerance) {
      for (int i = 0; i < m; ++i) b[i] = 0.0;
      out.order[back--] = j;
    } else if (out.rank == 0) {
      for (int i = 0; i < m; ++i) b[i] = col[i] / s;
      out.rank = 1;
      out.order[0] = j;
    } else {
      for (int k = 0; k < j; ++k) {
        double sum = 0.0;
        for (int i = 0; i < m; ++i) sum += B(k, i) * col[i];
        d[k] = sum;
      }
      double rr = 0.0;
      for (int i = 0; i < m; ++i) {
        double sum = col[i];
        for (int k = 0; k < j; ++k) sum -= a(i, k) * d[k];
        res[i] = sum;
        rr += sum * sum;
      }
      if (rr <= tolerance) {
        out.order[back--] = j;
        double sigma = 0.0;
        for (int i = 0; i < m; ++i) {
          double w = 0.0;
          for (int k = 0; k < j; ++k) w += B(k, i) * d[k];
          b[i] = w;
          sigma += col[i] * w;
        }
        for (int i = 0; i < m; ++i) b[i] *= sigma / (sigma + 1.0);
      } else {
        out.order[out.rank++] = j;
        double ar = 0.0;
        // Dividing by the product of col and res makes the new row times this column 1. The update
        // below then brings row k, whose product with the column was d[k], to 0.
        for (int i = 0; i < m; ++i) ar += col[i] * res[i];
        for (int i = 0; i < m; ++i) b[i] = res[i] / ar;
      }
      update_earlier = true;
    }
    if (update_earlier) {
      for (int k = 0; k < j; ++k) {
        for (int i = 0; i < m; ++i) B(k, i) -= d[k] * b[i];
      }
    }
    for (int i = 0; i < m; ++i) B(j, i) = b[i];
  }
  return out;
}

}  // namespace zelmor::orbitlib
