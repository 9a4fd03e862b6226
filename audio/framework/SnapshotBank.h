// Five quick snapshots of an effect's whole state, switched with Ctrl+F1 to Ctrl+F5: snapshots 1 to 4
// follow the user's work, snapshot 5 keeps the state at start-up.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/vst2/AEffect.h"

namespace audio {

class CPluginEffect;

class CSnapshotBank {
public:
    static constexpr int32_t kCount = 5;
    static constexpr int32_t kStartupSnapshot = 4;

    // Takes the size of one snapshot from the effect's preset chunk once (null: an empty bank).
    explicit CSnapshotBank(CPluginEffect* effect);
    virtual ~CSnapshotBank();
    CSnapshotBank(const CSnapshotBank&) = delete;
    CSnapshotBank& operator=(const CSnapshotBank&) = delete;

    // Only F1 to F5 with exactly the Control modifier: stores the current snapshot (never the fifth),
    // recalls the new one when it holds data, and answers 1; any other key answers 0.
    virtual int32_t onKey(const vst2::VstKeyCode& key);
    virtual void captureStartup();
    virtual void recallSnapshot(int32_t index);
    // Answers the bytes stored, 0 without a size, the count for an index beyond the bank.
    virtual int32_t storeSnapshot(int32_t index);

    int32_t current() const { return current_; }
    int32_t size() const { return size_; }
    bool isFilled(int32_t index) const { return index >= 0 && index < kCount && filled_[index] != 0; }
    const std::vector<uint8_t>& buffer(int32_t index) const { return buffers_[index]; }

private:
    int32_t count_ = kCount;
    int32_t current_ = 0;
    int32_t size_ = 0;
    int32_t filled_[kCount] = {};
    std::vector<uint8_t> buffers_[kCount];
    void* chunk_ = nullptr;
    CPluginEffect* effect_;
};

} // namespace audio
