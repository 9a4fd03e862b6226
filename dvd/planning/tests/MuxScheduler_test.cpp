// Tests of the simple and advanced multiplexers of one VOB: SCR order and lead, the choice between
// streams, mux-rate changes at NAV packs, angle marks, deadlock report and buffer overflow hand-over.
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

struct SentPack {
    KeyIndexPair key;
    uint32_t index = 0;
    int64_t scr = 0;
    int64_t latest = 0;   // the pack's latest SCR when it was chosen
    int64_t packTime = 0; // the scheduler's pack time when it was chosen
};

struct MuxOutcome {
    std::vector<SentPack> sent;
    KeyIndexPair overflow;
    bool finished = false;
};

// The driver's loop: Choose and Emit, passing the previous choice back, until the end or an overflow;
// never more than maxSteps packs.
MuxOutcome RunSimple(MuxScheduler& scheduler, size_t maxSteps) {
    MuxOutcome outcome;
    KeyIndexPair key;
    for (size_t step = 0; step <= maxSteps; ++step) {
        bool continued = false;
        const KeyIndexPair chosen = scheduler.Choose(key, continued);
        SentPack pack;
        pack.key = chosen;
        pack.packTime = scheduler.PackTime();
        if (StreamMuxer* muxer = IsMuxKey(chosen) ? scheduler.Find(chosen) : nullptr) {
            pack.index = muxer->Cursor().Index();
            pack.latest = muxer->LatestSCRValue();
        }
        KeyIndexPair overflow;
        if (scheduler.Emit(true, chosen, overflow)) {
            outcome.finished = true;
            return outcome;
        }
        pack.scr = scheduler.SCR();
        outcome.sent.push_back(pack);
        if (IsMuxKey(overflow)) {
            outcome.overflow = overflow;
            return outcome;
        }
        key = chosen;
    }
    return outcome;
}

// The advanced muxer's loop, likewise.
MuxOutcome RunAdvanced(AdvancedMuxScheduler& scheduler, size_t maxSteps) {
    MuxOutcome outcome;
    for (size_t step = 0; step <= maxSteps; ++step) {
        KeyIndexPair key;
        bool continued = false;
        if (scheduler.Step(true, key, continued)) {
            outcome.finished = true;
            return outcome;
        }
        SentPack pack;
        pack.scr = scheduler.SCR();
        outcome.sent.push_back(pack);
        if (IsMuxKey(key)) {
            outcome.overflow = key;
            return outcome;
        }
    }
    return outcome;
}

bool SameKey(const KeyIndexPair& a, const KeyIndexPair& b) {
    return a.kind == b.kind && a.number == b.number;
}

// A VOB of four 0.5 s VOBUs: NAV packs at every VOBU start, video of 20,000-byte pictures, two AC-3
// streams and a subpicture stream.
class TitleVOB : public ::testing::Test {
protected:
    TitleVOB() : vob(4, 13500000) {
        vob.AddStream(kStreamNAV, 0, MuxVOB::EvenUnits(4, 979, 0, 13500000), 45, 0, 979);
        vob.AddStream(kStreamVideo, 0, MuxVOB::EvenUnits(58, 20000, 900900, 900900), 23, 0);
        vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(60, 1536, 0, 864000), 28, 4);
        vob.AddStream(kStreamAC3, 1, MuxVOB::EvenUnits(60, 1792, 0, 864000), 28, 4);
        vob.AddStream(kStreamSPU, 0, MuxVOB::EvenUnits(2, 6000, 2000000, 27000000), 24, 1);
    }
    size_t TotalPacks() {
        size_t total = 0;
        for (auto& entry : vob.vob.PackLists()) total += size_t(entry.second->PackCount());
        return total;
    }
    MuxVOB vob;
};

TEST_F(TitleVOB, SimpleMuxerSendsEveryPackNoLaterThanAllowedAndNeverRaisesTheSCR) {
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, kMuxStartLead, vob.vob.EndTime(), 0, report);
    EXPECT_EQ(scheduler.Muxers().size(), 5u);
    EXPECT_EQ(scheduler.PackTime(), 43886);
    const MuxOutcome outcome = RunSimple(scheduler, TotalPacks());
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(IsMuxKey(outcome.overflow));
    ASSERT_EQ(outcome.sent.size(), TotalPacks());

    int64_t previous = vob.vob.EndTime();
    for (const SentPack& pack : outcome.sent) {
        EXPECT_LE(pack.scr, previous - pack.packTime);
        EXPECT_LE(pack.scr, pack.latest);
        EXPECT_EQ(vob.vob.FindPackList(pack.key)->SCRs().at(pack.index), pack.scr);
        previous = pack.scr;
    }
    // The last pack sent is the VOB's first: at least the start lead before 0, on the 90 kHz grid.
    EXPECT_LE(outcome.sent.back().scr, -kMuxStartLead);
    EXPECT_EQ(outcome.sent.back().scr % 300, 0);
    for (const auto& entry : scheduler.Muxers()) {
        EXPECT_TRUE(entry.second->Done());
        EXPECT_EQ(entry.second->Verifier().Content(), 0);
    }
}

TEST_F(TitleVOB, AdvancedMuxerSendsEveryPackWithFallingSCRs) {
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    AdvancedMuxScheduler scheduler(source, kMuxStartLead, vob.vob.EndTime(), report);
    const MuxOutcome outcome = RunAdvanced(scheduler, TotalPacks());
    ASSERT_TRUE(outcome.finished);
    ASSERT_EQ(outcome.sent.size(), TotalPacks());
    int64_t previous = vob.vob.EndTime();
    for (const SentPack& pack : outcome.sent) {
        EXPECT_LE(pack.scr, previous - 43886);
        previous = pack.scr;
    }
    EXPECT_LE(previous, -kMuxStartLead);
    EXPECT_EQ(previous % 300, 0);
}

TEST(MuxScheduler, SingleStreamStartsAtLeastTheLeadBeforeZeroOnA300Grid) {
    for (int64_t lead : {kMuxStartLead, int64_t(0)}) {
        MuxVOB vob(2, 13500000);
        vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(20, 1536, 100, 864000), 28, 4);
        TestMuxerSource source(vob.vob, {&vob.vob});
        std::ostringstream report;
        MuxScheduler scheduler(source, lead, vob.vob.EndTime(), 0, report);
        const MuxOutcome outcome = RunSimple(scheduler, 20);
        ASSERT_TRUE(outcome.finished);
        const int64_t first = vob.vob.FindPackList(KeyIndexPair{kStreamAC3, 0})->SCRs().at(0);
        EXPECT_EQ(first, outcome.sent.back().scr);
        EXPECT_LE(first, -lead);
        EXPECT_EQ(first % 300, 0) << first;
    }
}

TEST(MuxScheduler, PackTimeIsOnePackAtTheRateRoundedUp) {
    struct Case {
        double rate;
        int64_t packTime;
    };
    const Case cases[] = {{10080000.0, 43886}, {5040000.0, 87772}, {8000000.0, 55296}, {7000000.0, 63196}};
    MuxVOB vob(1, 13500000);
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, kMuxStartLead, 0, 0, report);
    EXPECT_EQ(scheduler.Rate(), 10080000.0); // no NAV stream
    for (const Case& c : cases) {
        scheduler.SetRate(c.rate);
        EXPECT_EQ(scheduler.PackTime(), c.packTime) << c.rate;
    }
    for (double bad : {0.0, -1.0}) {
        try {
            scheduler.SetRate(bad);
            ADD_FAILURE() << "rate " << bad << " accepted";
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), -1);
        }
    }
}

// The rate follows the VOBU of the NAV stream's current pack; a marked NAV pack switches angles.
TEST(MuxScheduler, NavPacksSetTheRateAndSignalTheMarkedPack) {
    MuxVOB vob(4, 13500000);
    const double rates[] = {8000000.0, 9000000.0, 10080000.0, 7000000.0};
    for (size_t i = 0; i < 4; ++i) vob.VOBU(i).MuxRate = rates[i];
    vob.VOBU(1).ILVUStart = 1;
    vob.AddStream(kStreamNAV, 0, MuxVOB::EvenUnits(4, 979, 0, 13500000), 45, 0, 979);
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, 0, vob.vob.EndTime(), 1, report);
    EXPECT_EQ(scheduler.Rate(), 7000000.0);
    EXPECT_EQ(scheduler.PackTime(), 63196);
    EXPECT_EQ(scheduler.Index(), 1);
    EXPECT_FALSE(scheduler.NavEntryFlag());
    scheduler.Find(KeyIndexPair{kStreamNAV, 0})->SetMark(2);

    struct Step {
        double rate; // after the pack
        bool angleSwitch;
        bool navEntryFlag;
    };
    const Step steps[] = {
        {10080000.0, false, false}, // pack 3 sent, now on VOBU 2
        {9000000.0, true, true},    // the marked pack 2 sent, now on VOBU 1 (a unit start)
        {8000000.0, false, false},  // pack 1 sent
        {8000000.0, false, false},  // pack 0 sent: the NAV stream stays on VOBU 0
    };
    KeyIndexPair key;
    for (const Step& step : steps) {
        bool continued = false;
        key = scheduler.Choose(key, continued);
        ASSERT_TRUE(SameKey(key, KeyIndexPair{kStreamNAV, 0}));
        KeyIndexPair overflow;
        ASSERT_FALSE(scheduler.Emit(true, key, overflow));
        EXPECT_EQ(scheduler.Rate(), step.rate);
        EXPECT_EQ(scheduler.AngleSwitch(), step.angleSwitch);
        EXPECT_EQ(scheduler.NavEntryFlag(), step.navEntryFlag);
        EXPECT_FALSE(scheduler.Find(key)->ReachedMark());
    }
    bool continued = false;
    EXPECT_FALSE(IsMuxKey(scheduler.Choose(key, continued)));
}

// A muxer whose latest SCR, readiness and buffer fill the test sets.
class ScriptedMuxer : public TestMuxer {
public:
    using TestMuxer::TestMuxer;
    ScriptedMuxer(const ScriptedMuxer&) = default;
    std::unique_ptr<StreamMuxer> Clone() const override { return std::make_unique<ScriptedMuxer>(*this); }
    bool IsReady() override {
        if (!readyScript) {
            deferTo_ = deferScript;
            return false;
        }
        return StreamMuxer::IsReady();
    }
    int64_t LatestSCR() override { return scripted ? script : StreamMuxer::LatestSCR(); }
    void Script(int64_t latest) {
        scripted = true;
        script = latest;
        latestSCR_ = latest;
    }
    // Content equal to the size (the most urgent a stream can be), or empty.
    void FillBuffer(bool full) {
        verifier_ = std::make_unique<BufferVerifier>(verifier_->Walker(), verifier_->Size(),
                                                     full ? verifier_->Size() : 0);
    }

    bool readyScript = true;
    KeyIndexPair deferScript;
    bool scripted = false;
    int64_t script = 0;
};

class ScriptedSource : public StreamMuxerSource {
public:
    explicit ScriptedSource(CVNode& vob) : vob_(vob) {}
    void MakeStreamMuxers(MuxScheduler& scheduler) override {
        for (auto& entry : vob_.PackLists())
            scheduler.AddMuxer(
                std::make_unique<ScriptedMuxer>(*entry.second, scheduler, std::vector<CVNode*>{&vob_}));
    }

private:
    CVNode& vob_;
};

// Two AC-3 streams A (#0) and B (#1) of one pack each, under a scheduler at 10,000,000.
class TwoStreams : public ::testing::Test {
protected:
    TwoStreams() : vob(1, 13500000), source(vob.vob) {
        vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(1, 1000, 0, 864000), 28, 4);
        vob.AddStream(kStreamAC3, 1, MuxVOB::EvenUnits(1, 1000, 0, 864000), 28, 4);
        scheduler = std::make_unique<MuxScheduler>(source, kMuxStartLead, kStart, 0, report);
        a = dynamic_cast<ScriptedMuxer*>(scheduler->Find(kA));
        b = dynamic_cast<ScriptedMuxer*>(scheduler->Find(kB));
    }
    static constexpr int64_t kStart = 10000000;
    static constexpr int64_t kSlot = kStart - 43886; // latest SCRs at or above it fit the next slot
    const KeyIndexPair kA{kStreamAC3, 0};
    const KeyIndexPair kB{kStreamAC3, 1};
    MuxVOB vob;
    ScriptedSource source;
    std::ostringstream report;
    std::unique_ptr<MuxScheduler> scheduler;
    ScriptedMuxer* a = nullptr;
    ScriptedMuxer* b = nullptr;
};

TEST_F(TwoStreams, UrgencyDecidesOnlyAmongSeveralFittingStreams) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    struct Case {
        int64_t latestA;
        int64_t latestB;
        bool fullB;
        bool chooseA;
    };
    const Case cases[] = {
        {kStart, kSlot, true, false},             // both fit: the full buffer is more urgent
        {kStart, kSlot, false, true},             // both fit, equally urgent: the first in key order
        {kStart, kSlot - 1, true, true},          // only A fits: the latest SCR decides
        {kSlot - 10, kSlot - 1000, true, true},   // none fits: the latest SCR decides
        {kSlot - 1000, kSlot - 10, false, false}, //   likewise
    };
    for (const Case& c : cases) {
        a->Script(c.latestA);
        b->Script(c.latestB);
        b->FillBuffer(c.fullB);
        EXPECT_EQ(b->Urgency() == kMuxTimeUnlimited, c.fullB);
        bool continued = true;
        const KeyIndexPair chosen = scheduler->Choose(KeyIndexPair{}, continued);
        EXPECT_FALSE(continued);
        EXPECT_TRUE(SameKey(chosen, c.chooseA ? kA : kB)) << c.latestA << " / " << c.latestB;
        EXPECT_EQ(scheduler->ActiveCount(), 2);
    }
}

TEST_F(TwoStreams, ThePreviousStreamOrTheOneItDefersToContinues) {
    a->Script(kStart);
    b->Script(kSlot + 1);
    b->FillBuffer(true);
    bool continued = false;
    // A is ready and fits: kept although B is more urgent.
    EXPECT_TRUE(SameKey(scheduler->Choose(kA, continued), kA));
    EXPECT_TRUE(continued);
    // B is not ready and defers to A.
    b->readyScript = false;
    b->deferScript = kA;
    EXPECT_TRUE(SameKey(scheduler->Choose(kB, continued), kA));
    EXPECT_TRUE(continued);
    // A previous stream that no longer fits strictly after the slot gives way to the general choice.
    a->Script(kSlot);
    EXPECT_TRUE(SameKey(scheduler->Choose(kA, continued), kA));
    EXPECT_FALSE(continued);
}

TEST_F(TwoStreams, DeadlockWritesThePendingPacksAndRaises) {
    a->readyScript = false;
    a->deferScript = kB;
    b->readyScript = false;
    b->deferScript = kA; // a cycle of deferrals must not hang the choice
    bool continued = false;
    try {
        scheduler->Choose(kA, continued);
        ADD_FAILURE() << "no deadlock";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        EXPECT_EQ(e.GetError(), -1);
        EXPECT_STREQ(e.what(), "Stream muxers are deadlocked.");
    }
    const std::string pack = "; VOBU Start = 0; SCR = 0; PTS = 0\n"
                             "   Chunk #0; Header; size =  28\n"
                             "   Chunk #1; Private Header; size =  4\n"
                             "   Chunk #2; AU #0; size =  1000; PTS = 0; DTS = 0; Duration = 864000\n"
                             "   Chunk #3; PES Padding; size =  1016\n";
    EXPECT_EQ(report.str(),
              "Stream muxers are deadlocked.  Pending packs:\nAC3#0 PACK 0" + pack + "AC3#1 PACK 0" + pack);
}

TEST(MuxScheduler, AnOverflowIsReturnedAsTheStreamKey) {
    MuxVOB vob(3, 13500000);
    vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(40, 1536, 0, 864000), 28, 4);
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, kMuxStartLead, vob.vob.EndTime(), 0, report);
    // At 300,000 bit/s a pack takes longer than the audio it carries lasts: the buffer fills up.
    scheduler.SetRate(300000.0);
    const MuxOutcome outcome = RunSimple(scheduler, 40);
    EXPECT_FALSE(outcome.finished);
    EXPECT_TRUE(SameKey(outcome.overflow, KeyIndexPair{kStreamAC3, 0}));
    EXPECT_LT(outcome.sent.size(), 40u);
}

TEST(MuxScheduler, CopiesAreIndependentOfTheOriginal) {
    MuxVOB vob(2, 13500000);
    vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(20, 1536, 0, 864000), 28, 4);
    TestMuxerSource source(vob.vob, {&vob.vob});
    std::ostringstream report;
    MuxScheduler scheduler(source, kMuxStartLead, vob.vob.EndTime(), 0, report);
    MuxScheduler copy(scheduler);
    const StreamMuxer& copied = *copy.Find(KeyIndexPair{kStreamAC3, 0});
    EXPECT_EQ(&copied.Scheduler(), &copy);
    const uint32_t index = copied.Cursor().Index();
    KeyIndexPair key;
    bool continued = false;
    scheduler.ChooseAndEmit(false, key, continued);
    EXPECT_EQ(copied.Cursor().Index(), index);
    EXPECT_EQ(copy.SCR(), vob.vob.EndTime());
    EXPECT_LT(scheduler.SCR(), vob.vob.EndTime());
}

// Video with a 60,000-byte picture every third one (5,000 bytes between) and an AC-3 stream: the simple
// muxer keeps sending the pictures while they fit, crowding out the audio until its buffer overflows;
// the driver then clears the SCRs and runs the advanced muxer. With 1536-byte frames it finishes by
// choosing afresh at every pack, with 2048-byte ones only after its look-ahead has seen the audio
// overflow and steered the real scheduler to it; 2560-byte frames overflow anyway.
TEST(MuxScheduler, AfterAnOverflowTheAdvancedMuxerTakesOver) {
    struct Case {
        uint32_t audioBytes;
        bool advancedFinishes;
        int32_t restarts;
    };
    for (const Case c : {Case{1536, true, 0}, Case{2048, true, 1}, Case{2560, false, 0}}) {
        MuxVOB vob(2, 13500000);
        std::vector<HandUnit> pictures;
        for (int i = 0; i < 28; ++i) {
            const int64_t t = 900900 + i * 900900;
            pictures.push_back(HandUnit{i % 3 == 0 ? 60000u : 5000u, t, t, 900900, false, 0});
        }
        PackList& video = vob.AddStream(kStreamVideo, 0, pictures, 23, 0);
        PackList& audio = vob.AddStream(kStreamAC3, 0, MuxVOB::EvenUnits(30, c.audioBytes, 0, 864000), 28, 4);
        const size_t packs = size_t(video.PackCount() + audio.PackCount());
        TestMuxerSource source(vob.vob, {&vob.vob});
        std::ostringstream report;

        MuxScheduler simple(source, kMuxStartLead, vob.vob.EndTime(), 0, report);
        const MuxOutcome first = RunSimple(simple, packs);
        ASSERT_FALSE(first.finished);
        EXPECT_TRUE(SameKey(first.overflow, KeyIndexPair{kStreamAC3, 0}));

        for (PackList* list : {&video, &audio})
            for (int64_t& scr : list->SCRs()) scr = 0;
        AdvancedMuxScheduler advanced(source, kMuxStartLead, vob.vob.EndTime(), report);
        const MuxOutcome second = RunAdvanced(advanced, packs);
        EXPECT_EQ(second.finished, c.advancedFinishes) << c.audioBytes;
        if (c.advancedFinishes) {
            EXPECT_EQ(second.sent.size(), packs);
            EXPECT_EQ(advanced.Restarts(), c.restarts);
            EXPECT_LE(advanced.SCR(), -kMuxStartLead);
            EXPECT_EQ(video.SCRs().at(0) == advanced.SCR() || audio.SCRs().at(0) == advanced.SCR(), true);
        } else {
            EXPECT_TRUE(SameKey(second.overflow, KeyIndexPair{kStreamAC3, 0}));
        }
        EXPECT_TRUE(report.str().empty());
    }
}

} // namespace
} // namespace muxtest
