// The list of memory pieces handed to the gather and scatter transfers of a byte stream.
#pragma once

#include <cstdint>
#include <vector>

// One piece: the streams use only its address and byte length.
struct BufferEntry {
    void* data = nullptr;
    uint32_t length = 0;
};

// Pieces in transfer order. For a gather write the pieces are only read.
struct BufferList {
    std::vector<BufferEntry> entries;

    void Add(void* data, uint32_t length) { entries.push_back(BufferEntry{data, length}); }
    void Add(const void* data, uint32_t length) {
        entries.push_back(BufferEntry{const_cast<void*>(data), length});
    }
};
