// Tests of the stabiliser report: its recency caches, the stored state against bytes worked from the
// stream's tables, a round trip, the refusals and the cut-off state, and the text.
#include "video/stabiliser/StabiliserReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <vector>

namespace stabiliser {
namespace {

using Bytes = std::vector<uint8_t>;

StabiliserReport SmallReport() {
    StabiliserReport report;
    report.clip = {0, 29, 100, 2500, {}};
    StabiliserThumbnail cells;
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(3 * i);
    report.clip.Remember(12, cells);
    report.fresh = false;
    auto points = std::make_unique<zkl_feature_points>(300);
    points->points.push_back({1.5f, -2.0f});
    points->n = 1;
    report.points.Insert(100000, std::move(points));
    report.pairs.SetCapacity(3);
    report.pairs.Insert(100000, PairMotion{1.0f, 0.0f, 0.5f, -2.0f});
    report.video.width = 720;
    report.video.height = 576;
    report.video.field_selection = 2;
    report.video.pixel_aspect = 1.5f;
    report.settings.smoothness = 0.5f;
    report.settings.maxCrop = 0.25f;
    report.framesProcessed = 3;
    report.cropConstraintCount = 1;
    report.processingTime = 10;
    report.getFrameTime = 4;
    report.minifyTime = 2;
    report.failures.push_back(100005);
    return report;
}

Bytes Written(const StabiliserReport& report) {
    Bytes buffer(StateSize(report.pairs.Capacity()));
    vsl_b_ostream os(buffer.data(), buffer.size());
    WriteReport(os, report);
    EXPECT_TRUE(os.good());
    buffer.resize(os.size());
    return buffer;
}

TEST(StabiliserCache, KeepsTheMostRecentlyUsedEntries) {
    StabiliserCache<int32_t, int> cache;
    cache.SetCapacity(2);
    cache.Insert(1, 10);
    cache.Insert(2, 20);
    EXPECT_TRUE(cache.Full());
    ASSERT_NE(cache.Get(1), nullptr); // 1 is now the most recent
    cache.Insert(3, 30);              // evicts 2
    EXPECT_FALSE(cache.Contains(2));
    EXPECT_EQ(*cache.Get(1), 10);
    EXPECT_EQ(*cache.Get(3), 30);
    std::vector<int32_t> order;
    cache.ForEachOldestFirst([&](int32_t key, int) { order.push_back(key); });
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3}));
    StabiliserCache<int32_t, int> none; // capacity 0 keeps nothing
    none.Insert(1, 1);
    EXPECT_EQ(none.Count(), 0u);
    // A smaller capacity keeps the most recent entries; dropping by key takes those asked for.
    for (int32_t key = 4; key <= 8; ++key) {
        cache.SetCapacity(8);
        cache.Insert(key, key * 10);
    }
    cache.SetCapacity(4);
    order.clear();
    cache.ForEachOldestFirst([&](int32_t key, int) { order.push_back(key); });
    EXPECT_EQ(order, (std::vector<int32_t>{5, 6, 7, 8}));
    cache.EraseIf([](int32_t key, int value) { return key % 2 == 0 && value > 0; });
    order.clear();
    cache.ForEachOldestFirst([&](int32_t key, int) { order.push_back(key); });
    EXPECT_EQ(order, (std::vector<int32_t>{5, 7}));
    EXPECT_FALSE(cache.Contains(6));
}

TEST(StabiliserReportState, TheStoredBytesFollowTheStreamTables) {
    Bytes expected{
        0x01, 0x00, 0x4E, 0x2C, 0x2B, 0x47, // stream header
        0x84,                               // clip identity: version 2
        0x80, 0xBA,                         // frames 0 to 29 (folded)
        0x48, 0x81, 0x44, 0x93,             // time step 100 (folded), scale 2500
        0x82, 0x98,                         // one seen frame: frame 12 (folded 24)
    };
    for (int i = 0; i < 64; ++i) expected.push_back(uint8_t(3 * i)); // its cells, rows from the top
    const Bytes rest{
        0x00,                                           // fresh: false
        0x84, 0x82,                                     // points cache: capacity 2, one entry
        0x40, 0x1A, 0x8C,                               // id 100000 (folded 200000)
        0x01, 0x2C, 0x82, 0x81,                         // present; max_size 300, n 1
        0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, // x 1.5, y -2.0
        0x84, 0x80,                                     // patches cache: capacity 2, empty
        0x86, 0x82,                                     // pair cache: capacity 3, one entry
        0x40, 0x1A, 0x8C,                               // id 100000
        0x84, 0x88, 0x01,                               // fixed vector: version 2, length 4, present
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x50,
        0x85, 0x40, 0x84, 0x00, 0x80, 0x84,                   // 720 x 576, progressive, field
                                                              // order 0, selection 2
        0x00, 0x00, 0xC0, 0x3F,                               // pixel aspect 1.5
        0x00, 0x00, 0x00, 0x3F, 0x01, 0x00, 0x00, 0x80, 0x3E, // smoothness 0.5, zoom on, max crop 0.25
        0x86, 0x82, 0x94, 0x88, 0x84,                         // frames 3, crops 1, times 10, 4, 2
        0x00,                                                 // report flag
        0x82, 0x82, 0x25, 0x0D, 0x86,                         // failures: version 1, one id, 100005
        0x82, 0x80,                                           // cuts: version 1, none
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Written(SmallReport()), expected);
}

TEST(StabiliserReportState, AReadReportWritesTheSameBytes) {
    const Bytes bytes = Written(SmallReport());
    vsl_b_istream is(bytes.data(), bytes.size());
    StabiliserReport read;
    ASSERT_TRUE(ReadReport(is, read));
    EXPECT_EQ(Written(read), bytes);
    ASSERT_NE(read.pairs.Get(100000), nullptr);
    EXPECT_EQ((*read.pairs.Get(100000))[2], 0.5f);
}

TEST(StabiliserReportState, RefusedAndCutStates) {
    Bytes bytes = Written(SmallReport());
    constexpr size_t kClip = 73; // the clip identity's bytes after the header
    // A state without the clip identity (the fields from "fresh" on right after the header) is refused.
    Bytes bare = bytes;
    bare.erase(bare.begin() + 6, bare.begin() + 6 + kClip);
    vsl_b_istream old(bare.data(), bare.size());
    StabiliserReport read;
    EXPECT_FALSE(ReadReport(old, read));
    EXPECT_TRUE(read.fresh);
    EXPECT_EQ(read.pairs.Count(), 0u);
    // A points capacity other than 2 is refused whole: a fresh report.
    Bytes other = bytes;
    other[kClip + 7] = 0x86;
    vsl_b_istream refused(other.data(), other.size());
    EXPECT_FALSE(ReadReport(refused, read));
    EXPECT_TRUE(read.fresh);
    EXPECT_EQ(read.points.Count(), 0u);
    // More looks than a state keeps (17) are refused.
    StabiliserReport looks = SmallReport();
    for (int32_t frame = 0; frame < 17; ++frame) looks.clip.seen.push_back({frame, {}});
    Bytes lookBytes = Written(looks);
    ASSERT_EQ(lookBytes[6 + 7], 0xA0); // the count 16 the writer keeps to (folded 32)
    lookBytes[6 + 7] = 0xA2;           // 17
    lookBytes.insert(lookBytes.begin() + 6 + 8, 65, 0x80);
    vsl_b_istream tooManyLooks(lookBytes.data(), lookBytes.size());
    EXPECT_FALSE(ReadReport(tooManyLooks, read));
    EXPECT_TRUE(read.fresh);
    // A pair capacity above 1000 (2001 folded: 4002 = A2 9F) is refused too.
    StabiliserReport many = SmallReport();
    many.pairs.SetCapacity(1001);
    const Bytes manyBytes = Written(many);
    vsl_b_istream tooMany(manyBytes.data(), manyBytes.size());
    EXPECT_FALSE(ReadReport(tooMany, read));
    EXPECT_TRUE(read.fresh);
    // A state cut short keeps what was read before the cut.
    const Bytes cut(bytes.begin(), bytes.begin() + kClip + 40);
    vsl_b_istream shortStream(cut.data(), cut.size());
    EXPECT_FALSE(ReadReport(shortStream, read));
    EXPECT_FALSE(read.fresh);
    EXPECT_EQ(read.points.Count(), 1u);
    EXPECT_EQ(read.pairs.Count(), 0u);
    // An unknown fixed-vector version fails the stream, keeping the caches read before it.
    Bytes version = bytes;
    version[kClip + 31] = 0x86; // version 3
    vsl_b_istream unknown(version.data(), version.size());
    EXPECT_FALSE(ReadReport(unknown, read));
    EXPECT_EQ(read.points.Count(), 1u);
}

TEST(StabiliserReportState, ValuesNoAnalysisGivesAreDroppedOnReading) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    StabiliserReport report = SmallReport();
    report.pairs.SetCapacity(8);
    const std::vector<std::pair<PairMotion, bool>> motions{
        {{1, 0, 0.5f, -2}, true},
        {{nan, 0, 0, 0}, false},
        {{1, 0, 0, 4.5f}, false},
        {{0.4f, 0, 0, 0}, false},
        {{0, 2.0f, 0, 0}, true},
        {{1, 0, -4, 4}, true},
        {{1, 0, std::numeric_limits<float>::infinity(), 0}, false},
        {{2.1f, 0, 0, 0}, false}};
    for (size_t i = 0; i < motions.size(); ++i) report.pairs.Insert(int32_t(100000 + i), motions[i].first);
    auto unknown = std::make_unique<zkl_feature_points>(300);
    unknown->points = {{0.1f, 0.2f}, {nan, 0}};
    unknown->n = 2;
    report.points.Insert(100001, std::move(unknown));
    report.processingTime = -5;
    report.minifyTime = -1;
    const Bytes bytes = Written(report);
    vsl_b_istream is(bytes.data(), bytes.size());
    StabiliserReport read;
    ASSERT_TRUE(ReadReport(is, read));
    for (size_t i = 0; i < motions.size(); ++i)
        EXPECT_EQ(read.pairs.Contains(int32_t(100000 + i)), motions[i].second) << i;
    EXPECT_TRUE(read.points.Contains(100000));
    EXPECT_FALSE(read.points.Contains(100001));
    EXPECT_EQ(read.processingTime, 0);
    EXPECT_EQ(read.minifyTime, 0);
    EXPECT_EQ(read.getFrameTime, 4);
    // Absent sets (null pointers) are no sets: a frame kept without points or without patches is
    // detected again.
    StabiliserReport absent = SmallReport();
    absent.points.Insert(100001, nullptr);
    absent.patches.Insert(100000, nullptr);
    absent.patches.Insert(100001, std::make_unique<zkl_feature_patches>(500, 7));
    const Bytes absentBytes = Written(absent);
    vsl_b_istream withAbsent(absentBytes.data(), absentBytes.size());
    ASSERT_TRUE(ReadReport(withAbsent, read));
    EXPECT_TRUE(read.points.Contains(100000));
    EXPECT_FALSE(read.points.Contains(100001));
    EXPECT_FALSE(read.patches.Contains(100000));
    EXPECT_TRUE(read.patches.Contains(100001));
    // A second look of one frame is dropped, the first kept.
    StabiliserReport twice = SmallReport();
    twice.clip.seen.push_back({12, {}});
    const Bytes twiceBytes = Written(twice);
    vsl_b_istream withTwice(twiceBytes.data(), twiceBytes.size());
    ASSERT_TRUE(ReadReport(withTwice, read));
    ASSERT_EQ(read.clip.seen.size(), 1u);
    EXPECT_EQ(read.clip.seen[0].cells[1], 3);
    // A set of more points than a frame's analysis keeps is dropped too.
    StabiliserReport many;
    auto crowd = std::make_unique<zkl_feature_points>(600);
    crowd->points.assign(501, zkl_point(0.0f, 0.0f));
    crowd->n = 501;
    many.points.Insert(100000, std::move(crowd));
    const Bytes manyBytes = Written(many);
    vsl_b_istream crowded(manyBytes.data(), manyBytes.size());
    ASSERT_TRUE(ReadReport(crowded, read));
    EXPECT_EQ(read.points.Count(), 0u);
}

TEST(StabiliserReportState, TheFullestStateFitsTheBytesReservedForIt) {
    // The most a state of the most pairs holds, in a clip of up to 900,000 frames (ten hours at 25 frames
    // a second): every pair a failure, two full feature sets, every look kept and the largest counters.
    // It fits StateSize(1000), so it is never cut.
    constexpr int32_t kLastFrame = 899999;
    constexpr int64_t kLastId = kLastFrame + 100000;
    StabiliserReport report;
    report.clip = {0, kLastFrame, 2147483647, 4294967295u, {}};
    for (int32_t frame = 0; frame < int32_t(kMostSeenFrames); ++frame)
        report.clip.Remember(kLastFrame - frame, StabiliserThumbnail{});
    report.fresh = false;
    for (const int64_t id : {kLastId - 1, kLastId}) {
        auto points = std::make_unique<zkl_feature_points>(kMostStoredFeatures);
        points->points.assign(kMostStoredFeatures, zkl_point(0.5f, 0.25f));
        points->n = kMostStoredFeatures;
        report.points.Insert(id, std::move(points));
        auto patches = std::make_unique<zkl_feature_patches>(kMostStoredFeatures, 7);
        patches->n = kMostStoredFeatures;
        std::fill(patches->data.get(), patches->data.get() + kMostStoredFeatures * 49, uint8_t(7));
        report.patches.Insert(id, std::move(patches));
    }
    report.pairs.SetCapacity(kMostStoredPairs);
    for (uint32_t i = 0; i < kMostStoredPairs; ++i) {
        const int64_t id = kLastId - int64_t(i);
        report.pairs.Insert(id, PairMotion{1.5f, -0.5f, 3.5f, -3.5f});
        report.failures.push_back(id);
    }
    for (int32_t* value : {&report.framesProcessed, &report.cropConstraintCount, &report.processingTime,
                           &report.getFrameTime, &report.minifyTime})
        *value = std::numeric_limits<int32_t>::max();
    Bytes buffer(StateSize(kMostStoredPairs));
    vsl_b_ostream os(buffer.data(), buffer.size());
    WriteReport(os, report);
    EXPECT_TRUE(os.good());
    EXPECT_LE(os.size(), buffer.size());
}

TEST(StabiliserReportText, LinesAsTheReportPrintsThem) {
    std::ostringstream text;
    WriteReportText(text, SmallReport());
    EXPECT_EQ(text.str(),
              "Quellin Scalmor report :\n"
              "  supplied video was 720x576 non-interlaced\n"
              "  smoothing window = 51 frames, zoom-to-fill = on, max crop = 0.25 (180x144 pixels)\n"
              "  3 frames were processed, 1 of which exercised the cropping constraint\n"
              "  total time spent processing = 10 msec (4 in get_frame = 40%) (2 in minify    = 20%) "
              "(3.33333 msec per frame)\n"
              "  tracking failed at frames 5 \n"
              "  no cuts were detected\n");
    StabiliserReport empty;
    empty.video.interlaced = true;
    empty.video.field_order = 1;
    empty.video.field_selection = 1; // equal to the field order: the top field first
    std::ostringstream none;
    WriteReportText(none, empty);
    EXPECT_NE(none.str().find("interlaced with top field temporally first (NTSC)"), std::string::npos)
        << none.str();
    // Nothing processed: the shares and the time per field are 0, not a division by zero.
    EXPECT_NE(none.str().find("= 0%) (0 in minify    = 0%) (0 msec per field)"), std::string::npos)
        << none.str();
    EXPECT_NE(none.str().find("  there were no tracking failures\n"), std::string::npos);
}

} // namespace
} // namespace stabiliser
