// Tests of the VOBU search information: targets within a cell by time and by video, the limit of the
// backward search, and the values of the navigation pack with their video bits and sector distances.
#include "dvd/planning/VobuSearch.h"

#include <gtest/gtest.h>

#include <set>

#include "dvd/build/BlockLists.h"

namespace {

constexpr int64_t kVSHalfSecond = 13500000;

// A domain of one VOB whose first cell has `count` VOBUs of `length` ticks, 4 sectors each from sector
// 1000; the VOBUs of `withoutVideo` have no video.
struct VSDomain {
    VSDomain(std::size_t count, int64_t length, const std::set<std::size_t>& withoutVideo = {}) {
        CVNode& vob = vobs.AppendBlock().AppendVNode();
        cell = &vob.AppendCell();
        cell->ID = 1;
        for (std::size_t k = 0; k < count; ++k) {
            CVobuNode& vobu = cell->AppendVOBU();
            vobu.StartTime = int64_t(k) * length;
            vobu.PlayTime = length;
            vobu.VidPlayTime = withoutVideo.count(k) != 0 ? 0 : length;
            vobu.LBNumber = 1000 + 4 * uint32_t(k);
        }
        cell->PlayTime = int64_t(count) * length;
        ComputeSearchIndices(vobs);
    }
    const CVobuNode& VOBU(std::size_t k) const { return cell->VOBUs()[k]; }
    SearchInformation Values(std::size_t k) const {
        SearchInformation values{};
        EXPECT_EQ(ComputeSearchInformation(VOBU(k), values), 1000 + 4 * uint32_t(k));
        return values;
    }

    VOBSNode vobs;
    CCellNode* cell;
};

} // namespace

TEST(VobuSearch, CellOfOneVOBUHasNoTargets) {
    VSDomain d(1, kVSHalfSecond);
    for (std::size_t k = 0; k < kVobuSearchSteps; ++k)
        EXPECT_EQ(d.VOBU(0).SearchIndex(k), kNoSearchIndex) << k;
    const SearchInformation values = d.Values(0);
    EXPECT_EQ(values[0], 0xBFFFFFFFu);
    EXPECT_EQ(values[41], 0xBFFFFFFFu);
    for (std::size_t k = 1; k <= 40; ++k) EXPECT_EQ(values[k], 0x3FFFFFFFu) << k;
}

TEST(VobuSearch, HalfSecondVOBUsStepByTheirTimes) {
    VSDomain d(300, kVSHalfSecond);
    const struct {
        std::size_t vobu;
        std::size_t entry;
        uint16_t target;
    } rows[] = {
        {10, 19, 11},     {10, 18, 12},   {10, 1, 250},   {10, 2, 130},    {10, 4, 30},     {10, 5, 25},
        {10, 6, 24},      {10, 20, 11},   {10, 21, 9},    {10, 22, 9},     {10, 23, 8},     {10, 31, 0},
        {10, 32, 0xFFFF}, {10, 0, 11},    {10, 41, 9},    {60, 1, 0xFFFF}, {59, 1, 299},    {299, 20, 0xFFFF},
        {299, 40, 59},    {299, 39, 179}, {299, 38, 239}, {299, 37, 279},  {0, 21, 0xFFFF},
    };
    for (const auto& row : rows)
        EXPECT_EQ(d.VOBU(row.vobu).SearchIndex(row.entry), row.target) << row.vobu << " " << row.entry;
}

TEST(VobuSearch, BackwardSearchStartsAtMost310VOBUsBack) {
    // Quarter-second VOBUs: 120 s back is 480 VOBUs, beyond the search; 60 s back (240) is found, and
    // forward targets are not limited.
    VSDomain d(700, kVSHalfSecond / 2);
    EXPECT_EQ(d.VOBU(600).SearchIndex(40), kNoSearchIndex);
    EXPECT_EQ(d.VOBU(600).SearchIndex(39), 360);
    EXPECT_EQ(d.VOBU(100).SearchIndex(1), 580);
    // No target 120 s back, but video beyond the 60-s target: bit 30 alone.
    EXPECT_EQ(d.Values(600)[40], 0x7FFFFFFFu);
}

TEST(VobuSearch, ValuesCarryAbsoluteDistancesAndVideoBits) {
    // VOBUs 16 to 19 have no video: they sit between the 7.5-s and 10-s targets of VOBU 0.
    VSDomain d(300, kVSHalfSecond, {16, 17, 18, 19});
    const SearchInformation first = d.Values(0);
    const struct {
        std::size_t entry;
        uint32_t value;
    } rows[] = {
        {0, 0x80000004},  // next video VOBU: 1, 4 sectors on
        {1, 0xC00003C0},  // 120 s: VOBU 240, video between 60 s and 120 s
        {2, 0xC00001E0},  // 60 s: VOBU 120
        {3, 0xC00000F0},  // 30 s: VOBU 60
        {4, 0x80000050},  // 10 s: VOBU 20, no video after 7.5 s's VOBU 15
        {5, 0x8000003C},  // 7.5 s: VOBU 15
        {6, 0x80000038},  // 7.0 s: VOBU 14
        {19, 0x80000004}, // 0.5 s: VOBU 1
        {20, 0x80000004}, {21, 0x3FFFFFFF}, {22, 0x3FFFFFFF}, {40, 0x3FFFFFFF}, {41, 0xBFFFFFFF},
    };
    for (const auto& row : rows) EXPECT_EQ(first[row.entry], row.value) << row.entry;

    // Targets without video: the distance alone; the video entries skip them.
    const SearchInformation before = d.Values(15);
    EXPECT_EQ(before[19], 4u);
    EXPECT_EQ(before[20], 4u);
    EXPECT_EQ(before[0], 0x80000014u);
    const SearchInformation after = d.Values(20);
    EXPECT_EQ(after[22], 4u);
    EXPECT_EQ(after[41], 0x80000014u);

    // Backward: positive distances; bit 30 on 10 s back only with video after the 10-s target.
    const SearchInformation last = d.Values(299);
    EXPECT_EQ(last[36], 0x8000003Cu); // 7.5 s back: VOBU 284
    EXPECT_EQ(last[37], 0xC0000050u); // 10 s back: VOBU 279, video in 280 to 283
    EXPECT_EQ(last[40], 0xC00003C0u); // 120 s back: VOBU 59
    const SearchInformation near = d.Values(35);
    EXPECT_EQ(near[37], 0x80000050u); // VOBU 15; 16 to 19 before the 7.5-s target 20 have no video
}

TEST(VobuSearch, VOBUInNoCellHasNoTargets) {
    CVobuNode vobu;
    vobu.LBNumber = 77;
    for (std::size_t k = 0; k < kVobuSearchSteps; ++k) vobu.SetSearchIndex(k, 3);
    SearchInformation values{};
    EXPECT_EQ(ComputeSearchInformation(vobu, values), 77u);
    EXPECT_EQ(values[0], 0xBFFFFFFFu);
    EXPECT_EQ(values[10], 0x3FFFFFFFu);
}
