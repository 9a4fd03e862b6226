// Tests of the rules that bend Sarnel's working record to the encoder's input capabilities, with
// the capability answers given as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "encoder/sarnel/InputRules.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/host/HostRecords.h"

namespace {

using host::OutputU32;
using host::SetOutputU32;

using sarnel_test::WorkingRecord;

TEST(SarnelInputRules, FrameRatesTakeThePreferredRateOrTheLowestOfARange) {
    const float ntsc = 29.97f, film = 23.976f;
    const struct {
        const char* name;
        uint32_t value, scale;
        const float* preferred;
        float lowest, highest;
        uint32_t wantValue, wantScale;
    } rows[] = {
        {"preferred 29.97", 25, 1, &ntsc, 0, 0, 29970, 1000},
        {"above the range", 60, 1, nullptr, 24, 30, 24000, 1000},
        {"below the range", 15, 1, nullptr, 24, 30, 24000, 1000},
        {"inside the range", 30000, 1001, nullptr, 24, 30, 30000, 1001},
        {"lowest 23.976, no 0.01 added", 60, 1, nullptr, film, 30, 23975, 1000},
        {"preferred 23.976", 60, 1, &film, 0, 0, 23976, 1000},
        {"scale 0 cannot be compared", 25, 0, nullptr, 24, 30, 24000, 1000},
    };
    for (const auto& row : rows) {
        WorkingRecord record;
        record.Rate(row.value, row.scale);
        sarnel::AdaptFrameRate(record.bytes, row.preferred, row.lowest, row.highest);
        EXPECT_EQ(OutputU32(record.bytes, 573), row.wantValue) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 577), row.wantScale) << row.name;
    }
}

TEST(SarnelInputRules, FrameSizesOutsideTheListBecomeItsFirstAndAspectCodesScaleBySize) {
    WorkingRecord record;
    record.Size(640, 480);
    sarnel::AdaptFrameSize(record.bytes, nullptr, {720, 480, 704, 480});
    EXPECT_EQ(OutputU32(record.bytes, 565), 720u);
    EXPECT_EQ(OutputU32(record.bytes, 569), 480u);
    record.Size(704, 480);
    sarnel::AdaptFrameSize(record.bytes, nullptr, {720, 480, 704, 480});
    EXPECT_EQ(OutputU32(record.bytes, 565), 704u);
    const uint32_t preferred[2] = {352, 240};
    sarnel::AdaptFrameSize(record.bytes, preferred, {720, 480});
    EXPECT_EQ(OutputU32(record.bytes, 565), 352u);
    EXPECT_EQ(OutputU32(record.bytes, 569), 240u);

    record.Size(720, 480);
    sarnel::ApplyAspectCode(record.bytes, 3);
    EXPECT_EQ(OutputU32(record.bytes, 613), 7680u);
    EXPECT_EQ(OutputU32(record.bytes, 617), 6480u);
    sarnel::ApplyAspectCode(record.bytes, 5); // unknown: left alone
    EXPECT_EQ(OutputU32(record.bytes, 613), 7680u);
}

TEST(SarnelInputRules, ChannelLayoutsFitTheEncodersMasksWithoutUpmixing) {
    const uint32_t mono = 4, stereo = 3;
    const struct {
        const char* name;
        uint32_t layout;
        const uint32_t* preferred;
        std::vector<uint32_t> masks;
        Tondrel::VResult result;
        uint32_t wantLayout;
        int32_t message;
    } rows[] = {
        {"stereo against 63, 4", 2, nullptr, {63, 4}, 0, 1, 0},
        {"mono against 3", 1, nullptr, {3}, 0x40000001, 1, 11007},
        {"stereo against 63 only", 2, nullptr, {63}, 0x40000001, 2, 11007},
        {"unknown masks", 2, nullptr, {7, 9}, 0x40000001, 2, 11008},
        {"own mask listed", 3, nullptr, {3, 63}, 0, 3, 0},
        {"5.1 against 3", 3, nullptr, {3}, 0, 2, 0},
        {"empty list", 2, nullptr, {}, 0, 2, 0},
        {"preferred mono", 3, &mono, {}, 0, 1, 0},
        {"preferred stereo on mono: the list decides", 1, &stereo, {4}, 0, 1, 0},
    };
    for (const auto& row : rows) {
        WorkingRecord record;
        SetOutputU32(record.bytes, 601, row.layout);
        int32_t message = -1;
        EXPECT_EQ(sarnel::AdaptChannelLayout(record.bytes, row.preferred, row.masks, &message), row.result)
            << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 601), row.wantLayout) << row.name;
        EXPECT_EQ(message, row.message) << row.name;
    }
}

TEST(SarnelInputRules, SampleRatesTypesInterleavingAndChunks) {
    WorkingRecord record;
    record.SampleRate(22050);
    sarnel::AdaptSampleRate(record.bytes, nullptr, {32000, 44100, 48000});
    EXPECT_EQ(record.SampleRate(), 48000.0);
    record.SampleRate(44100);
    sarnel::AdaptSampleRate(record.bytes, nullptr, {32000, 44100, 48000});
    EXPECT_EQ(record.SampleRate(), 44100.0);
    sarnel::AdaptSampleRate(record.bytes, nullptr, {}); // no entry to take: the rate stays
    EXPECT_EQ(record.SampleRate(), 44100.0);
    const uint32_t preferredRate = 32000;
    sarnel::AdaptSampleRate(record.bytes, &preferredRate, {48000});
    EXPECT_EQ(record.SampleRate(), 32000.0);

    const struct {
        uint32_t type;
        const uint32_t* preferred;
        uint32_t flags;
        Tondrel::VResult result;
        uint32_t want;
    } types[] = {
        {3, nullptr, 2 | 16, 0, 3}, {4, nullptr, 2 | 16, 0, 5},     {6, nullptr, 8, 0, 4},
        {3, nullptr, 1, 0, 1},      {3, nullptr, 4, 0xc0080003, 3},
    };
    for (const auto& row : types) {
        SetOutputU32(record.bytes, 597, row.type);
        EXPECT_EQ(sarnel::AdaptSampleType(record.bytes, row.preferred, row.flags), row.result) << row.type;
        EXPECT_EQ(OutputU32(record.bytes, 597), row.want) << row.type << " " << row.flags;
    }
    const uint32_t eight = 8;
    EXPECT_EQ(sarnel::AdaptSampleType(record.bytes, &eight, 0), 0u);
    EXPECT_EQ(OutputU32(record.bytes, 597), 4u);

    const uint32_t planes = 2;
    SetOutputU32(record.bytes, 609, 1);
    sarnel::AdaptInterleaving(record.bytes, &planes, 1);
    EXPECT_EQ(OutputU32(record.bytes, 609), 0u);
    sarnel::AdaptInterleaving(record.bytes, nullptr, 1);
    EXPECT_EQ(OutputU32(record.bytes, 609), 1u);
    sarnel::AdaptInterleaving(record.bytes, nullptr, 0);
    EXPECT_EQ(OutputU32(record.bytes, 609), 1u);

    sarnel::AdaptChunk(record.bytes, 1152);
    sarnel::AdaptChunk(record.bytes, 0x40000000);
    sarnel::AdaptChunk(record.bytes, 0);
    EXPECT_EQ(OutputU32(record.bytes, 605), 1152u);
}

TEST(SarnelInputRules, ListsWhoseCountExceedsTheirWordsAreRefused) {
    const uint32_t whole[] = {2, 720, 480};
    EXPECT_EQ(sarnel::ListEntries(whole, 3), (std::vector<uint32_t>{720, 480}));
    EXPECT_FALSE(sarnel::ListEntries(whole, 2).has_value());
    const uint32_t huge[] = {0xFFFFFFFF, 1};
    EXPECT_FALSE(sarnel::ListEntries(huge, 2).has_value());
    EXPECT_FALSE(sarnel::ListEntries(whole, 0).has_value());
    const uint32_t empty[] = {0};
    EXPECT_EQ(sarnel::ListEntries(empty, 1), std::vector<uint32_t>{});
}

} // namespace
