// Result codes of the pixel routines and the size check every routine makes before it touches rows.
#pragma once

#include <cstdint>

struct FXSBuffer;

namespace morvith {

enum PixResult : int32_t {
    PixOk = 0,
    PixErrFormat = 4, // the format, or the pair of formats, is not supported
    PixErrSize = 5,   // width or height is not positive (or rows that cannot hold them)
    PixErrNull = 6,   // a buffer record or its pixels are missing
    PixErrMemory = 7, // a temporary buffer could not be allocated
};

// Bytes one row of `width` pixels of the format holds: YUY2 rows end with a whole pair. 0 for codes
// above 4.
int64_t RowBytes(uint32_t format, int64_t width);

// Bytes a copy moves per row: the record's bits per pixel (or its format's when 0) rounded up to
// whole bytes per pixel; for YUY2 whole pairs, so that an odd width keeps its last pair's V byte.
int64_t CopyRowBytes(const FXSBuffer& buffer);

// True when the record's width and height are positive and a row, as its format and as its bits per
// pixel have it, fits within the stride (so that rows never overlap and nothing beyond a row is
// read or written).
bool RowsFit(const FXSBuffer& buffer);

} // namespace morvith
