// A layout saved and loaded as the layout engine moves it through layout XML: the bytes of one save
// (the size asked first, then a block of that size), and a fresh layout loaded from them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/framework/DataBlocks.h"

namespace document_test {

inline std::vector<uint8_t> SavedBytes(LDLayout layout) {
    const int32_t size = LDSaveLayout(layout, nullptr);
    EXPECT_GT(size, 0);
    if (size <= 0) return {};
    auto* const block = new HeapDataBlock(uint32_t(size));
    EXPECT_EQ(LDSaveLayout(layout, block), size);
    std::vector<uint8_t> bytes(size_t(size), 0);
    block->Read(bytes.data(), uint32_t(size));
    block->Release();
    return bytes;
}

// A new layout (the caller destroys it) read from the bytes; null when the load fails.
inline LDLayout LoadedLayout(const std::vector<uint8_t>& bytes) {
    LDLayout layout = LDCreateLayout(1);
    auto* const block = new HeapDataBlock(uint32_t(bytes.size()));
    block->Write(bytes.data(), uint32_t(bytes.size()));
    const uint8_t loaded = layout ? LDLoadLayout(layout, block) : 0;
    block->Release();
    EXPECT_EQ(loaded, 1);
    if (loaded == 1) return layout;
    if (layout) LDDestroyLayout(layout);
    return nullptr;
}

} // namespace document_test
