// Tests of cutting a VOB's streams into packs: VOBU sizes start at 0 and grow by one per pack, each
// stream kind reaches its own planner (with its number where it has one), others get nothing, and the
// progress advances one equal part per stream.
#include "dvd/planning/PlanVOBPacks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dvd/build/PackList.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/planning/tests/PackTestStreams.h"

namespace {

using packtest::FixedChunkPlan;
using packtest::HandAUList;
using packtest::UnitsOfSizes;

// Plans one pack per VOBU for every stream and notes which planner ran with which number.
class CountingPlanners : public StreamPackPlanners {
public:
    explicit CountingPlanners(const AUList& aus) : aus_(aus) {}
    // Kinds without a stream number are noted with 0, so the highlight stream, whose key has
    // number 7, appears as 0 in the calls.
    void PlanNAV(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it) override {
        Plan("NAV", l, v, s, it, 0);
    }
    void PlanVideo(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it) override {
        Plan("Video", l, v, s, it, 0);
    }
    void PlanDIVX(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it) override {
        Plan("DIVX", l, v, s, it, 0);
    }
    void PlanHLI(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it) override {
        Plan("HLI", l, v, s, it, 0);
    }
    void PlanProgramEnd(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it) override {
        Plan("ProgramEnd", l, v, s, it, 0);
    }
    // From here on the number comes from the caller and is passed on unchanged, so a number that
    // was dropped or mixed up would show in the recorded calls.
    void PlanAC3(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it,
                 uint32_t n) override {
        Plan("AC3", l, v, s, it, n);
    }
    void PlanMPA(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it,
                 uint32_t n) override {
        Plan("MPA", l, v, s, it, n);
    }
    void PlanPCM(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it,
                 uint32_t n) override {
        Plan("PCM", l, v, s, it, n);
    }
    void PlanDTS(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it,
                 uint32_t n) override {
        Plan("DTS", l, v, s, it, n);
    }
    void PlanSPU(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it,
                 uint32_t n) override {
        Plan("SPU", l, v, s, it, n);
    }
    void PlanRTI(VOBPackLists& l, CVNode& v, const KeyIndexPair& s, const VOBUIterator& it,
                 uint32_t n) override {
        Plan("RTI", l, v, s, it, n);
    }

    // Kept in call order, since the test compares the whole vector: a right set of planners run in
    // the wrong order fails too.
    std::vector<std::pair<std::string, uint32_t>> calls;

private:
    void Plan(const char* what, VOBPackLists& lists, CVNode& vob, const KeyIndexPair& stream,
              const VOBUIterator& vobus, uint32_t number) {
        calls.emplace_back(what, number);
        auto list =
            std::make_unique<PackList>(aus_, &vob, std::make_unique<FixedChunkPlan>(20, 0, INT64_MAX));
        // The list takes its number from the stream's key and not from the number argument, so a
        // highlight list is given 7 although its call is noted with 0.
        list->SetStreamNumber(int32_t(stream.number));
        // Ownership passes to the map here, so the packs are appended through the returned
        // reference.
        PackList& stored = PackList::AddList(lists, std::move(list));
        // A copy of the iterator is walked, because the one handed in is const.
        for (VOBUIterator it = vobus; !it.AtEnd(); it.Next()) {
            // The size is raised and not set. If the planning did not clear it first, a leftover
            // 77 would end at 77 + 11 = 88 after eleven planned streams.
            it->PackCount += 1;
            stored.AppendPack(100, &*it);
        }
        // The SCRs are sized after the loop, when the number of packs is final.
        stored.ResizeSCRs(uint32_t(stored.PackCount()));
    }

    // Not owned: the list has to outlive the planners and the pack lists built from it, so each
    // test declares it first.
    const AUList& aus_;
};

// Keeps each reported value instead of showing it, so that both the number of reports and their
// sizes can be checked.
class RecordedProgress : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override { values.push_back(value); }
    std::vector<double> values;
};

TEST(PlanVOBPacksTest, EveryKindReachesItsPlannerAndVOBUsCountTheirPacks) {
    CVNode vob;
    for (int c = 0; c < 2; ++c) {
        CCellNode& cell = vob.AppendCell();
        // Two cells of three VOBUs make the walk cross a cell boundary, and the nonzero size makes
        // a missing reset visible.
        for (int v = 0; v < 3; ++v) cell.AppendVOBU().PackCount = 77; // sizes of an earlier plan
    }
    // One list serves all streams: the recording planners depend only on which method is called,
    // not on the units' kind or content.
    HandAUList aus(kStreamVideo, UnitsOfSizes({1000}));
    CountingPlanners planners(aus);
    RecordedProgress progress;
    // The numbered kinds carry different numbers from 1 to 6, so two swapped streams cannot pass
    // unnoticed.
    const std::vector<KeyIndexPair> streams = {
        {kStreamNAV, 0}, {kStreamVideo, 0},      {kStreamAC3, 1},  {kStreamMPA, 2},  {kStreamPCM, 3},
        {kStreamDTS, 4}, {kStreamSPU, 5},        {kStreamRTI, 6},  {kStreamDIVX, 0}, {kStreamHLI, 7},
        {kStreamVBI, 0}, {kStreamProgramEnd, 0}, {kStreamMLP48, 1}};
    VOBPackLists lists;
    PlanVOBPacks(lists, streams, vob, VOBUIterator(vob, false), planners, Tickler(&progress));

    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"NAV", 0}, {"Video", 0}, {"AC3", 1},  {"MPA", 2}, {"PCM", 3},       {"DTS", 4},
        {"SPU", 5}, {"RTI", 6},   {"DIVX", 0}, {"HLI", 0}, {"ProgramEnd", 0}};
    EXPECT_EQ(planners.calls, expected); // VBI and MLP get no packs
    // Every planned stream put one pack into each VOBU, which started again from 0.
    for (const CCellNode& cell : vob.Cells())
        for (const CVobuNode& vobu : cell.VOBUs()) EXPECT_EQ(vobu.PackCount, expected.size());

    // There are thirteen reports for eleven planned streams, because a stream without a planner
    // still advances the progress. The first value is 1/13 and the last 13/13 = 1.
    ASSERT_EQ(progress.values.size(), streams.size());
    for (size_t i = 0; i < streams.size(); ++i)
        EXPECT_NEAR(progress.values[i], double(i + 1) / double(streams.size()), 1e-12) << i;
}

TEST(PlanVOBPacksTest, NoStreamsResetsTheSizesOnly) {
    CVNode vob;
    // With no stream to plan, nothing would overwrite this 5, so the 0 checked at the end can only
    // come from the reset at the start.
    vob.AppendCell().AppendVOBU().PackCount = 5;
    HandAUList aus(kStreamVideo, UnitsOfSizes({1000}));
    CountingPlanners planners(aus);
    VOBPackLists lists;
    PlanVOBPacks(lists, {}, vob, VOBUIterator(vob, false), planners, Tickler());
    EXPECT_TRUE(planners.calls.empty());
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(vob.Cells()[0].VOBUs()[0].PackCount, 0u);
}

// The back end's planners plan each stream from the VOB's own access-unit list of its key; the VOBU
// sizes then count every pack of every list.
TEST(PlanVOBPacksTest, BackEndPlannersPlanTheVOBsOwnLists) {
    plannertest::PlannerVOB p(2, 27000000);
    p.AddStream(kStreamNAV, 0, plannertest::EvenUnits(2, kNavAccessUnitBytes, 27000000));
    p.AddStream(kStreamVideo, 0, plannertest::EvenUnits(50, 6000, 1080000));
    p.AddStream(kStreamAC3, 1, plannertest::EvenUnits(60, 768, 864000));
    p.AddStream(kStreamSPU, 2, plannertest::EvenUnits(1, 5000, 27000000));
    p.AddStream(kStreamProgramEnd, 0, plannertest::EvenUnits(1, 4, 27000000, 27000000));
    // The keys are copied out of the VOB, so each planned stream is sure to have an access-unit
    // list there.
    const std::vector<KeyIndexPair> streams(p.vob.Streams().begin(), p.vob.Streams().end());
    BackEndPackPlanners planners;
    // The VOB's own map receives the lists, which is what lets FindPackList find them afterwards.
    PlanVOBPacks(p.vob.PackLists(), streams, p.vob, VOBUIterator(p.vob, false), planners, Tickler());

    ASSERT_EQ(p.vob.PackLists().size(), streams.size());
    EXPECT_EQ(p.vob.FindPackList({kStreamNAV, 0})->PackCount(), 2);
    // The two full packs take 4040 of the 5000 bytes, so 960 remain for the third.
    EXPECT_EQ(p.vob.FindPackList({kStreamSPU, 2})->PackCount(), 3); // 2016 + 2024 + the rest
    uint32_t packs = 0;
    for (const auto& [key, list] : p.vob.PackLists()) packs += uint32_t(list->PackCount());
    // Only the total is compared: a pack counted in no VOBU or in two would break it, while its
    // place in one or the other would not.
    EXPECT_EQ(p.VOBU(0).PackCount + p.VOBU(1).PackCount, packs);

    // A stream whose list the VOB does not hold.
    try {
        // DTS 5 was never added to this VOB, so the planner is reached but finds no units for the
        // key.
        PlanVOBPacks(p.vob.PackLists(), {KeyIndexPair{kStreamDTS, 5}}, p.vob, VOBUIterator(p.vob, false),
                     planners, Tickler());
        // Reached only when nothing was thrown; without it a silent return would pass the test.
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainKV);
        EXPECT_EQ(e.GetError(), 1);
    }
}

} // namespace
