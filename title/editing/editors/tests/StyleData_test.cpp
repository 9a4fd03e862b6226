// The style data tree: the defaults a new ball holds, the keys in their order, the embellishment
// bevel's size that cannot be reached, the written flags, the intersections across a style and across
// merged styles, and the two ramp starts that bound each other.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "EditorTesting.h"
#include "title/editing/editors/StyleData.h"

namespace {

using namespace Lumaret::Implementation;
using editor_tests::ReadName;
using editor_tests::TestReportLink;
using editor_tests::TestState;

// This interface has GetEnumeration, which hands out the enumeration object itself where ReadName
// gives only its current name.
Lumaret::KeyAccess::Read::HighLevelTypes* Writable(Lumaret::Structure* structure) {
    return static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(structure);
}

// Building a tree is the costly part: the suite builds one without and one with change records, and
// every test starts from the initial style on a fresh record of changes.
class StyleDataTree : public editor_tests::StartedEditors {
protected:
    static void SetUpTestSuite() {
        StartedEditors::SetUpTestSuite();
        // The balls are created on these two objects, so they are made first and must outlive the
        // balls.
        state_ = new TestState;
        link_ = new TestReportLink;
        for (const bool withChangeRecords : {false, true}) {
            SuperReferenceBall* const ball = CreateEditorBall(state_, link_, "style data test ball");
            ASSERT_NE(ball, nullptr);
            // The last argument is false so that the structures are built along with the values.
            // RecordOfValuesOnly passes true and gets no structure.
            auto* const data = new StyleDataBall(ball, withChangeRecords, false);
            // Held by the ball as the style editors hold theirs.
            ball->AddReference(static_cast<Lumaret::ReferenceCount*>(data));
            // A failure leaves this slot of the two arrays null, and Make then fails the test
            // instead of working on an unfinished tree.
            ASSERT_TRUE(data->Built());
            balls_[withChangeRecords ? 1 : 0] = ball;
            trees_[withChangeRecords ? 1 : 0] = data;
        }
    }
    static void TearDownTestSuite() {
        // The order is the reverse of the set-up: balls first, then the link and the state they
        // were created with, the base class last. The trees are not deleted here, because their
        // balls hold them. The exchange clears each static, so no stale pointer stays behind.
        for (SuperReferenceBall*& ball : balls_) ReleaseEditorBall(std::exchange(ball, nullptr));
        delete std::exchange(link_, nullptr);
        delete std::exchange(state_, nullptr);
        StartedEditors::TearDownTestSuite();
    }
    // Puts a shared tree back to its initial state instead of building it again. The tests need
    // this as their first step, since whatever an earlier test wrote is still in the record.
    void Make(bool withChangeRecords) {
        data_ = trees_[withChangeRecords ? 1 : 0];
        ASSERT_NE(data_, nullptr);
        StyleValueRecord& v = *data_->Values();
        StyleRecord initial;
        InitStyleRecord(&initial);
        // Loading touches values only. Change states left by an earlier test would survive it, so
        // the record is reset separately afterwards, and the style ref and its flag are set by
        // hand.
        LoadStyleValues(initial, &v);
        ResetStyleValueRecord(&v);
        v.styleRef = 0;
        v.styleRefWritten = 0;
        *data_->Modified() = false;
        top_ = data_->GetStructure();
        ASSERT_NE(top_, nullptr);
    }

    // The structure at the path of structure keys below the top (the ball holds every structure).
    Lumaret::Structure* At(std::initializer_list<const char*> path) {
        // An empty path gives the top itself, and a key that is not found ends the walk with null.
        Lumaret::Structure* structure = top_;
        for (const char* key : path) {
            structure = editor_tests::ChildStructure(structure, key);
            if (structure == nullptr) return nullptr;
        }
        return structure;
    }
    // The start value of -999 comes back when the read stores nothing, so a caller can check that
    // a refused read left its output alone. The expected code is 0 for a value, 120 where members
    // disagree and 150 where the key gives nothing.
    double Real(Lumaret::Structure* structure, const char* key, int32_t expectedCode = 0) {
        double value = -999.0;
        EXPECT_EQ(structure->GetReal(key, &value), expectedCode) << key;
        return value;
    }
    Lumaret::Structure* FaceColouring() { return At({"face", "shader", "colouring"}); }

    static inline TestState* state_ = nullptr;
    static inline TestReportLink* link_ = nullptr;
    // Index 0 is the tree without change records, index 1 the one with them.
    static inline SuperReferenceBall* balls_[2] = {};
    static inline StyleDataBall* trees_[2] = {};
    // The tree chosen by Make for the running test. It is borrowed from the static array and never
    // freed here.
    StyleDataBall* data_ = nullptr;
    Lumaret::Structure* top_ = nullptr;
};

TEST_F(StyleDataTree, NewBallHoldsTheInitialStyle) {
    Make(false);
    int32_t code = -1;
    EXPECT_EQ(ReadName(FaceColouring(), "type", &code), "solid colour");
    Lumaret::Structure* const solid = At({"face", "shader", "colouring", "solid colour", "all"});
    for (const char* channel : {"red", "green", "blue"}) EXPECT_EQ(Real(solid, channel), 0.0) << channel;
    EXPECT_EQ(Real(solid, "alpha"), 1.0);
    // The number in these keys is padded to two places, so one digit follows two blanks and two
    // digits follow one. The sample takes both ends and the step from 9 to 10, where the padding
    // changes.
    for (const char* embellishment : {"embellishment  0", "embellishment  5", "embellishment  9",
                                      "embellishment 10", "embellishment 11"}) {
        EXPECT_EQ(ReadName(At({embellishment}), "existence", &code), "unused") << embellishment;
        // The geometry type has a value even while the embellishment is unused.
        EXPECT_EQ(ReadName(At({embellishment, "geometry"}), "type", &code), "edge");
    }
    int32_t inner = -1;
    EXPECT_EQ(top_->GetInteger("inner embellishment count", &inner), 0);
    EXPECT_EQ(inner, 0);
    bool on = true;
    EXPECT_EQ(At({"shadow"})->GetBoolean("on", &on), 0);
    EXPECT_FALSE(on);
    // The expected 0.502 is a rounded figure, hence the tolerance; the other defaults here are
    // compared exactly.
    EXPECT_NEAR(Real(At({"shadow", "colour"}), "alpha"), 0.502, 0.0005);
    EXPECT_EQ(Real(At({"shadow", "offset"}), "angle"), 45.0);
    EXPECT_EQ(Real(At({"shadow", "offset"}), "magnitude"), 10.0);
    // The many reads above must not count as changes.
    EXPECT_FALSE(*data_->Modified());
}

TEST_F(StyleDataTree, KeysInTheirOrder) {
    Make(false);
    using structure_testing::KeyNames;
    using Keys = std::vector<std::string>;
    // The vectors are compared whole, so a missing, extra, moved or respelled key fails. The
    // spelling "embelishment" in one key is part of the contract, since values are looked up by
    // this exact text.
    EXPECT_EQ(KeyNames(top_), (Keys{"distort",
                                    "face",
                                    "embellishment  0",
                                    "embellishment  1",
                                    "embellishment  2",
                                    "embellishment  3",
                                    "embellishment  4",
                                    "embellishment  5",
                                    "embellishment  6",
                                    "embellishment  7",
                                    "embellishment  8",
                                    "embellishment  9",
                                    "embellishment 10",
                                    "embellishment 11",
                                    "inner embellishment count",
                                    "depth angle",
                                    "shadow",
                                    "absolute embelishment sizes",
                                    "linked",
                                    "style ref",
                                    "ramp domain"}));
    EXPECT_EQ(KeyNames(At({"distort"})), (Keys{"angle", "magnitude", "x", "y"}));
    EXPECT_EQ(KeyNames(At({"face"})), (Keys{"shader"}));
    // One embellishment stands for the twelve. Unlike the face it has a geometry and an existence
    // beside its shader.
    EXPECT_EQ(KeyNames(At({"embellishment  3"})), (Keys{"shader", "geometry", "existence"}));
    EXPECT_EQ(KeyNames(At({"embellishment  3", "geometry"})), (Keys{"edge", "depth", "drop face", "type"}));
    // The magnitude comes before the angle here, while the shadow's offset below lists the angle
    // first. The two orders are separate and cannot share one list.
    EXPECT_EQ(KeyNames(At({"embellishment  3", "geometry", "drop face", "offset"})),
              (Keys{"magnitude", "angle"}));
    EXPECT_EQ(KeyNames(At({"face", "shader"})), (Keys{"colouring", "texture", "sheen", "on"}));
    EXPECT_EQ(KeyNames(FaceColouring()),
              (Keys{"four colour ramp", "two colour ramp", "two colour bevel", "solid colour", "type"}));
    // The corners hold the colours; the four sides and "all" are views onto two or four of them,
    // as RampIntersections shows.
    EXPECT_EQ(KeyNames(At({"face", "shader", "colouring", "four colour ramp"})),
              (Keys{"top left", "top right", "bottom left", "bottom right", "top", "bottom", "left", "right",
                    "all"}));
    EXPECT_EQ(KeyNames(At({"face", "shader", "colouring", "two colour ramp"})),
              (Keys{"top", "bottom", "all", "angle", "top start", "bottom start", "repeat", "radial"}));
    EXPECT_EQ(KeyNames(At({"face", "shader", "colouring", "two colour bevel"})),
              (Keys{"top", "bottom", "all", "balance", "tube", "light", "lit", "size", "shape"}));
    EXPECT_EQ(KeyNames(At({"face", "shader", "texture"})),
              (Keys{"filename", "on", "mix", "texture alpha is key", "ramp alpha is key", "offset",
                    "auto align", "scaling", "composite rule", "invert composite", "pixel aspect ratio",
                    "tile x", "tile y", "alpha scale", "auto rotate", "auto reflect"}));
    EXPECT_EQ(KeyNames(At({"face", "shader", "texture", "auto align"})),
              (Keys{"object", "object x", "object y", "rule", "rule x", "rule y"}));
    EXPECT_EQ(KeyNames(At({"face", "shader", "texture", "scaling"})),
              (Keys{"object", "object x", "object y", "horizontal", "vertical"}));
    EXPECT_EQ(KeyNames(At({"face", "shader", "sheen"})), (Keys{"on", "colour", "size", "position"}));
    EXPECT_EQ(KeyNames(At({"shadow"})), (Keys{"softness", "on", "glow", "colour", "offset"}));
    EXPECT_EQ(KeyNames(At({"shadow", "offset"})), (Keys{"angle", "magnitude"}));
    EXPECT_EQ(KeyNames(At({"shadow", "colour"})), (Keys{"red", "green", "blue", "alpha"}));
}

TEST_F(StyleDataTree, EmbellishmentBevelSizeCannotBeReached) {
    Make(false);
    Lumaret::Structure* const embellished =
        At({"embellishment  2", "shader", "colouring", "two colour bevel"});
    // The tree has no change records, so the 150 cannot come from a value that was never merged:
    // the key itself is closed, for reading and for writing alike.
    Real(embellished, "size", 150);
    EXPECT_EQ(embellished->SetReal("size", 4.0), 150);
    // The refused write must not reach the record behind the key either.
    EXPECT_EQ(data_->Values()->embellishments[2].shader.twoColourBevel.size, 0.0);
    Lumaret::Structure* const face = At({"face", "shader", "colouring", "two colour bevel"});
    // The same key under the face works, so the limit belongs to embellishments and not to the
    // bevel.
    EXPECT_EQ(face->SetReal("size", 4.0), 0);
    EXPECT_EQ(Real(face, "size"), 4.0);
    EXPECT_TRUE(*data_->Modified());
}

TEST_F(StyleDataTree, WrittenFlags) {
    Make(false);
    StyleValueRecord& v = *data_->Values();
    // The flag tells a written style ref from one that merely holds a value, which the number
    // alone could not show.
    EXPECT_EQ(top_->SetInteger("style ref", 4100), 0);
    EXPECT_EQ(v.styleRef, 4100);
    EXPECT_EQ(v.styleRefWritten, 1);
    Lumaret::Structure* const distort = At({"distort"});
    // The offset can be given as x and y or as angle and magnitude, and each pair has its own
    // flag. Writing x marks only the cartesian pair.
    EXPECT_EQ(distort->SetReal("x", 3.0), 0);
    EXPECT_EQ(v.distort.cartesianWritten, 1);
    EXPECT_EQ(v.distort.polarWritten, 0);
    EXPECT_EQ(distort->SetReal("angle", 90.0), 0);
    EXPECT_EQ(v.distort.polarWritten, 1);
    // Cleared by hand, because the angle has already set it. Only then does the next check prove
    // that the magnitude sets it too.
    v.distort.polarWritten = 0;
    EXPECT_EQ(distort->SetReal("magnitude", 2.0), 0);
    EXPECT_EQ(v.distort.polarWritten, 1);
    // Other keys have no written flag.
    v.styleRefWritten = 0;
    // A neighbouring key in the same structure must not raise the style ref's flag.
    EXPECT_EQ(top_->SetReal("depth angle", 30.0), 0);
    EXPECT_EQ(v.styleRefWritten, 0);
}

TEST_F(StyleDataTree, RampIntersections) {
    Make(false);
    Lumaret::Structure* const ramp = At({"face", "shader", "colouring", "four colour ramp"});
    FourColourRampValues& values = data_->Values()->face.fourColourRamp;
    // A write to a side goes to its two corners: "top" sets the top left and the top right, and
    // the bottom stays at 0.
    ASSERT_EQ(At({"face", "shader", "colouring", "four colour ramp", "top"})->SetReal("red", 0.5), 0);
    EXPECT_EQ(values.topLeft.red, 0.5);
    EXPECT_EQ(values.topRight.red, 0.5);
    EXPECT_EQ(values.bottomLeft.red, 0.0);
    Lumaret::Structure* const all = At({"face", "shader", "colouring", "four colour ramp", "all"});
    // The reds are now 0.5, 0.5, 0 and 0, so "all" has no common red and answers 120. Agreement is
    // judged for each channel, so green still reads.
    Real(all, "red", 120);
    EXPECT_EQ(Real(all, "green"), 0.0) << "the channels that agree read";
    // With the bottom set to the same 0.5 the four corners agree again, and "all" gives a value
    // without having been written.
    ASSERT_EQ(At({"face", "shader", "colouring", "four colour ramp", "bottom"})->SetReal("red", 0.5), 0);
    EXPECT_EQ(Real(all, "red"), 0.5);
    // Each member's own limits hold what reaches it.
    ASSERT_EQ(all->SetReal("alpha", 1.5), 0);
    for (const ColourValues* corner :
         {&values.topLeft, &values.topRight, &values.bottomLeft, &values.bottomRight})
        EXPECT_EQ(corner->alpha, 1.0);
    // The top left corner belongs to "top" and to "left", so the sides overlap. Writing the left
    // must leave the top right's blue alone.
    ASSERT_EQ(At({"face", "shader", "colouring", "four colour ramp", "left"})->SetReal("blue", 0.25), 0);
    EXPECT_EQ(values.topLeft.blue, 0.25);
    EXPECT_EQ(values.bottomLeft.blue, 0.25);
    EXPECT_EQ(values.topRight.blue, 0.0);
    static_cast<void>(ramp);
    Lumaret::Structure* const two = At({"face", "shader", "colouring", "two colour ramp", "all"});
    // The two colour ramp has its own "all", over just its top and bottom.
    ASSERT_EQ(two->SetReal("green", 0.75), 0);
    EXPECT_EQ(data_->Values()->face.twoColourRamp.top.green, 0.75);
    EXPECT_EQ(data_->Values()->face.twoColourRamp.bottom.green, 0.75);
}

TEST_F(StyleDataTree, AutoAlignObjectWritesBoth) {
    Make(false);
    Lumaret::Structure* const align = At({"face", "shader", "texture", "auto align"});
    // "object" stands for x and y together: one write stores the same index, 2 for "face", in
    // both.
    ASSERT_EQ(editor_tests::WriteName(align, "object", "face"), 0);
    const TextureValues& texture = data_->Values()->face.texture;
    EXPECT_EQ(texture.autoAlignObjectX, 2);
    EXPECT_EQ(texture.autoAlignObjectY, 2);
    int32_t code = -1;
    EXPECT_EQ(ReadName(align, "object y", &code), "face");
    // Changing x alone makes the pair disagree, which the combined key must report from now on.
    ASSERT_EQ(editor_tests::WriteName(align, "object x", "clipped face"), 0);
    Lumaret::Enumeration* object = nullptr;
    ASSERT_EQ(Writable(align)->GetEnumeration("object", &object), 0);
    int32_t index = -1;
    // The index is asked of the enumeration object, so the mixed state is seen below the level of
    // names.
    EXPECT_EQ(object->GetIndex(&index), 120) << "x and y now differ";
    // The enumeration fetched by key is released here, as the test is its last user.
    static_cast<Lumaret::ReferenceCount*>(object)->Release();
}

TEST_F(StyleDataTree, MergedMemberMakesTheIntersectionMixed) {
    // Change records are needed here, because the result of a merge is kept in their states.
    Make(true);
    FourColourRampValues& values = data_->Values()->face.fourColourRamp;
    // As a merge of two styles leaves them: the corners agree but the top left's red.
    for (ColourValues* corner : {&values.topLeft, &values.topRight, &values.bottomLeft, &values.bottomRight})
        for (ChangeRecord* record :
             {&corner->redChange, &corner->greenChange, &corner->blueChange, &corner->alphaChange})
            record->state = Absolute;
    // The four reds are all 0.0 in value, so the 120 answered by "top" and "all" can come only
    // from this state. The bottom does not include the top left corner and still reads.
    values.topLeft.redChange.state = Relative;
    Real(At({"face", "shader", "colouring", "four colour ramp", "top"}), "red", 120);
    Real(At({"face", "shader", "colouring", "four colour ramp", "all"}), "red", 120);
    EXPECT_EQ(Real(At({"face", "shader", "colouring", "four colour ramp", "bottom"}), "red"), 0.0);
    // Keys of a record that was never merged read nothing.
    Real(At({"face", "shader", "colouring", "two colour ramp"}), "angle", 150);
}

TEST_F(StyleDataTree, RampStartsBoundEachOther) {
    Make(false);
    Lumaret::Structure* const ramp = At({"face", "shader", "colouring", "two colour ramp"});
    const TwoColourRampValues& values = data_->Values()->face.twoColourRamp;
    // The steps below depend on these starts: 75 for the top and 25 for the bottom.
    ASSERT_EQ(values.topStart, 75.0);
    ASSERT_EQ(values.bottomStart, 25.0);
    // A value of 10 lies under the bottom start and is raised to 25.
    ramp->SetReal("top start", 10.0);
    EXPECT_EQ(values.topStart, 25.0) << "not below the bottom start";
    // The step before brought the top start down to 25, so 90 is held to 25. Had the top still
    // been at 75, the result would be 75, so the order of the writes matters.
    ramp->SetReal("bottom start", 90.0);
    EXPECT_EQ(values.bottomStart, 25.0) << "not above the top start";
    // Upwards the top start has a fixed limit of 100.
    ramp->SetReal("top start", 150.0);
    EXPECT_EQ(values.topStart, 100.0);
}

TEST_F(StyleDataTree, MixedBottomStartLeavesOnlyTheMaximum) {
    Make(true);
    TwoColourRampValues& values = data_->Values()->face.twoColourRamp;
    // The top start counts as merged with agreement, while its partner below does not.
    values.topStartChange.state = Absolute;
    values.bottomStartChange.state = Relative; // the merged styles disagree
    Lumaret::Structure* const ramp = At({"face", "shader", "colouring", "two colour ramp"});
    // The bottom start's field still holds 25, but a mixed value cannot serve as a bound, so 10 is
    // taken as it is. If the bound ignored the state, the result would be 25.
    ramp->SetReal("top start", 10.0);
    EXPECT_EQ(values.topStart, 10.0) << "no minimum while the bottom start is mixed";
    // The maximum does not depend on the partner and still holds.
    ramp->SetReal("top start", 150.0);
    EXPECT_EQ(values.topStart, 100.0);
}

TEST_F(StyleDataTree, LoadingTouchesOnlyValues) {
    Make(true);
    StyleValueRecord& v = *data_->Values();
    // The state, the style ref and the structure pointer are not part of a loaded style. They are
    // set or noted before loading, to be compared after it.
    v.face.twoColourRamp.angleChange.state = Absolute;
    v.styleRef = 4099;
    Lumaret::Structure* const colour = v.shadow.colour.structure;
    StyleRecord record;
    InitStyleRecord(&record);
    record.shadow.colour.transparency = 0;
    record.face.twoColourRamp.angle = 30.0;
    LoadStyleValues(record, &v);
    EXPECT_EQ(v.face.twoColourRamp.angleChange.state, Absolute);
    EXPECT_EQ(v.styleRef, 4099);
    EXPECT_EQ(v.shadow.colour.structure, colour);
    // This key reads because its state was set to Absolute above, and it shows the loaded 30, so
    // the load did reach the values.
    EXPECT_EQ(Real(At({"face", "shader", "colouring", "two colour ramp"}), "angle"), 30.0);
    // The alpha was loaded as well, but its change record is untouched, so the read is refused and
    // the -999 put in by Real survives.
    EXPECT_EQ(Real(At({"shadow", "colour"}), "alpha", 150), -999.0) << "never merged";
    // Loading is not an edit, so the modified flag stays down.
    EXPECT_FALSE(*data_->Modified());
}

TEST_F(StyleDataTree, RecordOfValuesOnly) {
    // A ball of its own keeps the two shared trees out of this test.
    SuperReferenceBall* const ball = CreateEditorBall(state_, link_, "values only");
    // With the last argument true only the values are made. There is no structure and no key
    // access, yet the change records are there.
    auto* const scratch = new StyleDataBall(ball, true, true);
    ball->AddReference(static_cast<Lumaret::ReferenceCount*>(scratch));
    EXPECT_TRUE(scratch->Built());
    EXPECT_EQ(scratch->GetStructure(), nullptr);
    const StyleValueRecord& v = *scratch->Values();
    // Pointers to structures and enumerations stay null in such a record, and code that uses it
    // must not follow them.
    EXPECT_EQ(v.face.colouringTypeEnumeration, nullptr);
    EXPECT_EQ(v.embellishments[4].shader.twoColourBevel.all, nullptr);
    EXPECT_EQ(v.embellishments[4].shader.sheen.sizeChange.state, Untouched);
    // Make is not called here, so the initial style's values come from the construction itself.
    EXPECT_EQ(v.shadow.offset.magnitude, 10.0);
    // The ball holds the reference to the data, so releasing it is the only clean-up.
    ReleaseEditorBall(ball);
}

} // namespace
