// The memory store's data movers: blocks back to back in one buffer, later blocks shifted on resize.
#include "video/panzoom/importer/chunk/ChunkMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace panzoom {

CChunkMemory::CChunkMemory(uint32_t step, uint32_t maximum)
    : step_(std::max<uint32_t>(step, 1)), maximum_(maximum) {}

CChunkMemory::~CChunkMemory() {
    Shutdown();
}

int CChunkMemory::Open() {
    if (open_) {
        return 0;
    }
    readOnly_ = false;
    open_ = true;
    if (!OpenRoot()) {
        CChunkMemory::Close();
        return 0;
    }
    return 1;
}

void CChunkMemory::Close() {
    CChunkStore::Close();
    buffer_.clear();
    buffer_.shrink_to_fit();
    used_ = 0;
}

uint64_t CChunkMemory::SizeFor(uint64_t used) const {
    const uint64_t size = uint64_t{step_} * (used / step_ + 1);
    return maximum_ != 0 ? std::min<uint64_t>(size, maximum_) : size;
}

void CChunkMemory::ShiftBehind(int32_t index, uint32_t from, int64_t delta) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        ChunkEntry& entry = entries_[i];
        if (static_cast<int32_t>(i) != index && ChunkTypeHasData(entry.type) && entry.size != 0 &&
            entry.offset >= from) {
            entry.offset = static_cast<uint32_t>(entry.offset + delta);
        }
    }
}

bool CChunkMemory::ReadData(int32_t index, void* buffer, uint32_t length) {
    if (!ValidIndex(index)) {
        return false;
    }
    const ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    const uint32_t n = std::min(length, entry.size);
    if (uint64_t{entry.offset} + n > used_) {
        return false;
    }
    std::memcpy(buffer, buffer_.data() + entry.offset, n);
    return true;
}

bool CChunkMemory::WriteData(int32_t index, const void* data, uint32_t length) {
    if (!ValidIndex(index) || readOnly_) {
        return false;
    }
    ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    if (length == entry.size) {
        if (length != 0) {
            std::memcpy(buffer_.data() + entry.offset, data, length);
        }
        return true;
    }
    const bool first = entry.size == 0;
    const uint32_t at = first ? used_ : entry.offset;
    const uint32_t oldEnd = first ? used_ : entry.offset + entry.size;
    const uint64_t newUsed = uint64_t{used_} - (oldEnd - at) + length;
    if (newUsed > 0xFFFFFFFFu || (maximum_ != 0 && newUsed > maximum_)) {
        return false; // never past the maximum
    }
    if (newUsed > buffer_.size()) {
        try {
            buffer_.resize(static_cast<size_t>(SizeFor(newUsed)));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::memmove(buffer_.data() + at + length, buffer_.data() + oldEnd, used_ - oldEnd);
    std::memcpy(buffer_.data() + at, data, length);
    ShiftBehind(index, oldEnd, static_cast<int64_t>(at) + length - oldEnd);
    used_ = static_cast<uint32_t>(newUsed);
    dataBytes_ = used_;
    entry.offset = at;
    entry.size = length;
    flags_ |= kChunkIndexChanged;
    return true;
}

void CChunkMemory::ReleaseData(int32_t index) {
    if (!ValidIndex(index)) {
        return;
    }
    ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    if (entry.size == 0 || uint64_t{entry.offset} + entry.size > used_) {
        return;
    }
    const uint32_t end = entry.offset + entry.size;
    std::memmove(buffer_.data() + entry.offset, buffer_.data() + end, used_ - end);
    ShiftBehind(index, end, -static_cast<int64_t>(entry.size));
    used_ -= entry.size;
    dataBytes_ = used_;
    entry.size = 0;
    entry.offset = 0;
    const uint64_t size = SizeFor(used_);
    if (size < buffer_.size()) {
        buffer_.resize(static_cast<size_t>(size));
        buffer_.shrink_to_fit();
    }
}

} // namespace panzoom
