/*
 * Checks the matrix class behind its public calls: inverse, product, transpose, element changes
 * and copies. Expected values are worked out by hand, except for random matrices, where the
 * product with the inverse must be the identity. Failure shows in the result and not by an
 * exception: a null data pointer for a matrix that cannot be computed, a return code for a refused
 * change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "epochfit/CPowerMatrix.h"

namespace {

// Elements are listed row by row. The size is asserted first so that the loop cannot read past the
// matrix's array.
void ExpectElements(const CPowerMatrix& m, const std::vector<double>& expected) {
  ASSERT_EQ(static_cast<size_t>(m.GetRows() * m.GetCols()), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(m.GetData()[i], expected[i], 1e-12) << "element " << i;
  }
}

TEST(Matrix, InversesOfKnownMatrices) {
  const struct {
    std::vector<double> input;
    std::vector<double> inverse;
  } cases[] = {
      {{4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}},
      {{0, 1, 1, 0}, {0, 1, 1, 0}},  // zero diagonal, found by full pivoting
      {{2, 0, 0, 0, 0, 4, 0, 1, 0}, {0.5, 0, 0, 0, 0, 1, 0, 0.25, 0}},
  };
  for (const auto& c : cases) {
    // The order follows from the element count, 9 giving 3, so each input must be square.
    const int n = static_cast<int>(std::lround(std::sqrt(c.input.size())));
    const CPowerMatrix m(c.input.data(), n, n);
    ExpectElements(m.Inverse(), c.inverse);
  }
}

TEST(Matrix, SingularMatricesAreReported) {
  double a[] = {1, 2, 2, 4};
  EXPECT_EQ(CPowerMatrix::InvertInPlace(a, 2), 0);
  const double singular[] = {1, 2, 2, 4};
  EXPECT_EQ(CPowerMatrix(singular, 2, 2).Inverse().GetData(), nullptr);

  // Nearly singular: exact arithmetic would not find a zero pivot, the relative limit does.
  const double nearly[] = {1.0, 1.0, 1.0, 1.0 + 1e-15};
  // Elimination leaves a second pivot of about 1e-15. That is not zero, so the default call
  // returns an inverse, while a limit of 1e-12 refuses it.
  EXPECT_NE(CPowerMatrix(nearly, 2, 2).Inverse().GetData(), nullptr);
  EXPECT_EQ(CPowerMatrix(nearly, 2, 2).Inverse(1e-12).GetData(), nullptr);

  // Comparisons with NaN are false, so a pivot test that only asks whether the value is too small
  // would let it pass.
  const double nan[] = {NAN, 1.0, 1.0, NAN};
  EXPECT_EQ(CPowerMatrix(nan, 2, 2).Inverse().GetData(), nullptr);
}

TEST(Matrix, RandomInversesGiveTheIdentity) {
  // The fixed seed repeats the same matrices on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<double> data(25);
    for (double& x : data) {
      x = value(random);
    }
    const CPowerMatrix m(data.data(), 5, 5);
    const CPowerMatrix product = m * m.Inverse();
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(product.GetData()[i * 5 + j], i == j ? 1.0 : 0.0, 1e-10);
      }
    }
  }
}

TEST(Matrix, ProductsTransposesAndSizes) {
  const double a[] = {1, 2, 3, 4, 5, 6};     // 2 x 3
  const double b[] = {7, 8, 9, 10, 11, 12};  // 3 x 2
  const CPowerMatrix ma(a, 2, 3);
  const CPowerMatrix mb(b, 3, 2);
  const CPowerMatrix product = ma * mb;
  EXPECT_EQ(product.GetRows(), 2);
  EXPECT_EQ(product.GetCols(), 2);
  // First element: 1 * 7 + 2 * 9 + 3 * 11 = 58.
  ExpectElements(product, {58, 64, 139, 154});
  const CPowerMatrix t = ma.Transpose();
  EXPECT_EQ(t.GetRows(), 3);
  ExpectElements(t, {1, 4, 2, 5, 3, 6});

  // Mismatched inner sizes and non-square inverses give empty matrices.
  const CPowerMatrix mismatch = ma * ma;
  EXPECT_EQ(mismatch.GetRows(), 0);
  EXPECT_EQ(mismatch.GetData(), nullptr);
  const CPowerMatrix notSquare = ma.Inverse();
  EXPECT_EQ(notSquare.GetRows(), 0);
  EXPECT_EQ(notSquare.GetCols(), 0);
  EXPECT_EQ(notSquare.GetData(), nullptr);
}

TEST(Matrix, RefusedChangesLeaveTheMatrix) {
  const double a[] = {1, 2, 3, 4};
  CPowerMatrix m(a, 2, 2);
  EXPECT_EQ(m.SetData(nullptr, 2, 2), -100);
  EXPECT_EQ(m.SetData(a, 0, 2), -100);
  EXPECT_EQ(m.SetAt(2, 0, 9.0), 0);
  EXPECT_EQ(m.SetAt(0, 2, 9.0), 0);
  EXPECT_EQ(m.SetAt(-1, 0, 9.0), 0);
  ExpectElements(m, {1, 2, 3, 4});
  CPowerMatrix& self = m;
  // Self-assignment must keep the elements; freeing the array before copying from it would lose
  // them.
  m = self;
  ExpectElements(m, {1, 2, 3, 4});
  EXPECT_EQ(m.SetAt(1, 1, 9.0), 1);
  double out[4] = {};
  m.CopyTo(out);
  EXPECT_EQ(out[3], 9.0);
  // The copy must own its array: it still holds the 9 after the original is resized and zeroed.
  CPowerMatrix copy(m);
  m.Zeros(1, 3);
  EXPECT_EQ(m.GetCols(), 3);
  ExpectElements(m, {0, 0, 0});
  ExpectElements(copy, {1, 2, 3, 9});
  // Data taken from the matrix's own array survives a change of size.
  copy.SetData(copy.GetData(), 1, 2);
  ExpectElements(copy, {1, 2});
}

}  // namespace
