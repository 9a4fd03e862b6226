// Tests of the NAV sync tracker on a hand-placed VOB walked the way a VOB writer walks it, and of the
// choice of scrambling marks.
#include "dvd/build/NavSyncTracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dvd/build/MuxDriver.h"
#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/StreamChunkPlans.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using packtest::FixedChunkPlan;
using plannertest::HandUnit;
using plannertest::PlannerVOB;

constexpr int64_t kSyncSecond = 27000000;

// Results the tracker gives for one NAV pack.
struct NavResults {
    uint32_t refs[3];
    uint16_t audio0;
    uint32_t spu0;
    uint32_t spu1;
};

// Two one-second VOBUs. In on-disc order: NAV 0; a subpicture pack (stream 0, shown 0 to 2 s); the
// field pictures I-top, I-bottom, B, B, P-top, P-bottom, one pack each; an AC-3 pack of VOBU 1; NAV 1.
class SyncVOB : public ::testing::Test {
protected:
    SyncVOB() : p(2, kSyncSecond) {
        p.vob.SetVOBID(1);
        Add(kStreamNAV, 0, {{979, 0, 0, kSyncSecond}, {979, kSyncSecond, kSyncSecond, kSyncSecond}}, {0, 900},
            {0, 1});
        Add(kStreamSPU, 0, {{1000, 0, 0, 2 * kSyncSecond}}, {100}, {0});
        std::vector<HandUnit> fields;
        const uint32_t types[] = {1, 1, 3, 3, 2, 2};
        for (int i = 0; i < 6; ++i) {
            const int64_t t = i * 540000;
            fields.push_back(HandUnit{1000, t, t, 540000, false, 0, types[i], uint32_t(i % 2 == 0 ? 1 : 2)});
        }
        Add(kStreamVideo, 0, fields, {200, 300, 400, 500, 600, 700}, {0, 0, 0, 0, 0, 0});
        Add(kStreamAC3, 0, {{1000, kSyncSecond, kSyncSecond, 864000}}, {800}, {1});
        // LBNs of the NAV packs in on-disc order.
        p.VOBU(0).LBNumber = 0;
        p.VOBU(1).LBNumber = 9;
    }

    void Add(int32_t kind, uint32_t number, const std::vector<HandUnit>& units,
             const std::vector<int64_t>& scrs, const std::vector<size_t>& vobus) {
        const auto& aus = p.AddStream(kind, number, units);
        auto list =
            std::make_shared<PackList>(aus, &p.vob, std::make_unique<FixedChunkPlan>(23, 0, INT64_MAX));
        list->SetStreamNumber(int32_t(number));
        for (size_t i = 0; i < units.size(); ++i) list->AppendPack(int32_t(units[i].size), &p.VOBU(vobus[i]));
        list->ResizeSCRs(uint32_t(units.size()));
        for (size_t i = 0; i < scrs.size(); ++i) list->SCRs()[i] = scrs[i];
        p.vob.PackLists()[list->Key()] = list;
    }

    // Walks the block as a writer does and collects the tracker's answers at every NAV pack.
    std::vector<NavResults> Write() {
        std::vector<NavResults> results;
        BlockPackIterator writer(p.block);
        for (uint32_t lbn = 0; !writer.Done(); writer.Next(), ++lbn) {
            NavSyncObserver::OnPack(writer, lbn);
            if (writer.Current().List().Key().kind != kStreamNAV) continue;
            const NavSyncTracker& t = p.vob.Tracker();
            results.push_back({{t.ReferenceEndAddress(0), t.ReferenceEndAddress(1), t.ReferenceEndAddress(2)},
                               t.AudioSyncAddress(0),
                               t.SubpictureSyncAddress(0),
                               t.SubpictureSyncAddress(1)});
        }
        return results;
    }

    PlannerVOB p;
};

TEST_F(SyncVOB, ReferenceEndsAndSyncAddressesOfEachNAVPack) {
    p.vob.Tracker().MarkSubpicturePresent(0, 1);
    const std::vector<NavResults> results = Write();
    ASSERT_EQ(results.size(), 2u);
    // NAV 0: the I picture ends at its bottom field (LBN 3), the P picture at its bottom field (LBN 7); no
    // third reference picture. The subpicture shown at the VOBU start is picked up from NAV 0 itself.
    EXPECT_EQ(results[0].refs[0], 3u);
    EXPECT_EQ(results[0].refs[1], 7u);
    EXPECT_EQ(results[0].refs[2], 0u);
    EXPECT_EQ(results[0].audio0, 0u);
    EXPECT_EQ(results[0].spu0, 0u);
    EXPECT_EQ(results[0].spu1, 0u); // never present
    // NAV 1 (LBN 9): its audio pack lies 1 sector before it; without a reference picture its present
    // subpicture stream has no sync address.
    EXPECT_EQ(results[1].refs[0], 0u);
    EXPECT_EQ(results[1].audio0, 0x8001u);
    EXPECT_EQ(results[1].spu0, 0x7FFFFFFFu);
    EXPECT_EQ(results[1].spu1, 0u);
}

TEST_F(SyncVOB, ReferenceEndsAreKnownWhenTheNextNAVPackIsSentAfterItsVOBUStarts) {
    // NAV 1 follows the end of VOBU 0 on the clock: the look-ahead still reaches it before NAV 0 is written.
    p.vob.FindPackList({kStreamNAV, 0})->SCRs()[1] = kSyncSecond + 900;
    p.vob.FindPackList({kStreamAC3, 0})->SCRs()[0] = kSyncSecond + 1000;
    const std::vector<NavResults> results = Write();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].refs[0], 3u);
    EXPECT_EQ(results[0].refs[1], 7u);
    EXPECT_EQ(results[0].refs[2], 0u);
}

// A VOB of four one-second VOBUs with B pictures and AC-3, multiplexed by the multiplexing phase: every
// NAV pack names the ends of its VOBU's first three reference pictures (I and two P), in order and inside
// the VOBU.
TEST(NavSyncTracker, EveryNAVPackOfAMultiplexedVOBNamesItsReferencePictures) {
    PlannerVOB p(4, kSyncSecond);
    p.vob.SetVOBID(1);
    p.AddStream(kStreamNAV, 0, plannertest::EvenUnits(4, kNavAccessUnitBytes, kSyncSecond));
    p.AddStream(kStreamVideo, 0, plannertest::MuxVideoWithB(4));
    p.AddStream(kStreamAC3, 0, plannertest::EvenUnits(4 * kSyncSecond / 864000 - 1, 1792, 864000, 2700000));
    MultiplexTitleSet(p.set, Tickler(), true);
    BlockPackIterator writer(p.block);
    int navs = 0;
    for (uint32_t lbn = 0; !writer.Done(); writer.Next(), ++lbn) {
        NavSyncObserver::OnPack(writer, lbn);
        if (writer.Current().List().Key().kind != kStreamNAV) continue;
        SCOPED_TRACE("NAV pack " + std::to_string(navs));
        const NavSyncTracker& t = p.vob.Tracker();
        const uint32_t size = p.VOBU(size_t(navs)).PackCount;
        EXPECT_GT(t.ReferenceEndAddress(0), 0u);
        EXPECT_GT(t.ReferenceEndAddress(1), t.ReferenceEndAddress(0));
        EXPECT_GT(t.ReferenceEndAddress(2), t.ReferenceEndAddress(1));
        EXPECT_LT(t.ReferenceEndAddress(2), size);
        ++navs;
    }
    EXPECT_EQ(navs, 4);
}

TEST_F(SyncVOB, ResetKeepsThePresentFlags) {
    NavSyncTracker& tracker = p.vob.Tracker();
    tracker.MarkSubpicturePresent(0, 1);
    tracker.MarkSubpicturePresent(40, 1); // out of range: ignored
    tracker.Reset();
    EXPECT_TRUE(tracker.SubpicturePresent(0));
    EXPECT_FALSE(tracker.SubpicturePresent(1));
    EXPECT_FALSE(tracker.SubpicturePresent(40));
    EXPECT_EQ(tracker.ReferenceEndAddress(0), 0u);
    EXPECT_EQ(tracker.AudioSyncAddress(9), 0u);
    EXPECT_EQ(tracker.SubpictureSyncAddress(0), 0x7FFFFFFFu);
}

TEST_F(SyncVOB, PacksOfAnotherVOBIDAreIgnored) {
    p.vob.Tracker().SetVOBID(2);
    for (const NavResults& r : Write()) {
        EXPECT_EQ(r.refs[0], 0u);
        EXPECT_EQ(r.audio0, 0u);
    }
}

TEST_F(SyncVOB, AReferenceEndingBeforeItsNAVPackStopsTheBuild) {
    p.VOBU(0).LBNumber = 5; // the VOBU claims a NAV address behind its pictures
    try {
        Write();
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -1);
        EXPECT_STREQ(e.what(), "Internal error in reference frame calculation.");
    }
}

// A VOBU record whose domain is scrambled or not.
class MarkEntry : public ProgramStreamEntry {
public:
    explicit MarkEntry(bool css) : css_(css) {}
    bool IsCSSEnabled() const override { return css_; }

private:
    bool css_;
};

TEST(SectorMarkPlanner, MarksPerSecondAtMostHalfTheDataPacksAndAtMost150) {
    struct Case {
        bool css;
        int64_t duration;
        uint32_t packs;
        uint32_t marks;
    };
    const Case cases[] = {
        {true, kSyncSecond / 2, 200, 75}, {true, 2 * kSyncSecond, 500, 150}, {true, 2 * kSyncSecond, 101, 50},
        {false, kSyncSecond, 200, 0},     {true, kSyncSecond, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packs);
        MarkEntry vobu(c.css);
        vobu.PlayTime = c.duration;
        vobu.PackCount = c.packs;
        packtest::HandAUList navUnits(kStreamNAV, {{979, 0, 0, 0}});
        packtest::HandAUList dataUnits(kStreamVideo, std::vector<HandUnit>(c.packs, HandUnit{1000, 0, 0, 0}));
        PackList nav(navUnits, nullptr, std::make_unique<NAVChunkPlan>());
        nav.AppendPack(979, &vobu);
        PackList data(dataUnits, nullptr, std::make_unique<FixedChunkPlan>(23, 0, INT64_MAX));
        for (uint32_t i = 1; i < c.packs; ++i) data.AppendPack(1000, &vobu);

        SectorMarkPlanner planner;
        PackCursor navPack = nav.Begin();
        EXPECT_FALSE(planner.NextPack(navPack));
        uint32_t marks = 0;
        uint32_t firstHalf = 0;
        for (PackCursor pack = data.Begin(); !pack.AtEnd(); pack.Next()) {
            const bool marked = planner.NextPack(pack);
            marks += marked ? 1 : 0;
            if (marked && pack.Index() < (c.packs - 1) / 2) ++firstHalf;
        }
        EXPECT_EQ(marks, c.marks);
        // Spread evenly: about half of them in the first half of the VOBU.
        EXPECT_NEAR(double(firstHalf), c.marks / 2.0, 2.0);
    }
}

} // namespace
