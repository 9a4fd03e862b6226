// The frame, effect, safe-area, relayout, extent and render-region ordinals over a set-up layout with
// one DejaVu Sans line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/LineEdits.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::Bounds;

// Turns each visit into a short string of id, flag and "box" or "empty", so that whole sequences
// can be compared. A rectangle counts as empty when its right edge is not beyond its left; the
// height is not looked at.
class RegionLog : public restrel::RenderRectVisitor {
public:
    void Visit(uint16_t id, Bounds rect, uint32_t flag) override {
        visits.push_back(std::to_string(id) + " " + std::to_string(flag) +
                         (rect.right > rect.left ? " box" : " empty"));
    }
    std::vector<std::string> visits;
};

// Sets up a layout with one measured text line and a log of change notifications. The line belongs
// to the layout, so the pointer is good only as long as the layout keeps that object.
class LayoutFrame : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout = Keep(LDCreateLayoutSized(320, 240, 1.0));
        ASSERT_NE(layout, nullptr);
        td = document_test::DejaVuDescription(layout, 40.0);
        const int32_t key = restrel::CreateChain(*layout, 0, 0);
        line =
            restrel::AddTextObjectToChain(*restrel::FindChainOfObject(*layout, key), *layout, 0, nullptr, 0);
        ASSERT_NE(line, nullptr);
        line->XPos = 20.0;
        line->txBase = 100.0;
        for (char16_t c : std::u16string(u"Ag"))
            restrel::InsertOneCharacter(*layout, *line, 0, c, layout->tables.defaultStyle, td);
        // The new characters have not been measured yet; the flag is set before the call so that
        // the line's measurements are brought up to date.
        line->remeasure = 1;
        restrel::RemeasureTextObject(*layout, *line);
        // The hook is installed last, so the set-up's own changes do not appear in the log. Hook
        // and log are members because the callbacks are used after SetUp has returned.
        hook = {reinterpret_cast<void*>(&document_test::LogChange), &log};
        LDSetChangeCallbacks(layout, &hook);
    }
    std::vector<std::pair<uint32_t, uint32_t>> Entries(restrel::ChangeSetKind kind) {
        document_test::CollectVisitor visitor;
        restrel::VisitChangeSet(*layout, kind, &visitor);
        return visitor.entries;
    }

    LDLayout layout = nullptr;
    uint32_t td = 0;
    restrel::TE_RECORD* line = nullptr;
    document_test::CallLog log;
    restrel::HookRecord hook{};
};

TEST_F(LayoutFrame, FrameValuesAreStoredAsGiven) {
    EXPECT_EQ(LDGetXPixels(layout), 320u);
    // The width and height setters return the value now stored, while the aspect setter and the
    // reset return the layout.
    EXPECT_EQ(LDSetXPixels(layout, 720), 720u);
    EXPECT_EQ(LDGetXPixels(layout), 720u);
    EXPECT_EQ(LDSetYLines(layout, 486), 486u);
    EXPECT_EQ(LDGetYLines(layout), 486u);
    EXPECT_EQ(LDSetScreenAspect(layout, 0.9), layout);
    EXPECT_EQ(LDGetScreenAspect(layout), 0.9);
    // A reset empties the layout and takes the new frame.
    EXPECT_EQ(LDResetLayoutDimensions(layout, 640, 480, 1.2), layout);
    EXPECT_EQ(LDGetXPixels(layout), 640u);
    EXPECT_EQ(LDGetYLines(layout), 480u);
    EXPECT_EQ(LDGetScreenAspect(layout), 1.2);
    EXPECT_TRUE(layout->objects.empty());
    EXPECT_TRUE(layout->pages.empty());
    // The reset emptied the object map, so the fixture's pointer no longer refers to a live line
    // and is cleared.
    line = nullptr;
}

TEST_F(LayoutFrame, EffectTypeMarksTheTextOnlyWhenItChanges) {
    // Clears the mark left by the set-up. The effect type is already 0, so setting 0 again must
    // leave both the line and the change set untouched.
    line->contentChanged = 0;
    LDSetEffectType(layout, 0);
    EXPECT_EQ(line->contentChanged, 0);
    EXPECT_TRUE(Entries(restrel::kChangedLayoutProperties).empty());
    // Set by hand, so that the 0 found after the call shows that the new effect type discarded the
    // cached extent.
    layout->tables.contentExtentValid = 1;
    LDSetEffectType(layout, 1);
    EXPECT_EQ(LDGetEffectType(layout), 1);
    EXPECT_EQ(line->contentChanged, 1);
    EXPECT_EQ(layout->tables.contentExtentValid, 0u);
    EXPECT_EQ(Entries(restrel::kChangedLayoutProperties),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
    LDSetGrowthDirection(layout, 1);
    EXPECT_EQ(LDGetGrowthDirection(layout), 1);
    EXPECT_EQ(Entries(restrel::kChangedLayoutProperties),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
}

TEST_F(LayoutFrame, SafeAreasOfTheLayoutAndOfTheModule) {
    const double area[4] = {0.05, 0.1, 0.95, 0.9};
    double read[4] = {};
    // A null layout selects the module's own area, which no layout holds.
    LDSetSafeTitleArea(nullptr, area);
    LDGetSafeTitleArea(nullptr, read);
    EXPECT_EQ(read[0], 0.05);
    EXPECT_EQ(read[3], 0.9);
    EXPECT_TRUE(log.lines.empty()) << "the module default notifies nothing";
    const double other[4] = {0.2, 0.2, 0.8, 0.8};
    LDSetSafeActionArea(layout, other);
    LDGetSafeActionArea(layout, read);
    EXPECT_EQ(read[1], 0.2);
    LDGetSafeTitleArea(layout, nullptr); // no address: nothing
    // The module's area does not belong to the layout under test, so the test sets it to these
    // values at the end instead of leaving its own behind.
    const double restore[4] = {0.1, 0.1, 0.9, 0.9};
    LDSetSafeTitleArea(nullptr, restore);
}

TEST_F(LayoutFrame, ExtentStaysUntilUpdatedAndNotifiesOnce) {
    // A roll: its extent reaches down to its lowest text.
    LDSetEffectType(layout, 1);
    LDUpdateContentExtent(layout);
    double before[4] = {};
    LDGetContentBounds(layout, before);
    log.lines.clear();
    // The line moves 300 lines down: the cached extent stays until it is brought up to date.
    restrel::SetObjectPosition(*layout, *line, restrel::Point2{20.0, 400.0}, 0);
    double stale[4] = {};
    LDGetContentBounds(layout, stale);
    EXPECT_EQ(stale[3], before[3]);
    // Cleared again because the move may notify too; the count below is about the update alone.
    log.lines.clear();
    LDUpdateContentExtent(layout);
    // The kind reported for the extent depends on how the background is drawn, so the expected
    // text is chosen by the same question: 7 for a glyph, 3 otherwise.
    const std::string kind = "change 0 kind " + std::to_string(restrel::BackgroundIsGlyph(*layout) ? 7 : 3);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), kind), 1) << "the extent's record, once";
    double after[4] = {};
    LDGetContentBounds(layout, after);
    EXPECT_NEAR(after[3] - before[3], 300.0, 1e-6);
    double extent[4] = {};
    LDGetContentExtent(layout, extent);
    EXPECT_NEAR(extent[3], after[3], 1e-6);
    log.lines.clear();
    LDUpdateContentExtent(layout);
    EXPECT_TRUE(log.lines.empty()) << "an extent already up to date notifies nothing";
    // The answer is 0 both for an existing line and for an unknown id, so it does not tell the two
    // apart.
    EXPECT_EQ(LDRelayoutChain(layout, line->id), 0);
    EXPECT_EQ(LDRelayoutChain(layout, 999), 0);
}

TEST_F(LayoutFrame, RegionsVisitTheBackgroundAndWhatTheyMeet) {
    RegionLog visitor;
    const double all[4] = {0, 0, 320, 240};
    layout->tables.backgroundOn = 0;
    LDEnumRenderRects(layout, &visitor, all);
    // The background is visited first, under id 0, even when it is off; it then has an empty
    // rectangle.
    ASSERT_EQ(visitor.visits.size(), 2u);
    EXPECT_EQ(visitor.visits[0], "0 0 empty");
    EXPECT_EQ(visitor.visits[1], std::to_string(line->id) + " 0 box");
    visitor.visits.clear();
    layout->tables.backgroundOn = 1;
    // The line starts at x 20 with its base at 100, far from this top right corner, so the
    // background is the one thing left to visit.
    const double corner[4] = {300, 0, 320, 20};
    LDEnumRenderRects(layout, &visitor, corner);
    // The background of a set-up layout has its shader: it is drawn as a glyph (flag 0).
    EXPECT_EQ(visitor.visits, std::vector<std::string>{"0 0 box"});
}

// The module's fonts by ordinal: the listed DejaVu Sans, and a wanted family matched back to it.
TEST_F(LayoutFrame, ModuleFontsByOrdinal) {
    const int32_t count = LDGetFontCount();
    ASSERT_GT(count, 0);
    uint8_t description[restrel::kFontPartSize] = {};
    bool found = false;
    // Font ordinals start at 1. The loop stops at the match before another font can overwrite the
    // description, which is used again below.
    for (int32_t i = 1; i <= count && !found; ++i)
        found = LDGetFontInfo(i, description) && document_test::Family(description) == u"DejaVu Sans";
    ASSERT_TRUE(found);
    EXPECT_EQ(LDGetFontInfo(count + 5, description), 0);
    uint8_t wanted[restrel::kFontPartSize] = {};
    // Mapping works on a copy, because the call writes its result into the description it is
    // given.
    std::copy(description, description + restrel::kFontPartSize, wanted);
    ASSERT_EQ(LDMapFont(wanted, nullptr), 1);
    EXPECT_EQ(document_test::Family(wanted), u"DejaVu Sans");
    EXPECT_EQ(LDMapFont(nullptr, nullptr), 0);
}

} // namespace
