// Tests of the backward multiplexer of one stream: latest SCR of a pack, the buffered-segment walk
// across VOBs, and the buffer verifier's replay, overflow and underrun reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/MuxScheduler.h"
#include "dvd/build/StreamMuxer.h"
#include "dvd/planning/tests/MuxTestVOB.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace muxtest {
namespace {

// An AC-3 stream of three units of 2016 bytes, each filling one pack (28 header + 4 private header
// bytes), decoded at 0, 900,900 and 1,801,800.
class VerifierFixture : public ::testing::Test {
protected:
    VerifierFixture() : vob(2, 13500000) {
        vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(3, 2016, 0, 900900), 28, 4);
    }
    BufferVerifier Verifier(int32_t size) {
        return BufferVerifier(BufferedSegmentWalker({&vob.vob}, KeyIndexPair{kStreamAC3, 0}), size, 0);
    }
    // Lead bytes of every pack: arrival bias 27 + 28 header bytes - 9.
    static constexpr int32_t kLead = 46;
    static constexpr int32_t kBuffered = 2020;
    MuxVOB vob;
};

TEST_F(VerifierFixture, ReplaysThePacksBackwardsToAnEmptyBuffer) {
    BufferVerifier verifier = Verifier(4069);
    EXPECT_EQ(verifier.Walker().CurrentDTS(), 1801800);
    EXPECT_EQ(verifier.Walker().CurrentSize(), 2016);
    EXPECT_EQ(verifier.Now(), kMuxTimeUnset);

    // Last pack at 1,700,000: its unit is decoded at 1,801,800 and re-enters the buffer.
    EXPECT_FALSE(verifier.Step(kBuffered, kLead, 1700000, kMuxDefaultRate));
    EXPECT_EQ(verifier.Content(), 0);
    EXPECT_EQ(verifier.Now(), 1700000);
    EXPECT_EQ(verifier.Walker().CurrentDTS(), 900900);
    EXPECT_EQ(verifier.Walker().PreviousDTS(), 1801800);
    // 1,801,800 - 4069 x (1,801,800 - 900,900) / 2016 in integers.
    EXPECT_EQ(verifier.FreeSpaceTime(), -16534);

    // The middle pack at 0: the units decoded at 900,900 and at 0 re-enter; unit 0 came earlier.
    EXPECT_FALSE(verifier.Step(kBuffered, kLead, 0, kMuxDefaultRate));
    EXPECT_EQ(verifier.Content(), 2020);
    EXPECT_TRUE(verifier.Walker().Exhausted());
    EXPECT_FALSE(verifier.Drain(0));

    EXPECT_FALSE(verifier.Step(kBuffered, kLead, -50000, kMuxDefaultRate));
    EXPECT_EQ(verifier.Content(), 0);
    EXPECT_EQ(verifier.Now(), -50000);
}

TEST_F(VerifierFixture, ReportsAnOverflowWithItsTime) {
    BufferVerifier verifier = Verifier(2000);
    EXPECT_TRUE(verifier.Step(kBuffered, kLead, 1700000, kMuxDefaultRate));
    EXPECT_EQ(verifier.OverflowTime(), 1801800);
    EXPECT_FALSE(verifier.Drain(1700000));
}

TEST_F(VerifierFixture, UnderrunsNameTheStreamTheTimeAndTheContent) {
    struct Case {
        int64_t scr;
        const char* text;
    };
    const Case cases[] = {
        {1801800, "AC3#0 buffer verifier self-consistancy failure: Mid pack underrun:  SCR = 1801800, "
                  "content = -2020 bytes."},
        {1900000, "AC3#0 buffer verifier self-consistancy failure: Start of pack underrun:  SCR = 1900000, "
                  "content = -2020 bytes."},
    };
    for (const Case& c : cases) {
        BufferVerifier verifier = Verifier(4069);
        try {
            verifier.Step(kBuffered, kLead, c.scr, kMuxDefaultRate);
            ADD_FAILURE() << "no underrun at " << c.scr;
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), -1);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(BufferedSegmentWalker, ShiftsAnEarlierVOBBackByItsDuration) {
    MuxVOB earlier(2, 13500000); // 27,000,000 ticks
    MuxVOB later(1, 13500000);
    earlier.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(2, 1000, 0, 900900), 28, 4);
    later.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(1, 1000, 0, 900900), 28, 4);
    MuxVOB empty(1, 5000000);

    BufferedSegmentWalker walker({&earlier.vob, &empty.vob, &later.vob}, KeyIndexPair{kStreamAC3, 0});
    EXPECT_EQ(walker.CurrentDTS(), 0);
    // The later VOB's unit and private header; the VOB without the stream is passed over.
    EXPECT_EQ(walker.Sum(0), 1004);
    EXPECT_EQ(walker.CurrentDTS(), 900900 - 27000000 - 5000000);
    EXPECT_EQ(walker.PreviousDTS(), 0);
    EXPECT_EQ(walker.CurrentSize(), 1000);
    EXPECT_EQ(walker.Sum(INT64_MIN), 2004);
    EXPECT_TRUE(walker.Exhausted());
}

TEST(BufferedSegmentWalker, IsExhaustedWithoutBufferedSegments) {
    MuxVOB vob(1, 13500000);
    BufferedSegmentWalker walker({&vob.vob}, KeyIndexPair{kStreamAC3, 0});
    EXPECT_TRUE(walker.Exhausted());
    EXPECT_EQ(walker.Sum(INT64_MIN), 0);
}

// Latest SCR of a one-pack list decoded at 10,000,000: the last buffered byte must have arrived,
// (arrival offset + bytes up to it) x 216,000,000 / rate ticks after the SCR, rounded up.
TEST(StreamMuxer, LatestSCRLetsTheLastByteArriveByTheDTS) {
    struct Case {
        int32_t kind;
        uint32_t unitBytes;
        int32_t header;
        int32_t privateHeader;
        double rate;
        int64_t latest;
        int32_t buffered;
        int32_t lead;
    };
    const Case cases[] = {
        // AC-3: 18 + 28 + 4 + 1536 bytes = 1586 x 21.43 -> 33,986 ticks.
        {kStreamAC3, 1536, 28, 4, 10080000.0, 10000000 - 33986, 1540, 28},
        {kStreamAC3, 1536, 28, 4, 5040000.0, 10000000 - 67972, 1540, 28},
        // Video: 0 + 23 + 2000 bytes, one more for the PTS: 2024 x 21.43 -> 43,372 ticks.
        {kStreamVideo, 2000, 23, 0, 10080000.0, 10000000 - 43372, 2000, 23},
    };
    for (const Case& c : cases) {
        MuxVOB vob(1, 13500000);
        vob.AddStream(c.kind, 0, MuxVOB::EvenUnits(1, c.unitBytes, 10000000, 900900), c.header,
                      c.privateHeader);
        TestMuxerSource source(vob.vob, {&vob.vob});
        std::ostringstream report;
        MuxScheduler scheduler(source, kMuxStartLead, vob.vob.EndTime(), 0, report);
        scheduler.SetRate(c.rate);
        StreamMuxer* muxer = scheduler.Find(KeyIndexPair{c.kind, 0});
        ASSERT_NE(muxer, nullptr);
        EXPECT_EQ(muxer->LatestSCRValue(), c.latest) << c.kind << " at " << c.rate;
        EXPECT_EQ(muxer->PackBufferedBytes(), c.buffered);
        EXPECT_EQ(muxer->PackLeadBytes(), c.lead);
        EXPECT_EQ(muxer->LastDTS(), 10000000);
        EXPECT_EQ(muxer->EntryFlag(), 1); // the cell ID of the pack's VOBU
        EXPECT_EQ(muxer->Verifier().Size(), ShapeOf(c.kind).bufferSize - ShapeOf(c.kind).arrivalOffset - 9);
    }
}

TEST(StreamMuxer, AListWithoutPacksIsDoneFromTheStart) {
    MuxVOB vob(1, 13500000);
    vob.AddStream(kStreamAC3, 0, {}, 28, 4);
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, kMuxStartLead, vob.vob.EndTime(), 0, report);
    StreamMuxer* muxer = scheduler.Find(KeyIndexPair{kStreamAC3, 0});
    ASSERT_NE(muxer, nullptr);
    EXPECT_TRUE(muxer->Done());
    muxer->CacheReady();
    EXPECT_FALSE(muxer->Ready());
    bool continued = true;
    const KeyIndexPair chosen = scheduler.Choose(KeyIndexPair{}, continued);
    EXPECT_FALSE(IsMuxKey(chosen));
    EXPECT_FALSE(continued);
    KeyIndexPair overflow{kStreamAC3, 0};
    EXPECT_TRUE(scheduler.Emit(true, chosen, overflow));
    EXPECT_FALSE(IsMuxKey(overflow));
}

TEST(StreamMuxer, MarkIsReachedWhenTheCursorIsBelowOrSendsIt) {
    MuxVOB vob(3, 13500000);
    vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(3, 2016, 0, 900900), 28, 4);
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, kMuxStartLead, vob.vob.EndTime(), 0, report);
    StreamMuxer& muxer = *scheduler.Find(KeyIndexPair{kStreamAC3, 0});
    muxer.SetMark(5); // the cursor stands at pack 2
    EXPECT_TRUE(muxer.ReachedMark());
    muxer.ClearReachedMark();
    muxer.SetMark(1);
    EXPECT_FALSE(muxer.ReachedMark());
    muxer.Emit(muxer.LatestSCRValue(), false);
    EXPECT_FALSE(muxer.ReachedMark());
    muxer.Emit(muxer.LatestSCRValue() - 100000, false);
    EXPECT_TRUE(muxer.ReachedMark());
}

// A VOB muxed in step with the VOB before it: the earlier VOB's unit decoded 5000 ticks before the
// later VOB starts (shifted back by that VOB's 13,500,000 ticks) is still in the buffer when the later
// VOB's first pack is sent. Sending a pack of a finished stream with data left raises.
TEST(StreamMuxer, InStepVOBsLeaveTheEarlierVOBsDataInTheBuffer) {
    MuxVOB earlier(1, 13500000);
    MuxVOB later(1, 13500000);
    earlier.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(2, 1536, 12631000, 864000), 28, 4);
    later.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(1, 500, 0, 864000), 28, 4);
    TestMuxerSource source(later.vob, {&earlier.vob, &later.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, 0, later.vob.EndTime(), 0, report);
    KeyIndexPair key;
    bool continued = false;
    ASSERT_FALSE(scheduler.ChooseAndEmit(true, key, continued));
    EXPECT_FALSE(IsMuxKey(key));
    StreamMuxer& muxer = *scheduler.Find(KeyIndexPair{kStreamAC3, 0});
    ASSERT_TRUE(muxer.Done());
    EXPECT_LE(scheduler.SCR(), -5000);
    // The second unit of the earlier VOB: 1536 bytes across its two packs and one private header.
    EXPECT_EQ(muxer.Verifier().Content(), 1540);
    EXPECT_EQ(muxer.Verifier().Walker().CurrentDTS(), 12631000 - 13500000);
    try {
        muxer.Emit(scheduler.SCR() - 50000, false);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -1);
        EXPECT_STREQ(e.what(), "Internal error: stream buffer not empty at end of mux.");
    }
}

} // namespace
} // namespace muxtest
