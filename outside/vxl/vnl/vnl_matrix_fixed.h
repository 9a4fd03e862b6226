// The numerics library's matrix of a size fixed at compile time: R x C of T, row by row, with the
// products and conversions the stabiliser's geometry uses.
#pragma once

#include <algorithm>

#include "outside/vxl/vnl/vnl_matrix.h"

template <class T, unsigned R, unsigned C> class vnl_matrix_fixed {
public:
    // All zeros.
    vnl_matrix_fixed() { fill(T(0)); }
    // Row by row from R x C values.
    explicit vnl_matrix_fixed(const T* values) { std::copy(values, values + R * C, &data_[0][0]); }
    // The elements of a matrix of any size; those beyond its rows or columns are zero.
    explicit vnl_matrix_fixed(const vnl_matrix<T>& other) {
        fill(T(0));
        for (unsigned r = 0; r < R && r < other.rows(); ++r)
            for (unsigned c = 0; c < C && c < other.cols(); ++c) data_[r][c] = other(r, c);
    }

    static constexpr unsigned rows() { return R; }
    static constexpr unsigned cols() { return C; }

    T& operator()(unsigned row, unsigned column) { return data_[row][column]; }
    const T& operator()(unsigned row, unsigned column) const { return data_[row][column]; }
    T* operator[](unsigned row) { return data_[row]; }
    const T* operator[](unsigned row) const { return data_[row]; }
    T get(unsigned row, unsigned column) const { return data_[row][column]; }
    void put(unsigned row, unsigned column, T value) { data_[row][column] = value; }
    T* data_block() { return &data_[0][0]; }
    const T* data_block() const { return &data_[0][0]; }

    vnl_matrix_fixed& fill(T value) {
        std::fill(&data_[0][0], &data_[0][0] + R * C, value);
        return *this;
    }
    // Ones on the diagonal, zeros elsewhere.
    vnl_matrix_fixed& set_identity() {
        fill(T(0));
        for (unsigned i = 0; i < R && i < C; ++i) data_[i][i] = T(1);
        return *this;
    }

    // A copy as a matrix of any size (what the decompositions take).
    vnl_matrix<T> as_ref() const {
        vnl_matrix<T> out(R, C);
        for (unsigned r = 0; r < R; ++r)
            for (unsigned c = 0; c < C; ++c) out(r, c) = data_[r][c];
        return out;
    }

    bool operator==(const vnl_matrix_fixed& other) const {
        return std::equal(data_block(), data_block() + R * C, other.data_block());
    }

private:
    T data_[R][C];
};

// The matrix product; each element summed in column order.
template <class T, unsigned R, unsigned K, unsigned C>
vnl_matrix_fixed<T, R, C> operator*(const vnl_matrix_fixed<T, R, K>& a, const vnl_matrix_fixed<T, K, C>& b) {
    vnl_matrix_fixed<T, R, C> out;
    for (unsigned r = 0; r < R; ++r)
        for (unsigned c = 0; c < C; ++c) {
            T sum = T(0);
            for (unsigned k = 0; k < K; ++k) sum += a(r, k) * b(k, c);
            out(r, c) = sum;
        }
    return out;
}
