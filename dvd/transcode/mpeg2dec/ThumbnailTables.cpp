// The checked int table and the DC tables of thumbnail decodes.
#include "dvd/transcode/mpeg2dec/ThumbnailTables.h"

#include <stdexcept>

// Bounds-checked row-major storage behind three function-local static tables, each built on first
// call and keeping its contents until overwritten.
template <typename T>
array<T>::array(uint32_t columnCount, uint32_t rowCount)
    : columns(columnCount), rows(rowCount), data(new T[size_t(columnCount) * rowCount]), ownsData(true) {}

template <typename T> array<T>::~array() {
    if (ownsData) delete[] data;
}

template <typename T> T& array<T>::at(uint32_t row, uint32_t column) {
    if (row >= rows || column >= columns) throw std::out_of_range("Out of range exception occurred");
    // Row 2, column 5 of a 160-column table is element 2 * 160 + 5 = 325.
    return data[size_t(row) * columns + column];
}

// Supplies the member definitions that the header's extern template declaration tells other
// sources to link against.
template class array<int>;

array<int>& ThumbnailLumaDC() {
    static array<int> table(160, 90);
    return table;
}

array<int>& ThumbnailCbDC() {
    static array<int> table(80, 45);
    return table;
}

array<int>& ThumbnailCrDC() {
    static array<int> table(80, 45);
    return table;
}
