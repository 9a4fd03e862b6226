// Tests of the VOB node's pack planners and stream muxers: one per stream kind, the buffer each muxer
// models, the VOBs it keeps in step with, and the order interlocks of a multiplexed VOB.
#include "dvd/build/StreamMuxers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/NavSyncTracker.h"
#include "dvd/build/PackList.h"
#include "dvd/build/PackPlanners.h"
#include "dvd/build/StreamChunkPlans.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using plannertest::EvenUnits;
using plannertest::HandUnit;
using plannertest::kFrameTicks;
using plannertest::PlannerVOB;

// One GOP of 12 frame pictures per second of VOBU: an I picture of 24,000 bytes, P pictures of 6,000.
std::vector<HandUnit> VideoUnits(int seconds) {
    std::vector<HandUnit> units;
    for (int i = 0; i < seconds * 25; ++i)
        units.push_back(HandUnit{i % 25 == 0 ? 24000u : 6000u, i * kFrameTicks, i * kFrameTicks, kFrameTicks,
                                 false, 0, i % 25 == 0 ? 1u : 2u, 3});
    return units;
}

// A VOB of `seconds` one-second VOBUs with a NAV, video, AC-3 and subpicture stream (and optionally the
// other kinds), audio and subpicture starting 0.1 s in.
void AddAllStreams(PlannerVOB& p, int seconds, bool everyKind) {
    p.AddStream(kStreamNAV, 0, EvenUnits(seconds, kNavAccessUnitBytes, 27000000));
    p.AddStream(kStreamVideo, 0, VideoUnits(seconds));
    // Integer division truncates: for 2 seconds 54,000,000 / 864,000 gives 62, less one makes 61
    // units. The product is taken in int, so this holds up to 79 seconds.
    p.AddStream(kStreamAC3, 0, EvenUnits(seconds * 27000000 / 864000 - 1, 768, 864000, 2700000));
    p.AddStream(kStreamSPU, 0, {HandUnit{3000, 2700000, 2700000, 13500000}});
    if (!everyKind) return;
    p.AddStream(kStreamMPA, 1, EvenUnits(10, 576, 648000, 2700000));
    auto& pcm = p.AddStream(kStreamPCM, 2, EvenUnits(10, 320, 45000, 2700000));
    PCMCodingMode mode;
    mode.SetChannels(2, 1);
    pcm.SetCodingMode(mode);
    p.AddStream(kStreamDTS, 3, EvenUnits(10, 2013, 288000, 2700000));
    p.AddStream(kStreamDIVX, 0, EvenUnits(seconds, kNavAccessUnitBytes, 27000000));
}

// Fills the VOB's pack lists by making a planner for each stream and running it once. The planners
// die with the local set, but the lists they filled stay registered in the VOB, where the muxers
// find them. Call it after adding the streams to be planned and before building a MuxScheduler.
void PlanAll(PlannerVOB& p) {
    PackPlannerSet planners;
    p.vob.MakePackPlanners(planners);
    for (auto& [key, planner] : planners) RunPackPlanner(*planner);
}

TEST(VOBNodePlanners, OnePlannerPerStreamOfItsKind) {
    PlannerVOB p(2, 27000000);
    AddAllStreams(p, 2, true);
    PackPlannerSet planners;
    p.vob.MakePackPlanners(planners);
    ASSERT_EQ(planners.size(), p.vob.Streams().size());
    const std::map<int32_t, std::function<bool(PackPlanner*)>> kinds = {
        {kStreamNAV, [](PackPlanner* x) { return dynamic_cast<NAVPackPlanner*>(x) != nullptr; }},
        {kStreamVideo, [](PackPlanner* x) { return dynamic_cast<VideoPackPlanner*>(x) != nullptr; }},
        {kStreamAC3, [](PackPlanner* x) { return dynamic_cast<AC3PackPlanner*>(x) != nullptr; }},
        {kStreamMPA, [](PackPlanner* x) { return dynamic_cast<MPAPackPlanner*>(x) != nullptr; }},
        {kStreamPCM, [](PackPlanner* x) { return dynamic_cast<PCMPackPlanner*>(x) != nullptr; }},
        {kStreamDTS, [](PackPlanner* x) { return dynamic_cast<DTSPackPlanner*>(x) != nullptr; }},
        {kStreamSPU, [](PackPlanner* x) { return dynamic_cast<SPUPackPlanner*>(x) != nullptr; }},
        {kStreamDIVX, [](PackPlanner* x) { return dynamic_cast<DIVXPackPlanner*>(x) != nullptr; }},
    };
    for (auto& [key, planner] : planners) {
        SCOPED_TRACE(key.kind);
        EXPECT_TRUE(kinds.at(key.kind)(planner.get()));
        EXPECT_EQ(&planner->List(), p.vob.FindPackList(key)); // registered under the stream's key
        EXPECT_EQ(planner->List().StreamNumber(), int32_t(key.number));
    }
}

TEST(VOBNodePlanners, OtherKindsReusedVOBsAndVOBsWithoutVOBUs) {
    {
        PlannerVOB p(1, 27000000);
        p.AddStream(kStreamNAV, 0, EvenUnits(1, kNavAccessUnitBytes, 27000000));
        p.AddStream(kStreamRTI, 0, EvenUnits(1, 100, 27000000));
        PackPlannerSet planners;
        // The kinds are checked while the planners are being made, not beforehand, so a failed
        // call leaves a partly filled set behind.
        EXPECT_EQ(plannertest::ErrorText([&] { p.vob.MakePackPlanners(planners); }),
                  "Illegal stream type in VOB.");
        EXPECT_EQ(planners.size(), 1u); // the NAV planner made before it stays
        // A reused VOB gets no planners and no error although the RTI stream is still there, so
        // the flag counts before the stream kinds. A fresh set is needed because the first one
        // still holds the NAV planner.
        p.vob.Reused = true;
        PackPlannerSet none;
        p.vob.MakePackPlanners(none);
        EXPECT_TRUE(none.empty());
    }
    {
        VOBSNode set;
        CVNode& vob = set.AppendBlock().AppendVNode();
        vob.AppendCell();
        vob.Streams().insert(KeyIndexPair{kStreamNAV, 0});
        PackPlannerSet planners;
        EXPECT_EQ(plannertest::ErrorText([&] { vob.MakePackPlanners(planners); }),
                  "code 1"); // no access units
        // An empty list is enough to get past the first error. The call then fails on the VOBUs,
        // which shows that the access units are looked up first.
        vob.AULists().Register(std::make_unique<plannertest::HandAUList>(kStreamNAV, std::vector<HandUnit>{}),
                               0);
        EXPECT_EQ(plannertest::ErrorText([&] { vob.MakePackPlanners(planners); }),
                  "VOBUIterator constructed on an unplanned VOB.");
    }
}

TEST(VOBNodePlanners, SetVOBIDReachesTheTracker) {
    PlannerVOB p(1, 27000000);
    p.vob.SetVOBID(7);
    EXPECT_EQ(p.vob.VOBID(), 7u);
    EXPECT_EQ(p.vob.Tracker().VOBID(), 7u);
}

TEST(StreamMuxers, BufferCapacityIsTheSizeLessTheAllowanceAndNine) {
    for (uint32_t compliance : {0u, 3u}) {
        PlannerVOB p(2, 27000000);
        p.set.AssetCompliance = compliance;
        AddAllStreams(p, 2, true);
        PlanAll(p);
        std::ostringstream report;
        VOBMuxerSource source(p.vob);
        MuxScheduler scheduler(source, kMuxStartLead, p.vob.EndTime(), 0, report);
        // Each row is the buffer size less the stream's allowance and nine: AC-3 has 4096 - 18 - 9
        // = 4069, NAV has 2940 - 1 - 9 = 2930, and video and DIVX have no allowance. Of the sizes,
        // the video one alone depends on the compliance value.
        const std::map<int32_t, int32_t> capacity = {
            {kStreamNAV, 2940 - 10},  {kStreamVideo, (compliance == 3 ? 1425408 : 237568) - 9},
            {kStreamAC3, 4096 - 27},  {kStreamMPA, 4096 - 23},
            {kStreamPCM, 4096 - 30},  {kStreamDTS, 4096 - 23},
            {kStreamSPU, 53248 - 10}, {kStreamDIVX, 2940 - 9},
        };
        ASSERT_EQ(scheduler.Muxers().size(), capacity.size());
        for (const auto& [key, muxer] : scheduler.Muxers()) {
            EXPECT_EQ(muxer->Verifier().Size(), capacity.at(key.kind)) << key.kind;
            EXPECT_EQ(muxer->IsAngleCommon(), key.kind != kStreamVideo && key.kind != kStreamDIVX)
                << key.kind;
        }
    }
}

TEST(StreamMuxers, TheSecondVOBOfAnInterleavedBlockKeepsInStepWithTheFirst) {
    VOBSNode set;
    CBlockNode& block = set.AppendBlock();
    block.BlockType = kBlockInterleaved;
    CVNode& first = block.AppendVNode();
    CVNode& second = block.AppendVNode();
    EXPECT_EQ(first.InStepVOBs(), std::vector<CVNode*>{&first});
    EXPECT_EQ(second.InStepVOBs(), (std::vector<CVNode*>{&first, &second}));
    // The answer follows the block type at the time of the call, not the type the block had when
    // asked before, so this change is enough to part the second VOB from the first.
    block.BlockType = kBlockContiguous;
    EXPECT_EQ(second.InStepVOBs(), std::vector<CVNode*>{&second});
}

TEST(StreamMuxers, AListOfAnotherKindHasNoMuxer) {
    PlannerVOB p(1, 27000000);
    p.AddStream(kStreamNAV, 0, EvenUnits(1, kNavAccessUnitBytes, 27000000));
    PlanAll(p);
    // The RTI stream is added after PlanAll because MakePackPlanners would already refuse it. Its
    // pack list is therefore registered by hand, and the NAV chunk plan merely fills the
    // constructor's argument.
    const auto& rti = p.AddStream(kStreamRTI, 0, EvenUnits(1, 100, 27000000));
    p.vob.PackLists()[KeyIndexPair{kStreamRTI, 0}] =
        std::make_shared<PackList>(rti, &p.vob, std::make_unique<NAVChunkPlan>());
    std::ostringstream report;
    VOBMuxerSource source(p.vob);
    EXPECT_EQ(plannertest::ErrorText(
                  [&] { MuxScheduler scheduler(source, kMuxStartLead, p.vob.EndTime(), 0, report); }),
              "Illegal stream type in VOB.");
}

// Runs the simple scheduler to the end with SCRs recorded; answers whether it finished.
bool MuxToTheEnd(MuxScheduler& scheduler) {
    KeyIndexPair previous;
    // The step limit turns a scheduler that never finishes into a false answer instead of a
    // hanging test. Each step hands the previous choice back to Choose, beginning with a default
    // key; what comes back in continued and overflow is not used.
    for (int step = 0; step < 100000; ++step) {
        bool continued = false;
        const KeyIndexPair chosen = scheduler.Choose(previous, continued);
        KeyIndexPair overflow;
        if (scheduler.Emit(true, chosen, overflow)) return true;
        previous = chosen;
    }
    return false;
}

TEST(StreamMuxers, NoElevenSubpicturePacksWithinTheTenPackTime) {
    PlannerVOB p(1, 10 * 27000000);
    std::vector<HandUnit> units;
    // Forty subpictures of one pack each start within 39 * 1,000 = 39,000 ticks of each other,
    // about 1.4 ms, so their packs compete for nearly the same time. They begin five seconds in,
    // which leaves room ahead of them to spread the packs.
    for (int i = 0; i < 40; ++i)
        units.push_back(HandUnit{1500, 135000000 + i * 1000, 135000000 + i * 1000, 900});
    p.AddStream(kStreamSPU, 0, units);
    PlanAll(p);
    std::ostringstream report;
    VOBMuxerSource source(p.vob);
    MuxScheduler scheduler(source, kMuxStartLead, p.vob.EndTime(), 0, report);
    ASSERT_TRUE(MuxToTheEnd(scheduler));
    const std::vector<int64_t>& scrs = p.vob.FindPackList({kStreamSPU, 0})->SCRs();
    ASSERT_EQ(scrs.size(), 40u);
    bool tenClose = false;
    // The eleventh pack of any run must come at least kSPUTenPackTicks after the first. Adding to
    // i instead of subtracting from size() keeps the unsigned arithmetic from wrapping on a short
    // list.
    for (size_t i = 0; i + 10 < scrs.size(); ++i) EXPECT_GE(scrs[i + 10] - scrs[i], kSPUTenPackTicks) << i;
    for (size_t i = 0; i + 9 < scrs.size(); ++i)
        tenClose = tenClose || scrs[i + 9] - scrs[i] < kSPUTenPackTicks;
    // Ten packs must lie that close somewhere, or the check above would also pass for packs that
    // are merely far apart and never reach the limit.
    EXPECT_TRUE(tenClose);
}

// Checks the order a multiplexed VOB must keep: every video and subpicture pack after the NAV packs of
// its VOBU and of every earlier VOBU, every subpicture pack after the first video pack.
void ExpectMuxOrder(PlannerVOB& p, size_t vobus) {
    // Needs the SCRs that MuxToTheEnd records, and a VOB with NAV, video and subpicture lists,
    // since the lookups are dereferenced directly. An ASSERT here leaves this helper only, not the
    // calling test.
    PackList& nav = *p.vob.FindPackList({kStreamNAV, 0});
    std::map<const ProgramStreamEntry*, int64_t> navSCR;
    // Keyed by VOBU entry, the map keeps the SCR of an entry's last NAV pack, and its size counts
    // the VOBUs that have one.
    for (PackCursor pack = nav.Begin(); !pack.AtEnd(); pack.Next()) navSCR[pack.Entry()] = pack.SCR();
    ASSERT_EQ(navSCR.size(), vobus);
    const int64_t firstVideo = p.vob.FindPackList({kStreamVideo, 0})->Begin().SCR();
    for (int32_t kind : {kStreamVideo, kStreamSPU}) {
        PackList& list = *p.vob.FindPackList({kind, 0});
        for (PackCursor pack = list.Begin(); !pack.AtEnd(); pack.Next()) {
            // A pack of the second VOBU, which starts at 27,000,000, is held against the NAV packs
            // of the VOBUs at 0 and 27,000,000; a pack of the first VOBU is held against the first
            // NAV pack alone.
            for (const auto& [vobu, scr] : navSCR)
                if (vobu->StartTime <= pack.Entry()->StartTime) {
                    EXPECT_LT(scr, pack.SCR()) << kind << " " << pack.Index();
                }
            if (kind == kStreamSPU) {
                EXPECT_LT(firstVideo, pack.SCR()) << pack.Index();
            }
        }
    }
}

TEST(StreamMuxers, NAVPacksPrecedeTheirVOBUsDataAndTheFirstVideoPackPrecedesTheSubpictures) {
    {
        PlannerVOB p(3, 27000000);
        AddAllStreams(p, 3, false);
        PlanAll(p);
        std::ostringstream report;
        VOBMuxerSource source(p.vob);
        MuxScheduler scheduler(source, kMuxStartLead, p.vob.EndTime(), 0, report);
        ASSERT_TRUE(MuxToTheEnd(scheduler)) << report.str();
        ExpectMuxOrder(p, 3);
    }
    {
        // A subpicture of twenty packs shown from the start and a small first picture: by their
        // deadlines alone the first video pack would come after the subpicture's packs.
        PlannerVOB p(2, 27000000);
        p.AddStream(kStreamNAV, 0, EvenUnits(2, kNavAccessUnitBytes, 27000000));
        std::vector<HandUnit> video = VideoUnits(2);
        video[0].size = 1500;
        p.AddStream(kStreamVideo, 0, video);
        p.AddStream(kStreamSPU, 0, {HandUnit{40000, 0, 0, 27000000}});
        PlanAll(p);
        std::ostringstream report;
        VOBMuxerSource source(p.vob);
        MuxScheduler scheduler(source, kMuxStartLead, p.vob.EndTime(), 0, report);
        ASSERT_TRUE(MuxToTheEnd(scheduler)) << report.str();
        ExpectMuxOrder(p, 2);
    }
}

TEST(StreamMuxers, AVOBWithoutNAVPacksMultiplexesWithoutTheNAVInterlocks) {
    // AddAllStreams cannot serve here because it always adds a NAV stream, and ExpectMuxOrder
    // needs a NAV list, so finishing is all that is checked. A video or subpicture muxer waiting
    // for a NAV pack that never comes would keep the run from finishing.
    PlannerVOB p(3, 27000000);
    p.AddStream(kStreamVideo, 0, VideoUnits(3));
    p.AddStream(kStreamAC3, 0, EvenUnits(90, 768, 864000, 2700000));
    p.AddStream(kStreamSPU, 0, {HandUnit{3000, 2700000, 2700000, 13500000}});
    PlanAll(p);
    std::ostringstream report;
    VOBMuxerSource source(p.vob);
    MuxScheduler scheduler(source, kMuxStartLead, p.vob.EndTime(), 0, report);
    EXPECT_TRUE(MuxToTheEnd(scheduler)) << report.str();
}

TEST(StreamMuxers, APartnerIsLookedUpAgainInTheSchedulerOfACopy) {
    PlannerVOB p(2, 27000000);
    AddAllStreams(p, 2, false);
    PlanAll(p);
    std::ostringstream report;
    VOBMuxerSource source(p.vob);
    MuxScheduler scheduler(source, kMuxStartLead, p.vob.EndTime(), 0, report);
    MuxScheduler copy(scheduler);
    const KeyIndexPair video{kStreamVideo, 0};
    const KeyIndexPair nav{kStreamNAV, 0};

    MuxerPartner partner(nav);
    EXPECT_EQ(partner.Get(*scheduler.Find(video)), scheduler.Find(nav));
    // The partner is copied after it has done its lookup. If the copy kept the muxer found in the
    // first scheduler, the copied scheduler would take its order from a muxer that does not
    // advance with it.
    MuxerPartner copied(partner);
    EXPECT_EQ(copied.Get(*copy.Find(video)), copy.Find(nav));
    EXPECT_NE(copy.Find(nav), scheduler.Find(nav));

    // No DIVX stream was added, so the lookup fails: the partner answers null and stops looking,
    // and its copy comes to the same result in the copied scheduler.
    MuxerPartner missing(KeyIndexPair{kStreamDIVX, 0});
    EXPECT_EQ(missing.Get(*scheduler.Find(video)), nullptr);
    EXPECT_FALSE(missing.StillLooking());
    MuxerPartner copiedMissing(missing);
    EXPECT_EQ(copiedMissing.Get(*copy.Find(video)), nullptr);
    EXPECT_FALSE(copiedMissing.StillLooking());
}

} // namespace
