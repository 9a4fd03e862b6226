// What the entry's tests share: the host's stored-title handle over a copy of the bytes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "title/entry/Veskar.h"

namespace entry_tests {

// The host's stored title over a copy of the bytes, exactly as long as they are.
class HostHandle final : public CG::StoredTitleHandle {
public:
    explicit HostHandle(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
    void HostOperation0() override {}
    void HostOperation1() override {}
    void HostOperation2() override {}
    int32_t LockData(void** out) override {
        ++locks;
        if (lockAnswer != 0) return lockAnswer;
        *out = data.data();
        return 0;
    }
    int32_t UnlockData(void* pointer) override {
        ++unlocks;
        unlockedPointer = pointer;
        return 0;
    }
    int32_t GetDataSize(uint32_t* count) override {
        *count = uint32_t(data.size());
        return sizeAnswer;
    }
    std::vector<uint8_t> data;
    int32_t lockAnswer = 0, sizeAnswer = 0;
    int locks = 0, unlocks = 0;
    void* unlockedPointer = nullptr;
};

} // namespace entry_tests
