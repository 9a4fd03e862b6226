// Creating, setting up, copying and destroying layouts.
#include <gtest/gtest.h>

#include <vector>

#include "title/document/model/FontEngineCalls.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using document_test::StartedModule;
using restrel::Area;
using restrel::LayoutRecord;

// Exercises the life of a layout through the exported LD calls and checks the resulting records
// directly: creation with and without a size, set-up defaults, full, selective and incremental
// copies, duplication, reset and destruction. Most tests start from NewLayout, and the copy tests
// add objects by hand or through Fill, which links text lines and draw objects into the first
// page. The copy tests then compare values to see what was transferred, and addresses to see which
// records were kept or newly made. The last test stands outside the fixture because it starts and
// stops the module itself, with font engine calls replaced by counting ones.
class LayoutTest : public StartedModule {};

// One row of the creation table: the first three fields are the arguments, the rest the size and
// safe areas expected back. The requested size is a double and the stored one an integer, so a row
// can show the fraction being dropped.
struct SizedCase {
    double width, height, aspect;
    uint32_t storedWidth, storedHeight;
    Area title, action;
};

TEST_F(LayoutTest, SizedCreationTruncatesTheFrameAndPicksTheSafeAreas) {
    // These areas are compared for exact equality, so they have to be the very same double
    // literals the layout stores, not values computed to be near them.
    const Area kFourThree{0.1, 0.1, 0.9, 0.9};
    const Area kWideTitle{0.1, 0.05, 0.9, 0.95}, kWideAction{0.035, 0.035, 0.965, 0.965};
    // The frame's shape is width / height / aspect. For 720 x 486 the plain ratio is 1.4815;
    // divided by square (1.1111) it gives 1.3333, or 4:3, and divided by wide (0.8333) it gives
    // 1.7778, or 16:9. The same pixel size can therefore get either set of safe areas.
    const double square = (720.0 / 486.0) / (4.0 / 3.0), wide = (720.0 / 486.0) / (16.0 / 9.0);
    // The rows sit on the edges of the rules. 16:9 is 1.777778, so 7111 / 4000 = 1.77775 is off by
    // about 0.00003 and counts as wide, while 7110 / 4000 = 1.7775 is off by about 0.0003 and does
    // not. 8192.5 is accepted and stored as 8192, whereas 8193 is refused further down.
    const SizedCase cases[] = {
        {720.9, 486.9, square, 720, 486, kFourThree, kFourThree},
        {720, 486, wide, 720, 486, kWideTitle, kWideAction},
        {720, 486, square, 720, 486, kFourThree, kFourThree},
        // r = 1.77775 lies within 0.0001 of 16:9; r = 1.7775 does not.
        {7111, 4000, 1.0, 7111, 4000, kWideTitle, kWideAction},
        {7110, 4000, 1.0, 7110, 4000, kFourThree, kFourThree},
        {8192.5, 8192, 1.0, 8192, 8192, kFourThree, kFourThree},
        {1920, 1080, 1.0, 1920, 1080, kWideTitle, kWideAction},
    };
    for (const SizedCase& c : cases) {
        LDLayout layout = Keep(LDCreateLayoutSized(c.width, c.height, c.aspect));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->pXPIXELS, c.storedWidth) << c.width;
        EXPECT_EQ(layout->pYLINES, c.storedHeight) << c.height;
        // The aspect is stored exactly as passed, without rounding, so an exact comparison of
        // doubles holds.
        EXPECT_EQ(layout->pSCREENAR, c.aspect);
        EXPECT_EQ(layout->defaults.SafeTitleArea, c.title) << c.width << " x " << c.height;
        EXPECT_EQ(layout->defaults.SafeActionArea, c.action) << c.width << " x " << c.height;
    }
    // A frame beyond the largest side is refused, however it is asked.
    for (const auto& [width, height] : {std::pair{8193.0, 480.0}, std::pair{720.0, 8193.0},
                                        std::pair{1e300, 480.0}, std::pair{720.0, 4294967295.0}})
        EXPECT_EQ(LDCreateLayoutSized(width, height, 1.0), nullptr) << width << " x " << height;
}

TEST_F(LayoutTest, SetUpGivesOnePageTheDefaultsAndTheRecordsOfANewLayout) {
    LDLayout layout = NewLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->pXPIXELS, 720u);
    EXPECT_EQ(layout->pYLINES, 486u);
    // Written as the same expression as in the sized test, so both sides round alike; the value is
    // about 1.1111, which makes a 720 x 486 frame 4:3.
    EXPECT_EQ(layout->pSCREENAR, (720.0 / 486.0) / (4.0 / 3.0));
    EXPECT_EQ(layout->EffectType, 0);
    EXPECT_EQ(layout->pages.size(), 1u);
    // The graphic object defaults: caps 2, joins 1 and 1, width 5, miter 5, no winding, fillets 37.5.
    const restrel::GraphicObjectDefaults& g = layout->defaults.graphics;
    EXPECT_EQ(g.endCapType, 2);
    EXPECT_EQ(g.joinTypeClosed, 1);
    EXPECT_EQ(g.joinTypeOpen, 1);
    EXPECT_EQ(g.lineWidth, 5.0);
    EXPECT_EQ(g.miterLimit, 5.0);
    EXPECT_EQ(g.windBeziers, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g.roundCornerFillets[size_t(i)], 37.5);
        EXPECT_EQ(g.clippedCornerFillets[size_t(i)], 37.5);
    }
    // A default style retained once, a default text description retained once with the default font,
    // and the background shader.
    const restrel::StyleRecord* style = layout->tables.styles.Find(layout->tables.defaultStyle);
    // An ASSERT, because the lines below read through the pointer; a failed lookup has to end the
    // test here.
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->contentUses, 1u);
    EXPECT_EQ(LDGetDefaultStyle(layout), 4096u);
    const restrel::TextDescriptionRecord* td =
        layout->tables.textDescriptions.Find(layout->tables.defaultTextDescription);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(td->contentUses, 1u);
    EXPECT_EQ(td->txWidth, 100.0);
    EXPECT_EQ(td->txSCaps, 75.0);
    // The description holds a font key rather than an index, so the key is resolved through the
    // layout first; the default font comes out at index 0.
    EXPECT_EQ(restrel::FontIndexOfNumber(*layout, td->fontKey), 0);
    EXPECT_NE(layout->tables.shaders.Find(layout->tables.backgroundShader), nullptr);
    EXPECT_EQ(layout->tables.backgroundOn, 0);
    EXPECT_EQ(layout->tables.contentExtentValid, 0u);
}

// The four flags that can differ between rows. The other row fields are expected to be the same in
// all eight rows of both layouts and are checked against constants in the loop.
struct RowFlags {
    uint8_t wordWrap, lockedX, lockedY, boxCanGrow;
};

// Construction and set-up write different rows: set-up takes word wrap off rows 4 to 7.
TEST_F(LayoutTest, ChainDefaultRowsOfConstructionAndOfSetUp) {
    const RowFlags constructed[8] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0},
                                     {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    // Compared with the constructed rows, only wordWrap changes: rows 4 and 5 keep their line
    // locks, and rows 6 and 7 end up with no flag set.
    const RowFlags setUp[8] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0},
                               {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    LDLayout bare = Keep(LDCreateLayout(0));
    LDLayout made = NewLayout();
    // std::pair deduces its types by value, so both arrays decay to const RowFlags*. The two pairs
    // then share one type, which the braced list needs.
    for (const auto& [layout, rows] : {std::pair{bare, constructed}, std::pair{made, setUp}}) {
        // Stops the test before the loop indexes eight rows of a shorter vector.
        ASSERT_EQ(layout->defaults.chainDefaults.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            const restrel::ChainDefaultRow& row = layout->defaults.chainDefaults[i];
            EXPECT_EQ(row.wordWrap, rows[i].wordWrap) << i;
            EXPECT_EQ(row.lockedLinesX, rows[i].lockedX) << i;
            EXPECT_EQ(row.lockedLinesY, rows[i].lockedY) << i;
            EXPECT_EQ(row.boxCanGrow, rows[i].boxCanGrow) << i;
            EXPECT_EQ(row.leading, 0.0);
            EXPECT_EQ(row.Alignment, 0);
            EXPECT_EQ(row.tabModeStyle, 1);
            EXPECT_EQ(row.implicitTabSpacing, 100.0);
            EXPECT_EQ(row.implicitTabType, 0);
            EXPECT_TRUE(row.tabs.empty());
        }
    }
    // Construction alone leaves no page and a zero size, but the pixel aspect starts at 1.0, not
    // at zero.
    EXPECT_TRUE(bare->pages.empty());
    EXPECT_EQ(bare->pXPIXELS, 0u);
    EXPECT_EQ(bare->pSCREENAR, 1.0);
}

// A layout with text lines in one chain and draw objects on its page.
void Fill(LayoutRecord& layout, std::initializer_list<uint16_t> lines,
          std::initializer_list<uint16_t> graphics) {
    // The layout must already have a page: at(0) throws on one that was only constructed.
    restrel::Page& page = *layout.pages.at(0);
    restrel::TextChain& chain = page.chains.emplace_back();
    // The chain gets its key before the lines are made, since each line stores that key as its way
    // back to the chain.
    chain.key = int32_t(restrel::AllocateChainId(layout));
    for (uint16_t id : lines) {
        // Asks for one particular id and expects to get exactly that one, so the tests can look
        // objects up by known numbers. A failed ASSERT returns from this helper only, not from the
        // calling test.
        ASSERT_EQ(restrel::AllocateObjectId(layout, id), id);
        restrel::TE_RECORD* line = restrel::CreateTextObjectRecord(layout, id);
        line->chainKey = chain.key;
        line->characters.emplace_back();
        // The chain holds a plain pointer to a record owned by the layout's object map. This is
        // why a copy has to point its chains at its own records.
        chain.lines.push_back(line);
    }
    for (uint16_t id : graphics) {
        ASSERT_EQ(restrel::AllocateObjectId(layout, id), id);
        restrel::GE_RECORD* graphic = restrel::CreateGraphicObjectRecord(layout, id);
        graphic->primitive = 17;
        // Derived from the id so that each graphic differs: id 3 gets the cursor {3, 6}.
        graphic->cursor = {double(id), 2.0 * id};
        page.drawObjects.push_back(graphic);
    }
}

TEST_F(LayoutTest, ACopyMakesTheDestinationEqualAndBindsItsChainsToItsOwnObjects) {
    LDLayout source = NewLayout();
    Fill(*source, {1, 2}, {3});
    source->tables.backgroundOn = 1;
    // Created at another size on purpose, so that finding 720 afterwards proves the copy replaced
    // it.
    LDLayout destination = Keep(LDCreateLayoutSized(1920, 1080, 1.0));
    restrel::HookRecord hook{};
    LDSetChangeCallbacks(destination, &hook);
    // Remembered before the copy, to tell a state that was kept from one that was replaced.
    restrel::LayoutState* state = destination->state.get();
    ASSERT_EQ(LDCopyLayout(destination, source, 0), destination);
    EXPECT_EQ(destination->pXPIXELS, 720u);
    EXPECT_EQ(destination->tables, source->tables);
    EXPECT_EQ(destination->defaults, source->defaults);
    ASSERT_EQ(destination->objects.size(), 3u);
    // The same id leads to a separate record in each layout; sharing one would leave two owners
    // for it.
    EXPECT_NE(destination->objects.at(1).get(), source->objects.at(1).get());
    ASSERT_EQ(destination->pages.size(), 1u);
    const restrel::TextChain& chain = destination->pages[0]->chains.front();
    ASSERT_EQ(chain.lines.size(), 2u);
    // Compared by address: a line still pointing into the source would have equal contents but
    // would dangle once the source is destroyed.
    EXPECT_EQ(chain.lines[0], destination->objects.at(1).get());
    EXPECT_EQ(chain.lines[1], destination->objects.at(2).get());
    EXPECT_EQ(destination->pages[0]->drawObjects.at(0), destination->objects.at(3).get());
    // The hooks and the state stay the destination's; the open font is asked again.
    EXPECT_EQ(destination->hooks[restrel::kChangeHook], &hook);
    EXPECT_EQ(destination->state.get(), state);
    EXPECT_EQ(state->openFontIndex, -1);
}

TEST_F(LayoutTest, ACopyWithOneIdOfAThousandTakesTheSparsePath) {
    LDLayout source = NewLayout();
    LDLayout destination = NewLayout();
    for (LDLayout layout : {source, destination}) {
        for (uint16_t id = 1; id <= 1000; ++id) {
            restrel::GE_RECORD* graphic = restrel::CreateGraphicObjectRecord(*layout, id);
            // The primitive marks where a graphic came from: 17 for the source, 12 for the
            // destination. A 17 found in the destination was copied.
            graphic->primitive = layout == source ? 17 : 12;
        }
    }
    source->objects.erase(9); // an id the source has no object for
    // The address shows whether an unselected record was left in place or rebuilt.
    const restrel::GenericRenderObject* untouched = destination->objects.at(2).get();
    const uint16_t ids[] = {7, 9};
    // The ids are passed as a half-open range, first to one past the last. Id 7 is copied over; id
    // 9 has no source object, so it is removed from the destination, leaving 999 of 1000.
    ASSERT_EQ(LDCopyLayoutEx(destination, source, ids, ids + 2, 0), destination);
    EXPECT_EQ(restrel::LookupGraphicObject(*destination, 7)->primitive, 17u);
    EXPECT_EQ(restrel::LookupObject(*destination, 9), nullptr);
    EXPECT_EQ(destination->objects.at(2).get(), untouched);
    EXPECT_EQ(restrel::LookupGraphicObject(*destination, 8)->primitive, 12u);
    EXPECT_EQ(destination->objects.size(), 999u);
}

TEST_F(LayoutTest, IncrementalCopiesKeepTheFastComparisonWhileGroupsGrowAtTheEnd) {
    LDLayout source = NewLayout();
    source->pages[0]->groups.push_back({20, 0, 1.0, {}});
    source->pages[0]->groups.push_back({10, 0, 1.0, {}});
    restrel::GE_RECORD* graphic = restrel::CreateGraphicObjectRecord(*source, 5);
    graphic->group = 10;
    LDLayout destination = NewLayout();
    ASSERT_EQ(LDCopyLayout(destination, source, restrel::kCopyIncremental), destination);
    EXPECT_EQ(destination->incremental, 1);
    // Positions from 1 in page order, the remap sorted by group id.
    const restrel::GroupPairs stored{{20, 1}, {10, 2}}, remap{{10, 2}, {20, 1}};
    EXPECT_EQ(destination->groupList, stored);
    EXPECT_EQ(destination->groupRemap, remap);
    // The copied object holds the group's position, not its id: group 10 is second on the page, so
    // 10 becomes 2.
    EXPECT_EQ(restrel::LookupObject(*destination, 5)->GetGroup(), 2u);
    EXPECT_TRUE(destination->scratchGroupList.empty());

    // A group appended at the end: the stored list grows, the copy stays on the fast comparison, so a
    // selective copy of a thousandth still goes the sparse way.
    source->pages[0]->groups.push_back({30, 0, 1.0, {}});
    // Adds 1100 objects, ids 100 to 1199, of which the next copy selects only one.
    for (uint16_t id = 100; id < 1200; ++id) restrel::CreateGraphicObjectRecord(*source, id)->group = 30;
    const uint16_t one[] = {100};
    ASSERT_EQ(LDCopyLayoutEx(destination, source, one, one + 1, restrel::kCopyIncremental), destination);
    const restrel::GroupPairs grown{{20, 1}, {10, 2}, {30, 3}};
    // The old list is a prefix of the new one, so positions 1 and 2 given out by the first copy
    // still hold for objects that are not visited again.
    EXPECT_EQ(destination->groupList, grown);
    EXPECT_EQ(restrel::LookupObject(*destination, 100)->GetGroup(), 3u);
    EXPECT_EQ(restrel::LookupObject(*destination, 101), nullptr); // not walked: sparse
    ASSERT_EQ(destination->pages.size(), 1u);
    // The page's groups arrive in full even though only one object was selected.
    EXPECT_EQ(destination->pages[0]->groups.size(), 3u);

    // Groups in another order: the lists disagree, the copy walks every object.
    std::swap(source->pages[0]->groups[0], source->pages[0]->groups[1]);
    ASSERT_EQ(LDCopyLayoutEx(destination, source, one, one + 1, restrel::kCopyIncremental), destination);
    // Group 10 now comes first, so its position goes from 2 to 1. Object 5 was not in the
    // selection, so its new number shows that the copy went beyond the selected ids.
    EXPECT_EQ(restrel::LookupObject(*destination, 5)->GetGroup(), 1u);
}

TEST_F(LayoutTest, CopyRefusesNullAndReturnsTheSameLayout) {
    LDLayout layout = NewLayout();
    EXPECT_EQ(LDCopyLayout(nullptr, layout, 0), nullptr);
    EXPECT_EQ(LDCopyLayout(layout, nullptr, 0), nullptr);
    // Copying a layout onto itself returns it, where a null on either side gives null.
    EXPECT_EQ(LDCopyLayout(layout, layout, 0), layout);
    EXPECT_EQ(LDDuplicateLayout(nullptr), nullptr);
    LDDestroyLayout(nullptr);
}

TEST_F(LayoutTest, ALayoutWithoutPagesCopiesToOneWithoutPages) {
    LDLayout bare = Keep(LDCreateLayout(0));
    LDLayout layout = NewLayout();
    ASSERT_EQ(LDCopyLayout(layout, bare, 0), layout);
    // The destination had a page from set-up, so the copy also removes what the source lacks.
    EXPECT_TRUE(layout->pages.empty());
    EXPECT_EQ(layout->defaults.SafeTitleArea, Area{});
}

TEST_F(LayoutTest, DuplicateEqualsTheSourceWithFreshHooksAndState) {
    LDLayout source = NewLayout();
    Fill(*source, {4}, {6});
    restrel::HookRecord hook{};
    LDSetStyleChangedHook(source, &hook);
    LDLayout copy = Keep(LDDuplicateLayout(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tables, source->tables);
    // One text line and one graphic, ids 4 and 6.
    EXPECT_EQ(copy->objects.size(), 2u);
    // Unlike a copy into an existing layout, which keeps the destination's hooks, a duplicate
    // begins with none, and the source's hook is not carried over.
    EXPECT_EQ(copy->hooks[restrel::kStyleHook], nullptr);
    EXPECT_NE(copy->state.get(), source->state.get());
}

TEST_F(LayoutTest, AResetLeavesTheLayoutAsConstructed) {
    LDLayout layout = NewLayout();
    Fill(*layout, {1}, {2});
    restrel::HookRecord hook{};
    LDSetChangeCallbacks(layout, &hook);
    restrel::ResetLayout(*layout);
    EXPECT_TRUE(layout->pages.empty());
    EXPECT_TRUE(layout->objects.empty());
    // Even the default style made by set-up is gone, so the layout is back before set-up, not at
    // its defaults.
    EXPECT_TRUE(layout->tables.styles.entries.empty());
    EXPECT_EQ(layout->pXPIXELS, 0u);
    EXPECT_EQ(layout->pYLINES, 0u);
    EXPECT_EQ(layout->defaults.SafeTitleArea, Area{});
    EXPECT_EQ(layout->defaults.SafeActionArea, Area{});
    // Hooks are the exception: they survive the reset.
    EXPECT_EQ(layout->hooks[restrel::kChangeHook], &hook);
}

// A layout destroyed after the last stop does not hand its open font to the freed engine.
TEST(LayoutAfterStop, DestroyingALayoutAfterTheLastStopSkipsTheFontRelease) {
    ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready());
    // Static, because a lambda without captures can use static locals but not automatic ones.
    static int releases = 0;
    // Only its address matters: it serves as a non-null font handle that the replaced calls never
    // read.
    static int handle = 0;
    // Starts from a copy of the current calls, so the ones not replaced below keep working as
    // before.
    restrel::FontEngineCalls counted = restrel::EngineCalls();
    counted.openFont = [](tirrel::FontCatalog*, const uint8_t*, int32_t, uint32_t) {
        return reinterpret_cast<tirrel::FontHandle*>(&handle);
    };
    counted.getFontMetrics = [](tirrel::FontHandle*, uint8_t* out) { out[1] = 8; };
    counted.releaseFont = [](tirrel::FontCatalog*, tirrel::FontHandle*) { ++releases; };
    // Installed before LDInitialize, so the module runs on the replaced calls from its start; the
    // previous set is kept to be put back at the end.
    const restrel::FontEngineCalls previous = restrel::SetEngineCalls(counted);
    ASSERT_EQ(LDInitialize(), 0);
    LDLayout layout = LDCreateLayout(1);
    // The layout has to hold an open font here, otherwise a release count of zero would prove
    // nothing.
    ASSERT_TRUE(restrel::OpenLayoutFont(*layout, nullptr, false));
    // The order is the point of the test: the module stops first, while the layout still holds its
    // font, and the layout is destroyed after that.
    LDTerminate();
    LDDestroyLayout(layout);
    EXPECT_EQ(releases, 0);
    restrel::SetEngineCalls(previous);
}

} // namespace
