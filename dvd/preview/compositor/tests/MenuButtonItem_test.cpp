// The menu button item: recolouring of the subpicture, highlight contrasts and colours, state
// changes, the button number's frame and box, and selection handles.
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/tests/MenuTestSupport.h"
#include "dvd/session/streams/EditorMacros.h"

#include <gtest/gtest.h>

namespace {

using namespace TesmarCompositor;

// Colours are written 0xAARRGGBB. The position of the nearest reference picks the target, so a
// pixel takes over the target's alpha too: opaque red becomes 0x80445566. Pixels with alpha below
// 128 skip the search and become transparent white.
TEST(MenuButtonRecolour, PixelsTakeTheTargetOfTheirNearestReference) {
    const uint32_t reference[4] = {0x00FFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu};
    const uint32_t target[4] = {0x00FFFFFFu, 0xFF112233u, 0x80445566u, 0x00778899u};
    struct Row {
        uint32_t in, out;
    } rows[] = {
        {0xFF000000u, 0xFF112233u}, // black: pattern
        {0xFFFF0000u, 0x80445566u}, // red: emphasis 1
        {0xFF0000FFu, 0x00778899u}, // blue: emphasis 2
        {0xFF101010u, 0xFF112233u}, // near black
        {0x80F00000u, 0x80445566u}, // alpha 128 still counts
        {0x7FFF0000u, 0x00FFFFFFu}, // alpha 127: transparent white whatever the colour
        {0x00000000u, 0x00FFFFFFu},
        {0xFFFFFFFFu, 0x00FFFFFFu}, // opaque white is nearest to the transparent white reference
    };
    // One pixel for each table row, in a picture one line high, so a column number is also a row
    // number of the table.
    const int32_t n = int32_t(std::size(rows));
    auto picture = std::make_unique<WinPIPixmap>(n, 1, 32);
    {
        // The block ends the lock before RecolourSubpicture gets the picture.
        PixLock held(picture.get());
        uint8_t* p = picture->GetRowPointer(0);
        // Shifting by 8 x k stores the lowest byte first, which gives blue, green, red, alpha in
        // memory: 0x80445566 becomes 66 55 44 80.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t k = 0; k < 4; ++k) p[4 * i + k] = uint8_t(rows[i].in >> (8 * k));
    }
    RecolourSubpicture(picture.get(), reference, target);
    PixLock held(picture.get());
    const uint8_t* p = picture->GetRowPointer(0);
    for (int32_t i = 0; i < n; ++i) {
        // Puts the four bytes back in the order of the table, so that a failure prints the same
        // notation.
        const uint32_t got = uint32_t(p[4 * i + 3]) << 24 | uint32_t(p[4 * i + 2]) << 16 |
                             uint32_t(p[4 * i + 1]) << 8 | p[4 * i];
        EXPECT_EQ(got, rows[i].out) << std::hex << rows[i].in;
    }
}

// A button of 20 x 10 pixels at (64, 64) on a 1024 x 512 canvas, with commands and button
// number 7, a recoloured subpicture and highlight colours and contrasts.
const char kButtonProject[] =
    "M = { ColorInfo = { SPUContrast = { pat = 15; e1 = 0; e2 = 7; }; buttonColor1 = { selectionContrast = { "
    "pat = 3; e1 = 99; }; actionContrast = { e2 = 5; }; }; }; MenuItems = [ B = { selected = true; Bounds = "
    "{ "
    "Left = 0.0625; Top = 0.125; Right = 0.08203125; Bottom = 0.14453125; }; HLILayer = { ButtonNumber = 7; "
    "Commands = [ Acmd = { } ]; }; SubpictureLayer = { On = true; Source = 4; SubRect = { Right = 1.0; "
    "Bottom = "
    "1.0; }; }; } ]; }; P = { UseGlobalPalette = false; }";

// The item is built by hand and draws into the recording bot, so the tests can check calls rather
// than pixels. The canvas sides are powers of two, which makes the button's fractions exact:
// 0.08203125 x 1024 = 84, the right edge of a button 20 wide at 64.
class MenuButtonTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        compositor_->SetCanvasSize(1024, 512);
        LoadProject(kButtonProject);
        // Entries 1 to 3 (state 0): white, black, white.
        pgc_.SetPaletteEntry(1, 235, 128, 128);
        // Luma 16 and 235 with both chroma values at 128 are the ends of the video range. They
        // convert to exactly 0 and 255, which the colour checks compare without tolerance.
        pgc_.SetPaletteEntry(2, 16, 128, 128);
        pgc_.SetPaletteEntry(3, 235, 128, 128);
        button_ = std::make_unique<MenuItem>(1, compositor_);
        button_->BindEditors(menu_.GetMenuItems().FindByName("B"), pgc_, false);
        button_->index = 1;
        button_->renderBot = &bot_;
    }
    // The button goes first, while the compositor it was made with still exists. The frame source
    // is shared by the whole program and may hold a lambda that refers to a finished test's
    // locals, so it must not stay set.
    void TearDown() override {
        button_.reset();
        DREditorMacros::SetFrameSource(nullptr);
        MenuFixture::TearDown();
    }
    menutest::RecordingBot bot_;
    std::unique_ptr<MenuItem> button_;
};

TEST_F(MenuButtonTest, ContrastsComeFromTheColourInfoOrAreFullWhenOpaque) {
    struct Row {
        // State 0 reads SPUContrast, state 1 selectionContrast and state 2 actionContrast. The 99
        // for emphasis 1 in state 1 is held at 15, a value missing from the project (state 2,
        // pattern) gives 0, and so does an element or state out of range.
        int32_t state, element;
        uint32_t contrast;
    } rows[] = {{0, 0, 15}, {0, 1, 0}, {0, 2, 7}, {1, 0, 3}, {1, 1, 15},
                {2, 2, 5},  {2, 0, 0}, {0, 3, 0}, {5, 0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(button_->GetHighlightContrast(row.state, row.element), row.contrast)
            << row.state << row.element;
    button_->SetOpaqueHighlightSwitch(true);
    for (int32_t element = 0; element < 3; ++element)
        EXPECT_EQ(button_->GetHighlightContrast(1, element), 15u);
    // The opaque switch raises the three real elements to 15 but does not make element 3 valid.
    EXPECT_EQ(button_->GetHighlightContrast(1, 3), 0u);
    // Element 0 of state 0 takes palette entry 1 and element 1 takes entry 2, so the element
    // number is one lower than the entry.
    EXPECT_EQ(button_->GetHighlightColour(0, 0), (HighlightRGB{255, 255, 255}));
    EXPECT_EQ(button_->GetHighlightColour(0, 1), (HighlightRGB{0, 0, 0}));
}

TEST_F(MenuButtonTest, RecolouredSubpictureUsesStateColoursAndIsRedoneAfterAStateChange) {
    int32_t retrievals = 0;
    // Stands in for reading the stream: it counts the requests and fills the target itself. The
    // four pixels are pattern, emphasis 1 and emphasis 2, then a black one whose alpha of 0x7F is
    // just too low to count.
    DREditorMacros::SetFrameSource([&](const std::string&, uint32_t, double time, WinPIPixmap* target) {
        EXPECT_EQ(time, 1.0);
        ++retrievals;
        target->Allocate(4, 1, 32, nullptr, false, false);
        const uint32_t pixels[4] = {0xFF000000u, 0xFFFF0000u, 0xFF0000FFu, 0x7F000000u};
        PixLock held(target);
        uint8_t* p = target->GetRowPointer(0);
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t k = 0; k < 4; ++k) p[4 * i + k] = uint8_t(pixels[i] >> (8 * k));
    });
    button_->SetSubpictureSwitch(true);
    button_->Draw();
    ASSERT_EQ(retrievals, 1);
    ASSERT_TRUE(button_->HasSubpictureSource());
    WinGDIPIPixmap* source = button_->GetSubpictureCache()->GetSource();
    // Pattern white at contrast 15, emphasis 1 black at contrast 0, emphasis 2 white at 7.
    const uint32_t expected[4] = {0xFFFFFFFFu, 0x00000000u, 0x77FFFFFFu, 0x00FFFFFFu};
    // A contrast of 0 to 15 becomes alpha by multiplying with 17: 15 gives 0xFF, 7 gives 119 or
    // 0x77, and 0 gives a fully transparent black for emphasis 1.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(source, i, 0), expected[i]) << i;
    // Nothing has changed since the last draw, so the recoloured source is used again without
    // another retrieval.
    button_->Draw();
    EXPECT_EQ(retrievals, 1);

    // The recoloured pixels have replaced the retrieved ones in the source, so the reference
    // colours are gone and it cannot be recoloured for another state. SetButtonState therefore
    // drops it at once, and the next draw retrieves it afresh.
    button_->SetButtonState(1);
    EXPECT_FALSE(button_->HasSubpictureSource());
    button_->Draw();
    EXPECT_EQ(retrievals, 2);
}

TEST_F(MenuButtonTest, ButtonNumberHasADashedFrameInsideAndAFixedBox) {
    button_->SetContentSwitch(false);
    button_->SetButtonNumberSwitch(true);
    button_->Draw();
    const std::vector<menutest::BotCall> dashed = bot_.Named("DrawDashedRect");
    ASSERT_EQ(dashed.size(), 2u);
    // The button is at (64, 64) with 20 x 10 pixels; one pixel in from each side leaves 18 x 8 at
    // (65, 65).
    EXPECT_EQ(dashed[0].rect, (PixelRect{65, 65, 18, 8}));
    EXPECT_EQ(dashed[0].colour.alpha, 1.0f);
    EXPECT_EQ(dashed[0].depth, 1.0f);
    // The second frame has the same size but lies one pixel further right and down, in
    // half-transparent black.
    EXPECT_EQ(dashed[1].rect, (PixelRect{66, 66, 18, 8}));
    EXPECT_EQ(dashed[1].colour.red, 0.0f);
    EXPECT_EQ(dashed[1].colour.alpha, 0.5f);
    const std::vector<menutest::BotCall> text = bot_.Named("DrawText");
    ASSERT_EQ(text.size(), 1u);
    // The box starts 3 pixels inside the button's corner. Its 22 x 16 do not come from the button,
    // which is smaller than that.
    EXPECT_EQ(text[0].rect, (PixelRect{67, 67, 22, 16}));
    EXPECT_EQ(text[0].text, u"7");
    ASSERT_NE(bot_.GetFont(), nullptr);
    EXPECT_EQ(bot_.GetFont()->faceName, u"Arial");
    EXPECT_EQ(bot_.GetFont()->size, 11u);
    EXPECT_EQ(bot_.GetFont()->style, 1);
    button_.reset(); // the bot lets go of the item's font and brush
    EXPECT_EQ(bot_.GetFont(), nullptr);
    EXPECT_EQ(bot_.GetBrush(), nullptr);
}

TEST_F(MenuButtonTest, HandlesAreRedWhenLockedAndGreenOtherwise) {
    button_->SetContentSwitch(false);
    button_->SetButtonNumberSwitch(true);
    button_->SetFrameSwitch(true);
    for (bool locked : {false, true}) {
        // The lock is changed in the tree after the item was bound, so DrawFrame has to read it
        // anew at each call.
        menu_.GetMenuItems().FindByName("B").SetLocked(locked);
        // Without this the second round would also see the green fills of the first.
        bot_.calls.clear();
        button_->DrawFrame();
        const std::vector<menutest::BotCall> fills = bot_.Named("FillRect");
        // An empty list would let the colour loop below pass without checking anything.
        ASSERT_FALSE(fills.empty());
        for (const menutest::BotCall& fill : fills) {
            EXPECT_EQ(fill.colour.red, locked ? 1.0f : 0.0f);
            EXPECT_EQ(fill.colour.green, locked ? 0.0f : 1.0f);
        }
    }
    // The project starts with the button selected. Once it is not, DrawFrame makes no call at all,
    // although the frame and number switches are still on.
    menu_.GetMenuItems().FindByName("B").SetSelected(false);
    bot_.calls.clear();
    button_->DrawFrame();
    EXPECT_TRUE(bot_.calls.empty());
}

} // namespace
