// Test services for Gildane: the framework's services manager with a Memory Service that counts
// allocations and can be told to fail, a counted stand-in for the dependency registry, a change
// listener that records what it saw, and a fixture that checks nothing is left allocated.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "encoder/gildane/plugin/PluginMemory.h"
#include "outside/encoder-framework/Properties.h"
#include "outside/encoder-framework/ServicesManager.h"

namespace gildane::testing_services {

using namespace Tondrel;

// Allocations left before the Memory Service gives nothing (-1: no limit), and attempts made.
inline std::atomic<int> g_allocationsLeft{-1};
inline std::atomic<int> g_allocationAttempts{0};
inline void* (*g_frameworkAllocate)(uint32_t, uint32_t) = nullptr;

inline void* LimitedAllocate(uint32_t size, uint32_t flags) {
    ++g_allocationAttempts;
    int left = g_allocationsLeft.load();
    while (left > 0 && !g_allocationsLeft.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) return nullptr;
    return g_frameworkAllocate(size, flags);
}

inline VResult LimitedMemoryProvider(const char* name, uint32_t, void* table) {
    if (std::string(name) == kMemoryServiceName) {
        auto* memory = static_cast<MemoryService*>(table);
        g_frameworkAllocate = memory->allocate;
        memory->allocate = &LimitedAllocate;
    }
    return kVOk;
}

// An IVUnknown that only counts its references (the dependency registry, a property owner).
class CountedUnknown final : public IVUnknown {
public:
    VResult QueryInterface(const _VGUID&, void** out) override {
        if (out != nullptr) *out = nullptr;
        return kVNoInterface;
    }
    uint32_t AddRef() override { return uint32_t(++references); }
    uint32_t Release() override { return uint32_t(--references); }
    std::atomic<int> references{1};
};

// A change listener answering `answer`; records the previous and the current 4-byte or 1-byte data
// that it saw on each call.
class RecordingListener final : public IVPropertyListener {
public:
    explicit RecordingListener(VResult answerWith) : answer(answerWith) {}
    VResult QueryInterface(const _VGUID&, void** out) override {
        if (out != nullptr) *out = nullptr;
        return kVNoInterface;
    }
    uint32_t AddRef() override { return uint32_t(++references); }
    uint32_t Release() override { return uint32_t(--references); }
    VResult OnChange(IVProperty* previous, IVProperty* property) override {
        ++calls;
        previousData.push_back(Data(previous));
        currentData.push_back(Data(property));
        return answer;
    }
    static std::vector<uint8_t> Data(IVProperty* property) {
        if (property == nullptr) return {};
        uint32_t length = 0;
        property->GetData(nullptr, &length);
        std::vector<uint8_t> bytes(length);
        property->GetData(bytes.data(), &length);
        return bytes;
    }
    VResult answer;
    int calls = 0;
    std::atomic<int> references{1};
    std::vector<std::vector<uint8_t>> previousData;
    std::vector<std::vector<uint8_t>> currentData;
};

// Each test gets a services manager whose Memory Service the plug-in's slot uses; at its end every
// block the plug-in took must be back.
class GildaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_allocationsLeft = -1;
        baseline_ = LiveFrameworkAllocations();
        services_ = CreateServicesManager(&LimitedMemoryProvider);
        void* table = nullptr;
        ASSERT_EQ(services_->GetService(kMemoryServiceName, 0, &table), kVOk);
        SetMemoryService(static_cast<const MemoryService*>(table));
    }
    void TearDown() override {
        g_allocationsLeft = -1;
        EXPECT_EQ(LiveFrameworkAllocations(), baseline_) << "blocks of the Memory Service not given back";
        SetMemoryService(nullptr);
        services_->Release();
    }
    // The next `count` allocations succeed, the ones after give nothing.
    static void FailAllocationsAfter(int count) { g_allocationsLeft = count; }

    IVServicesManager* services_ = nullptr;
    uint32_t baseline_ = 0;
};

// A property's data as bytes, or its label as text.
inline std::vector<uint8_t> DataOf(IVProperty* property) {
    return RecordingListener::Data(property);
}
inline std::u16string LabelOf(IVProperty* property) {
    uint32_t length = 0;
    property->GetLabel(nullptr, &length);
    std::u16string text(length + 1, u'\0');
    property->GetLabel(text.data(), &length);
    text.resize(length);
    return text;
}

// A clone of property asked for as interface I, holding one reference; null when either step fails.
template <typename I> I* CloneAs(IVProperty* property, const _VGUID& iid) {
    IVProperty* copy = nullptr;
    if (property->Clone(&copy) != kVOk || copy == nullptr) return nullptr;
    void* out = nullptr;
    copy->QueryInterface(iid, &out);
    copy->Release();
    return static_cast<I*>(out);
}

} // namespace gildane::testing_services
