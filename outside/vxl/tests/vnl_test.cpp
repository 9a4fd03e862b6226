// Tests of the matrices, the QR inverse and the singular value decomposition: products in row-major order on
// column vectors, and inverses of 3 x 3 transforms checked against inverses worked by hand.
#include "outside/vxl/vnl/algo/vnl_qr.h"
#include "outside/vxl/vnl/algo/vnl_svd.h"
#include "outside/vxl/vnl/vnl_matrix_fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Matrix3 = vnl_matrix_fixed<double, 3, 3>;

// Takes nine values in row-major order; fewer would be read past their end. The vector dies on
// return, so the matrix must hold its own copy of them.
Matrix3 Rows(std::vector<double> values) {
    return Matrix3(values.data());
}

TEST(VnlMatrixFixed, HoldsRowsAndMultipliesRowByColumn) {
    Matrix3 m = Rows({1, 2, 3, 4, 5, 6, 7, 8, 10});
    EXPECT_EQ(m(1, 2), 6);
    EXPECT_EQ(m[2][0], 7);
    EXPECT_EQ(m.data_block()[5], 6);
    m.put(0, 0, -1);
    EXPECT_EQ(m.get(0, 0), -1);
    // The middle 0 drops the second column from each product, which leaves first column + 2 *
    // third column: 5, 16 and 27.
    const vnl_matrix_fixed<double, 3, 1> column(std::vector<double>{1, 0, 2}.data());
    const vnl_matrix_fixed<double, 3, 1> product = m * column;
    EXPECT_EQ(product(0, 0), -1 + 6);
    EXPECT_EQ(product(1, 0), 4 + 12);
    EXPECT_EQ(product(2, 0), 7 + 20);
    Matrix3 identity;
    EXPECT_EQ(identity(1, 1), 0);
    identity.set_identity();
    EXPECT_TRUE(identity * m == m);
    const vnl_matrix<double> general = m.as_ref();
    ASSERT_EQ(general.rows(), 3u);
    EXPECT_EQ(general(2, 2), 10);
    EXPECT_TRUE(Matrix3(general) == m);
}

TEST(VnlQr, InvertsThreeByThreeTransforms) {
    struct Row {
        const char* what;
        std::vector<double> matrix;
        std::vector<double> inverse;
    };
    const double c = std::cos(0.25), s = std::sin(0.25);
    // The inverses are exact by construction. A rotation with a shift inverts to the transposed
    // rotation and the shift turned back and negated; the general matrix has determinant -24 + 40
    // - 15 = 1, so its inverse has whole numbers.
    const std::vector<Row> rows = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"shift", {1, 0, 3.5, 0, 1, -2, 0, 0, 1}, {1, 0, -3.5, 0, 1, 2, 0, 0, 1}},
        {"scale", {2, 0, 0, 0, 4, 0, 0, 0, 1}, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 1}},
        {"rotation and shift",
         {c, s, 10, -s, c, 20, 0, 0, 1},
         {c, -s, -(c * 10 - s * 20), s, c, -(s * 10 + c * 20), 0, 0, 1}},
        {"projective", {1, 0, 0, 0, 1, 0, 0.5, 0, 1}, {1, 0, 0, 0, 1, 0, -0.5, 0, 1}},
        {"general", {1, 2, 3, 0, 1, 4, 5, 6, 0}, {-24, 18, 5, 20, -15, -4, -5, 4, 1}},
    };
    for (const Row& row : rows) {
        const Matrix3 inverse(vnl_qr<double>(Rows(row.matrix).as_ref()).inverse());
        for (unsigned i = 0; i < 9; ++i)
            EXPECT_NEAR(inverse.data_block()[i], row.inverse[i], 1e-12) << row.what << " element " << i;
    }
}

TEST(VnlQr, GivesNoInverseOfAMatrixThatIsNotSquare) {
    // A matrix that cannot be inverted for its shape is answered with an empty one, so a caller
    // can tell by the row count.
    EXPECT_EQ(vnl_qr<double>(vnl_matrix<double>(3, 2, 1.0)).inverse().rows(), 0u);
    EXPECT_EQ(vnl_qr<double>(vnl_matrix<double>()).inverse().rows(), 0u);
}

TEST(VnlQr, GivesNonFiniteValuesForTheZeroMatrix) {
    const Matrix3 inverse(vnl_qr<double>(Matrix3().as_ref()).inverse());
    // A singular square matrix is not reported by an empty result: the size is still 3 x 3, and a
    // caller has to look at the values. One non-finite element is enough here.
    bool nonFinite = false;
    for (unsigned i = 0; i < 9; ++i) nonFinite = nonFinite || !std::isfinite(inverse.data_block()[i]);
    EXPECT_TRUE(nonFinite);
}

TEST(VnlSvd, TheNullVectorSpansTheNullSpace) {
    // Rank 2: the third column is the first plus the second, so (1, 1, -1) spans the null space.
    vnl_matrix<double> tall(4, 3);
    const double rows[4][3] = {{1, 2, 3}, {0, 1, 1}, {2, -1, 1}, {1, 1, 2}};
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 3; ++c) tall(r, c) = rows[r][c];
    const std::vector<double> v = vnl_svd<double>(tall).nullvector();
    ASSERT_EQ(v.size(), 3u);
    // A null vector is fixed only up to its sign, so the checks use ratios, in which the sign
    // cancels, and then the unit length. Both (1, 1, -1) / sqrt(3) and its negative pass.
    EXPECT_NEAR(std::fabs(v[0] / v[2]), 1.0, 1e-12);
    EXPECT_NEAR(v[1] / v[0], 1.0, 1e-12);
    EXPECT_NEAR(v[2] / v[0], -1.0, 1e-12);
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-12);
    // With rank 2 one of the three singular values vanishes, and it must come last in W.
    EXPECT_NEAR(vnl_svd<double>(tall).W().back(), 0.0, 1e-12);
}

TEST(VnlSvd, TheInverseIsVTimesTheReciprocalsTimesUTransposed) {
    vnl_matrix<double> m(3, 3);
    const double rows[3][3] = {{2, 1, 0.5}, {-1, 2, 0.25}, {0, 0, 1}};
    // The upper left 2 x 2 block has determinant 5, giving 0.4, -0.2, 0.2 and 0.4. The last column
    // is minus that block's inverse times (0.5, 0.25): -(0.2 - 0.05) = -0.15 and -(0.1 + 0.1) =
    // -0.2.
    const double inverse[3][3] = {{0.4, -0.2, -0.15}, {0.2, 0.4, -0.2}, {0, 0, 1}};
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) m(r, c) = rows[r][c];
    const vnl_matrix<double> got = vnl_svd<double>(m).inverse();
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) EXPECT_NEAR(got(r, c), inverse[r][c], 1e-12) << r << "," << c;
    // Nothing is zeroed: a singular matrix gives non-finite values.
    const vnl_matrix<double> singular = vnl_svd<double>(vnl_matrix<double>(3, 3, 1.0)).inverse();
    bool nonFinite = false;
    for (unsigned i = 0; i < 9; ++i) nonFinite = nonFinite || !std::isfinite(singular.data_block()[i]);
    EXPECT_TRUE(nonFinite);
}

} // namespace
