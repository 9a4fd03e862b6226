// Tests of the multiplexing phase: SCR origin and order of multiplexed VOBs, VOBU addresses, kept VOBs,
// the overrun report, and the interleaved-unit fields.
#include "dvd/build/MuxDriver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/tests/PackTestStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

using plannertest::EvenUnits;
using plannertest::HandUnit;
using plannertest::kFrameTicks;
using plannertest::MuxVideoWithB;
using plannertest::PlannerVOB;

// Captures what the engine's debug output receives for its lifetime.
class ConsoleCapture {
public:
    ConsoleCapture() { debugcapture::Start(); }
    ~ConsoleCapture() { (void)debugcapture::Take(); }
    std::string Text() const { return debugcapture::Peek(); }
};

// One second per VOBU: a GOP of 25 pictures, I pictures of iBytes, P pictures of pBytes.
std::vector<HandUnit> MuxVideo(int seconds, uint32_t iBytes = 24000, uint32_t pBytes = 6000) {
    std::vector<HandUnit> units;
    for (int i = 0; i < seconds * 25; ++i)
        units.push_back(HandUnit{i % 25 == 0 ? iBytes : pBytes, i * kFrameTicks, i * kFrameTicks, kFrameTicks,
                                 false, 0, i % 25 == 0 ? 1u : 2u, 3});
    return units;
}

void AddMuxStreams(PlannerVOB& p, int seconds) {
    p.AddStream(kStreamNAV, 0, EvenUnits(seconds, kNavAccessUnitBytes, 27000000));
    p.AddStream(kStreamVideo, 0, MuxVideo(seconds));
    p.AddStream(kStreamAC3, 0, EvenUnits(seconds * 27000000 / 864000 - 1, 768, 864000, 2700000));
}

// Every pack of the block in written order: SCRs never fall; the first NAV pack's SCR.
void ExpectMuxedVOB(CVNode& vob) {
    VOBPackIterator packs(vob.PackLists());
    ASSERT_FALSE(packs.Done());
    EXPECT_EQ(packs.Current().List().Key().kind, kStreamNAV);
    EXPECT_EQ(packs.Current().SCR(), 0);
    int64_t last = -1;
    for (; !packs.Done(); packs.Next()) {
        EXPECT_GE(packs.Current().SCR(), last) << packs.PackIndex();
        last = packs.Current().SCR();
    }
}

TEST(MuxDriver, EveryVOBStartsAtSCRZeroAndVOBUsGetTheirAddresses) {
    PlannerVOB p(3, 27000000);
    AddMuxStreams(p, 3);
    MultiplexTitleSet(p.set, Tickler(), true);
    ExpectMuxedVOB(p.vob);
    // Walk the title's packs: each VOBU's NAV pack is at its LBN and its packs run to the next NAV pack.
    TitlePackIterator packs(p.set);
    std::vector<int32_t> navAt;
    for (; !packs.Done(); packs.Next())
        if (packs.Current().List().Key().kind == kStreamNAV) navAt.push_back(packs.PackIndex());
    ASSERT_EQ(navAt.size(), 3u);
    navAt.push_back(packs.PackCount());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.VOBU(i).LBNumber, uint32_t(navAt[i])) << i;
        EXPECT_EQ(p.VOBU(i).PackCount, uint32_t(navAt[i + 1] - navAt[i])) << i;
    }
}

// What a player that paces its input by SCR needs: every byte of an access unit has arrived (the pack's
// SCR plus the transfer of the pack up to that byte at the VOBU's multiplex rate) by the unit's decoding
// time, each NAV pack comes no later than its VOBU's start, and each VOBU starts at the presentation time
// of its first picture.
TEST(MuxDriver, PacksArriveBeforeTheUnitsTheyStartAreDecoded) {
    PlannerVOB p(3, 27000000);
    p.AddStream(kStreamNAV, 0, EvenUnits(3, kNavAccessUnitBytes, 27000000));
    p.AddStream(kStreamVideo, 0, MuxVideoWithB(3));
    p.AddStream(kStreamAC3, 0, EvenUnits(3 * 27000000 / 864000 - 1, 768, 864000, 2700000));
    MultiplexTitleSet(p.set, Tickler(), true);
    ExpectMuxedVOB(p.vob);
    int timed = 0;
    for (VOBPackIterator packs(p.vob.PackLists()); !packs.Done(); packs.Next()) {
        PackCursor& pack = packs.Current();
        const ProgramStreamEntry* vobu = pack.Entry();
        ASSERT_NE(vobu, nullptr);
        if (pack.List().Key().kind == kStreamNAV) {
            EXPECT_LE(pack.SCR(), vobu->StartTime) << packs.PackIndex();
            continue;
        }
        int64_t bytes = 0;
        for (SegmentCursor run = pack.FirstSegment(); !run.AtEnd(); run.Next()) {
            bytes += run.Segment().bytes;
            if (run.Segment().kind != kChunkAUData) continue;
            ++timed;
            const auto arrival = int64_t(double(bytes) * 8 * 27000000.0 / vobu->MuxRate);
            EXPECT_LE(pack.SCR() + arrival, run.DTS()) << packs.PackIndex();
        }
        const ChunkPlan& plan = pack.Plan();
        if (plan.hasPTS && pack.List().Key().kind == kStreamVideo &&
            pack.AUCursor().Iterator()->PictureType() == 1) {
            EXPECT_EQ(plan.pts, vobu->StartTime) << packs.PackIndex();
        }
    }
    EXPECT_GT(timed, 200);
}

// The sequence end code that ends the video of VOBU 1 and that of VOBU 2 (the VOB's last): the VOBUs whose
// packs carry them, and only those, report a sequence end at the end of their pictures.
TEST(MuxDriver, VOBUsEndingWithASequenceEndCodeSayWhen) {
    PlannerVOB p(3, 27000000);
    std::vector<HandUnit> video = MuxVideoWithB(3);
    video[49].sequenceEnd = true;
    video.back().sequenceEnd = true;
    p.AddStream(kStreamNAV, 0, EvenUnits(3, kNavAccessUnitBytes, 27000000));
    p.AddStream(kStreamVideo, 0, video);
    for (size_t i = 0; i < 3; ++i) p.VOBU(i).VidPlayTime = 27000000 - kFrameTicks * int64_t(i);
    MultiplexTitleSet(p.set, Tickler(), true);
    const bool ends[] = {false, true, true};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.VOBU(i).SeqEnd, ends[i]) << i;
        EXPECT_EQ(p.VOBU(i).SeqEndOffset, ends[i] ? uint32_t(27000000 - kFrameTicks * int64_t(i)) : 0u) << i;
    }
}

TEST(MuxDriver, PlanningOnlyLeavesSCRsUnset) {
    PlannerVOB p(2, 27000000);
    AddMuxStreams(p, 2);
    MultiplexTitleSet(p.set, Tickler(), false);
    PackList* video = p.vob.FindPackList({kStreamVideo, 0});
    ASSERT_NE(video, nullptr);
    EXPECT_GT(video->PackCount(), 0);
    for (int64_t scr : video->SCRs()) EXPECT_EQ(scr, 0);
}

TEST(MuxDriver, KeptVOBs) {
    {
        PlannerVOB p(2, 27000000);
        EXPECT_FALSE(AllVobsKept(p.set));
        p.vob.Reused = true;
        EXPECT_TRUE(AllVobsKept(p.set));
        MultiplexTitleSet(p.set, Tickler(), true); // nothing to multiplex
        EXPECT_TRUE(p.vob.PackLists().empty());
    }
    PlannerVOB p(2, 27000000);
    p.block.AppendVNode().Reused = true;
    try {
        MultiplexTitleSet(p.set, Tickler(), true);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -31201);
    }
}

TEST(MuxDriver, OverrunInBothMultiplexersIsReported) {
    PlannerVOB p(2, 27000000);
    p.AddStream(kStreamNAV, 0, EvenUnits(2, kNavAccessUnitBytes, 27000000));
    // 2 MB a second: far above the 10.08 Mbit/s a VOB carries.
    p.AddStream(kStreamVideo, 0, MuxVideo(2, 200000, 80000));
    ConsoleCapture console;
    try {
        MultiplexTitleSet(p.set, Tickler(), true);
        ADD_FAILURE() << "no error";
    } catch (const pgc_error& e) {
        EXPECT_EQ(e.GetError(), -20404);
        EXPECT_STREQ(e.what(), "Data exceeded multiplexable bit rate.");
    }
    const std::string text = console.Text();
    EXPECT_NE(text.find("Simple muxer failed.  Trying advanced muxer."), std::string::npos) << text;
    EXPECT_NE(text.find("Overrun on "), std::string::npos);
    EXPECT_NE(text.find("Multiplexer history:"), std::string::npos);
}

TEST(MuxDriver, RebasingNeedsNAVPacks) {
    PlannerVOB p(1, 27000000);
    try {
        RebaseVobScrs(p.set);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_STREQ(e.what(), "Internal error: no NAV PACKs in VOB.");
    }
}

TEST(MuxDriver, PreUnitBeforeAnInterleavedBlock) {
    PlannerVOB p(5, 27000000);
    const uint16_t marks[] = {0, 0, 1, 1, 1};
    for (size_t i = 0; i < 5; ++i) p.VOBU(i).ILVUNum = marks[i];
    ComputeUnitInfo(p.set);
    const bool starts[] = {false, false, true, false, false};
    const bool ends[] = {false, false, false, false, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p.VOBU(i).UnitStart, starts[i]) << i;
        EXPECT_EQ(p.VOBU(i).UnitEnd, ends[i]) << i;
    }
}

TEST(MuxDriver, InterleavedUnitAddressesOfAnAngleBlock) {
    // Two angles of two units each; unit sizes: angle 0: 10 (VOBUs 4 + 6), 20; angle 1: 30, 40.
    VOBSNode set;
    CBlockNode& block = set.AppendBlock();
    block.BlockType = kBlockMultiAngle;
    const uint32_t sizes[2][3] = {{4, 6, 20}, {30, 30, 40}};
    const uint16_t units[3] = {1, 1, 2};
    for (int a = 0; a < 2; ++a) {
        CVNode& vob = block.AppendVNode();
        CCellNode& cell = vob.AppendCell();
        cell.ID = 1;
        cell.AngleCount = 2;
        for (int v = 0; v < 3; ++v) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.ILVUNum = units[v];
            vobu.PackCount = a == 1 && v < 2 ? 15 : sizes[a][v];
        }
    }
    ComputeUnitInfo(set);
    const CVobuNode& a0v0 = block.VOB(0).Cells()[0].VOBUs()[0];
    const CVobuNode& a0v1 = block.VOB(0).Cells()[0].VOBUs()[1];
    const CVobuNode& a1v0 = block.VOB(1).Cells()[0].VOBUs()[0];
    const CVobuNode& a0last = block.VOB(0).Cells()[0].VOBUs()[2];
    // Angle 0's first VOBU: 10 packs to its unit's end, then angle 1's 30; angle 1's next unit after
    // angle 0's next unit of 20.
    EXPECT_TRUE(a0v0.UnitStart);
    EXPECT_FALSE(a0v0.UnitEnd);
    EXPECT_EQ(a0v0.ILVUEnd, 9u);
    EXPECT_EQ(a0v1.ILVUEnd, 5u);
    EXPECT_TRUE(a0v1.UnitEnd);
    EXPECT_EQ(a0v0.NextILVUStart, 40u);
    EXPECT_EQ(a0v0.NextILVUSize, 20);
    EXPECT_EQ(a0v0.AngleAddress(0), 40u);
    EXPECT_EQ(a0v0.AngleSize(0), 20);
    EXPECT_EQ(a0v0.AngleAddress(1), 60u);
    EXPECT_EQ(a0v0.AngleSize(1), 40);
    EXPECT_EQ(a1v0.NextILVUStart, 30u + 20u);
    EXPECT_EQ(a1v0.NextILVUSize, 40);
    EXPECT_EQ(a1v0.ILVUEnd, 29u);
    // The last round points nowhere.
    EXPECT_EQ(a0last.NextILVUStart, 0xFFFFFFFFu);
    EXPECT_EQ(a0last.NextILVUSize, 0xFFFF);
    EXPECT_EQ(a0last.AngleAddress(1), 0x7FFFFFFFu);
}

} // namespace

namespace {

// A multi-angle block of two VOBs, each of `seconds` one-second VOBUs with NAV, video and AC-3.
void AddAngleVOB(CBlockNode& block, int seconds) {
    CVNode& vob = block.AppendVNode();
    CCellNode& cell = vob.AppendCell();
    cell.ID = 1;
    cell.AngleCount = 2;
    for (int i = 0; i < seconds; ++i) {
        CVobuNode& vobu = cell.AppendVOBU();
        vobu.StartTime = i * 27000000LL;
        vobu.PlayTime = 27000000;
        vobu.VidPlayTime = 27000000;
    }
    cell.PlayTime = seconds * 27000000LL;
    vob.PlayTime = cell.PlayTime;
    auto add = [&vob](int32_t kind, const std::vector<HandUnit>& units) {
        AUList* stored =
            vob.AULists().Register(std::make_unique<packtest::HandAUList>(kind, std::vector<HandUnit>{}), 0);
        for (const HandUnit& unit : units) AUListAs<packtest::HandAUList>(stored).Add(unit);
        vob.Streams().insert(KeyIndexPair{kind, 0});
    };
    add(kStreamNAV, EvenUnits(seconds, kNavAccessUnitBytes, 27000000));
    add(kStreamVideo, MuxVideo(seconds));
    add(kStreamAC3, EvenUnits(seconds * 27000000 / 864000 - 1, 768, 864000));
}

TEST(MuxDriver, AngleNAVPacksOfOneRoundShareTheirSCR) {
    VOBSNode set;
    CBlockNode& block = set.AppendBlock();
    block.BlockType = kBlockMultiAngle;
    AddAngleVOB(block, 6);
    AddAngleVOB(block, 6);
    ConsoleCapture console;
    MultiplexTitleSet(set, Tickler(), true);
    // The NAV packs that open a unit, per angle, in order.
    std::vector<std::vector<int64_t>> opening(2);
    for (size_t a = 0; a < 2; ++a) {
        PackList& nav = *block.VOB(a).FindPackList({kStreamNAV, 0});
        for (PackCursor pack = nav.Begin(); !pack.AtEnd(); pack.Next())
            if (pack.Entry()->ILVUStart != 0) opening[a].push_back(pack.SCR());
    }
    ASSERT_GE(opening[0].size(), 2u);
    EXPECT_EQ(opening[0], opening[1]);
    ExpectMuxedVOB(block.VOB(0));
    ExpectMuxedVOB(block.VOB(1));
}

} // namespace

namespace {

TEST(MuxDriver, AdvancedMultiplexerTakesOverWhenTheSimpleOneOverruns) {
    PlannerVOB p(2, 13500000);
    p.AddStream(kStreamNAV, 0, EvenUnits(2, kNavAccessUnitBytes, 13500000));
    std::vector<HandUnit> pictures;
    for (int i = 0; i < 28; ++i) {
        const int64_t t = 900900 + i * 900900;
        pictures.push_back(
            HandUnit{i % 3 == 0 ? 60000u : 5000u, t, t, 900900, false, 0, i == 0 ? 1u : 2u, 3});
    }
    p.AddStream(kStreamVideo, 0, pictures);
    p.AddStream(kStreamAC3, 0, EvenUnits(30, 1536, 864000));
    ConsoleCapture console;
    MultiplexTitleSet(p.set, Tickler(), true);
    EXPECT_NE(console.Text().find("Simple muxer failed.  Trying advanced muxer.\n"), std::string::npos)
        << console.Text();
    ExpectMuxedVOB(p.vob);
}

} // namespace
