// The numerics library's QR decomposition of a square or tall matrix, used for inverses.
#pragma once

#include "outside/vxl/vnl/vnl_matrix.h"

// Decomposes at construction (Householder reflections, by Eigen). Instantiated for double.
template <class T> class vnl_qr {
public:
    explicit vnl_qr(const vnl_matrix<T>& matrix);

    // The inverse of a square matrix through the decomposition. A singular matrix is not
    // detected: its inverse then holds infinities or NaNs. A matrix that is not square gives an
    // empty matrix.
    vnl_matrix<T> inverse() const;

private:
    vnl_matrix<T> matrix_;
};
