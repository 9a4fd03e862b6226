// The layout renderer and the roll and crawl render states over real documents: drawing into the
// caller's images, pages, fitted drawing, refused and unusable images, the sequences' page lists,
// distances and frames, and snapshots that later edits do not reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "title/framework/ScopedLocks.h"
#include "title/layers/common/AlphaBlend.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/RollCrawlRenderState.h"
#include "title/layout/tests/LayoutTesting.h"

namespace layout_tests {
namespace {

using Lumaret::Layout;
using Lumaret::SequenceRenderState;
using Lumaret::Implementation::CreateLayoutRec;
using Lumaret::Implementation::LayoutRecInterface;
using Lumaret::Implementation::LayoutRecRenderer;

// Layouts made here collect in kept_ and live until TearDown, while a sequence state is released
// by the test that created it. One renderer serves the whole test and is reached under three
// names.
class LayoutRenderer : public StartedLibrary {
protected:
    void TearDown() override {
        // The layouts go first, while the document library still runs; the base TearDown then ends
        // the library.
        for (LayoutRecInterface* layout : kept_) layout->Release();
        StartedLibrary::TearDown();
    }
    LayoutRecInterface* Make(uint32_t w, uint32_t h, int32_t kind) {
        kept_.push_back(CreateLayoutRec(w, h, 1.0, kind));
        return kept_.back();
    }
    // TestImage::At reads the bytes B, G, R, A as one little-endian word, so alpha is the top
    // byte: 0x80000000 is inked, 0x00FFFFFF is not.
    static bool Inked(uint32_t pixel) { return pixel >> 24 != 0; }
    static size_t InkedCount(const TestImage& image) {
        size_t n = 0;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) n += Inked(image.At(x, y));
        return n;
    }

    LayoutRecRenderer renderer;
    // Both references name the same object, seen through two interfaces. The choice matters for
    // GetRenderScore and GetPageCount: a roll layout scores 100 through roll and 0 through crawl.
    Lumaret::RenderRoll& roll = renderer;
    Lumaret::RenderCrawl& crawl = renderer;

private:
    std::vector<LayoutRecInterface*> kept_;
};

TEST_F(LayoutRenderer, ScoresAndPageCountsFollowEachSidesKind) {
    LayoutRecInterface* const r = Make(40, 30, 1);
    LayoutRecInterface* const c = Make(40, 30, 2);
    ASSERT_TRUE(AddContent(r->GetLayoutRec(), 45, false)); // 1.5 heights
    ASSERT_TRUE(AddContent(c->GetLayoutRec(), 100, true)); // 2.5 widths
    EXPECT_EQ(roll.GetRenderScore(r), 100);
    EXPECT_EQ(roll.GetRenderScore(c), 0);
    EXPECT_EQ(crawl.GetRenderScore(c), 100);
    EXPECT_EQ(crawl.GetRenderScore(r), 0);
    EXPECT_EQ(crawl.GetRenderScore(nullptr), 0);
    // A started page counts as a whole one: 45 / 30 = 1.5 gives 2 pages and 100 / 40 = 2.5 gives
    // 3. Asked about a roll, the crawl side answers 0.
    EXPECT_EQ(roll.GetPageCount(r), 2);
    EXPECT_EQ(crawl.GetPageCount(c), 3);
    EXPECT_EQ(crawl.GetPageCount(r), 0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(renderer.GetLayoutSize(r, &w, &h), 0);
    // Both sizes in one number: 40 × 1000 + 30 = 40030, so swapped or unset values fail too.
    EXPECT_EQ(w * 1000 + h, 40030);
    // The null second pointer is accepted in both calls; the null third one turns -40 into -30.
    EXPECT_EQ(renderer.RenderUnsupported(&w, nullptr, &h), -40);
    EXPECT_EQ(renderer.RenderUnsupported(&w, nullptr, nullptr), -30);
}

TEST_F(LayoutRenderer, PagesDrawFromTheirOwnOrigin) {
    for (const bool across : {false, true}) {
        LayoutRecInterface* const layout = Make(40, 30, across ? 2 : 1);
        ASSERT_TRUE(AddContent(layout->GetLayoutRec(), across ? 60 : 45, across));     // 1.5 pages
        // In page coordinates the crawl's rectangle starts at x 44 - 40 = 4 and the roll's at y 33
        // - 30 = 3.
        AddRectangle(layout->GetLayoutRec(), across ? 44 : 5, across ? 5 : 33, 10, 6); // on the second page
        // The whole image holds two full pages although the content ends halfway through the
        // second, so each pixel of page 1 has a counterpart 40 columns or 30 rows further on.
        TestImage whole(across ? 80 : 40, across ? 30 : 60), page(40, 30);
        ASSERT_EQ(renderer.Render(layout, &whole), 0);
        ASSERT_EQ(roll.RenderPage(layout, &page, 1), 0);
        // Two empty images would compare equal, so the comparison below means something only when
        // the page has ink.
        ASSERT_GT(InkedCount(page), 0u);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(page.At(x, y), whole.At(across ? 40 + x : x, across ? y : 30 + y)) << x << " " << y;
        TestImage untouched(40, 30);
        // Page numbers start at 0, so of two pages the last is 1. Both 2 and -1 are refused before
        // the image is opened, which is why begun stays 0.
        EXPECT_EQ(roll.RenderPage(layout, &untouched, 2), -30);
        EXPECT_EQ(roll.RenderPage(layout, &untouched, -1), -30);
        EXPECT_EQ(untouched.begun, 0);
        EXPECT_EQ(InkedCount(untouched), 0u);
    }
}

TEST_F(LayoutRenderer, RectanglesAndFittedDrawing) {
    LayoutRecInterface* const layout = Make(720, 486, 0);
    AddRectangle(layout->GetLayoutRec(), 100, 100, 200, 100);
    // At half size the rectangle, x 100 to 300 and y 100 to 200, shrinks to x 50 to 150 and y 50
    // to 100.
    TestImage fitted(360, 243);
    ASSERT_EQ(renderer.RenderFitted(layout, &fitted), 0);
    EXPECT_TRUE(Inked(fitted.At(100, 75)));   // the middle of the rectangle at half size
    EXPECT_FALSE(Inked(fitted.At(250, 150))); // inside it at full size
    TestImage part(720, 486);
    // The area asked ends at x 150: column 120 lies in it and in the rectangle, column 250 in the
    // rectangle alone.
    ASSERT_EQ(renderer.RenderRect(layout, &part, 0, 0, 150, 486), 0);
    EXPECT_TRUE(Inked(part.At(120, 150)));
    EXPECT_FALSE(Inked(part.At(250, 150))); // outside the rectangle asked
}

TEST_F(LayoutRenderer, ImagesThatCannotBeDrawnIntoAreRefused) {
    LayoutRecInterface* const layout = Make(40, 30, 0);
    // An access that began must be ended exactly once, even when the image then turns out to be
    // unusable; a refused access leaves nothing to end, so its count is 0.
    struct Case {
        const char* what;
        bool refuse, nullAddress;
        int32_t width, height, stride;
        int32_t result;
        int ended;
    } const cases[] = {
        {"refused", true, false, 40, 30, 0, -1, 0},
        {"null address", false, true, 40, 30, 0, -1, 1},
        {"no width", false, false, 0, 30, 4, -1, 1},
        {"no height", false, false, 40, 0, 0, -1, 1},
        {"rows too short", false, false, 40, 30, 100, -30, 1},
        {"larger than the layout", false, false, 80, 60, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // A stride of 0 means width × 4. The case without width passes 4 instead, so that a real
        // buffer of 4 × 30 bytes stands behind its address. The short rows have 100 bytes where 40
        // pixels need 160.
        TestImage image(c.width, c.height, c.stride);
        image.refuse = c.refuse;
        image.nullAddress = c.nullAddress;
        EXPECT_EQ(renderer.Render(layout, &image), c.result) << c.what;
        EXPECT_EQ(image.ended, c.ended) << c.what;
    }
    TestImage image(40, 30);
    EXPECT_EQ(renderer.Render(nullptr, &image), -30);
    EXPECT_EQ(renderer.Render(layout, nullptr), -30);
}

TEST_F(LayoutRenderer, SequencesNeedAFrameCountAFieldModeAndAnEngineLayout) {
    LayoutRecInterface* const layout = Make(40, 30, 1);
    AddRectangle(layout->GetLayoutRec(), 4, 4, 12, 12);
    ASSERT_TRUE(AddContent(layout->GetLayoutRec(), 90, false)); // distance 60
    // The second argument is the field mode and the third the frame count; a 0 in either, or a
    // null layout, gives no state.
    EXPECT_EQ(roll.CreateSequence(layout, 10, 0), nullptr);
    EXPECT_EQ(roll.CreateSequence(layout, 0, 10), nullptr);
    EXPECT_EQ(roll.CreateSequence(nullptr, 10, 10), nullptr);
    SequenceRenderState* const state = roll.CreateSequence(layout, 10, 10);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetFieldMode(), 10);
    EXPECT_EQ(state->GetFrameCount(), 10u);
    int32_t w = 0, h = 0;
    EXPECT_EQ(state->GetFrameSize(&w, &h), 0);
    EXPECT_EQ(w * 1000 + h, 40030);
    EXPECT_EQ(state->GetFrameSize(nullptr, &h), -30);
    EXPECT_EQ(state->RenderFrame(nullptr, 40, 30, 160, 0), -30);
    EXPECT_EQ(state->RenderEvenField(nullptr, 40, 30, 160, 0), -30);
    std::vector<uint8_t> pixels(40 * 30 * 4);
    EXPECT_EQ(state->RenderFrame(pixels.data(), 40, 30, 100, 0), -30); // rows narrower than the frame
    // No frames left: the curve stands at its end (no 0/0), and the frame is drawn as the last one.
    std::vector<uint8_t> first(pixels.size(), 1), last(pixels.size(), 1);
    // Frame numbers run from 0 up to and including the count, so frame 10 of 10 is the far end, at
    // distance 60.
    ASSERT_EQ(state->RenderFrame(first.data(), 40, 30, 160, 0), 0);
    ASSERT_EQ(state->RenderFrame(last.data(), 40, 30, 160, 10), 0);
    ASSERT_NE(first, last);
    EXPECT_EQ(state->SetFrameCount(0), 0u);
    // This buffer starts as 2s and the one of the last frame as 1s, so they can be equal only if
    // drawing overwrites every byte, transparent pixels included.
    std::vector<uint8_t> none(pixels.size(), 2);
    ASSERT_EQ(state->RenderFrame(none.data(), 40, 30, 160, 3), 0);
    EXPECT_EQ(none, last);
    state->Release();
}

// The render states' own page lists and distances, as a table.
TEST_F(LayoutRenderer, PageListsAndDistances) {
    using Page = RollCrawlRenderState::Page;
    // Page numbers count from 1: a roll steps the first number, a crawl the second. A blank page
    // has -1 in both.
    const Page blank{-1, -1};
    struct Case {
        const char* what;
        int32_t kind;
        double content; // along the scroll, in pixels
        bool blankStart, blankEnd;
        std::vector<Page> pages;
        int32_t distance;
    } const cases[] = {
        {"one height", 1, 60, false, false, {{1, 1}}, 0},
        {"one height between blanks", 1, 60, true, true, {blank, {1, 1}, blank}, 120},
        {"crawl of 2.5 widths", 2, 200, false, false, {{1, 1}, {1, 2}, {1, 3}}, 120},
        {"roll of 2.5 heights, blank start", 1, 150, true, false, {blank, {1, 1}, {2, 1}, {3, 1}}, 150},
        {"still (no pages; the blanks still count)", 0, 60, true, true, {}, 120},
    };
    // The distance is the content less one page, plus one page for each blank end. The roll with a
    // blank start gives 150 - 60 + 60 = 150, the crawl 200 - 80 = 120, and the still 60 - 60 + 120
    // = 120.
    for (const Case& c : cases) {
        LayoutRecInterface* const layout = Make(80, 60, c.kind);
        ASSERT_TRUE(AddContent(layout->GetLayoutRec(), c.content, c.kind == 2)) << c.what;
        // The roll interface makes the states of crawls and stills as well; the layout's kind
        // decides which pages they list.
        SequenceRenderState* const state =
            roll.CreateSequenceEx(layout, 10, 20, 0, 0, c.blankStart, c.blankEnd);
        ASSERT_NE(state, nullptr) << c.what;
        // The page list and the distance belong to the concrete class. The pointer names the same
        // object as state, so it must not be used after the Release below.
        auto* const own = dynamic_cast<RollCrawlRenderState*>(state);
        EXPECT_EQ(own->Pages(), c.pages) << c.what;
        EXPECT_EQ(own->Distance(), c.distance) << c.what;
        state->Release();
    }
}

TEST_F(LayoutRenderer, BlankEndsAndStillsGiveTransparentFrames) {
    LayoutRecInterface* const layout = Make(80, 60, 1);
    ASSERT_TRUE(AddContent(layout->GetLayoutRec(), 60, false));
    // The content fills one page, so the distance is 120 with both blanks: frame 0 stands on the
    // leading blank and frame 8 on the trailing one.
    SequenceRenderState* const state = roll.CreateSequenceWithEnds(layout, 10, 8, true, true);
    TestImage image(80, 60);
    for (const uint32_t frame : {0u, 8u}) {
        // This fill gives each pixel a nonzero alpha, so a pixel the frame failed to clear would
        // be counted as inked.
        std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(0xAB));
        ASSERT_EQ(state->RenderFrameToImage(&image, frame), 0);
        EXPECT_EQ(InkedCount(image), 0u) << frame;
    }
    EXPECT_EQ(state->RenderOddFieldToImage(&image, 8), 0);
    // With 8 frames, number 8 is still valid and 9 is the first one refused, for either field.
    EXPECT_EQ(state->RenderOddFieldToImage(&image, 9), -30);
    EXPECT_EQ(state->RenderEvenFieldToImage(&image, 9), -30);
    state->Release();

    LayoutRecInterface* const still = Make(80, 60, 0);
    // The still has something to draw, but its state lists no pages, so its frames succeed and
    // come out transparent.
    AddRectangle(still->GetLayoutRec(), 5, 5, 20, 20);
    SequenceRenderState* const stillState = roll.CreateSequence(still, 10, 4);
    ASSERT_NE(stillState, nullptr);
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(0xAB));
    ASSERT_EQ(stillState->RenderFrameToImage(&image, 2), 0);
    EXPECT_EQ(InkedCount(image), 0u);
    stillState->Release();
}

// An ease-0 roll frame is the pages drawn by RenderPage, stacked, and blended by the formula.
TEST_F(LayoutRenderer, RollFramesAreThePagesStackedAndBlended) {
    LayoutRecInterface* const layout = Make(40, 30, 1);
    ASSERT_TRUE(AddContent(layout->GetLayoutRec(), 60, false));
    // Rows 24 to 35 straddle the boundary at row 30. Frame 1 shows rows 7 to 37, so both parts of
    // the rectangle are in view.
    AddRectangle(layout->GetLayoutRec(), 4, 24, 12, 12); // across the page boundary
    TestImage first(40, 30), second(40, 30);
    ASSERT_EQ(roll.RenderPage(layout, &first, 0), 0);
    ASSERT_EQ(roll.RenderPage(layout, &second, 1), 0);
    // Distance 30 over 4 frames: frame 1 stands at 7.5 (weight 128).
    SequenceRenderState* const state = roll.CreateSequenceEx(layout, 10, 4, 0, 0, false, false);
    TestImage frame(40, 30);
    ASSERT_EQ(state->RenderFrameToImage(&frame, 1), 0);
    // Finds a row of the roll in the page that holds it: row 37 is row 7 of the second page. A row
    // is 40 × 4 = 160 bytes.
    const auto row = [&](int32_t r) {
        return r < 30 ? &first.pixels[size_t(r) * 160] : &second.pixels[size_t(r - 30) * 160];
    };
    for (int32_t y = 0; y < 30; ++y) {
        std::vector<uint32_t> a(40), b(40), expected(40);
        // At 7.5 each frame row falls midway between two roll rows, so row 0 mixes rows 7 and 8
        // with 128 parts each.
        std::memcpy(a.data(), row(7 + y), 160);
        std::memcpy(b.data(), row(8 + y), 160);
        title_layers::BlendRowsAlpha(expected.data(), a.data(), b.data(), 40, 128, 128);
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(frame.At(x, y), expected[size_t(x)]) << x << " " << y;
    }
    state->Release();
}

// The last frame of a crawl of four pages: the slots of pages 0 and 1 take pages 2 and 3, which must
// not show the earlier pages through their transparent pixels.
TEST_F(LayoutRenderer, AFrameShowsOnlyThePagesItNeeds) {
    LayoutRecInterface* const layout = Make(160, 90, 2);
    AddRectangle(layout->GetLayoutRec(), 10, 10, 40, 30);
    AddRectangle(layout->GetLayoutRec(), 230, 30, 40, 20);
    ASSERT_TRUE(AddContent(layout->GetLayoutRec(), 560, true));
    // 560 / 160 = 3.5 makes four pages, hence a width of 4 × 160 = 640.
    TestImage whole(640, 90);
    ASSERT_EQ(renderer.Render(layout, &whole), 0);
    SequenceRenderState* const state = crawl.CreateSequenceEx(layout, 10, 10, 0, 0, false, false);
    const int32_t distance = dynamic_cast<RollCrawlRenderState*>(state)->Distance();
    ASSERT_EQ(distance, 560 - 160);
    TestImage frame(160, 90);
    // Both frames stand on whole pixels, 0 and 400, so they can be compared with the plain drawing
    // without blending. Frame 10 takes page 2 from column 80 on and page 3 up to column 80. The
    // rectangle at x 230 lies at column 70 of page 1; left behind in the slot page 3 takes, it
    // would show from frame column 150.
    for (const uint32_t f : {0u, 10u}) {
        ASSERT_EQ(state->RenderFrameToImage(&frame, f), 0);
        const int32_t x0 = f == 0 ? 0 : distance;
        for (int32_t y = 0; y < 90; ++y)
            for (int32_t x = 0; x < 160; ++x)
                ASSERT_EQ(frame.At(x, y), whole.At(x0 + x, y)) << f << ": " << x << " " << y;
    }
    state->Release();
}

// Dirty rectangles of a document drawn into an image that shows a region of the layout: only their
// bounding box is drawn, in the image's own place of it.
TEST_F(LayoutRenderer, RegionsDrawOnlyTheirDirtyRectangles) {
    LayoutRecInterface* const layout = Make(160, 90, 0);
    AddRectangle(layout->GetLayoutRec(), 20, 20, 100, 40);
    const LDLayout document = layout->GetLayoutRec();
    TestImage full(160, 90);
    ASSERT_EQ(renderer.Render(layout, &full), 0);
    using Lumaret::Box;
    const Box region{40, 10, 80, 60}; // the image shows x 40..120, y 10..70
    // The first two span x 50 to 100 and y 20 to 40. The third has no width and must not count, or
    // it would stretch the box to the layout's corner.
    const Box dirty[] = {{50, 20, 20, 20}, {90, 30, 10, 10}, {0, 0, 0, 50}}; // the last is thin
    TestImage image(80, 60);
    ASSERT_EQ(Lumaret::Implementation::RenderLayoutRegions(document, &image, region, dirty, dirty + 3), 0);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            // Layout coordinates of an image pixel: image (10, 10) is layout (50, 20), the corner
            // of the bounding box.
            const double lx = region.x + x, ly = region.y + y;
            const bool inBox =
                lx >= 50 && lx < 100 && ly >= 20 && ly < 40; // the dirty rectangles' bounding box
            if (!inBox) {
                ASSERT_EQ(image.At(x, y), 0u) << x << " " << y;
            } else if (lx < 70) {
                // Columns 50 to 69 are the first dirty rectangle, which spans the box's full
                // height; there the pixels must equal those of the full drawing.
                ASSERT_EQ(image.At(x, y), full.At(int32_t(lx), int32_t(ly))) << x << " " << y;
            }
        }
    EXPECT_GT(InkedCount(image), 0u);
    TestImage untouched(80, 60);
    // An empty list succeeds without opening the image. With one rectangle to draw the image is
    // opened, and its refusal comes back as -1.
    EXPECT_EQ(Lumaret::Implementation::RenderLayoutRegions(document, &untouched, region, dirty, dirty), 0);
    EXPECT_EQ(untouched.begun, 0);
    untouched.refuse = true;
    EXPECT_EQ(Lumaret::Implementation::RenderLayoutRegions(document, &untouched, region, dirty, dirty + 1),
              -1);
}

// Edits made while a sequence draws go to the layout, never into the sequence's snapshot, and wait for
// nothing: the state holds no lock of the layout.
TEST_F(LayoutRenderer, EditsNeitherWaitForNorShowInASequence) {
    LayoutRecInterface* const layout = Make(40, 30, 1);
    ASSERT_TRUE(AddContent(layout->GetLayoutRec(), 60, false));
    SequenceRenderState* const state = roll.CreateSequenceEx(layout, 10, 4, 0, 0, false, false);
    TestImage before(40, 30), after(40, 30);
    ASSERT_EQ(state->RenderFrameToImage(&before, 2), 0);
    {
        Lumaret::Implementation::WriteLock lock(layout);
        ASSERT_TRUE(lock.IsLocked());
        // The rectangle covers the whole 40 × 60 roll. Frame 2 stands at 15 and shows rows 15 to
        // 44, so it would change if the edit reached the state.
        AddRectangle(layout->GetLayoutRec(), 0, 0, 40, 60);
        ASSERT_EQ(state->RenderFrameToImage(&after, 2), 0); // with the layout's write lock held
    }
    EXPECT_EQ(before.pixels, after.pixels);
    state->Release();
}

} // namespace
} // namespace layout_tests
