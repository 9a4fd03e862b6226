// Image, text and overlay items: text rendered once per text at the canvas's text scale, text
// items with the content switch off, XOR overlay lines, the pen width, and the background image
// item without shadow.
#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/preview/compositor/ImageTextItems.h"
#include "dvd/preview/compositor/tests/MenuTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace TesmarCompositor;

// Bound builds the item straight from the template argument, so this wrapper is what the test
// draws, and the inherited constructors let it be made like the plain item. It works only because
// Draw reaches RenderText through a virtual call.
template <class Base> class CountingText : public Base {
public:
    using Base::Base;
    // The call is counted before it is passed on, so a render that ends up drawing nothing would
    // still show in the count.
    void RenderText(CompositorCache* cache) override {
        ++renders;
        Base::RenderText(cache);
    }
    int32_t renders = 0;
};

// Both layers have a SubRect that reaches 1.0 each way, so the layer rectangles in the tests equal
// the item's Bounds: a quarter of the canvas each way, starting a quarter in.
const char kTextProject[] = "M = { MenuItems = [ T = { Bounds = { Left = 0.25; Top = 0.25; Right = 0.5; "
                            "Bottom = 0.5; }; TextLayer = { On "
                            "= true; Text = \"Play\"; SubRect = { Right = 1.0; Bottom = 1.0; }; Font = { "
                            "Face = \"Arial\"; Size = 20; }; "
                            "}; SubpictureLayer = { On = true; Source = 0; SubRect = { Right = 1.0; Bottom = "
                            "1.0; }; }; } ]; }; P = { "
                            "UseGlobalPalette = false; }";

class ImageTextItemsTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        LoadProject(kTextProject);
    }
    // Makes an item outside the compositor's own list, with id 1, bound to node T. Its bot is
    // swapped for the recording one, which is a fixture member and so outlives the items the tests
    // hold locally. Index 1 keeps the item from counting as the background.
    template <class Item> std::unique_ptr<Item> Bound() {
        auto item = std::make_unique<Item>(1, compositor_);
        item->BindEditors(menu_.GetMenuItems().FindByName("T"), pgc_, false);
        item->index = 1;
        item->renderBot = &bot_;
        return item;
    }
    menutest::RecordingBot bot_;
};

TEST_F(ImageTextItemsTest, TextIsRenderedAgainOnlyWhenItDiffers) {
    // T is then 0.25 x 1440 = 360 by 0.25 x 1080 = 270 pixels. The text is drawn on a surface of
    // that size, hence a rectangle at 0, 0. The text scale is 2.0 on both axes, although 1080 is
    // 2.25 times the default 480 lines.
    compositor_->SetCanvasSize(1440, 1080);
    auto text = Bound<CountingText<GDITextItem>>();
    text->SetContentSwitch(true);
    text->Draw();
    text->Draw();
    EXPECT_EQ(text->renders, 1);
    const std::vector<menutest::BotCall> drawn = bot_.Named("DrawTextSimple");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, u"Play");
    EXPECT_EQ(drawn[0].scaleX, 2.0);
    EXPECT_EQ(drawn[0].scaleY, 2.0);
    EXPECT_EQ(drawn[0].rect, (PixelRect{0, 0, 360, 270}));

    // The text changes in the tree and the item is not told. Draw has to find the difference by
    // comparing the node's text with the text it last rendered.
    menu_.GetMenuItems().FindByName("T").SetText(u"Stop");
    text->Draw();
    EXPECT_EQ(text->renders, 2);
    EXPECT_EQ(bot_.Named("DrawTextSimple").back().text, u"Stop");
    text->Draw();
    EXPECT_EQ(text->renders, 2);
    // A cache reset clears the rendered text: the next draw renders again.
    text->ResetCaches();
    EXPECT_EQ(text->GetRenderedText(), u"");
    text->Draw();
    EXPECT_EQ(text->renders, 3);
    // The item's font went to the bot for the draw; the bot lets it go with the item.
    ASSERT_NE(bot_.GetFont(), nullptr);
    EXPECT_EQ(bot_.GetFont()->faceName, u"Arial");
    // The bot outlives the item here, so a font pointer left in it would dangle.
    text.reset();
    EXPECT_EQ(bot_.GetFont(), nullptr);
}

TEST_F(ImageTextItemsTest, TextGetsTheShadowForACanvasOfItsOwnSizeAndItsIndexAsDepth) {
    // Angle 0.5 puts the shadow to the right by distance x canvas width: 0.1 x 360 (the item's
    // width), not 0.1 x 1440 (the menu's).
    LoadProject(std::string("overview = { Defaults = { Shadow = { Angle = 0.5; Distance = 0.1; Color = { "
                            "Lightness = 1.0; }; }; }; }; ") +
                kTextProject);
    compositor_->SetCanvasSize(1440, 1080);
    compositor_->SetMenu(menu_, pgc_, false, false);
    auto text = Bound<GDITextItem>();
    text->index = 4;
    text->SetContentSwitch(true);
    text->Draw();
    const std::vector<menutest::BotCall> drawn = bot_.Named("DrawTextSimple");
    ASSERT_EQ(drawn.size(), 1u);
    // The depth is the item's index as a float: index 4 gives 4.0.
    EXPECT_EQ(drawn[0].depth, 4.0f);
    ASSERT_TRUE(drawn[0].shadow.has_value());
    const ShadowParams& shadow = *drawn[0].shadow;
    // Distance and angle arrive as the fractions of the project; pixels appear in the shadow
    // rectangle alone.
    EXPECT_EQ(shadow.distance, 0.1);
    EXPECT_EQ(shadow.angle, 0.5);
    EXPECT_EQ(shadow.red, 255);
    // Bounds 0.25..0.5 of a 360 x 270 canvas, moved 36 pixels right.
    EXPECT_EQ(shadow.shadowRect.left, 90 + 36);
    // The shadow keeps the item's size, 0.25 x 360 = 90, and is merely moved.
    EXPECT_EQ(shadow.shadowRect.width, 90);
}

TEST_F(ImageTextItemsTest, WithContentOffOnlyTheGdiTextItemDrawsItsSubpicture) {
    auto plain = Bound<TextItem>();
    plain->SetContentSwitch(false);
    plain->SetSubpictureSwitch(true);
    plain->Draw();
    EXPECT_TRUE(bot_.calls.empty());
    // The first item goes before the second one is put on the same bot.
    plain.reset();

    auto gdi = Bound<GDITextItem>();
    gdi->SetContentSwitch(false);
    gdi->SetSubpictureSwitch(true);
    gdi->Draw();
    const std::vector<menutest::BotCall> fills = bot_.Named("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    // On the default 720 x 480 canvas T starts at 0.25 x 720 = 180 and 0.25 x 480 = 120, and has
    // the same numbers as its size.
    EXPECT_EQ(fills[0].rect, (PixelRect{180, 120, 180, 120}));
    EXPECT_TRUE(bot_.Named("DrawTextSimple").empty());
}

TEST_F(ImageTextItemsTest, XorOverlayDrawnTwiceRestoresThePixels) {
    OverlayItem line(1, compositor_);
    // The arguments are left, top, width and height as fractions of the canvas: 0.125 x 720 = 90
    // and 0.25 x 720 = 180.
    line.SetLineRect(0.125, 0.125, 0.25, 0.25);
    EXPECT_EQ(line.GetPixelRectInt(), (PixelRect{90, 60, 180, 120}));
    line.SetLineColour(1.0f, 1.0f, 1.0f, 1.0f);
    line.SetLineWidth(3);
    // The test reads this pen after the draws and never deletes it, so it has to stay alive until
    // SetPen replaces it at the end.
    auto* pen = new TesmarSurface::PiPen();
    pen->width = 1.5f;
    line.renderBot->SetPen(pen, true);
    FillCanvas(0xFF336699u);
    WinPIPixmap* canvas = compositor_->GetPixmap();

    // Kind 0 draws nothing, so the pixel where the line would start keeps the canvas colour.
    line.SetLineKind(0);
    line.Draw();
    EXPECT_EQ(PixelAt(canvas, 90, 60), 0xFF336699u);
    line.SetLineKind(2);
    line.Draw();
    // The middle of the rectangle, 90 + 90 and 60 + 60, lies on the diagonal.
    EXPECT_NE(PixelAt(canvas, 180, 120), 0xFF336699u);
    // The line is drawn with its own width of 3, yet the pen has to come back with the 1.5 it had
    // before.
    EXPECT_EQ(pen->width, 1.5f);
    line.Draw();
    // Walks the diagonal in steps of 7. It falls 120 pixels over 180, hence 2 / 3: x = 97 gives y
    // = 60 + 14 / 3 = 64 in whole numbers.
    for (int32_t x = 90; x < 270; x += 7)
        EXPECT_EQ(PixelAt(canvas, x, 60 + (x - 90) * 2 / 3), 0xFF336699u) << x;
    line.renderBot->SetPen(nullptr, false);
}

TEST_F(ImageTextItemsTest, BackgroundImageItemNeverTakesAShadow) {
    ImageItem image(1, compositor_);
    image.BindEditors(menu_.GetMenuItems().FindByName("T"), pgc_, false);
    // The index is set before the switch because SetDropShadowSwitch looks at it when called: the
    // same request is refused at index 0 and accepted at index 2.
    image.index = 0;
    image.SetDropShadowSwitch(true);
    EXPECT_FALSE(image.dropShadowSwitch);
    image.index = 2;
    image.SetDropShadowSwitch(true);
    EXPECT_TRUE(image.dropShadowSwitch);
}

} // namespace
