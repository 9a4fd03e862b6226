// A chunk store held in memory: every data block in one buffer that grows in steps up to a maximum.
#pragma once

#include "video/panzoom/importer/chunk/ChunkStore.h"

#include <cstdint>
#include <vector>

namespace panzoom {

class CChunkMemory : public CChunkStore {
public:
    // step: the growth step of the buffer in bytes (at least 1); maximum: its largest size, 0 for none.
    explicit CChunkMemory(uint32_t step = 1024, uint32_t maximum = 0);
    ~CChunkMemory() override;

    // Makes the store open and writable with an empty root; non-zero on success.
    int Open();

    int Kind() const override { return 2; }
    void Close() override;
    bool ReadData(int32_t index, void* buffer, uint32_t length) override;
    // Fails, writing nothing, when the buffer would have to pass its maximum.
    bool WriteData(int32_t index, const void* data, uint32_t length) override;
    void ReleaseData(int32_t index) override;

    uint32_t Capacity() const { return static_cast<uint32_t>(buffer_.size()); }
    uint32_t Used() const { return used_; }
    const uint8_t* Data() const { return buffer_.data(); }

private:
    // Moves the offsets of the data blocks behind a block by delta.
    void ShiftBehind(int32_t index, uint32_t from, int64_t delta);
    // The buffer size that holds used bytes: step x (used / step + 1), at most the maximum.
    uint64_t SizeFor(uint64_t used) const;

    std::vector<uint8_t> buffer_;
    uint32_t used_ = 0;
    uint32_t step_;
    uint32_t maximum_;
};

} // namespace panzoom
