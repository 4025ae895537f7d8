#pragma once
// A small dense matrix of doubles with value semantics, row-major.

#include <cstdint>
#include <vector>

class CPowerMatrix {
 public:
  CPowerMatrix() = default;
  CPowerMatrix(const double* data, int rows, int cols);
  CPowerMatrix(const CPowerMatrix& other);
  virtual ~CPowerMatrix() = default;

  CPowerMatrix& operator=(const CPowerMatrix& other);
  // An empty matrix when the inner sizes differ.
  CPowerMatrix operator*(const CPowerMatrix& right) const;
  CPowerMatrix Transpose() const;
  // An empty matrix for a non-square or singular matrix.
  CPowerMatrix Inverse() const;
  // As Inverse, but a pivot of at most relativePivotLimit times the largest element is singular.
  CPowerMatrix Inverse(double relativePivotLimit) const;

  // -100 for null data or a zero size; 1 otherwise.
  int SetData(const double* data, unsigned rows, unsigned cols);
  int Zeros(unsigned rows, unsigned cols);
  // 0 when the element lies outside the matrix.
  int SetAt(int row, int col, double value);
  int GetRows() const;
  int GetCols() const;
  // Null for an empty matrix.
  const double* GetData() const;
  int CopyTo(double* out) const;

  static void MultiplyRaw(const double* a, const double* b, double* c, int m, int n, int k);
  static void TransposeRaw(const double* src, double* dst, int m, int n);
  // Gauss-Jordan with full pivoting; 0 when a pivot is 0 (the array is then left part-way).
  static int InvertInPlace(double* a, int n);
  static int InvertInPlace(double* a, int n, double relativePivotLimit);

 private:
  std::vector<double> data_;
  int32_t rows_ = 0;
  int32_t cols_ = 0;
};
