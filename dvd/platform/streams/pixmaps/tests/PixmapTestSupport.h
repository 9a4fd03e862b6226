// Engine-exception capture shared by the pixmap tests.
#pragma once

#include <gtest/gtest.h>

#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdi/Gdi.h"

#include <cstring>
#include <vector>

namespace pixmaptest {

// Calls fn and answers the engine exception it throws; fails the test when it throws none.
template <typename Fn> KV_X Thrown(Fn fn) {
    try {
        fn();
    } catch (const KV_X& error) {
        return error;
    }
    ADD_FAILURE() << "no engine exception";
    return KV_X();
}

// A packed one-row 8-bit DIB behind a 124-byte header with two colour-table entries (blue, green,
// red, 0 each) and the given indexes: an index of 252 or more lies beyond a pixmap's header store.
inline std::vector<uint8_t> WideHeaderDib(const uint8_t (&table)[8], const std::vector<uint8_t>& indexes) {
    gdi::BitmapInfoHeader h;
    InitBitmapInfoHeader(&h, int32_t(indexes.size()), 1, 8);
    h.size = 124;
    h.clrUsed = 2;
    std::vector<uint8_t> dib(124 + sizeof table + DIBStride(h.width, 8));
    std::memcpy(dib.data(), &h, sizeof h);
    std::memcpy(dib.data() + 124, table, sizeof table);
    std::memcpy(dib.data() + 124 + sizeof table, indexes.data(), indexes.size());
    return dib;
}

} // namespace pixmaptest
