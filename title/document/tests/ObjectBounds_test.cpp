// Bounds of text lines by bound flags over DejaVu Sans metrics, box-chain boxes, graphic bounds and
// the content extent of still, rolling and crawling layouts.
#include <gtest/gtest.h>

#include "title/document/model/ObjectMap.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/Placement.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::Bounds;
using restrel::TE_RECORD;
using restrel::TextCharacter;

using document_test::ExpectBox;

class ObjectBoundsTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(100, 50, 1.0));
        ASSERT_NE(layout_, nullptr);
        const int32_t dejavu = document_test::ModuleFontIndex(u"DejaVu Sans");
        ASSERT_GE(dejavu, 0);
        td_ = restrel::CreateTextDescription(layout_, 0);
        restrel::TextDescriptionRecord* td = Td();
        td->fontKey = restrel::FontNumberOfIndex(*layout_, dejavu);
        td->txWidth = td->txHeight = 40.0;
        td->txKern = td->txSlant = 0.0;
        td->txSCapsOn = td->bold = td->italic = td->txUnderline = 0;
    }
    restrel::TextDescriptionRecord* Td() { return layout_->tables.textDescriptions.Find(td_); }
    // A measured free line of the text at (10, 50), or a line of the chain.
    TE_RECORD* NewLine(const std::u16string& text, int32_t chainKey = 0,
                       uint32_t kind = restrel::kNormalText) {
        TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
        line->characters = document_test::Line(text, false).characters;
        for (TextCharacter& c : line->characters) c.textDescription = td_;
        line->XPos = 10.0;
        line->txBase = 50.0;
        line->chainKey = chainKey;
        line->enclosingType = kind;
        line->remeasure = 1;
        EXPECT_TRUE(restrel::RemeasureTextObject(*layout_, *line));
        return line;
    }
    // The cell of character i: its start to the start of the next (a tab) or to its advance, its top
    // to the description's size below.
    Bounds Cell(TE_RECORD& line, uint32_t i) {
        const restrel::CharacterPlace p = restrel::PlaceCharacter(*layout_, line, i);
        const double right = line.characters[i].code == 9 ? restrel::PlaceCharacter(*layout_, line, i + 1).x
                                                          : p.x + line.characters[i].advance;
        return Bounds{p.x, p.top, right, p.top + 40.0};
    }
    Bounds Ink(TE_RECORD& line, uint32_t i) {
        const restrel::CharacterPlace p = restrel::PlaceCharacter(*layout_, line, i);
        const TextCharacter& c = line.characters[i];
        const double top = p.baseline - c.ascent;
        return Bounds{p.x + c.leftOffset, top, p.x + c.leftOffset + c.glyphWidth, top + c.glyphHeight};
    }
    LDLayout layout_ = nullptr;
    uint32_t td_ = 0;
};

TEST_F(ObjectBoundsTest, FaceBoxesLeaveTabsOutUnlessAsked) {
    TE_RECORD& line = *NewLine(u"\tAg");
    const Bounds a = Cell(line, 1), g = Cell(line, 2);
    ASSERT_GT(a.left, 10.0 + 1.0) << "the tab moves the text on";
    ExpectBox(line.GetBounds(*layout_, 0x5), Bounds{a.left, a.top, g.right, a.bottom});
    ExpectBox(line.GetBounds(*layout_, 0xD), Bounds{10.0, a.top, g.right, a.bottom});
    // The extended face widens the cells sideways to the ink; for horizontal text its height stays.
    const Bounds extended = line.GetBounds(*layout_, 0x20D);
    EXPECT_LE(extended.left, 10.0);
    EXPECT_DOUBLE_EQ(extended.top, a.top);
    // Effects: the ink boxes without the tab, grown by 2 and, unsnapped, nothing more.
    const Bounds inkA = Ink(line, 1), inkG = Ink(line, 2);
    ExpectBox(line.GetBounds(*layout_, 0x16), Bounds{inkA.left - 2, std::min(inkA.top, inkG.top) - 2,
                                                     inkG.right + 2, std::max(inkA.bottom, inkG.bottom) + 2});
    // Snapped: one more pixel above and below and ⌈aspect⌉ either side.
    ExpectBox(line.GetBounds(*layout_, 0x6), Bounds{inkA.left - 3, std::min(inkA.top, inkG.top) - 3,
                                                    inkG.right + 3, std::max(inkA.bottom, inkG.bottom) + 3});
}

TEST_F(ObjectBoundsTest, ATabOnlyLineHasAZeroWideFace) {
    TE_RECORD& line = *NewLine(u"\t\t");
    const Bounds face = line.GetBounds(*layout_, 0x5);
    const Bounds tabs = line.GetBounds(*layout_, 0xD);
    const double end = restrel::PlaceCharacter(*layout_, line, 2).x;
    EXPECT_DOUBLE_EQ(face.left, end);
    EXPECT_DOUBLE_EQ(face.right, end);
    EXPECT_DOUBLE_EQ(tabs.left, 10.0);
    EXPECT_DOUBLE_EQ(tabs.right, end);
}

TEST_F(ObjectBoundsTest, UnderlineReachesATenthOfTheSizeBelowTheInk) {
    Td()->txUnderline = 1;
    TE_RECORD& line = *NewLine(u"A");
    const Bounds ink = Ink(line, 0), cell = Cell(line, 0);
    ExpectBox(line.GetBounds(*layout_, 0x16),
              Bounds{std::min(ink.left, cell.left) - 2, ink.top - 2, std::max(ink.right, cell.right) + 2,
                     ink.bottom + 4.0 + 2});
}

TEST_F(ObjectBoundsTest, RotationTurnsTheBoxUnlessEmpty) {
    layout_->pSCREENAR = 2.0;
    TE_RECORD& line = *NewLine(u"AV");
    const Bounds flat = line.GetBounds(*layout_, 0x5);
    line.rotation = 90.0;
    for (restrel::CachedBox& box : line.boxes) box.valid = 0;
    const Bounds turned = line.GetBounds(*layout_, 0x1);
    // Turns use a quarter turn of 3.141592 / 2, a few millionths short.
    EXPECT_NEAR(turned.right - turned.left, (flat.bottom - flat.top) * 2.0, 1e-4);
    EXPECT_NEAR(turned.bottom - turned.top, (flat.right - flat.left) / 2.0, 1e-4);
    // A line of spaces has no ink: its effects box comes back empty and unturned.
    TE_RECORD& blank = *NewLine(u"  ");
    blank.rotation = 30.0;
    const Bounds none = blank.GetBounds(*layout_, 0x2);
    EXPECT_TRUE(restrel::IsEmptyBox(none));
    ExpectBox(none, blank.GetBounds(*layout_, 0x6));
    EXPECT_GT(none.right - none.left, 10.0) << "the spaces' flat ink, not turned by 30 degrees";
}

TEST_F(ObjectBoundsTest, AFixedBoxChainReportsItsBoxEvenWhenTextOverflows) {
    const int32_t key = restrel::CreateChain(*layout_, 0, 1);
    restrel::TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
    chain.positionX = 5;
    chain.positionY = 7;
    chain.sizeX = 20;
    chain.sizeY = 10;
    layout_->pSCREENAR = 1.5;
    TE_RECORD* line = NewLine(u"AVAVAVAV", key, restrel::kBoxText);
    chain.lines.push_back(line);
    ExpectBox(line->GetBounds(*layout_, 0x5), Bounds{5, 7, 35, 17});
    // Alone, the line answers its own face, wider than the box.
    EXPECT_GT(line->GetBounds(*layout_, 0x85).right, 35.0);
    // A growing box keeps its sides and takes the height of its lines.
    chain.boxCanGrow = 1;
    const Bounds grown = line->GetBounds(*layout_, 0x5);
    EXPECT_DOUBLE_EQ(grown.left, 5);
    EXPECT_DOUBLE_EQ(grown.right, 35);
    EXPECT_DOUBLE_EQ(grown.top, Cell(*line, 0).top);
}

class ContentExtentTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(100, 50, 1.0));
        ASSERT_NE(layout_, nullptr);
        layout_->defaults.SafeTitleArea = {0, 0, 1, 1};
        layout_->defaults.SafeActionArea = {0, 0, 0, 0};
    }
    restrel::GE_RECORD* Graphic(double x, double y, double w, double h) {
        restrel::GE_RECORD* g =
            restrel::CreateGraphicObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, 0));
        g->primitive = 1;
        g->cursor = {x, y};
        g->size = {w, h};
        layout_->pages.front()->drawObjects.push_back(g);
        return g;
    }
    LDLayout layout_ = nullptr;
};

TEST_F(ContentExtentTest, MarginsAndTheEmptyLayout) {
    ExpectBox(restrel::ComputeContentExtent(*layout_, true), Bounds{0, 0, 1, 1});
    Graphic(40, 20, 10, 10); // effects: grown by 2, then by a pixel: (37, 17, 53, 33)
    ExpectBox(restrel::ComputeContentExtent(*layout_, false), Bounds{0, 0, 1, 1}); // cached until forced
    ExpectBox(restrel::ComputeContentExtent(*layout_, true), Bounds{37, 17, 53, 33});
    layout_->defaults.SafeTitleArea = {0.1, 0.1, 0.9, 0.9};
    layout_->defaults.SafeActionArea = {0.01, 0.02, 0.03, 0.04};
    ExpectBox(restrel::ComputeContentExtent(*layout_, true), Bounds{26, 11, 66, 40});
}

TEST_F(ContentExtentTest, EachEffectAndGrowthDirection) {
    Graphic(120, 60, 10, 10);  // (117, 57, 133, 73)
    Graphic(-30, -40, 10, 10); // (-33, -43, -17, -27)
    ExpectBox(restrel::ComputeContentExtent(*layout_, true), Bounds{-33, -43, 133, 73});
    struct Case {
        int32_t effect, growth, range;
        Bounds want;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, Bounds{0, 0, 100, 50}},    {1, 0, 1, Bounds{0, 0, 100, 73}},
        {1, 1, 1, Bounds{0, -43, 100, 50}},  {1, 2, 1, Bounds{0, -43, 100, 73}},
        {2, 0, 1, Bounds{0, 0, 133, 50}},    {2, 1, 1, Bounds{-33, 0, 100, 50}},
        {2, 2, 1, Bounds{-33, 0, 133, 50}},  {1, 2, 0, Bounds{0, -50, 100, 100}},
        {2, 2, 0, Bounds{-100, 0, 200, 50}}, {0, 2, 0, Bounds{0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        layout_->EffectType = c.effect;
        layout_->growthDirection = c.growth;
        layout_->tables.paintingRange = c.range;
        SCOPED_TRACE(testing::Message() << c.effect << " " << c.growth << " " << c.range);
        ExpectBox(restrel::ContentExtentForEffect(*layout_), c.want);
    }
}

TEST_F(ContentExtentTest, TheOrdinalsReadTheCacheWithoutRecomputing) {
    restrel::GE_RECORD* g = Graphic(40, 20, 10, 10);
    ExpectBox(restrel::ComputeContentExtent(*layout_, true), Bounds{37, 17, 53, 33});
    layout_->EffectType = 2;
    g->cursor = {200, 20}; // moved: the cache still holds the old place
    double bounds[4] = {}, extent[4] = {};
    LDGetContentBounds(layout_, bounds);
    LDGetContentExtent(layout_, extent);
    ExpectBox(Bounds{bounds[0], bounds[1], bounds[2], bounds[3]}, Bounds{37, 17, 53, 33});
    ExpectBox(Bounds{extent[0], extent[1], extent[2], extent[3]}, Bounds{0, 0, 100, 50});
    LDGetContentExtent(nullptr, extent);
    LDGetContentExtent(layout_, nullptr);
}

} // namespace
