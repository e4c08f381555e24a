#pragma once
// A generalised inverse of a small matrix, built column by column, that tells which columns are
// independent within a tolerance.

#include <vector>

namespace zelmor::orbitlib {

/// A dense matrix of doubles, element (row, column).
class Matrix {
 public:
  Matrix(int rows, int columns) : rows_(rows), columns_(columns), data_(rows * columns, 0.0) {}
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  double& operator()(int r, int c) { return data_[static_cast<std::size_t>(r * columns_ + c)]; }
  double operator()(int r, int c) const {
    return data_[static_cast<std::size_t>(r * columns_ + c)];
  }

 private:
  int rows_, columns_;
  std::vector<double> data_;
};

struct ColumnSelection {
  int rank = 0;
  /// The columns (from 0): the independent ones in increasing order first, then the zero and
  /// dependent ones from the back in the order met.
  std::vector<int> order;
  /// n x m: the Moore-Penrose inverse when all columns are independent; otherwise A B A = A
  /// and A B projects onto the span of the independent columns.
  Matrix inverse{0, 0};
};

/// For an m x n matrix A: a column whose squared norm, or whose squared residual against the
/// earlier columns, is at most `tolerance` counts as zero or dependent. One pass, no pivoting:
/// for well-scaled matrices the inverse holds to about the condition number times 1e-16.
ColumnSelection SelectIndependentColumns(const Matrix& a, double tolerance);

}  // namespace zelmor::orbitlib
