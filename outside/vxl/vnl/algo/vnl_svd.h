// The numerics library's singular value decomposition, used for null vectors and inverses.
#pragma once

#include "outside/vxl/vnl/vnl_matrix.h"

#include <vector>

// Decomposes at construction (Jacobi SVD by Eigen, the full V). Instantiated for double.
template <class T> class vnl_svd {
public:
    explicit vnl_svd(const vnl_matrix<T>& matrix);

    // The right singular vector of the smallest singular value.
    std::vector<T> nullvector() const;
    // V x inverse(W) x U transposed; no singular value is zeroed, so a singular matrix gives
    // infinities or NaNs.
    vnl_matrix<T> inverse() const;
    // The singular values, largest first.
    const std::vector<T>& W() const { return singular_; }

private:
    unsigned rows_ = 0;
    unsigned columns_ = 0;
    std::vector<T> singular_;
    vnl_matrix<T> u_; // rows x min(rows, columns)
    vnl_matrix<T> v_; // columns x columns
};
