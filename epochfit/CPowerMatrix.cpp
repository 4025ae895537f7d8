/*
 * Holds a dense row-major matrix of doubles and offers its product, transpose and inverse. The
 * object operations check shapes, compute into a separate buffer through the static raw routines,
 * and pass that buffer to SetData, which sets the array and both sizes together. Product and
 * inverse report failure by returning an empty matrix, which a caller can tell by its zero sizes
 * or null GetData. The raw routines take plain arrays and leave pointers and sizes to their
 * caller, apart from the n <= 0 test in the inversion.
 */
#include "epochfit/CPowerMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

void SwapRows(double* a, int n, int r1, int r2) {
  for (int j = 0; j < n; ++j) {
    std::swap(a[r1 * n + j], a[r2 * n + j]);
  }
}

void SwapCols(double* a, int n, int c1, int c2) {
  for (int i = 0; i < n; ++i) {
    std::swap(a[i * n + c1], a[i * n + c2]);
  }
}

}  // namespace

CPowerMatrix::CPowerMatrix(const double* data, int rows, int cols) {
  // Tested while still signed: a negative size cast to unsigned would become a huge one. Otherwise
  // the matrix stays empty.
  if (rows > 0 && cols > 0) {
    SetData(data, static_cast<unsigned>(rows), static_cast<unsigned>(cols));
  }
}

CPowerMatrix::CPowerMatrix(const CPowerMatrix& other) {
  SetData(other.GetData(), static_cast<unsigned>(other.rows_), static_cast<unsigned>(other.cols_));
}

CPowerMatrix& CPowerMatrix::operator=(const CPowerMatrix& other) {
  if (this != &other) {
    // SetData refuses null data and keeps what is there, so assigning an empty matrix has to clear
    // this one explicitly.
    if (other.data_.empty()) {
      data_.clear();
      rows_ = 0;
      cols_ = 0;
    } else {
      SetData(other.GetData(), static_cast<unsigned>(other.rows_),
              static_cast<unsigned>(other.cols_));
    }
  }
  return *this;
}

CPowerMatrix CPowerMatrix::operator*(const CPowerMatrix& right) const {
  CPowerMatrix result;
  if (data_.empty() || right.data_.empty() || cols_ != right.rows_) {
    return result;
  }
  std::vector<double> product(static_cast<size_t>(rows_) * right.cols_);
  MultiplyRaw(data_.data(), right.data_.data(), product.data(), rows_, cols_, right.cols_);
  result.SetData(product.data(), static_cast<unsigned>(rows_), static_cast<unsigned>(right.cols_));
  return result;
}

CPowerMatrix CPowerMatrix::Transpose() const {
  CPowerMatrix result;
  if (data_.empty()) {
    return result;
  }
  std::vector<double> transposed(data_.size());
  TransposeRaw(data_.data(), transposed.data(), rows_, cols_);
  result.SetData(transposed.data(), static_cast<unsigned>(cols_), static_cast<unsigned>(rows_));
  return result;
}

CPowerMatrix CPowerMatrix::Inverse() const {
  // With a limit of 0 only a pivot of exactly 0 is refused, however small the others are.
  return Inverse(0.0);
}

CPowerMatrix CPowerMatrix::Inverse(double relativePivotLimit) const {
  CPowerMatrix result;
  if (data_.empty() || rows_ != cols_) {
    return result;
  }
  // Inverted in a copy, because a failed inversion leaves its array part-way; this matrix is never
  // changed.
  std::vector<double> work(data_);
  if (InvertInPlace(work.data(), rows_, relativePivotLimit) == 1) {
    result.SetData(work.data(), static_cast<unsigned>(rows_), static_cast<unsigned>(cols_));
  }
  return result;
}

int CPowerMatrix::SetData(const double* data, unsigned rows, unsigned cols) {
  if (data == nullptr || rows == 0 || cols == 0) {
    return -100;
  }
  const size_t count = static_cast<size_t>(rows) * cols;
  // Copied first, so that data may point into this matrix's own array.
  std::vector<double> copy(data, data + count);
  data_ = std::move(copy);
  rows_ = static_cast<int32_t>(rows);
  cols_ = static_cast<int32_t>(cols);
  return 1;
}

int CPowerMatrix::Zeros(unsigned rows, unsigned cols) {
  const std::vector<double> zeros(static_cast<size_t>(rows) * cols, 0.0);
  // A zero size becomes null data here, so SetData returns -100 and the previous contents stay.
  return SetData(zeros.empty() ? nullptr : zeros.data(), rows, cols);
}

int CPowerMatrix::SetAt(int row, int col, double value) {
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) {
    return 0;
  }
  // In a matrix of 3 columns, element (1, 2) lies at 1 * 3 + 2 = 5.
  data_[static_cast<size_t>(row) * cols_ + col] = value;
  return 1;
}

int CPowerMatrix::GetRows() const {
  return rows_;
}

int CPowerMatrix::GetCols() const {
  return cols_;
}

const double* CPowerMatrix::GetData() const {
  return data_.empty() ? nullptr : data_.data();
}

int CPowerMatrix::CopyTo(double* out) const {
  std::copy(data_.begin(), data_.end(), out);
  return 1;
}

// a is m by n, b is n by k and c is m by k. c must not overlap a or b, which are still being read
// while it is filled.
void CPowerMatrix::MultiplyRaw(const double* a, const double* b, double* c, int m, int n, int k) {
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < k; ++j) {
      double sum = 0.0;
      for (int l = 0; l < n; ++l) {
        sum += a[i * n + l] * b[l * k + j];
      }
      c[i * k + j] = sum;
    }
  }
}

void CPowerMatrix::TransposeRaw(const double* src, double* dst, int m, int n) {
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      dst[j * m + i] = src[i * n + j];
    }
  }
}

int CPowerMatrix::InvertInPlace(double* a, int n) {
  return InvertInPlace(a, n, 0.0);
}

// Each step k moves the largest remaining element to (k, k) and eliminates column k from the other
// rows. The columns of the inverse are built in the places of the eliminated ones, so no second
// matrix is needed.
int CPowerMatrix::InvertInPlace(double* a, int n, double relativePivotLimit) {
  if (n <= 0) {
    return 0;
  }
  double largest = 0.0;
  for (int i = 0; i < n * n; ++i) {
    largest = std::max(largest, std::fabs(a[i]));
  }
  // Scaled by the largest element, so the test does not depend on units: a limit of 1e-12 with a
  // largest element of 1000 refuses pivots up to 1e-9.
  const double pivotLimit = relativePivotLimit * largest;
  std::vector<int> rowSwap(static_cast<size_t>(n));
  std::vector<int> colSwap(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    double best = 0.0;
    rowSwap[k] = k;
    colSwap[k] = k;
    for (int i = k; i < n; ++i) {
      for (int j = k; j < n; ++j) {
        const double magnitude = std::fabs(a[i * n + j]);
        if (magnitude > best) {
          best = magnitude;
          rowSwap[k] = i;
          colSwap[k] = j;
        }
      }
    }
    // Also refuses NaN elements, which never compare greater.
    if (best <= pivotLimit) {
      return 0;
    }
    if (rowSwap[k] != k) {
      SwapRows(a, n, k, rowSwap[k]);
    }
    if (colSwap[k] != k) {
      SwapCols(a, n, k, colSwap[k]);
    }
    // A reference into the array: from here on it holds the reciprocal, which both the row scaling
    // and the column update below use.
    double& pivot = a[k * n + k];
    pivot = 1.0 / pivot;
    for (int j = 0; j < n; ++j) {
      if (j != k) {
        a[k * n + j] *= pivot;
      }
    }
    for (int i = 0; i < n; ++i) {
      if (i == k) {
        continue;
      }
      // Column k is left out because a[i * n + k] is the factor for the whole row; it gets its own
      // new value only in the loop after this one.
      for (int j = 0; j < n; ++j) {
        if (j != k) {
          a[i * n + j] -= a[i * n + k] * a[k * n + j];
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      if (i != k) {
        a[i * n + k] = -a[i * n + k] * pivot;
      }
    }
  }
  // Swaps are undone last first, with rows and columns exchanged, since a row swap of a matrix is
  // a column swap of its inverse. For rows (0, 2) and (4, 0), step 0 swaps the rows, the reordered
  // inverse is (0.25, 0) and (0, 0.5), and swapping its columns gives (0, 0.25) and (0.5, 0).
  for (int k = n - 1; k >= 0; --k) {
    if (colSwap[k] != k) {
      SwapRows(a, n, k, colSwap[k]);
    }
    if (rowSwap[k] != k) {
      SwapCols(a, n, k, rowSwap[k]);
    }
  }
  return 1;
}
