// Tests of the capability codes the video codec answers, capability lists against their size, the
// input properties' audio chunk, and the dependency registry's handlers and handles.
#include "outside/encoder-framework/Capabilities.h"
#include "outside/encoder-framework/DependencyRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

// The four known codes move down seven bits, as 0x20000 to 0x400. 0x800 is an answer for 0x40000
// but as input gives nothing, so codec codes are not passed through.
TEST(FrameworkCapabilities, EncoderCodesBecomeTheVideoCodecsOwn) {
    const std::vector<std::pair<uint32_t, std::optional<uint32_t>>> rows = {
        {0x20000, 0x400},      {0x40000, 0x800},       {0x80000, 0x1000}, {0x100000, 0x2000},
        {0x800, std::nullopt}, {0x8000, std::nullopt}, {0, std::nullopt}};
    for (const auto& [encoder, codec] : rows) EXPECT_EQ(VideoCodecCapability(encoder), codec) << encoder;
}

// A list is a count word followed by that many entries of entryWords words. Count 2 with two-word
// entries needs 1 + 2 * 2 = 5 words and fits; count 3 needs 7 and is refused. In the wrapping row
// 0x80000000 * 2 is 0 in 32 bits, which a narrow size check would let through. kCapsAny stands
// alone without entries.
TEST(FrameworkCapabilities, ListsWhoseCountExceedsTheirSizeAreRefused) {
    struct Row {
        std::vector<uint32_t> words;
        uint32_t entryWords;
        VResult result;
    };
    const std::vector<Row> rows = {
        {{2, 720, 480, 704, 480}, 2, kVOk},
        {{3, 720, 480, 704, 480}, 2, kVErrOutOfRange},
        {{0x80000000, 1}, 2, kVErrOutOfRange}, // a count whose size wraps in 32 bits
        {{kCapsAny}, 2, kVOk},
        {{0}, 1, kVOk},
        {{1, 48000}, 1, kVOk},
        {{2, 48000}, 1, kVErrOutOfRange},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes(row.words.size() * 4);
        std::memcpy(bytes.data(), row.words.data(), bytes.size());
        EXPECT_EQ(CheckCapabilityList(bytes.data(), uint32_t(bytes.size()), row.entryWords), row.result)
            << row.words[0];
    }
    const uint32_t two = 2;
    // Three bytes cannot hold even the 4-byte count.
    EXPECT_EQ(CheckCapabilityList(&two, 3, 1), kVErrOutOfRange);
    EXPECT_EQ(CheckCapabilityList(nullptr, 8, 1), kVErrNullPointer);
}

// Without a frequency the chunk is 1, not 0; 48000 gives 48000 / 10 = 4800. A size set explicitly
// wins over the derived one.
TEST(FrameworkInputProps, AudioChunkDefaultsToATenthOfASecond) {
    CInputProps props;
    EXPECT_EQ(props.GetAudioChunkSize(), 1u);
    props.SetAudioFrequency(48000);
    EXPECT_EQ(props.GetAudioChunkSize(), 4800u);
    props.SetAudioChunkSize(1152);
    EXPECT_EQ(props.GetAudioChunkSize(), 1152u);
}

// Shared log of both handlers; clear it before each notification whose calls are compared.
std::vector<std::string> g_calls;
VResult FirstHandler(IVProperty*, IVProperty*, IVPropertyChangeSink*, void* context, uint32_t mode) {
    // Reads the context as a zero-terminated string, so this handler must be registered with one.
    g_calls.push_back("first " + std::to_string(mode) + " " + static_cast<const char*>(context));
    return kVOk;
}
VResult FailingHandler(IVProperty*, IVProperty*, IVPropertyChangeSink*, void*, uint32_t mode) {
    g_calls.push_back("failing " + std::to_string(mode));
    return kVErrOutOfRange;
}

TEST(FrameworkDependencies, HandlersRunByKeyAndHandlesAreNeverReused) {
    IVDependencyRegistry* registry = CreateDependencyRegistry();
    ASSERT_NE(registry, nullptr);
    char context[] = "ctx";
    uint32_t a = 0, b = 0, c = 0;
    ASSERT_EQ(registry->Register(406, &FirstHandler, context, &a), kVOk);
    ASSERT_EQ(registry->Register(32, &FirstHandler, context, &b), kVOk);
    ASSERT_EQ(registry->Register(406, &FailingHandler, nullptr, &c), kVOk);
    EXPECT_EQ(std::vector<uint32_t>({a, b, c}), std::vector<uint32_t>({1, 2, 3}));
    g_calls.clear();
    // Both handlers of key 406 run in order of registration, the one of key 32 does not, and the
    // failure is what the caller gets.
    EXPECT_EQ(registry->NotifyChange(406, nullptr, nullptr, nullptr, 2), kVErrOutOfRange);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first 2 ctx", "failing 2"}));
    EXPECT_EQ(registry->Unregister(a), kVOk);
    EXPECT_EQ(registry->Unregister(a), kVErrNotFound);
    uint32_t d = 0;
    ASSERT_EQ(registry->Register(406, &FirstHandler, context, &d), kVOk);
    // Handle 1 is free again by now, yet the next one is 4, so a stale handle cannot reach a newer
    // handler.
    EXPECT_EQ(d, 4u);
    EXPECT_EQ(registry->Register(1, nullptr, nullptr, &d), kVErrNullPointer);
    g_calls.clear();
    EXPECT_EQ(registry->NotifyChange(32, nullptr, nullptr, nullptr, 0), kVOk);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first 0 ctx"}));
    void* out = nullptr;
    EXPECT_EQ(registry->QueryInterface(kIID_IVUnknown, &out), kVOk);
    // QueryInterface added a second reference, hence 1 and then 0.
    EXPECT_EQ(registry->Release(), 1u);
    EXPECT_EQ(registry->Release(), 0u);
}

} // namespace
} // namespace Tondrel
