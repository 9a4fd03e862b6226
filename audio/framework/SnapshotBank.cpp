// The snapshot bank over the effect's preset chunks.
#include "audio/framework/SnapshotBank.h"

#include <cstring>

#include "audio/framework/PluginEffect.h"

namespace audio {

// Copies the effect's chunk into fixed-size buffers and hands a copy back on request. One chunk
// query in the constructor fixes the buffer size; for a null effect it stays 0, and storing and
// recalling then return before they use effect_. A handled key stores the current slot, recalls
// the chosen one and makes it current, even if that slot was still empty.
CSnapshotBank::CSnapshotBank(CPluginEffect* effect) : effect_(effect) {
    if (effect_ == nullptr) return;
    size_ = effect_->getChunk(&chunk_, true);
    if (size_ < 0) size_ = 0;
    for (std::vector<uint8_t>& buffer : buffers_) buffer.assign(static_cast<size_t>(size_), 0);
}

CSnapshotBank::~CSnapshotBank() = default;

int32_t CSnapshotBank::storeSnapshot(int32_t index) {
    if (size_ == 0) return 0;
    if (index < 0 || index >= count_) return count_;
    const int32_t size = effect_->getChunk(&chunk_, true);
    if (chunk_ == nullptr || size < size_) return 0;
    std::memcpy(buffers_[index].data(), chunk_, static_cast<size_t>(size_));
    filled_[index] = 1;
    return size_;
}

void CSnapshotBank::recallSnapshot(int32_t index) {
    if (size_ == 0 || index < 0 || index >= count_ || filled_[index] == 0) return;
    effect_->setChunk(buffers_[index].data(), size_, true);
}

void CSnapshotBank::captureStartup() {
    storeSnapshot(kStartupSnapshot);
}

int32_t CSnapshotBank::onKey(const vst2::VstKeyCode& key) {
    if (key.virt < vst2::VKEY_F1 || key.virt > vst2::VKEY_F5 || key.modifier != vst2::MODIFIER_CONTROL)
        return 0;
    const int32_t chosen = key.virt - vst2::VKEY_F1;
    // Storing must come first because the recall replaces the effect's state: Ctrl+F3 from slot 0
    // saves slot 0, then loads slot 2.
    if (current_ != kStartupSnapshot) storeSnapshot(current_);
    recallSnapshot(chosen);
    current_ = chosen;
    return 1;
}

} // namespace audio
