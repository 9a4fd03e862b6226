// Tests of the access-unit lists: video decoding times over hand-made GOPs, audio frames, subpicture,
// navigation and private units, iterators and byte cursors, the registry, FindByPTS and the dumps.
#include "dvd/planning/AUList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kNTSCField = 450450;
constexpr int64_t kNTSCFrame = 2 * kNTSCField;

// One picture of a hand-made stream, in decoding order.
struct HandPicture {
    uint32_t type; // 1 I, 2 P, 3 B
    int64_t pts;   // 27 MHz
    bool gopStart = false;
    // 1 is a top field, 2 a bottom field and 3 a whole frame.
    uint32_t structure = 3;
    int64_t duration = kNTSCFrame;
    bool repeat = false;
    bool topFirst = false;
};

VideoAUList MakeHandVideoList(const std::vector<HandPicture>& pictures, int64_t field = kNTSCField) {
    VideoAUList list(field);
    // Sizes count up from 1000 in decoding order, so a test can tell from a unit's size which
    // picture it has reached: 1002 is the third one added.
    uint32_t size = 1000;
    for (const HandPicture& p : pictures) {
        VideoAURecord r;
        r.size = size++;
        r.pts = p.pts;
        r.duration = p.duration;
        r.gopStart = p.gopStart ? 1 : 0;
        r.pictureType = p.type;
        r.pictureStructure = p.structure;
        r.repeatFirstField = p.repeat ? 1 : 0;
        r.topFieldFirst = p.topFirst ? 1 : 0;
        list.AddAU(r);
    }
    return list;
}

struct DecodedPicture {
    int64_t dts;
    bool still;
    bool sequenceEnd;
};

std::vector<DecodedPicture> DecodedPictures(const VideoAUList& list) {
    std::vector<DecodedPicture> out;
    for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it)
        out.push_back({it.DecodingTime(), it->IsStill(), it->HasSequenceEnd()});
    return out;
}

// An action that throws nothing gives the empty text, so comparing with "" checks for success. The
// domain and error number are checked here for all callers. Exceptions other than KV_X pass
// through and fail the test.
std::string ListErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        EXPECT_EQ(e.GetError(), -1);
        return e.what();
    }
    return "";
}

// A new list of type L in the slot (which owns it), for a test to add units to.
template <class L, class... Args> L& AddTo(std::unique_ptr<AUList>& slot, Args... args) {
    auto list = std::make_unique<L>(args...);
    // The reference is taken before ownership moves into the slot. It stays valid because the list
    // itself does not move, only the pointer to it. Since the slot already owns the list when the
    // caller adds a unit, the list can still be examined after that call throws.
    L& held = *list;
    slot = std::move(list);
    return held;
}

// Open GOP in decoding order: I(2F) B(0) B(F) P(5F) B(3F) B(4F); display from 0 to 6F.
std::vector<HandPicture> OpenGOP(int64_t base = 0) {
    const int64_t F = kNTSCFrame;
    return {{1, base + 2 * F, true}, {3, base + 0},     {3, base + F},
            {2, base + 5 * F},       {3, base + 3 * F}, {3, base + 4 * F}};
}

// Closed GOP I P P from base, display from base to base + 3F.
std::vector<HandPicture> ClosedGOP(int64_t base) {
    const int64_t F = kNTSCFrame;
    return {{1, base, true}, {2, base + F}, {2, base + 2 * F}};
}

// Takes the iterator by value, so the caller's own one stays where it is.
AUList::Iterator HandStep(AUList::Iterator it, int n) {
    while (n-- > 0) ++it;
    return it;
}

std::vector<HandPicture> Joined(std::vector<HandPicture> a, const std::vector<HandPicture>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VideoAUListTest, OpenGOPDecodesTwoFieldPeriodsBeforeTheFirstB) {
    const int64_t F = kNTSCFrame;
    VideoAUList list = MakeHandVideoList(OpenGOP());
    EXPECT_EQ(list.Count(), 6u);
    EXPECT_EQ(list.GOPCount(), 1u);
    list.ComputeDTS(6 * F);
    const std::vector<DecodedPicture> got = DecodedPictures(list);
    const int64_t expected[] = {-2 * kNTSCField, 0, F, 2 * F, 3 * F, 4 * F};
    ASSERT_EQ(got.size(), 6u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].dts, expected[i]) << i;
        EXPECT_FALSE(got[i].still);
        EXPECT_FALSE(got[i].sequenceEnd);
    }
}

TEST(VideoAUListTest, DecodingStartOfAGOPByItsFirstPictures) {
    const int64_t F = kNTSCFrame;
    // Closed GOP: two field periods before the I picture's PTS.
    VideoAUList closed = MakeHandVideoList(ClosedGOP(10 * F));
    // The VOB end equals the GOP's display end, 10F + 3F, so the GOP does not turn into stills.
    closed.ComputeDTS(13 * F);
    EXPECT_EQ(closed.Begin().DecodingTime(), 10 * F - 2 * kNTSCField);

    // A top field first counts one field period and one more is subtracted: again two.
    VideoAUList fields = MakeHandVideoList({{1, 10 * F, true, 1, kNTSCField},
                                            {2, 10 * F + kNTSCField, false, 2, kNTSCField},
                                            {2, 10 * F + 2 * kNTSCField, false, 1, kNTSCField},
                                            {2, 10 * F + 3 * kNTSCField, false, 2, kNTSCField}});
    // Four fields make two frames, so the display ends at 12F. Every field here decodes two field
    // periods before its own PTS: the second is shown at 10F plus one field and decodes at 10F
    // minus one field.
    fields.ComputeDTS(12 * F);
    const std::vector<DecodedPicture> got = DecodedPictures(fields);
    EXPECT_EQ(got[0].dts, 10 * F - 2 * kNTSCField);
    EXPECT_EQ(got[1].dts, 10 * F - kNTSCField); // the top field took one field period
    EXPECT_EQ(got[2].dts, 10 * F);
    EXPECT_EQ(got[3].dts, 10 * F + kNTSCField);
}

TEST(VideoAUListTest, TouchingGOPsShareTheClockAndGapsMakeStills) {
    const int64_t F = kNTSCFrame;
    {
        // The second GOP starts at 3F, exactly where the display of the first ends, so there is no
        // gap. The six pictures then decode from -F to 4F without a jump.
        VideoAUList touching = MakeHandVideoList(Joined(ClosedGOP(0), ClosedGOP(3 * F)));
        touching.ComputeDTS(6 * F);
        const auto got = DecodedPictures(touching);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].dts, int64_t(i) * F - F) << i; // one clock, a frame apart
            EXPECT_FALSE(got[i].still);
            EXPECT_FALSE(got[i].sequenceEnd);
        }
    }
    {
        // One field period between the GOPs' displays: the first GOP becomes stills with a sequence end
        // and the clock restarts at the second.
        VideoAUList gap = MakeHandVideoList(Joined(ClosedGOP(0), ClosedGOP(3 * F + kNTSCField)));
        gap.ComputeDTS(6 * F + kNTSCField);
        const auto got = DecodedPictures(gap);
        const DecodedPicture expected[] = {{-F, true, false},
                                           {0, true, false},
                                           {F, true, true},
                                           {3 * F + kNTSCField - F, false, false},
                                           {3 * F + kNTSCField, false, false},
                                           {4 * F + kNTSCField, false, false}};
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].dts, expected[i].dts) << i;
            EXPECT_EQ(got[i].still, expected[i].still) << i;
            EXPECT_EQ(got[i].sequenceEnd, expected[i].sequenceEnd) << i;
        }
    }
}

TEST(VideoAUListTest, LastGOPAgainstTheVOBEnd) {
    const int64_t F = kNTSCFrame;
    const struct {
        const char* what;
        // The display ends at 3F = 2,702,700. The rows move the VOB end by a single tick each way,
        // which shows that there is no tolerance: even the smallest remainder makes stills and the
        // smallest overrun is an error.
        int64_t vobEnd;
        const char* error;
        bool still;
    } rows[] = {
        {"ends exactly at the VOB end", 3 * F, "", false},
        {"one tick before the VOB end: a still GOP", 3 * F + 1, "", true},
        {"one tick past the VOB end", 3 * F - 1, "Video runs off the end of the VOB.", false},
    };
    for (const auto& row : rows) {
        VideoAUList list = MakeHandVideoList(ClosedGOP(0));
        EXPECT_EQ(ListErrorText([&] { list.ComputeDTS(row.vobEnd); }), row.error) << row.what;
        // The overrun row ends here, because after the error there are no decoding times to
        // compare.
        if (*row.error != 0) continue;
        const auto got = DecodedPictures(list);
        for (const DecodedPicture& p : got) EXPECT_EQ(p.still, row.still) << row.what;
        EXPECT_EQ(got.back().sequenceEnd, row.still) << row.what;
    }
}

TEST(VideoAUListTest, BadGOPsRaiseTheirErrors) {
    const int64_t F = kNTSCFrame;
    // The first GOP is shown until 3F, but the second starts one field earlier. The VOB end of 10F
    // lies far behind both, so only the overlap can raise the error.
    VideoAUList overlapping = MakeHandVideoList(Joined(ClosedGOP(0), ClosedGOP(3 * F - kNTSCField)));
    EXPECT_EQ(ListErrorText([&] { overlapping.ComputeDTS(10 * F); }),
              "GOP end greater than following GOP start.");

    // The P picture is shown before the I picture: its decoding time would follow its display.
    VideoAUList late = MakeHandVideoList({{1, 2 * F, true}, {2, F}});
    EXPECT_EQ(ListErrorText([&] { late.ComputeDTS(3 * F); }), "Video DTS greater than PTS.");

    VideoAUList offGrid(kNTSCField);
    VideoAURecord first;
    first.pts = 10 * F;
    first.duration = F;
    first.gopStart = 1;
    offGrid.AddAU(first);
    VideoAURecord skewed = first;
    // One tick after the next frame point, so it falls between field boundaries. The count checked
    // below shows that the refused picture was not partly added.
    skewed.pts = 11 * F + 1;
    EXPECT_EQ(ListErrorText([&] { offGrid.AddAU(skewed); }),
              "TimeGrid::AddGridPointFill -- Time not on field boundary.");
    EXPECT_EQ(offGrid.Count(), 1u);

    VideoAUList empty(kNTSCField);
    // A list without pictures accepts the call, even with a VOB end of 0, and raises no error.
    empty.ComputeDTS(0);
    EXPECT_TRUE(empty.Begin() == empty.End());
}

TEST(VideoAUListTest, DoubleFrameRatePicturesCountHalfTheirFields) {
    // 20 ms at 27 MHz. With pictures of 20 ms, one grid period is a whole picture, that is two
    // fields of the stream's own rate. Four such fields therefore make 2 periods, and three would
    // make 1.5, which the grid cannot express.
    constexpr int64_t kPALField = 540000;
    // Progressive, 20 ms pictures: a B frame with repeat_first_field and no top_field_first shows 4
    // fields of its own rate and advances the clock by 2 field periods of the grid.
    VideoAUList progressive = MakeHandVideoList(
        {{1, 10 * kPALField, true, 3, kPALField}, {3, 9 * kPALField, false, 3, kPALField, true, false}},
        kPALField);
    progressive.SetProgressiveSequence(true);
    PictureFieldCounter counter;
    // The counter is told separately from the list whether the sequence is progressive. The two
    // settings must agree, which is why it is initialised again with false for the interlaced list
    // below.
    counter.Init(true);
    AUList::Iterator it = progressive.Begin();
    EXPECT_EQ(PictureFields(it, counter), 1);
    ++it;
    EXPECT_EQ(PictureFields(it, counter), 2);

    // Interlaced: a repeating B frame of 20 ms counts 3 fields, which no single frame period holds.
    VideoAUList interlaced = MakeHandVideoList(
        {{1, 10 * kPALField, true, 3, kPALField}, {3, 9 * kPALField, false, 3, kPALField, true, false}},
        kPALField);
    counter.Init(false);
    it = interlaced.Begin();
    EXPECT_EQ(PictureFields(it, counter), 1);
    ++it;
    EXPECT_EQ(ListErrorText([&] { PictureFields(it, counter); }),
              "At double frame rates, all pictures must be a single frame period in duration.");
}

TEST(VideoAUListTest, PictureFlagsAndStructureCodings) {
    // The third picture is given a repeat flag although it is a bottom field, to show that the
    // list drops the flag for field pictures. Only the first picture is marked as a GOP start.
    VideoAUList list = MakeHandVideoList({{1, 0, true, 3, kNTSCFrame, true, true},
                                          {2, kNTSCFrame, false, 1, kNTSCField, false, false},
                                          {3, 2 * kNTSCFrame, false, 2, kNTSCField, true, true}});
    AUList::Iterator it = list.Begin();
    EXPECT_EQ(it->PictureType(), 1u);
    EXPECT_EQ(it->PictureStructure(), 3u);
    EXPECT_TRUE(it->RepeatFirstField());
    EXPECT_TRUE(it->TopFieldFirst());
    EXPECT_TRUE(it->IsGOPStart());
    EXPECT_EQ(it->Duration(), kNTSCFrame);
    ++it;
    EXPECT_EQ(it->PictureType(), 2u);
    EXPECT_EQ(it->PictureStructure(), 1u);
    EXPECT_FALSE(it->RepeatFirstField());
    EXPECT_FALSE(it->IsGOPStart());
    ++it;
    EXPECT_EQ(it->PictureType(), 3u);
    EXPECT_EQ(it->PictureStructure(), 2u);
    EXPECT_FALSE(it->RepeatFirstField()); // fields never repeat
    EXPECT_EQ(it->PTS(), 2 * kNTSCFrame);
    // The accessors code structures 0 top, 1 bottom, 2 frame.
    EXPECT_EQ(PictureStructureFromAccessor(0), 1u);
    EXPECT_EQ(PictureStructureFromAccessor(1), 2u);
    EXPECT_EQ(PictureStructureFromAccessor(2), 3u);
}

TEST(VideoAUListTest, GOPWalking) {
    const int64_t F = kNTSCFrame;
    VideoAUList list = MakeHandVideoList(Joined(OpenGOP(), ClosedGOP(6 * F)));
    AUList::Iterator it = list.Begin();
    const auto [start, span] = GOPSpan(it);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(span, 6 * F);
    EXPECT_EQ(it.Index(), 6u);
    ++it;
    ++it;
    // Called from the third picture of the GOP, GOPSpanAt still reports the whole GOP and, unlike
    // GOPSpan, leaves the iterator in place. GOPStartBefore then goes from index 8 back to 6.
    EXPECT_EQ(GOPSpanAt(it), std::make_pair(6 * F, 3 * F));
    EXPECT_EQ(it.Index(), 8u);
    GOPStartBefore(it);
    EXPECT_EQ(it.Index(), 6u);
    it = list.Begin();
    NextGOP(it);
    EXPECT_EQ(it.Index(), 6u);
    NextGOP(it);
    EXPECT_TRUE(it.AtEnd());
    // Calling NextGOP at the end has no effect, so a loop may call it once too often.
    NextGOP(it);
    EXPECT_TRUE(it.AtEnd());
}

TEST(VideoAUListTest, FindByPTSCases) {
    const int64_t F = kNTSCFrame;
    VideoAUList list = MakeHandVideoList(OpenGOP());
    list.ComputeDTS(6 * F);
    const struct {
        const char* what;
        int64_t time;
        uint32_t index;
    } rows[] = {
        {"on a picture's PTS", 5 * F, 3},
        {"between two grid points: the lower point's picture", F + 1, 2},
        {"before every picture: the first picture eight points on", -100 * F, 3},
        {"no picture on the point: the first eight or more points later", -2 * kNTSCField, 3},
        {"no picture on the point and none eight later: the end", F + kNTSCField, 6},
        {"past the grid: the last point, which no picture starts at", 100 * F, 6},
    };
    for (const auto& row : rows) {
        const AUList::Iterator found = list.FindByPTS(row.time);
        EXPECT_EQ(found.Index(), row.index) << row.what;
        // The offset is 0 wherever the search lands. At index 3 the preceding units already add up
        // to 3003 bytes, so the offset of a found iterator is not the unit's place in the stream;
        // IteratorAt, tested below, does give that.
        EXPECT_EQ(found->Offset(), 0u) << row.what;
    }
    const AUList::Iterator b = list.FindByPTS(F);
    EXPECT_EQ(b.AbsolutePTS(), F);
    EXPECT_EQ(b->Size(), 1002u);
}

TEST(AudioAUListTest, AC3FramesOnTheFrameGrid) {
    AudioAUList48K list(kStreamAC3);
    EXPECT_EQ(list.StreamType(), 5);
    // Audio times are given in units of 1/49 of a 27 MHz tick, in which frames of both 48 kHz and
    // 44.1 kHz have whole lengths. An AC3 frame of 1536 samples lasts 32 ms: 42,336,000 / 49 =
    // 864,000 ticks.
    const int64_t period = 42336000;
    for (int i = 0; i < 3; ++i) list.AddAU(1536, 49000 + i * period);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.TotalSize(), 3u * 1536);
    AUList::Iterator it = list.Begin();
    EXPECT_EQ(it->PTS(), 1000);
    // 49000 / 49 gives a PTS of 1000, which is kept as it is. Only the DTS is rounded down to a
    // multiple of 300, giving 900.
    EXPECT_EQ(it->DTS(), 900); // the PTS rounded down to a 90 kHz tick
    EXPECT_EQ(it.DecodingTime(), 900);
    EXPECT_EQ(it->Duration(), 864000);
    ++it;
    EXPECT_EQ(it->PTS(), 865000);
    EXPECT_EQ(it->DTS(), 864900);
    EXPECT_EQ(it->Offset(), 1536u);
    const AUList::Iterator at2 = list.IteratorAt(2);
    EXPECT_EQ(at2->Offset(), 3072u);
    // The end position's offset equals the list's total size, 4608 bytes.
    EXPECT_EQ(list.End()->Offset(), 3u * 1536);

    // The time is the correct next one, so the changed frame size alone causes the refusal.
    // Neither the units nor the grid may have grown afterwards.
    EXPECT_EQ(ListErrorText([&] { list.AddAU(1792, 49000 + 3 * period); }),
              "ERROR: seamless audio bitrate change.");
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Grid().Total(), 3u);
    // 49 units are one 27 MHz tick, enough to put the frame off the grid that the earlier frames
    // set up.
    EXPECT_EQ(ListErrorText([&] { list.AddAU(1536, 49000 + 2 * period + 49); }),
              "TimeGrid::AddGridPoint -- Time not on field boundary.");
    EXPECT_EQ(ListErrorText([&] { AudioAUList48K bad(kStreamPCM); }), "Unknown audio type.");
}

TEST(AudioAUListTest, KindsAndPCMModes) {
    const struct {
        int32_t type;
        int64_t period;
    } rows[] = {{5, 42336000}, {6, 31752000}, {12, 14112000}};
    // The periods are 32 ms, 24 ms and 10 2/3 ms, or 1536, 1152 and 512 samples at 48 kHz. For
    // these kinds the frame size is 0 until the first unit sets it.
    for (const auto& row : rows) {
        AudioAUList48K list(row.type);
        EXPECT_EQ(list.Grid().Step(), row.period);
        EXPECT_EQ(list.FrameSize(), 0u);
    }
    PCMCodingMode mode;
    mode.SetLinearPCM(2);
    AudioAUList48K pcm(mode);
    EXPECT_EQ(pcm.StreamType(), 7);
    // For PCM the coding mode fixes the frame size before any unit is added. One unit lasts
    // 2,205,000 / 49 = 45,000 ticks, which is 80 samples at 48 kHz, and 320 bytes for two channels
    // means 2 bytes per sample.
    EXPECT_EQ(pcm.FrameSize(), 320u);
    EXPECT_EQ(pcm.Grid().Step(), 2205000);
    EXPECT_EQ(pcm.CodingMode().GetTotalChannels(), 2u);
    pcm.AddAU(320, 0);
    pcm.AddAU(320, 2205000);
    EXPECT_EQ(HandStep(pcm.Begin(), 1)->PTS(), 45000);
    EXPECT_EQ(ListErrorText([&] { pcm.AddAU(640, 4410000); }), "ERROR: seamless audio bitrate change.");
}

TEST(AudioAUListTest, MP2At44kRoundsToNinetyKilohertz) {
    MP2AUList44K list;
    list.AddAU(417, 0);
    // Frames of this list may differ in size, so 418 after 417 is accepted, where the 48 kHz list
    // would report a bitrate change. The step of 34,560,000 is 1152 samples at 44.1 kHz in units
    // of 1/49 tick. The PTS is rounded here too, not just the DTS.
    list.AddAU(418, 34560000);
    AUList::Iterator it = list.Begin();
    EXPECT_EQ(it->Size(), 417u);
    EXPECT_EQ(it->PTS(), 0);
    EXPECT_EQ(it->Duration(), 705300); // 705,306.1 ticks rounded down to a 90 kHz tick
    ++it;
    EXPECT_EQ(it->PTS(), 705300);
    EXPECT_EQ(it->DTS(), 705300);
    EXPECT_EQ(it->Size(), 418u);
    EXPECT_EQ(list.TotalSize(), 835u);

    // A frame missing: the next one keeps its own time.
    list.AddAU(417, 3 * 34560000);
    AUList::Iterator third = HandStep(list.Begin(), 2);
    EXPECT_EQ(third->PTS(), 2115900); // 2,115,918.4 rounded down
    // This time would fill the hole left above, but units are only appended, never inserted, so it
    // is refused.
    EXPECT_EQ(ListErrorText([&] { list.AddAU(417, 2 * 34560000); }), "Audio frame times out of order.");
    EXPECT_EQ(list.Count(), 3u);
}

TEST(AudioAUListTest, FramesMustComeInTimeOrder) {
    const int64_t period = 42336000;
    AudioAUList48K list(kStreamAC3);
    list.AddAU(1536, 0);
    list.AddAU(1536, 10 * period); // a gap: a run of its own
    // The time continues the first run's grid and no frame occupies it, yet it lies before the
    // latest frame and is refused. Repeating the latest time is refused as well: times must
    // strictly increase.
    EXPECT_EQ(ListErrorText([&] { list.AddAU(1536, period); }), "Audio frame times out of order.");
    EXPECT_EQ(ListErrorText([&] { list.AddAU(1536, 10 * period); }), "Audio frame times out of order.");
    list.AddAU(1536, 11 * period);
    EXPECT_EQ(list.Count(), 3u);
    // The grid counts the frames of both runs and not the nine empty periods between them.
    EXPECT_EQ(list.Grid().Total(), 3u);
    const int64_t expected[] = {0, 10 * 864000, 11 * 864000};
    int i = 0;
    for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it) EXPECT_EQ(it->PTS(), expected[i++]);
}

// Times beyond the lists' range (a start of 1e12 s is 2.7e19 ticks, past the 64-bit range; a
// conversion that saturates gives the range's ends) are refused before any column grows, instead of
// overflowing where a lead, a duration or an end is added.
TEST(AUListRangeTest, TimesBeyondTheTickRangeAreRefused) {
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    const int64_t highest = std::numeric_limits<int64_t>::max();
    VideoAURecord lowPicture;
    // The value itself fits into 64 bits, but taking off a decoding lead of two fields would fall
    // below the lowest tick.
    lowPicture.pts = lowest + kNTSCField;
    lowPicture.duration = kNTSCFrame;
    lowPicture.gopStart = 1;
    VideoAURecord highPicture = lowPicture;
    // Here the start fits too, but adding the frame's duration would pass the highest tick by one
    // field.
    highPicture.pts = highest - kNTSCField;
    VideoAURecord endless = lowPicture;
    endless.pts = 0;
    endless.duration = highest;
    // Each row makes a list in the slot and adds one unit to it.
    using Slot = std::unique_ptr<AUList>;
    const struct {
        const char* name;
        std::function<void(Slot&)> add;
    } rows[] = {
        {"video at the lowest tick",
         [&](Slot& slot) { AddTo<VideoAUList>(slot, kNTSCField).AddAU(lowPicture); }},
        {"video ending past the highest tick",
         [&](Slot& slot) { AddTo<VideoAUList>(slot, kNTSCField).AddAU(highPicture); }},
        {"video of an endless duration",
         [&](Slot& slot) { AddTo<VideoAUList>(slot, kNTSCField).AddAU(endless); }},
        {"subpicture ending past the highest tick",
         [&](Slot& slot) {
             AddTo<SPUAUList>(slot, kNTSCField).AddAU({2000, highest - kNTSCField, kNTSCFrame});
         }},
        {"highlight ending past the highest tick",
         [&](Slot& slot) {
             AddTo<PCIAUList>(slot, kNTSCField)
                 .AddAU({0, kNTSCFrame, 5, 1, highest - kNTSCField, kNTSCFrame});
         }},
        {"48 kHz audio at the highest tick",
         [&](Slot& slot) { AddTo<AudioAUList48K>(slot, kStreamAC3).AddAU(1536, highest); }},
        {"44.1 kHz audio at the lowest tick",
         [&](Slot& slot) { AddTo<MP2AUList44K>(slot).AddAU(626, lowest); }},
        {"private unit at the lowest tick",
         [&](Slot& slot) {
             AddTo<DIVXAUList>(slot, kNTSCField).AddAU({0, lowest});
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared outside the action, so the list survives the exception and its counts can be
        // checked. The assertion that the slot is filled proves that the error came from adding
        // the unit and not from making the list.
        Slot slot;
        EXPECT_EQ(ListErrorText([&] { row.add(slot); }), "Access unit time out of range.");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->Count(), 0u);
        EXPECT_EQ(slot->TotalSize(), 0u);
    }

    // The range's own edge is still taken: a picture ending on the last frame point inside it.
    VideoAUList edge(kNTSCField);
    VideoAURecord last = lowPicture;
    // The division rounds down to whole frames and one frame is taken off, so the picture ends on
    // the last frame point that does not pass the limit.
    last.pts = (kAUListTimeLimit / kNTSCFrame - 1) * kNTSCFrame;
    edge.AddAU(last);
    EXPECT_EQ(edge.Begin()->PTS(), last.pts);
    EXPECT_EQ(edge.Begin()->Duration(), kNTSCFrame);
}

TEST(OtherAUListsTest, SubpictureNavigationAndPrivateUnits) {
    SPUAUList spu(kNTSCField);
    spu.AddAU({2000, kNTSCField, 2 * kNTSCField});
    AUList::Iterator s = spu.Begin();
    EXPECT_EQ(spu.StreamType(), 13);
    // 450,450 is 1501.5 ticks of 90 kHz and is rounded down to 1501, or 450,300. The duration of
    // two fields is exactly 3003 such ticks and stays unchanged.
    EXPECT_EQ(s->PTS(), 450300);
    EXPECT_EQ(s->DTS(), 450300);
    EXPECT_EQ(s->Duration(), 900900);
    EXPECT_EQ(s->Size(), 2000u);
    EXPECT_TRUE(s->IsGOPStart());

    PCIAUList pci(kNTSCField);
    pci.AddAU({0, kNTSCFrame, 5, 1, kNTSCField, kNTSCFrame});
    pci.AddAU({kNTSCFrame, kNTSCFrame, 5, 0, 0, 0});
    AUList::Iterator p = pci.Begin();
    // Navigation units are added without a size; each one counts as 979 bytes.
    EXPECT_EQ(p->Size(), 979u);
    EXPECT_EQ(p->HLIParameter(), 5u);
    EXPECT_EQ(p->HLIKind(), 1u);
    // Unlike the subpicture's PTS above, the highlight's time keeps its half tick of 90 kHz.
    EXPECT_EQ(p->HLIPTS(), kNTSCField);
    EXPECT_EQ(p->HLIDuration(), kNTSCFrame);
    ++p;
    EXPECT_EQ(p->HLIKind(), 0u);
    EXPECT_EQ(p->PTS(), kNTSCFrame); // already a whole 90 kHz tick
    --p;
    EXPECT_EQ(p->HLIKind(), 1u);
    EXPECT_EQ(pci.TotalSize(), 2u * 979);

    DIVXAUList divx(kNTSCField);
    divx.AddAU({kNTSCFrame, kNTSCField});
    AUList::Iterator d = divx.Begin();
    EXPECT_EQ(d->PTS(), kNTSCFrame);
    // The two times are stored independently, and this DTS is not rounded to 90 kHz. A private
    // unit has duration 0.
    EXPECT_EQ(d->DTS(), kNTSCField);
    EXPECT_EQ(d->Duration(), 0);
    EXPECT_EQ(d->Size(), 979u);
}

TEST(AUListIteratorTest, ByteCursorWalksAcrossUnits) {
    AudioAUList48K list(kStreamAC3);
    for (int i = 0; i < 3; ++i) list.AddAU(1536, int64_t(i) * 42336000);
    AUByteCursor cursor(list.Begin());
    // 2000 bytes are one unit of 1536 and 464 bytes of the next. Going back 1000 from there leaves
    // byte 1000 of the first unit.
    cursor.Advance(2000);
    EXPECT_EQ(cursor.Iterator().Index(), 1u);
    EXPECT_EQ(cursor.Offset(), 464);
    cursor.Retreat(1000);
    EXPECT_EQ(cursor.Iterator().Index(), 0u);
    EXPECT_EQ(cursor.Offset(), 1000);
    // Moves beyond either end stop there with offset 0, and the excess is forgotten. After
    // overshooting the end by 10 bytes, going back 100 counts from the end itself: 1536 - 100 =
    // 1436 in the last unit.
    cursor.Retreat(5000);
    EXPECT_EQ(cursor.Iterator().Index(), 0u);
    EXPECT_EQ(cursor.Offset(), 0);
    cursor.Advance(3 * 1536 + 10);
    EXPECT_TRUE(cursor.Iterator().AtEnd());
    EXPECT_EQ(cursor.Offset(), 0);
    cursor.Retreat(100);
    EXPECT_EQ(cursor.Iterator().Index(), 2u);
    EXPECT_EQ(cursor.Offset(), 1436);

    // Stepping past either end does nothing; an iterator made at the end has decoding time 0.
    AUList::Iterator end = list.End();
    EXPECT_EQ(end.DecodingTime(), 0);
    ++end;
    EXPECT_TRUE(end == list.End());
    AUList::Iterator begin = list.Begin();
    --begin;
    EXPECT_EQ(begin.Index(), 0u);
    // An iterator that walks onto the end keeps the decoding time of the last unit, while one
    // obtained from End has 0. The time read at the end thus depends on how the iterator got
    // there, although both stand at the same position.
    AUList::Iterator last = list.IteratorAt(2);
    const int64_t lastDecode = last.DecodingTime();
    ++last;
    EXPECT_EQ(last.DecodingTime(), lastDecode);
}

// Copies and moves carry the kind's own run cursors with them and then walk on their own: the
// navigation list (four run-length columns) and the video list (frame start offsets).
TEST(AUListIteratorTest, CopiesAndMovesKeepTheirOwnPosition) {
    PCIAUList pci(kNTSCField);
    pci.AddAU({0, kNTSCFrame, 5, 1, kNTSCField, kNTSCFrame});
    // The three units have different highlight parameters, 5, 7 and 9, so a copy that shared its
    // run cursors with the original would show up as a wrong value after either one steps.
    pci.AddAU({kNTSCFrame, kNTSCFrame, 7, 0, 0, 0});
    pci.AddAU({2 * kNTSCFrame, kNTSCFrame, 9, 2, kNTSCFrame, kNTSCFrame});
    AUList::Iterator original = pci.Begin();
    ++original;
    AUList::Iterator copy = original;
    ++copy;
    EXPECT_EQ(original.Index(), 1u);
    EXPECT_EQ(original->HLIParameter(), 7u);
    EXPECT_EQ(copy.Index(), 2u);
    EXPECT_EQ(copy->HLIParameter(), 9u);
    EXPECT_EQ(copy->HLIKind(), 2u);
    EXPECT_EQ(copy.DecodingTime(), 2 * kNTSCFrame);
    --copy;
    --copy;
    EXPECT_EQ(copy->HLIParameter(), 5u);
    EXPECT_EQ(original->HLIParameter(), 7u);

    AUList::Iterator moved = std::move(original);
    EXPECT_EQ(moved.Index(), 1u);
    EXPECT_EQ(moved->HLIParameter(), 7u);
    ++moved;
    EXPECT_EQ(moved->HLIKind(), 2u);

    VideoAUList video(kNTSCField);
    VideoAURecord picture;
    picture.size = 3000;
    picture.frameStartOffset = 40;
    video.AddAU(picture);
    picture.pts = kNTSCFrame;
    picture.frameStartOffset = 12;
    video.AddAU(picture);
    AUList::Iterator other = video.Begin();
    ++other;
    // The target has held a navigation position until now, so the assignment has to replace the
    // kind of state and not just its values. Stepping back afterwards checks that the new cursors
    // work and that the source keeps its own.
    copy = other; // over an iterator of another kind
    EXPECT_EQ(copy->FrameStartOffset(), 12u);
    EXPECT_EQ(copy->List(), &video);
    --copy;
    EXPECT_EQ(copy->FrameStartOffset(), 40u);
    EXPECT_EQ(other->FrameStartOffset(), 12u);
    moved = std::move(copy);
    EXPECT_TRUE(moved == video.Begin());
    EXPECT_EQ(moved->FrameStartOffset(), 40u);
}

// A list of ten 100-byte units whose states live on the heap and fail to clone while `refuse` is set.
class RefusingAUList : public AUList {
public:
    RefusingAUList() {
        // No units are stored. The totals are set by hand and have to agree with the states below:
        // ten units of 100 bytes, with the end at index 10 and offset 1000.
        count_ = 10;
        totalSize_ = 1000;
    }
    std::unique_ptr<AUList> Clone() const override { return std::make_unique<RefusingAUList>(*this); }
    int32_t StreamType() const override { return kStreamVideo; }
    Iterator Begin() const override { return Iterator(std::make_unique<RefusingState>(this, 0, 0)); }
    Iterator End() const override { return Iterator(std::make_unique<RefusingState>(this, 10, 1000)); }
    void Reserve(uint32_t) override {}
    bool refuse = false;

private:
    class RefusingState : public State {
    public:
        RefusingState(const RefusingAUList* list, uint32_t index, uint64_t offset)
            : State(list, index, offset), refusing_(list) {}
        std::unique_ptr<State> Clone() const override {
            // The flag is read through the list at the moment of cloning, so setting it also
            // affects iterators made earlier. This lets the test create its source first and make
            // copying fail afterwards.
            if (refusing_->refuse) throw std::bad_alloc();
            return std::make_unique<RefusingState>(*this);
        }
        uint32_t Size() const override { return 100; }
        int64_t PTS() const override { return int64_t(index_) * kNTSCFrame; }
        int64_t DTS() const override { return PTS(); }
        int64_t Duration() const override { return kNTSCFrame; }

    private:
        const RefusingAUList* refusing_;
    };
};

// A copy that cannot be made leaves the iterator it was to replace where it was, of either kind.
TEST(AUListIteratorTest, ACopyThatFailsLeavesTheTargetAsItWas) {
    RefusingAUList refusing;
    PCIAUList pci(kNTSCField);
    pci.AddAU({0, kNTSCFrame, 5, 1, kNTSCField, kNTSCFrame});
    pci.AddAU({kNTSCFrame, kNTSCFrame, 7, 0, 0, 0});
    AUList::Iterator inPlace = pci.Begin();
    ++inPlace;
    AUList::Iterator onHeap = refusing.Begin();
    ++onHeap;
    ++onHeap;
    // Must be made while cloning still works. The two targets cover both cases: one holds a
    // navigation position, the other a state of the refusing list itself.
    AUList::Iterator source = refusing.Begin();
    refusing.refuse = true;
    EXPECT_THROW(inPlace = source, std::bad_alloc);
    EXPECT_THROW(onHeap = source, std::bad_alloc);
    refusing.refuse = false;
    EXPECT_EQ(inPlace.Index(), 1u);
    EXPECT_EQ(inPlace->HLIParameter(), 7u);
    EXPECT_EQ(inPlace.DecodingTime(), kNTSCFrame);
    EXPECT_EQ(onHeap.Index(), 2u);
    EXPECT_EQ(onHeap->Offset(), 200u);
    // The target must still be usable and not merely show its old index, so it is stepped once
    // more: from index 2 to 3, with decoding time 3F.
    ++onHeap;
    EXPECT_EQ(onHeap.DecodingTime(), 3 * kNTSCFrame);
    inPlace = source; // and once cloning works, the copy is taken
    EXPECT_EQ(inPlace.Index(), 0u);
    EXPECT_EQ(inPlace->List(), &refusing);
}

TEST(AUListRegistryTest, FirstRegisteredListWinsAndAudioKindsFindEachOther) {
    AUListRegistry registry;
    auto first = std::make_unique<AudioAUList48K>(kStreamAC3);
    AUList* registered = registry.Register(std::move(first), 1);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(AUListAs<AudioAUList48K>(registered).StreamType(), 5);
    // The key is already taken, so the list offered here is dropped and the pointer to the first
    // one comes back. Callers must go on with the returned pointer and not with the list they
    // passed in.
    AUList* again = registry.Register(std::make_unique<AudioAUList48K>(kStreamAC3), 1);
    EXPECT_EQ(again, registered);
    EXPECT_EQ(registry.Size(), 1u);
    EXPECT_EQ(registry.Find(kStreamAudio, 1), registered);
    EXPECT_EQ(registry.Find(kStreamAC3, 2), nullptr);
    EXPECT_EQ(registry.Find(kStreamVideo, 1), nullptr);

    AUList* video = registry.Register(std::make_unique<VideoAUList>(kNTSCField), 0);
    // A list of another kind and a null pointer both raise KV_X, so the result of a failed Find
    // cannot be used as a list by accident.
    EXPECT_THROW(AUListAs<AudioAUList48K>(video), KV_X);
    EXPECT_THROW(AUListAs<VideoAUList>(nullptr), KV_X);
    EXPECT_THROW(registry.Register(nullptr, 0), KV_X);

    // The registry and its copies own separate lists.
    AUListAs<AudioAUList48K>(registered).AddAU(1536, 0);
    AUListRegistry copy = registry;
    EXPECT_NE(copy.Find(kStreamAC3, 1), registered);
    EXPECT_EQ(copy.Find(kStreamAC3, 1)->Count(), 1u);
}

TEST(AUListRegistryTest, GenericAudioFindsEveryAudioKindByNumber) {
    AUListRegistry registry;
    // The numbers are registered out of order, and a subpicture list shares number 0 with an audio
    // list. A generic audio search must match by number and skip kinds that are not audio.
    AUList* ac3 = registry.Register(std::make_unique<AudioAUList48K>(kStreamAC3), 1);
    AUList* mpa = registry.Register(std::make_unique<AudioAUList48K>(kStreamMPA), 0);
    AUList* dts = registry.Register(std::make_unique<AudioAUList48K>(kStreamDTS), 2);
    registry.Register(std::make_unique<SPUAUList>(kNTSCField), 0);
    EXPECT_EQ(registry.Find(kStreamAudio, 0), mpa);
    EXPECT_EQ(registry.Find(kStreamAudio, 1), ac3);
    EXPECT_EQ(registry.Find(kStreamAudio, 2), dts);
    EXPECT_EQ(registry.Find(kStreamAudio, 3), nullptr);
    EXPECT_EQ(registry.Find(kStreamMPA, 0), mpa);
    EXPECT_EQ(registry.Find(kStreamMPA, 1), nullptr);
    EXPECT_NE(registry.Find(kStreamSPU, 0), nullptr);
}

TEST(AUListRegistryTest, CopyingAListOfTwoUnitsIsRefused) {
    VideoAUList list = MakeHandVideoList(ClosedGOP(0));
    EXPECT_EQ(ListErrorText([&] { list.Clone(); }), "You copied an AUList... did you mean to?");
    AudioAUList48K audio(kStreamMPA);
    audio.AddAU(768, 0);
    EXPECT_EQ(audio.Clone()->Count(), 1u);
    audio.AddAU(768, 31752000);
    EXPECT_EQ(ListErrorText([&] { audio.Clone(); }), "You copied an AUList... did you mean to?");
    AUListRegistry registry;
    auto full = std::make_unique<AudioAUList48K>(kStreamMPA);
    full->AddAU(768, 0);
    full->AddAU(768, 31752000);
    // Register raises the same error for a list that already holds two units, even though
    // ownership is handed over. Lists are therefore registered first and filled through the
    // returned pointer.
    EXPECT_EQ(ListErrorText([&] { registry.Register(std::move(full), 0); }),
              "You copied an AUList... did you mean to?");
}

TEST(AUListDumpTest, UnitsDumpWithTheirTimesInNinetyKilohertz) {
    AudioAUList48K ac3(kStreamAC3);
    std::ostringstream empty;
    DumpAUList(empty, ac3);
    EXPECT_EQ(empty.str(), "");
    EXPECT_TRUE(ac3.Begin() == ac3.End());

    ac3.AddAU(1536, 49000);
    std::ostringstream audio;
    DumpAUList(audio, ac3);
    // The dump divides 27 MHz ticks by 300 and prints one decimal: 1000 becomes 3.3, the DTS of
    // 900 becomes 3.0 and the duration of 864,000 becomes 2880.0.
    EXPECT_EQ(audio.str(), "AC3 AU 0; Top Field I; Size = 1536; Frame start offset = 0 * GOP Start\n"
                           "   PTS =        3.3 DTS =        3.0 Duration =   2880.0\n");

    PCIAUList pci(kNTSCField);
    pci.AddAU({0, kNTSCFrame, 5, 1, kNTSCField, kNTSCFrame});
    std::ostringstream nav;
    AUListRegistry registry;
    registry.Register(std::make_unique<PCIAUList>(kNTSCField), 0);
    DumpAUList(nav, pci);
    // The highlight adds a third line. Its start of 450,450 ticks prints as 1501.5, which shows
    // that the half tick was kept.
    EXPECT_EQ(nav.str(), "NAV AU 0; Top Field I; Size = 979; Frame start offset = 0 * GOP Start\n"
                         "   PTS =        0.0 DTS =        0.0 Duration =   3003.0\n"
                         "   New HLI: PTS =     1501.5; Duration =     3003.0\n");

    const int64_t F = kNTSCFrame;
    VideoAUList video = MakeHandVideoList(ClosedGOP(0));
    // A VOB end one tick after the display end turns the GOP into stills, so its last picture
    // shows both the still mark and the sequence end mark.
    video.ComputeDTS(3 * F + 1);
    std::ostringstream pictures;
    DumpAU(pictures, HandStep(video.Begin(), 2));
    EXPECT_EQ(pictures.str(),
              "Video AU 2; Frame Picture P; Size = 1002; Frame start offset = 0 * Still * SEC\n"
              "   PTS =     6006.0 DTS =     3003.0 Duration =   3003.0\n");
    pictures << std::setprecision(3) << 1.23456;
    EXPECT_NE(pictures.str().find("1.23"), std::string::npos); // the stream's own format is kept
}

TEST(AUListDumpTest, RegistryDumpsInKeyOrder) {
    AUListRegistry registry;
    auto* spu = registry.Register(std::make_unique<SPUAUList>(kNTSCField), 0);
    auto* ac3 = registry.Register(std::make_unique<AudioAUList48K>(kStreamAC3), 0);
    AUListAs<SPUAUList>(spu).AddAU({100, 0, kNTSCFrame});
    AUListAs<AudioAUList48K>(ac3).AddAU(1536, 0);
    std::ostringstream out;
    registry.Dump(out);
    const std::string text = out.str();
    ASSERT_NE(text.find("AC3 AU 0"), std::string::npos);
    ASSERT_NE(text.find("SPU AU 0"), std::string::npos);
    // The subpicture list was registered first but is printed second: the order follows the stream
    // type, 5 before 13, and not the order of registration.
    EXPECT_LT(text.find("AC3 AU 0"), text.find("SPU AU 0"));
}

} // namespace
