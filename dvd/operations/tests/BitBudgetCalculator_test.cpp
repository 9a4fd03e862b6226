// The PGC size cache over a project edited in the test: chains added, segments changed, encode
// parameters changed and chains removed reach the cached estimates at the end of a delivery; a
// calculator that goes leaves no registration behind.
#include "dvd/operations/engine/BitBudgetCalculator.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"

namespace {

// 600 NTSC half frames: 10.01 s, 25 navigation sectors of a DVD title without streams.
constexpr double kTenSeconds = 600.0 * 1001.0 / 60000.0;
constexpr double kFourSeconds = 240.0 * 1001.0 / 60000.0; // 4.004 s: 10 sectors

class BitBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        project_.editor.BindSchema(8);
        vts_ = project_.editor.AppendVTS().GetName();
    }
    // A title chain with one video segment of that play time and no stream.
    PGCEditor AddTitle(double play) {
        PGCEditor pgc = project_.editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        pgc.SetVtsIDReference(vts_);
        TrackEditor video = pgc.InsertTrackOfType(1, true);
        SegmentEditor segment = video.AppendSegment();
        segment.SetPgcRelativePlayTime(play);
        segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10001));
        return pgc;
    }
    static SegmentEditor FirstSegment(PGCEditor& pgc) {
        return pgc.GetTrackArray().GetAt(0).GetStreamArray().GetAt(0);
    }
    void Deliver() { project_.editor.NotifySubtree(); }
    BitBudgetCalculator& Calculator() {
        auto* calculator = dynamic_cast<BitBudgetCalculator*>(project_.editor.GetPGCArray().GetCache());
        EXPECT_NE(calculator, nullptr);
        return *calculator;
    }

    roottest::Project project_;
    std::string vts_;
};

TEST_F(BitBudgetTest, ChainsAddedAndEditedAreRecomputedWhenTheDeliveryEnds) {
    PGCEditor first = AddTitle(kTenSeconds);
    InstallBitBudgetCalculator(project_.editor);
    EXPECT_EQ(first.GetPGCCache().GetBudget(), 0u); // nothing is computed before a delivery
    Deliver();
    EXPECT_EQ(first.GetPGCCache().GetBudget(), 25u);
    EXPECT_EQ(Calculator().GetChangeDepth(), 0);
    EXPECT_EQ(Calculator().GetDirtyCount(), 0u);

    // A chain added later, and a segment of the first changed: both recomputed in one delivery.
    PGCEditor second = AddTitle(kFourSeconds);
    FirstSegment(first).SetPgcRelativePlayTime(kFourSeconds);
    Deliver();
    EXPECT_EQ(second.GetPGCCache().GetBudget(), 10u);
    EXPECT_EQ(first.GetPGCCache().GetBudget(), 10u);

    // Without a change a delivery recomputes nothing (a stale value stays as it is).
    first.SetCachedBudget(7, 0);
    Deliver();
    EXPECT_EQ(first.GetPGCCache().GetBudget(), 7u);
}

TEST_F(BitBudgetTest, EncodeParameterChangeRecomputesEveryChain) {
    PGCEditor first = AddTitle(kTenSeconds);
    PGCEditor second = AddTitle(kFourSeconds);
    InstallBitBudgetCalculator(project_.editor);
    Deliver();
    first.SetCachedBudget(7, 0);
    second.SetCachedBudget(7, 0);
    project_.editor.GetTranscodeParams().SetAudioBitRate(192000);
    Deliver();
    EXPECT_EQ(first.GetPGCCache().GetBudget(), 25u);
    EXPECT_EQ(second.GetPGCCache().GetBudget(), 10u);
}

TEST_F(BitBudgetTest, RemovedChainLeavesTheListAndOthersKeepTheirEstimates) {
    PGCEditor first = AddTitle(kTenSeconds);
    PGCEditor second = AddTitle(kFourSeconds);
    InstallBitBudgetCalculator(project_.editor);
    Deliver();
    first.SetCachedBudget(7, 0);
    FirstSegment(second).SetPgcRelativePlayTime(kTenSeconds); // the removed chain is dirty
    project_.editor.GetPGCArray().Erase(1);
    Deliver();
    EXPECT_EQ(Calculator().GetDirtyCount(), 0u);
    EXPECT_EQ(first.GetPGCCache().GetBudget(), 7u);
    EXPECT_EQ(project_.editor.GetPGCArray().GetCount(), 1u);
}

TEST_F(BitBudgetTest, CDProjectsGetTheFixedEstimate) {
    for (uint32_t type : {1u, 2u}) {
        SCOPED_TRACE(type);
        roottest::Project project;
        project.editor.BindSchema(8);
        project.editor.SetProjectType(static_cast<eProjectType>(type));
        PGCEditor pgc = project.editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        InstallBitBudgetCalculator(project.editor);
        project.editor.NotifySubtree();
        EXPECT_EQ(pgc.GetPGCCache().GetBudget(), 150u);
        auto* calculator = dynamic_cast<BitBudgetCalculator*>(project.editor.GetPGCArray().GetCache());
        ASSERT_NE(calculator, nullptr);
        EXPECT_TRUE(calculator->GetSourceSizes().empty());
    }
}

TEST_F(BitBudgetTest, ACalculatorThatGoesUnregistersEverywhere) {
    PGCEditor pgc = AddTitle(kTenSeconds);
    InstallBitBudgetCalculator(project_.editor);
    Deliver();
    PGCArray pgcs = project_.editor.GetPGCArray();
    const AVUndo::NotifyBase* gone = &Calculator();
    SegmentEditor segment = FirstSegment(pgc);
    ASSERT_TRUE(segment.IsNotifyRegistered(gone));
    pgcs.SetCache(new PGCCache()); // the array's client cache replaced: the calculator dies
    EXPECT_FALSE(pgcs.IsNotifyRegistered(gone));
    EXPECT_FALSE(pgc.IsNotifyRegistered(gone));
    EXPECT_FALSE(segment.IsNotifyRegistered(gone));
    // Edits delivered afterwards reach no calculator.
    segment.SetPgcRelativePlayTime(kFourSeconds);
    AddTitle(kFourSeconds);
    Deliver();
    EXPECT_EQ(pgc.GetPGCCache().GetBudget(), 25u);
}

} // namespace
