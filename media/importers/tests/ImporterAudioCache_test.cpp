// Tests of the importers' audio window: every stored format's conversion against values worked out from
// its definition, position resolution for random and sequential sources, the three ways of copying out,
// windows the source fills short, refused sizes, and channel maps of extensible channel masks.
#include "media/importers/shared/ImporterAudioCache.h"

#include "outside/host/ImporterRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <vector>

namespace media {
namespace {

// A source that hands out the bytes it was given, as many frames as it holds.
struct Source {
    std::vector<uint8_t> bytes;
    int32_t frameBytes = 0;
    int32_t answer = 0;
    int32_t lowerTo = -1; // when 0 or more, the window frames it leaves
    int32_t calls = 0;
};

int32_t Read(void* data, ImporterAudioCache*, int64_t first, int32_t frames, uint8_t* raw,
             int32_t* windowFrames) {
    auto& source = *static_cast<Source*>(data);
    ++source.calls;
    if (source.answer != 0) return source.answer;
    const size_t at = size_t(first) * size_t(source.frameBytes);
    const size_t want = size_t(frames) * size_t(source.frameBytes);
    const size_t have = at < source.bytes.size() ? std::min(want, source.bytes.size() - at) : 0;
    std::memcpy(raw, source.bytes.data() + at, have);
    std::memset(raw + have, 0, want - have);
    if (source.lowerTo >= 0) *windowFrames = source.lowerTo;
    return 0;
}

struct FormatRow {
    int32_t format;
    int32_t bytesPerSample;
    std::vector<uint8_t> stored; // one sample
    float value;
};

TEST(ImporterAudioCache, ConvertsEveryStoredFormat) {
    const float big = 1.5f;
    uint8_t littleFloat[4];
    std::memcpy(littleFloat, &big, 4);
    const double half = -0.25;
    uint8_t littleDouble[8];
    std::memcpy(littleDouble, &half, 8);
    const std::vector<FormatRow> rows = {
        {ImporterAudioCache::kSigned8, 1, {0x80}, -1.0f},
        {ImporterAudioCache::kSigned8, 1, {0x40}, 0.5f},
        {ImporterAudioCache::kUnsigned8, 1, {128}, 0.0f},
        {ImporterAudioCache::kUnsigned8, 1, {0}, -1.0f},
        {ImporterAudioCache::kSigned16, 2, {0x00, 0x80}, -1.0f},
        {ImporterAudioCache::kSigned16, 2, {0x00, 0x40}, 0.5f},
        {ImporterAudioCache::kSigned24, 3, {0x00, 0x00, 0xC0}, -0.5f},
        {ImporterAudioCache::kSigned24, 3, {0x01, 0x00, 0x00}, 1.0f / 8388608.0f},
        {ImporterAudioCache::kSigned32, 4, {0x00, 0x00, 0x00, 0x80}, -1.0f},
        {ImporterAudioCache::kFloat32, 4, {littleFloat, littleFloat + 4}, 1.5f},
        {ImporterAudioCache::kFloat64, 8, {littleDouble, littleDouble + 8}, -0.25f},
        {ImporterAudioCache::kSigned16BigEndian, 2, {0x80, 0x00}, -1.0f},
        {ImporterAudioCache::kSigned24BigEndian, 3, {0x40, 0x00, 0x00}, 0.5f},
        {ImporterAudioCache::kSigned32BigEndian, 4, {0xC0, 0x00, 0x00, 0x00}, -0.5f},
        {ImporterAudioCache::kFloat32BigEndian,
         4,
         {littleFloat[3], littleFloat[2], littleFloat[1], littleFloat[0]},
         1.5f},
    };
    for (const FormatRow& row : rows) {
        ImporterAudioCache cache;
        cache.SetChannels(1);
        cache.bytesPerSample = row.bytesPerSample;
        cache.format = row.format;
        cache.totalFrames = 1;
        ASSERT_EQ(cache.SetBufferSize(row.bytesPerSample * 4), 0);
        Source source{row.stored, row.bytesPerSample};
        cache.readCallback = &Read;
        ASSERT_EQ(cache.Fill(0, &source), 0) << row.format;
        EXPECT_EQ(cache.sampleWindow[0], row.value) << "format " << row.format;
        if (row.format == ImporterAudioCache::kFloat32BigEndian) { // swapped in the raw buffer too
            EXPECT_EQ(std::memcmp(cache.rawBuffer.data(), littleFloat, 4), 0);
        }
    }
    // Another code leaves the window as it was.
    ImporterAudioCache cache;
    cache.SetChannels(1);
    cache.format = 12;
    ASSERT_EQ(cache.SetBufferSize(8), 0);
    cache.sampleWindow[0] = 0.75f;
    Source source{{1, 2, 3, 4}, 2};
    cache.readCallback = &Read;
    ASSERT_EQ(cache.Fill(0, &source), 0);
    EXPECT_EQ(cache.sampleWindow[0], 0.75f);
}

TEST(ImporterAudioCache, SizesItsWindowOrRefusesSizesItCannotDivide) {
    ImporterAudioCache cache;
    EXPECT_EQ(cache.bytesPerSample, 2);
    EXPECT_EQ(cache.singleChannel, -1);
    EXPECT_EQ(cache.SetBufferSize(32768), host::kImportLibraryError); // no channels yet
    cache.SetChannels(7);
    EXPECT_EQ(cache.outputChannels, 6);
    EXPECT_EQ(cache.channelMap, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    cache.bytesPerSample = 0;
    EXPECT_EQ(cache.SetBufferSize(32768), host::kImportLibraryError);
    cache.bytesPerSample = 2;
    ASSERT_EQ(cache.SetBufferSize(32768), 0);
    EXPECT_EQ(cache.windowFrames, 32768 / 14);
    EXPECT_EQ(cache.sampleWindow.size(), size_t(7 * (32768 / 14)));
    EXPECT_EQ(cache.windowStart, ImporterAudioCache::kEmpty);
    EXPECT_EQ(cache.lastPosition, -1);
}

TEST(ImporterAudioCache, ResolvesPositionsOfRandomAndSequentialSources) {
    ImporterAudioCache cache;
    cache.lastPosition = 4000;
    EXPECT_EQ(cache.ResolvePosition(10000), 10000);
    EXPECT_EQ(cache.ResolvePosition(0), 0);
    EXPECT_EQ(cache.ResolvePosition(-1), 4000);
    cache.flags = ImporterAudioCache::kSequential;
    EXPECT_EQ(cache.ResolvePosition(10000), 4000);
    EXPECT_EQ(cache.ResolvePosition(-1), 4000);
    EXPECT_EQ(cache.ResolvePosition(0), 0);
    EXPECT_EQ(cache.lastPosition, 0);
    EXPECT_EQ(cache.ResolvePosition(10000), 0);
}

// A cache of `channels` 16-bit channels whose sample of channel c at frame f is c * 1000 + f.
ImporterAudioCache Counting(int32_t channels, int32_t frames, Source& source) {
    ImporterAudioCache cache;
    cache.SetChannels(channels);
    cache.format = ImporterAudioCache::kSigned16;
    cache.totalFrames = frames;
    EXPECT_EQ(cache.SetBufferSize(channels * 2 * 8), 0); // windows of 8 frames
    source.frameBytes = channels * 2;
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c) {
            const int16_t value = int16_t(c * 1000 + f);
            source.bytes.push_back(uint8_t(value));
            source.bytes.push_back(uint8_t(value >> 8));
        }
    cache.readCallback = &Read;
    return cache;
}

float Expected(int32_t channel, int64_t frame) {
    return float(channel * 1000 + frame) / 32768.0f;
}

TEST(ImporterAudioCache, CopiesOutPlainRemappedOrOneChannel) {
    Source source;
    ImporterAudioCache cache = Counting(7, 30, source);
    std::vector<std::vector<float>> out(6, std::vector<float>(20, -9.0f));
    float* buffers[6];
    for (int i = 0; i < 6; ++i) buffers[i] = out[size_t(i)].data();
    // Plain: source channel k to output k, the seventh channel dropped; windows refilled as needed.
    ASSERT_EQ(cache.Deliver(buffers, 5, 20, &source), 0);
    for (int c = 0; c < 6; ++c)
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(out[size_t(c)][size_t(i)], Expected(c, 5 + i)) << c << " " << i;
    EXPECT_EQ(cache.lastPosition, 25);
    EXPECT_EQ(source.calls, 3); // windows at 5, 13 and 21

    // Remapped: channel 0 to output 2, channel 1 writes silence into output 1, channel 2 dropped.
    cache.channelMap = {3, -2, 0, 1, 0, 0, 0};
    cache.remap = 1;
    for (auto& buffer : out) std::fill(buffer.begin(), buffer.end(), -9.0f);
    int64_t position = 21;
    int64_t remaining = 4;
    int64_t index = 2;
    cache.CopyOut(buffers, position, remaining, index);
    EXPECT_EQ(position, 25);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(out[2][2], Expected(0, 21));
    EXPECT_EQ(out[1][3], 0.0f);
    EXPECT_EQ(out[0][5], Expected(3, 24));
    EXPECT_EQ(out[4][2], -9.0f);

    // One channel into the first buffer only; before the window nothing is copied.
    cache.remap = 0;
    cache.singleChannel = 4;
    position = 22;
    remaining = 50;
    index = 0;
    cache.CopyOut(buffers, position, remaining, index);
    EXPECT_EQ(index, 7); // the window holds frames 21 to 28
    EXPECT_EQ(out[0][0], Expected(4, 22));
    position = 3;
    remaining = 5;
    cache.CopyOut(buffers, position, remaining, index);
    EXPECT_EQ(remaining, 5);
}

TEST(ImporterAudioCache, AMonoSourceGivesOneOutput) {
    Source source;
    ImporterAudioCache cache = Counting(1, 10, source);
    EXPECT_EQ(cache.outputChannels, 1);
    EXPECT_EQ(cache.HostChannels(), 1);
    std::vector<float> mono(10, -1.0f);
    float* buffers[1] = {mono.data()};
    ASSERT_EQ(cache.Deliver(buffers, 0, 10, &source), 0);
    EXPECT_EQ(mono[9], Expected(0, 9));
}

TEST(ImporterAudioCache, AWindowOfNoFramesOrAFailingReadIsAnError) {
    Source source;
    ImporterAudioCache cache = Counting(2, 10, source);
    source.lowerTo = 0;
    EXPECT_EQ(cache.Fill(0, &source), host::kImportNoAudioRead);
    EXPECT_EQ(cache.windowStart, ImporterAudioCache::kEmpty);
    source.lowerTo = 3; // the source may give fewer frames than the window holds
    ASSERT_EQ(cache.Fill(0, &source), 0);
    EXPECT_EQ(cache.windowFrames, 3);
    source.lowerTo = -1;
    source.answer = 11;
    std::vector<float> left(4);
    std::vector<float> right(4);
    float* buffers[2] = {left.data(), right.data()};
    EXPECT_EQ(cache.Deliver(buffers, 5, 4, &source), 11);
}

// A source of 16-bit mono frames whose value is the frame's position modulo 32,768; it fails after 100
// reads, so that a reader that never moves on ends instead of running for ever.
int32_t PositionCoded(void* data, ImporterAudioCache*, int64_t first, int32_t frames, uint8_t* raw,
                      int32_t*) {
    auto& calls = *static_cast<int32_t*>(data);
    if (++calls > 100) return 11;
    for (int32_t i = 0; i < frames; ++i) {
        const auto value = uint16_t((first + i) % 32768);
        raw[2 * i] = uint8_t(value);
        raw[2 * i + 1] = uint8_t(value >> 8);
    }
    return 0;
}

// A window starting at frame 2^31 - 1, the empty window's start, holds its frames: a long file read
// there is delivered (it was taken as empty and refilled without end).
TEST(ImporterAudioCache, AWindowAtTheEmptyMarksFrameIsHeld) {
    ImporterAudioCache cache;
    cache.SetChannels(1);
    cache.format = ImporterAudioCache::kSigned16;
    cache.totalFrames = int64_t(1) << 32;
    ASSERT_EQ(cache.SetBufferSize(64), 0); // 32 frames a window
    cache.readCallback = &PositionCoded;
    int32_t calls = 0;
    std::vector<float> mono(40, -9.0f);
    float* buffers[1] = {mono.data()};
    ASSERT_EQ(cache.Deliver(buffers, ImporterAudioCache::kEmpty, 40, &calls), 0);
    EXPECT_EQ(calls, 2);
    for (int64_t i = 0; i < 40; ++i)
        EXPECT_EQ(mono[size_t(i)], float((ImporterAudioCache::kEmpty + i) % 32768) / 32768.0f) << i;
    EXPECT_EQ(cache.lastPosition, ImporterAudioCache::kEmpty + 40);
}

TEST(ChannelMaskMap, SendsMaskOrderToTheHostsOrder) {
    struct Row {
        uint32_t mask;
        int32_t channels;
        std::vector<int32_t> map;
    };
    const Row rows[] = {
        // Front left, right, centre, low frequency, back left, back right: L R Ls Rs C LFE.
        {0x3F, 6, {1, 2, 5, 6, 3, 4}},
        // Stereo, and quad (front and back pairs), are in the host's order already: no map.
        {0x3, 2, {}},
        {0x33, 4, {}},
        // Two mask bits for four channels: the two channels without a bit write silence to the unfilled
        // outputs, last channel first.
        {0x3, 4, {1, 2, -4, -3}},
        // More mask bits than channels: the extra bits are ignored.
        {0x3F, 2, {}},
        {0x3F, 3, {1, 2, 5}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ChannelMaskMap(row.mask, row.channels), row.map)
            << std::hex << row.mask << " " << row.channels;
}

} // namespace
} // namespace media
