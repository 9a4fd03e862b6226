// Singular value decomposition over Eigen's two-sided Jacobi SVD.
#include "outside/vxl/vnl/algo/vnl_svd.h"

#include <Eigen/Dense>

#include <algorithm>

namespace {

// Decomposes once in the constructor and copies the factors out of Eigen, so that nullvector and
// inverse only combine stored numbers.
template <class T> using EigenRows = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

template <class T> vnl_matrix<T> FromEigen(const EigenRows<T>& matrix) {
    vnl_matrix<T> out(unsigned(matrix.rows()), unsigned(matrix.cols()));
    Eigen::Map<EigenRows<T>>(out.data_block(), matrix.rows(), matrix.cols()) = matrix;
    return out;
}

} // namespace

template <class T>
vnl_svd<T>::vnl_svd(const vnl_matrix<T>& matrix) : rows_(matrix.rows()), columns_(matrix.cols()) {
    if (rows_ == 0 || columns_ == 0) return;
    const Eigen::Map<const EigenRows<T>> view(matrix.data_block(), rows_, columns_);
    // The thin U is enough for the inverse, but V must be full: an 8 x 9 matrix has 8 singular
    // values, and its null vector is the ninth column of V, which a thin V would lack.
    const Eigen::JacobiSVD<EigenRows<T>> svd(view, Eigen::ComputeThinU | Eigen::ComputeFullV);
    const auto& values = svd.singularValues();
    singular_.assign(values.data(), values.data() + values.size());
    u_ = FromEigen<T>(svd.matrixU());
    v_ = FromEigen<T>(svd.matrixV());
}

template <class T> std::vector<T> vnl_svd<T>::nullvector() const {
    std::vector<T> vector(columns_, T(0));
    if (columns_ == 0) return vector;
    // Eigen orders the singular values largest first; with fewer rows than columns the last columns of
    // the full V span the null space.
    const unsigned column = columns_ - 1;
    for (unsigned row = 0; row < columns_; ++row) vector[row] = v_(row, column);
    return vector;
}

template <class T> vnl_matrix<T> vnl_svd<T>::inverse() const {
    const unsigned k = unsigned(singular_.size());
    vnl_matrix<T> out(columns_, rows_);
    for (unsigned i = 0; i < columns_; ++i)
        for (unsigned j = 0; j < rows_; ++j) {
            T sum = 0;
            // Only the k = min(rows, columns) singular values contribute, so further columns of V
            // are left out. For a matrix of full rank that is not square this gives the
            // pseudo-inverse, columns x rows in size.
            for (unsigned s = 0; s < k; ++s) sum += v_(i, s) / singular_[s] * u_(j, s);
            out(i, j) = sum;
        }
    return out;
}

// The member definitions are in this source file, so another element type needs its own
// instantiation here.
template class vnl_svd<double>;
