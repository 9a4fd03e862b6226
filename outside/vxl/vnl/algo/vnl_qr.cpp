// QR decomposition over Eigen's Householder QR.
#include "outside/vxl/vnl/algo/vnl_qr.h"

#include <Eigen/Dense>

namespace {

// Inverts a square matrix by letting Eigen work on its storage in place of a copy, solving against
// the identity and writing the result back through a second map.
template <class T> using EigenRows = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Row-major order must match vnl_matrix; Eigen's default column order would misread the elements.
// The map borrows the storage, so the matrix must outlive it.
template <class T> Eigen::Map<const EigenRows<T>> ViewOf(const vnl_matrix<T>& matrix) {
    return Eigen::Map<const EigenRows<T>>(matrix.data_block(), matrix.rows(), matrix.cols());
}

} // namespace

template <class T> vnl_qr<T>::vnl_qr(const vnl_matrix<T>& matrix) : matrix_(matrix) {}

template <class T> vnl_matrix<T> vnl_qr<T>::inverse() const {
    const unsigned n = matrix_.rows();
    if (n == 0 || matrix_.cols() != n) return {};
    // The factorisation runs here on each call; the constructor only stores the matrix.
    const Eigen::HouseholderQR<EigenRows<T>> qr(ViewOf(matrix_));
    const EigenRows<T> inverse = qr.solve(EigenRows<T>::Identity(n, n));
    vnl_matrix<T> out(n, n);
    Eigen::Map<EigenRows<T>>(out.data_block(), n, n) = inverse;
    return out;
}

template class vnl_qr<double>;
