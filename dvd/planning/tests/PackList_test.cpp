// Tests of pack lists and their cursors: run-length storage, copying and
// registering lists, SCRs, re-planning packs while walking forwards and
// backwards, segment times and the pack dumps.
#include "dvd/build/PackList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "dvd/build/VobNodes.h"
#include "dvd/planning/tests/PackTestStreams.h"

namespace {

using packtest::FixedChunkPlan;
using packtest::HandAUList;
using packtest::HandUnit;
using packtest::UnitsOfSizes;

// One frame of 3003 ticks at 90 kHz, in the 27 MHz ticks used for the times here: 3003 * 300.
constexpr int64_t kListFrame = 900900;

// A plan that, like a video plan, starts no unit at or after the end of the
// pack's VOBU.
class VOBUBoundChunkPlan : public FixedChunkPlan {
public:
    VOBUBoundChunkPlan() : FixedChunkPlan(20, 0, 0) {}
    // PlanEveryPack works on a clone of the list's prototype, so the clone must keep this type for
    // the Plan below to be the one that runs.
    std::unique_ptr<ChunkPlan> Clone() const override { return std::make_unique<VOBUBoundChunkPlan>(*this); }
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t maxPayload) override {
        // The stop time is read from the VOBU on each call, so the entry must not be null, and the
        // same plan object can serve packs of different VOBUs.
        ChunkRequest request{cursor, 20, 0, maxPayload, entry->StopTime()};
        Fill(request);
    }
};

// Plans every pack of the list as a pack planner does: the full payload per
// pack, in the VOBU whose time holds the next unit started; returns every
// pack's segments.
std::vector<std::vector<ChunkSegment>> PlanEveryPack(PackList& list, std::vector<ProgramStreamEntry>& vobus) {
    std::vector<std::vector<ChunkSegment>> packs;
    std::unique_ptr<ChunkPlan> plan = list.Prototype().Clone();
    AUByteCursor cursor(list.AUs().Begin());
    size_t v = 0;
    while (!cursor.Iterator().AtEnd()) {
        // The VOBU changes only when the pack starts on the first byte of a unit; a unit carried
        // over from the pack before stays in its VOBU. With two frames per VOBU, unit 2 has a PTS
        // equal to VOBU 0's stop time, so a pack starting there goes to VOBU 1. Left in VOBU 0, a
        // bounded plan could start nothing there and the loop would not advance. The last VOBU
        // takes whatever remains.
        while (cursor.Offset() == 0 && v + 1 < vobus.size() &&
               cursor.Iterator().AbsolutePTS() >= vobus[v].StopTime())
            ++v;
        plan->Plan(&vobus[v], cursor, 2048 - 20);
        packs.push_back(plan->segments);
        list.AppendPack(plan->auBytes, &vobus[v]);
        cursor.Advance(plan->auBytes);
    }
    // The SCR slots are made once the pack count is known, one per pack, because SetSCR raises
    // out_of_range for a pack without a slot.
    list.ResizeSCRs(uint32_t(list.PackCount()));
    return packs;
}

// VOBUs of `frames` frames each covering the units' times.
std::vector<ProgramStreamEntry> VOBUsOf(size_t unitCount, size_t frames) {
    // The count is rounded up so that the last units are covered too: 5 units at 2 frames give (5
    // + 1) / 2 = 3 VOBUs, the last starting at frame 4. `frames` must not be zero.
    std::vector<ProgramStreamEntry> vobus((unitCount + frames - 1) / frames);
    for (size_t i = 0; i < vobus.size(); ++i) {
        vobus[i].StartTime = int64_t(i * frames) * kListFrame;
        vobus[i].PlayTime = int64_t(frames) * kListFrame;
    }
    return vobus;
}

std::string PackListErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        EXPECT_EQ(e.GetError(), -1);
        return e.what();
    }
    // An empty text means that the action raised nothing, so a comparison with the expected
    // message fails. Exceptions of other types pass through to the test.
    return "";
}

TEST(PackListTest, RunsPerRepeatedValueAndTakingPacksBack) {
    HandAUList aus(kStreamVideo, UnitsOfSizes({10000}));
    PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
    ProgramStreamEntry a, b;
    list.AppendPack(2000, &a);
    list.AppendPack(2000, &a);
    list.AppendPack(1500, &b);
    EXPECT_EQ(list.PackCount(), 3);
    using ByteRuns = std::vector<std::pair<int32_t, int32_t>>;
    using EntryRuns = std::vector<std::pair<int32_t, ProgramStreamEntry*>>;
    // Each run is a pack count and the value those packs share, so the counts of either list of
    // runs add up to PackCount(). Taking a pack back lowers the last run's count.
    EXPECT_EQ(list.AUByteRuns(), (ByteRuns{{2, 2000}, {1, 1500}}));
    EXPECT_EQ(list.EntryRuns(), (EntryRuns{{2, &a}, {1, &b}}));

    EXPECT_EQ(list.RemoveLastPack(), std::make_pair(1500, &b)); // a one-pack run is dropped
    EXPECT_EQ(list.AUByteRuns(), (ByteRuns{{2, 2000}}));
    EXPECT_EQ(list.EntryRuns(), (EntryRuns{{2, &a}}));
    EXPECT_EQ(list.RemoveLastPack(), std::make_pair(2000, &a));
    EXPECT_EQ(list.EntryRuns(), (EntryRuns{{1, &a}}));
    EXPECT_EQ(list.RemoveLastPack(), std::make_pair(2000, &a));
    EXPECT_EQ(list.PackCount(), 0);
    EXPECT_TRUE(list.EntryRuns().empty());
    // Taking a pack from an empty list is allowed: it yields zero bytes and a null entry, and the
    // count does not go negative.
    EXPECT_EQ(list.RemoveLastPack(), std::make_pair(0, static_cast<ProgramStreamEntry*>(nullptr)));
    EXPECT_EQ(list.PackCount(), 0);
}

TEST(PackListTest, CopyingAListWithPacksRaisesAndRegisteringKeepsTheStoredList) {
    HandAUList aus(kStreamSPU, UnitsOfSizes({10000}));
    PackList empty(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
    empty.SetStreamNumber(3);
    PackList copy(empty);
    EXPECT_EQ(copy.StreamNumber(), 3);
    // The copy gets a chunk plan of its own, so planning through one list cannot disturb the plan
    // of the other.
    EXPECT_NE(&copy.Prototype(), &empty.Prototype());

    ProgramStreamEntry e;
    empty.AppendPack(100, &e);
    EXPECT_EQ(PackListErrorText([&] { PackList again(empty); }),
              "You just copied a PackList... did you mean to?");

    HandAUList other(kStreamSPU, UnitsOfSizes({10}));
    VOBPackLists lists;
    auto first = std::make_unique<PackList>(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, 0));
    first->SetStreamNumber(1);
    PackList& stored = PackList::AddList(lists, std::move(first));
    EXPECT_EQ(&stored.AUs(), &aus);
    auto second = std::make_unique<PackList>(other, nullptr, std::make_unique<FixedChunkPlan>(20, 0, 0));
    second->SetStreamNumber(1);
    // Both lists have the key (kStreamSPU, 1). AddList then returns the list already stored, and
    // the new one does not replace it, so callers must go on with the returned reference and not
    // with the list they passed.
    EXPECT_EQ(&PackList::AddList(lists, std::move(second)), &stored);
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_EQ(&lists.at(KeyIndexPair{kStreamSPU, 1})->AUs(), &aus);
    EXPECT_EQ(stored.Key().kind, kStreamSPU);
    EXPECT_EQ(stored.Key().number, 1u);
}

TEST(PackListTest, SCRsAreStoredRelativeToTheBaseTimeAndBoundedByTheirVector) {
    HandAUList aus(kStreamSPU, UnitsOfSizes({3000}));
    aus.SetStartTime(27000000);
    PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
    std::vector<ProgramStreamEntry> vobus = VOBUsOf(1, 1);
    PlanEveryPack(list, vobus);
    // A pack holds 2048 - 20 = 2028 unit bytes, so the 3000 bytes split into 2028 and 972.
    ASSERT_EQ(list.PackCount(), 2);
    PackCursor c = list.Begin();
    c.SetSCR(27000000 - 600);
    // The stored value is the SCR less the list's start time: 26,999,400 - 27,000,000 = -600. An
    // SCR before the start time is thus negative in the vector, and SCR() adds the base again.
    EXPECT_EQ(list.SCRs()[0], -600);
    EXPECT_EQ(c.SCR(), 27000000 - 600);
    list.ResizeSCRs(1); // never shrinks
    EXPECT_EQ(list.SCRs().size(), 2u);
    c.Next();
    c.Next();
    EXPECT_THROW(c.SetSCR(0), std::out_of_range);

    // AppendPack alone makes no SCR slot. Until ResizeSCRs is called, both setting the SCR and
    // dumping the pack raise out_of_range.
    PackList unsized(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
    unsized.AppendPack(2028, &vobus[0]);
    PackCursor u = unsized.Begin();
    EXPECT_THROW(u.SetSCR(0), std::out_of_range);
    std::ostringstream out;
    EXPECT_THROW(u.DumpPack(out), std::out_of_range);
}

TEST(PackCursorTest, ReplanningEveryPackReproducesThePlannersPacks) {
    // The fixed seed gives the same streams in every run, so a failing round can be repeated.
    std::mt19937 random(20261217);
    for (int round = 0; round < 20; ++round) {
        std::vector<HandUnit> units;
        const size_t count = 20 + random() % 60;
        for (size_t i = 0; i < count; ++i) {
            HandUnit u;
            // Sizes from 1 to 6000 cover units that share a pack as well as units that span
            // several. Zero is left out because planning an empty unit raises an error.
            u.size = 1 + random() % 6000;
            u.pts = int64_t(i) * kListFrame;
            u.dts = u.pts - kListFrame;
            u.duration = kListFrame;
            u.sequenceEnd = random() % 8 == 0;
            u.frameStart = random() % (u.size + 1);
            units.push_back(u);
        }
        HandAUList aus(kStreamVideo, units);
        PackList list(aus, nullptr, std::make_unique<VOBUBoundChunkPlan>());
        std::vector<ProgramStreamEntry> vobus = VOBUsOf(count, 1 + random() % 4);
        const auto packs = PlanEveryPack(list, vobus);
        ASSERT_EQ(size_t(list.PackCount()), packs.size());

        PackCursor c = list.Begin();
        uint64_t bytes = 0;
        for (size_t i = 0; i < packs.size(); ++i) {
            ASSERT_EQ(c.Index(), i);
            // The list keeps only byte counts and VOBUs per pack, not segments. The cursor plans
            // each pack anew from these, and the result must equal what the planner produced at
            // the same position.
            EXPECT_EQ(c.Plan().segments, packs[i]) << "round " << round << " pack " << i;
            // The unit's offset in the stream plus the cursor's offset in the unit must equal the
            // unit bytes of all packs before this one.
            EXPECT_EQ(c.AUCursor().Iterator()->Offset() + uint64_t(c.AUCursor().Offset()), bytes);
            bytes += uint64_t(c.AUBytes());
            c.Next();
        }
        EXPECT_TRUE(c.AtEnd());
        EXPECT_EQ(bytes, aus.TotalSize());
        EXPECT_TRUE(c.AUCursor().Iterator().AtEnd());
        EXPECT_EQ(c.Entry(), nullptr);
        c.Next(); // nothing past the last pack
        EXPECT_EQ(c.Index(), packs.size());
        EXPECT_TRUE(c.Plan().segments.empty());

        // The cursor stands past the last pack here, so the first Prev lands on the last pack.
        // Testing before decrementing lets the unsigned index reach 0 without wrapping.
        for (size_t i = packs.size(); i-- > 0;) {
            c.Prev();
            ASSERT_EQ(c.Index(), i);
            EXPECT_EQ(c.Plan().segments, packs[i]) << "backwards, round " << round << " pack " << i;
        }
        c.Prev(); // nothing before pack 0
        EXPECT_EQ(c.Index(), 0u);
        EXPECT_EQ(c.AUCursor().Iterator().Index(), 0u);
        EXPECT_EQ(c.AUCursor().Offset(), 0);
        EXPECT_EQ(c.Entry(), &vobus[0]);
    }
}

TEST(PackCursorTest, SegmentTimesBufferEntryAndDump) {
    std::vector<HandUnit> units = {{100, 0, -kListFrame, kListFrame, false, 0},
                                   {1000, kListFrame, 0, kListFrame, true, 0}};
    HandAUList aus(kStreamSPU, units);
    aus.SetStartTime(27000000);
    PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
    list.SetStreamNumber(2);
    ProgramStreamEntry vobu;
    vobu.StartTime = 450450;
    // The pack takes both units whole. Header 20, units 100 and 1000, sequence end code 4 and
    // padding 924 add up to 2048, which gives the five segments below.
    list.AppendPack(1100, &vobu);
    list.ResizeSCRs(1);
    PackCursor c = list.Begin();
    c.SetSCR(27001000);

    const int64_t base = 27000000;
    const struct {
        int32_t kind;
        bool enters;
        int64_t dts, pts;
    } expected[] = {
        {kChunkHeader, false, base - kListFrame, base},
        {kChunkAUData, true, base - kListFrame, base},
        {kChunkAUData, true, base, base + kListFrame},
        {kChunkSequenceEnd, true, base, base + kListFrame}, // the unit before the cursor
        {kChunkPESPadding, false, base, base + kListFrame},
    };
    SegmentCursor s = c.FirstSegment();
    ASSERT_EQ(s.Count(), 5u);
    for (const auto& row : expected) {
        EXPECT_EQ(s.Segment().kind, row.kind) << s.Index();
        EXPECT_EQ(s.EntersBuffer(), row.enters) << s.Index();
        EXPECT_EQ(s.DTS(), row.dts) << s.Index();
        EXPECT_EQ(s.PTS(), row.pts) << s.Index();
        s.Next();
    }
    EXPECT_TRUE(s.AtEnd());
    s.Next();
    EXPECT_EQ(s.Index(), 5u);
    s.Prev();
    s.Prev();
    EXPECT_EQ(s.Segment().kind, kChunkSequenceEnd);
    s.Prev();
    EXPECT_EQ(s.AUCursor().Iterator().Index(),
              1u); // stepped back over the second data run
    EXPECT_EQ(s.AUCursor().Offset(), 0);

    std::ostringstream out;
    c.DumpPack(out);
    // The units of time differ within the dump: the PTS on the pack line is absolute and in 90 kHz
    // ticks (27,000,000 / 300 = 90000), while the SCR is in 27 MHz ticks and the chunk times are
    // relative to the start time of the stream.
    EXPECT_EQ(out.str(), "SPU#2 PACK 0; VOBU Start = 450450; SCR = 27001000; PTS = 90000\n"
                         "   Chunk #0; Header; size =  20\n"
                         "   Chunk #1; AU #0; size =  100; PTS = 0; DTS = -900900; Duration "
                         "= 900900\n"
                         "   Chunk #2; AU #1; size =  1000; PTS = 900900; DTS = 0; Duration "
                         "= 900900\n"
                         "   Chunk #3; Sequence End Code; size =  4\n"
                         "   Chunk #4; PES Padding; size =  924\n");
}

TEST(PackCursorTest, StuffingEntersTheBufferOnlyForSomeStreamTypes) {
    const struct {
        int32_t type;
        bool enters;
    } rows[] = {{kStreamAPCM48, true}, {kStreamAPCM441, true}, {kStreamRTI, true},
                {kStreamPCM, false},   {kStreamAC3, false},    {kStreamVideo, false}};
    for (const auto& row : rows) {
        HandAUList aus(row.type, UnitsOfSizes({5000}));
        PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
        ProgramStreamEntry vobu;
        // 2025 of the 2028 payload bytes are used. The gap of 3 bytes is filled by stuffing right
        // after the header, at segment 1, and not by a padding segment at the end.
        list.AppendPack(2025, &vobu);
        PackCursor c = list.Begin();
        SegmentCursor s = c.FirstSegment();
        s.Next();
        ASSERT_EQ(s.Segment().kind, kChunkStuffing);
        EXPECT_EQ(s.EntersBuffer(), row.enters) << row.type;
    }
}

TEST(PackSegmentCursorTest, PrevWalksEverySegmentBackAcrossPacks) {
    std::vector<HandUnit> units = UnitsOfSizes({3000, 700, 2500, 90, 4000});
    units[1].sequenceEnd = true;
    HandAUList aus(kStreamVideo, units);
    PackList list(aus, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
    std::vector<ProgramStreamEntry> vobus = VOBUsOf(units.size(), 2);
    PlanEveryPack(list, vobus);
    ASSERT_GT(list.PackCount(), 3);

    // (pack, segment, unit, offset) of every segment, forwards.
    using Place = std::tuple<uint32_t, uint32_t, uint32_t, int64_t>;
    std::vector<Place> forwards;
    // Segment 0 is listed for pack 0 only. Walking back, the cursor goes from segment 1 of a later
    // pack straight to the last segment of the pack before it, so the headers of later packs are
    // not visited.
    for (PackCursor p = list.Begin(); !p.AtEnd(); p.Next())
        for (SegmentCursor s = p.FirstSegment(); !s.AtEnd(); s.Next())
            if (s.Index() != 0 || p.Index() == 0)
                forwards.emplace_back(p.Index(), s.Index(), s.AUCursor().Iterator().Index(),
                                      s.AUCursor().Offset());

    std::vector<Place> backwards;
    PackSegmentCursor walk = PackSegmentCursor::AtListEnd(list);
    EXPECT_EQ(walk.Pack().Index(), uint32_t(list.PackCount() - 1));
    EXPECT_TRUE(walk.Segment().AtEnd());
    for (size_t guard = 0; guard < 1000; ++guard) {
        const uint32_t before = walk.Segment().Index();
        const uint32_t pack = walk.Pack().Index();
        walk.Prev();
        // At the start of the list Prev leaves the position as it was, which is how the walk is
        // known to be over; the guard only bounds the loop should that not happen.
        if (walk.Segment().Index() == before && walk.Pack().Index() == pack) break;
        PackSegmentCursor copy = walk; // copies read their own pack
        backwards.emplace_back(copy.Pack().Index(), copy.Segment().Index(),
                               copy.Segment().AUCursor().Iterator().Index(),
                               copy.Segment().AUCursor().Offset());
        // The segment cursor refers to a pack cursor. After copying it must refer to the copy's
        // pack, or moving the original would change what the copy reads.
        EXPECT_EQ(&copy.Segment().Pack(), &copy.Pack());
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, forwards);

    HandAUList none(kStreamVideo, {});
    PackList empty(none, nullptr, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
    // An empty list has no last pack to stand on, so the cursor stays at pack 0, segment 0, and
    // Prev does not move it.
    PackSegmentCursor nothing = PackSegmentCursor::AtListEnd(empty);
    nothing.Prev();
    EXPECT_EQ(nothing.Pack().Index(), 0u);
    EXPECT_EQ(nothing.Segment().Index(), 0u);
}

} // namespace
