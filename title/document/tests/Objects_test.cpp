// The object records: the answers of their virtual operations by class and kind, and their copies.
#include <gtest/gtest.h>

#include "title/document/model/Objects.h"

namespace {

using restrel::GE_RECORD;
using restrel::TE_RECORD;

// Sets a few fields on fresh text and graphic records and checks what their virtual getters
// answer. Tables of cases drive the answers that depend on the kind, with a new record for each
// row so that no state carries over. The copy test plugs in a layout cache whose clones can be
// told from their source by a number.
struct TextCase {
    uint32_t enclosingType;
    uint8_t vertical;
    double expectedRotation;
    bool path;
};

TEST(Objects, TextRotationAndPathByKind) {
    const TextCase cases[] = {
        {restrel::kNormalText, 0, 30.0, false}, {restrel::kNormalText, 1, -60.0, false},
        {restrel::kBoxText, 1, -60.0, false},   {restrel::kSplineText, 1, 30.0, true},
        {restrel::kSplineText, 0, 30.0, true},
    };
    for (const TextCase& c : cases) {
        TE_RECORD text;
        text.rotation = 30.0;
        text.enclosingType = c.enclosingType;
        text.verticalText = c.vertical;
        // Vertical text answers its stored rotation less a quarter turn, 30 - 90 = -60; on a
        // spline the vertical flag has no effect and 30 stays.
        EXPECT_EQ(text.GetRotation(), c.expectedRotation) << c.enclosingType << " " << int(c.vertical);
        EXPECT_EQ(text.IsPathObject(), c.path);
        // True for normal and box text too, which are no paths, so this answer cannot stand in for
        // IsPathObject.
        EXPECT_TRUE(text.HasControlPoints());
        EXPECT_TRUE(text.IsOpenPath());
        EXPECT_TRUE(text.HasLineParameters());
        EXPECT_FALSE(text.IsUnstrokedPath());
        EXPECT_EQ(text.GetLineWidth(), 0.0);
    }
}

TEST(Objects, TextOriginIsTheBaselinePointUnlessOnASpline) {
    TE_RECORD text;
    text.XPos = 12.0;
    text.txBase = 34.0;
    text.cursor = {1.0, 2.0};
    // Off a spline the cursor is ignored; on one it replaces both coordinates.
    EXPECT_EQ(text.GetOrigin(), (restrel::Point2{12.0, 34.0}));
    text.enclosingType = restrel::kSplineText;
    EXPECT_EQ(text.GetOrigin(), (restrel::Point2{1.0, 2.0}));
}

TEST(Objects, TextTakesNoSkew) {
    TE_RECORD text;
    text.SetSkewHorizontal(10.0);
    text.SetSkewVertical(-4.0);
    EXPECT_EQ(text.GetSkewHorizontal(), 0.0);
    EXPECT_EQ(text.GetSkewVertical(), 0.0);
    GE_RECORD graphic;
    graphic.SetSkewHorizontal(10.0);
    graphic.SetSkewVertical(-4.0);
    EXPECT_EQ(graphic.GetSkewHorizontal(), 10.0);
    EXPECT_EQ(graphic.GetSkewVertical(), -4.0);
}

struct GraphicCase {
    uint32_t primitive;
    // For graphics, path is also the expected answer of HasControlPoints.
    bool path, open, lineParameters, unstroked;
    double lineWidth;
};

TEST(Objects, GraphicAnswersByPrimitive) {
    const GraphicCase cases[] = {
        {12, false, false, false, false, 0.0}, {16, true, true, true, false, 3.5},
        {17, true, false, true, false, 3.5},   {18, true, false, false, true, 0.0},
        {0, false, false, false, false, 0.0},
    };
    for (const GraphicCase& c : cases) {
        GE_RECORD graphic;
        graphic.primitive = c.primitive;
        // Set alike in every row, so an expected width of 0.0 comes from the primitive and not
        // from an empty field.
        graphic.lineWidth = 3.5;
        graphic.rotation = 15.0;
        EXPECT_EQ(graphic.IsPathObject(), c.path) << c.primitive;
        EXPECT_EQ(graphic.HasControlPoints(), c.path) << c.primitive;
        EXPECT_EQ(graphic.IsOpenPath(), c.open) << c.primitive;
        EXPECT_EQ(graphic.HasLineParameters(), c.lineParameters) << c.primitive;
        EXPECT_EQ(graphic.IsUnstrokedPath(), c.unstroked) << c.primitive;
        EXPECT_EQ(graphic.GetLineWidth(), c.lineWidth) << c.primitive;
        EXPECT_EQ(graphic.GetRotation(), 15.0);
    }
}

class CountingCache : public restrel::LineLayoutCache {
public:
    explicit CountingCache(int value) : value(value) {}
    std::unique_ptr<restrel::LineLayoutCache> Clone() const override {
        // Counting up marks the copy: a clone of 1 holds 2.
        return std::make_unique<CountingCache>(value + 1);
    }
    int value;
};

TEST(Objects, ACopyOfATextLineOwnsItsOwnLineLayoutAndVectors) {
    TE_RECORD text;
    text.id = 8;
    text.baseId = 3;
    text.name = u"title";
    text.characters.emplace_back(u'A', 4096, 4097);
    text.lineLayout = std::make_unique<CountingCache>(1);
    TE_RECORD copy(text);
    EXPECT_EQ(copy.GetId(), 8);
    EXPECT_EQ(copy.GetBaseId(), 3);
    EXPECT_EQ(copy.name, u"title");
    EXPECT_EQ(copy.characters, text.characters);
    // Fatal, because the pointer is dereferenced below.
    ASSERT_NE(copy.lineLayout, nullptr);
    EXPECT_NE(copy.lineLayout.get(), text.lineLayout.get());
    // Exactly 2 shows that the copy constructor went through Clone, and only once.
    EXPECT_EQ(static_cast<CountingCache&>(*copy.lineLayout).value, 2);
    GE_RECORD graphic;
    graphic.id = 9;
    // With baseId left unset a graphic answers its own id, whereas the text above answered its
    // baseId 3.
    EXPECT_EQ(graphic.GetBaseId(), 9);
}

} // namespace
