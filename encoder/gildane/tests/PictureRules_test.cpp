// Tests of the picture-format and GOP rules as the handlers run them on a settings tree: one table
// of (starting tree, change, expected properties), and the rules that keep what the user chose.
#include "encoder/gildane/rules/PictureRules.h"

#include "encoder/gildane/tests/RulesTree.h"
#include "outside/encoder-framework/ConfigManagers.h"

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

using TextList = std::vector<std::u16string>;

// Adds nothing to the base fixture; it gives these tests their suite and the table's checks a type
// to name. Those checks are plain lambdas that reach the tree through a PictureRulesTest
// reference, so the helpers they call have to be public members.
class PictureRulesTest : public RulesTreeTest {};

// One change to a tree of the library's defaults and what it must leave.
struct PictureCase {
    const char* name;
    uint32_t type;
    // 0 builds an NTSC tree and 1 a PAL one; together with type it fixes the state before the
    // change.
    uint32_t pal;
    // 411 is stored through its enumeration, while the other keys used here go through ChangeList.
    uint32_t key;   // trigger
    uint32_t value; // its new list or enumeration value
    // Runs on the fixture after the change has been accepted, and gets it as an argument because
    // the lambdas capture nothing.
    std::function<void(PictureRulesTest&)> check;
};

TEST_F(PictureRulesTest, ChangesRebuildTheirDependentProperties) {
    const PictureCase cases[] = {
        {"DVD NTSC, M 4", vz::kDvd, 0, 411, 4,
         [](PictureRulesTest& t) {
             // The choices for 410 are multiples of the value in 411: 4 leaves 8, 12 and 16, while
             // 3 leaves 9, 12, 15 and 18. The parentheses keep the macro from splitting the braced
             // list at its commas.
             EXPECT_EQ(t.EnumValues(410), (std::vector<uint32_t>{8, 12, 16}));
             EXPECT_EQ(t.Selected(410), 8u);
         }},
        {"DVD NTSC, M 3", vz::kDvd, 0, 411, 3,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.EnumValues(410), (std::vector<uint32_t>{9, 12, 15, 18}));
             // The choice is neither the first nor the last of the four, so selecting an end of
             // the rebuilt list would fail here.
             EXPECT_EQ(t.Selected(410), 15u);
         }},
        {"MPEG-2 to DVD", vz::kMpeg2, 0, 406, vz::kDvd,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.Texts(316), TextList{u"Main Level"});
             EXPECT_EQ(t.Selected(316), 8u);
             EXPECT_EQ(t.EnumValues(411), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8}));
             EXPECT_EQ(t.Selected(411), 3u);
             EXPECT_EQ(t.Texts(417), (TextList{u"8 Bits", u"9 Bits", u"10 Bits"}));
             EXPECT_EQ(t.Selected(417), 1u);
             EXPECT_EQ(t.Texts(315), (TextList{u"Main Profile", u"Simple Profile"}));
             EXPECT_EQ(t.Texts(3),
                       (TextList{u"23.976 fps", u"29.97 fps non-drop frame", u"29.97 fps drop frame"}));
             // Selected gives the stored value, not a position: the list has three entries, yet
             // the answer is 4.
             EXPECT_EQ(t.Selected(3), 4u);
             EXPECT_EQ(t.Selected(1), 720u);
             // 13 is 8 + 4 + 1, so the mask compares these three flag bits and ignores the bit of
             // value 2. A result of 13 means all three are set, 9 means the 4 is clear, and 8
             // means only the 8 is left.
             EXPECT_EQ(t.Flags(1) & 13, 13u);
         }},
        {"MPEG-2 High profile", vz::kMpeg2, 0, 315, 1,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.Texts(417), (TextList{u"8 Bits", u"9 Bits", u"10 Bits", u"11 Bits"}));
             EXPECT_EQ(t.Texts(316), (TextList{u"High Level", u"High 1440 Level", u"Main Level"}));
         }},
        {"MPEG-2 High 1440 level", vz::kMpeg2, 1, 316, 6,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.Texts(3).size(), 9u);
             EXPECT_EQ(t.Texts(3).back(), u"60 double frame rate drop-frame");
             EXPECT_EQ(t.Selected(3), 3u) << "PAL selects 25 fps";
             // The answers of the two getters are not checked, but a call that wrote nothing would
             // leave 0 and fail against 10 or 448.
             uint32_t minimum = 0, maximum = 0;
             t.Integer(408)->GetMinimum(&minimum);
             t.Integer(408)->GetMaximum(&maximum);
             EXPECT_EQ(minimum, 10u);
             EXPECT_EQ(maximum, 448u);
             EXPECT_EQ(t.Selected(408), 448u);
         }},
        {"MPEG-2 High level", vz::kMpeg2, 0, 316, 4,
         [](PictureRulesTest& t) { EXPECT_EQ(t.Texts(3).size(), 9u); }},
        {"MPEG-2 Main level", vz::kMpeg2, 0, 316, 8,
         [](PictureRulesTest& t) { EXPECT_EQ(t.Texts(3).size(), 6u); }},
        {"SVCD NTSC film rate", vz::kSvcd, 0, 3, 1,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.Texts(325), TextList{u"3:2"});
             EXPECT_EQ(t.Flags(325) & 13, 9u);
             EXPECT_EQ(t.Texts(409), TextList{u"Interlaced"});
             EXPECT_EQ(t.Texts(416), TextList{u"Progressive"});
             for (uint32_t key : {423u, 424u, 425u})
                 EXPECT_EQ(t.Texts(key), TextList{u"Use Frame Prediction and DCT"});
         }},
        {"MPEG-2 to MPEG-1", vz::kMpeg2, 1, 406, vz::kMpeg1,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.Texts(8).size(), 14u);
             EXPECT_EQ(t.Selected(8), 8u) << "PAL aspect";
             EXPECT_EQ(t.Flags(315) & 13, 8u);
             EXPECT_EQ(t.Flags(316) & 13, 8u);
             EXPECT_EQ(t.Texts(417), TextList{u"8 Bits"});
             EXPECT_EQ(t.Flags(318) & 13, 8u);
             EXPECT_EQ(t.Selected(468), 720u);
             EXPECT_EQ(t.Selected(469), 576u);
             EXPECT_EQ(t.Flags(469) & 13, 8u);
             // Eight values here, against seven for DVD (2 to 8) and three for SVCD (1 to 3).
             EXPECT_EQ(t.EnumValues(411).size(), 8u);
         }},
        {"DVD to SVCD, PAL", vz::kDvd, 1, 406, vz::kSvcd,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.Selected(1), 480u);
             EXPECT_EQ(t.Selected(2), 576u);
             EXPECT_EQ(t.Texts(324), TextList{u"Embed"});
             EXPECT_EQ(t.EnumValues(411), (std::vector<uint32_t>{1, 2, 3}));
             EXPECT_EQ(t.Texts(317), (TextList{u"Do not write", u"Write"}));
             EXPECT_EQ(t.Selected(317), 0u);
             EXPECT_EQ(t.Flags(318) & 13, 8u) << "SVCD writes no display extension";
             EXPECT_EQ(t.Flags(319) & 13, 8u);
         }},
        {"MPEG-2 to DVD, PAL colours", vz::kMpeg2, 1, 406, vz::kDvd,
         [](PictureRulesTest& t) {
             EXPECT_EQ(t.Texts(319), TextList{u"ITU-R Rec. 624-4 System B, G"});
             EXPECT_EQ(t.Texts(320), TextList{u"ITU-R Rec. 624-4 System B, G"});
             EXPECT_EQ(t.Texts(412), (TextList{u"ITU-R Rec. 624-4 System B, G", u"SMPTE 170M"}));
             EXPECT_EQ(t.Flags(468) & 13, 13u);
             EXPECT_EQ(t.Selected(318), 1u) << "PAL video format";
         }},
    };
    for (const PictureCase& c : cases) {
        // Failures inside the lambdas then carry the row's name.
        SCOPED_TRACE(c.name);
        Build(c.type, c.pal);
        if (c.key == 411) {
            // The inner ASSERT leaves only the lambda, so a refused store is recorded while Change
            // goes on; the outer one checks the answer of Change itself. A failure of the outer
            // one ends the test and skips the remaining rows.
            ASSERT_EQ(Change(
                          411, [&](IVProperty*) { ASSERT_EQ(Enum(411)->StoreValue(c.value), kVOk); }, 0),
                      kVOk);
        } else {
            ASSERT_EQ(ChangeList(c.key, c.value), kVOk);
        }
        c.check(*this);
    }
}

TEST_F(PictureRulesTest, AFieldOrderAlreadyShownIsNotReported) {
    Build(vz::kMpeg2, 0, [](vz::SettingsRecord& r) {
        r.SetU32(field::kPulldown, 0);
        r.SetU32(field::kProgramSequence, 0);
    });
    // Confirms that the tree shows 9 before the change; otherwise the missing report below would
    // prove nothing.
    ASSERT_EQ(Flags(323) & 13, 9u);
    CRecordingChangeSink sink;
    ASSERT_EQ(ChangeList(3, 1, 2, &sink), kVOk);
    // Shows that the sink does receive reports, so the absence of 323 is not just an empty sink.
    EXPECT_NE(sink.Find(409), nullptr);
    EXPECT_EQ(sink.Find(323), nullptr);
}

TEST_F(PictureRulesTest, QuantizationScaleKeepsTheUsersChoiceWhileIntraVlcReturnsToTable1) {
    Build(vz::kMpeg2, 0);
    for (uint32_t key : {419u, 427u, 431u}) {
        // The three lists start from the same value and flags, so their different results come
        // from the rules and not from the starting state.
        ASSERT_EQ(List(key)->StoreValue(0), kVOk);
        List(key)->Core()->SetFlags(9);
    }
    ASSERT_EQ(ChangeList(406, vz::kDvd), kVOk);
    EXPECT_EQ(Selected(419), 1u);
    EXPECT_EQ(Texts(419), (TextList{u"Table 0", u"Table 1"}));
    EXPECT_EQ(Selected(427), 0u) << "Linear, as the user chose";
    EXPECT_EQ(Selected(431), 0u) << "Zigzag, as the user chose";
}

TEST_F(PictureRulesTest, WriteSdeKeepsTheVisibilityTheTreeGaveIt) {
    Build(vz::kMpeg2, 0);
    List(317)->Core()->SetFlags(13);
    ASSERT_EQ(ChangeList(406, vz::kSvcd), kVOk);
    // Compared without the mask, so the bit of value 2 has to stay clear as well.
    EXPECT_EQ(Flags(317), 13u);
}

TEST_F(PictureRulesTest, MpegOneKeepsASingleProgramSequenceChoiceEvenInterlaced) {
    Build(vz::kMpeg1, 0);
    CListProperty* sequence = List(409);
    sequence->Clear();
    ASSERT_EQ(sequence->AddItem("Interlaced", 0), kVOk);
    ASSERT_EQ(sequence->StoreValue(0), kVOk);
    ASSERT_EQ(ChangeList(406, vz::kVcd), kVOk);
    EXPECT_EQ(Texts(409), TextList{u"Interlaced"});
    EXPECT_EQ(Flags(409) & 13, 8u);
    // Two choices are rebuilt to the single "Progressive".
    sequence->Clear();
    ASSERT_EQ(sequence->AddItem("Interlaced", 0), kVOk);
    ASSERT_EQ(sequence->AddItem("Progressive", 1), kVOk);
    // Called directly on the tree, without a change of 406, to reach the case of two items. The
    // list pointer taken at the start is still the tree's own list.
    ProgramSequenceRule(Direct(), vz::kMpeg1, 4, false, true);
    EXPECT_EQ(Texts(409), TextList{u"Progressive"});
    EXPECT_EQ(Selected(409), 1u);
}

TEST_F(PictureRulesTest, CopiesOfModeTwoLeaveTheTreeAndRenameTheirOwnFrameRate) {
    Build(vz::kMpeg2, 0);
    const std::vector<PropertyShot> before = Snapshot();
    CRecordingChangeSink sink;
    ASSERT_EQ(ChangeList(406, vz::kDvd, 2, &sink), kVOk);
    // The handler changed only the trigger itself in the tree.
    std::vector<PropertyShot> after = Snapshot();
    // Has to stop the test on a mismatch, since the loop below indexes both snapshots with one
    // counter.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i].key != 406) {
            EXPECT_EQ(after[i], before[i]) << after[i].key;
        }
    }
    const CRecordingChangeSink::Change* rate = sink.Find(3);
    ASSERT_NE(rate, nullptr);
    void* out = nullptr;
    ASSERT_EQ(rate->copy->QueryInterface(kIID_IVListProperty, &out), kVOk);
    // The void pointer has to return to the interface type that was asked for before the cast down
    // to the class; a direct cast could give a wrong address.
    auto* copy = static_cast<CListProperty*>(static_cast<IVListProperty*>(out));
    const std::u16string renamed = u"29.97 (NTSC)";
    // The text travels as an integer holding its address, so the string has to outlive the call.
    EXPECT_EQ(copy->Core()->Hook()->Notify(reinterpret_cast<uintptr_t>(renamed.c_str())), kVOk);
    EXPECT_EQ(TextsOf(copy)[1], renamed);
    // Index 3 lies beyond the three frame rates of a DVD list, so the tree evidently still has its
    // longer one.
    EXPECT_NE(Texts(3)[3], renamed) << "the tree's own list keeps its text";
    // Gives back the reference taken by QueryInterface.
    copy->Release();
}

} // namespace
} // namespace gildane
