// The numerics library's matrix of any size: rows x columns of T, stored row by row.
#pragma once

#include <cstddef>
#include <vector>

template <class T> class vnl_matrix {
public:
    vnl_matrix() = default;
    // rows x columns of zeros (or of value).
    vnl_matrix(unsigned rows, unsigned columns, T value = T(0))
        : rows_(rows), columns_(columns), data_(size_t(rows) * columns, value) {}

    unsigned rows() const { return rows_; }
    unsigned cols() const { return columns_; }

    // Elements by row and column; neither is checked.
    T& operator()(unsigned row, unsigned column) { return data_[size_t(row) * columns_ + column]; }
    const T& operator()(unsigned row, unsigned column) const {
        return data_[size_t(row) * columns_ + column];
    }
    T* operator[](unsigned row) { return data_.data() + size_t(row) * columns_; }
    const T* operator[](unsigned row) const { return data_.data() + size_t(row) * columns_; }
    T get(unsigned row, unsigned column) const { return (*this)(row, column); }
    void put(unsigned row, unsigned column, T value) { (*this)(row, column) = value; }

    // The elements row by row.
    T* data_block() { return data_.data(); }
    const T* data_block() const { return data_.data(); }

private:
    unsigned rows_ = 0;
    unsigned columns_ = 0;
    std::vector<T> data_;
};
