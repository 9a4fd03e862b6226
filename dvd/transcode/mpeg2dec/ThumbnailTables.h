// The row-major int table with checked element access, and the three process-wide tables that hold the
// DC values of a thumbnail decode.
#pragma once

#include <cstdint>

// A table of T laid out row after row. Copying is not allowed: a table owns its data.
template <typename T> class array {
public:
    // Allocates columns x rows elements, not cleared.
    array(uint32_t columns, uint32_t rows);
    array(const array&) = delete;
    array& operator=(const array&) = delete;
    virtual ~array();

    // The element; std::out_of_range "Out of range exception occurred" when row >= rows or
    // column >= columns.
    T& at(uint32_t row, uint32_t column);

    uint32_t columns;
    uint32_t rows;
    T* data;
    bool ownsData;
};

extern template class array<int>;

// One entry per 8 x 8 luma block of pictures up to 1280 x 720: 160 columns x 90 rows.
array<int>& ThumbnailLumaDC();
// One entry per macroblock (its Cb or Cr block): 80 columns x 45 rows.
array<int>& ThumbnailCbDC();
array<int>& ThumbnailCrDC();
