// Tests of the drawing services: compositor colours, brushes and pens, fonts from descriptions with
// style fallback, text measuring, string formats, text rendering, character sets and the surface
// primitives.
#include "dvd/platform/streams/pixmaps/Drawing.h"

#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns small descriptions (colours, brushes, pens, fonts) into GDI+ objects and reads them back
// through their getters, and draws on in-memory surfaces whose pixels are compared one by one or
// as text pictures. The brush and pen tests change one description step by step, so values set
// early still count in later checks and the order of the steps matters. The font tests share a
// fixture that installs the test fonts before each of them. Conversions that cannot succeed are
// checked too: an unknown brush kind throws, while a font that cannot be made comes back null.
TEST(DrawingTest, PiColourBecomesARGB) {
    using TesmarSurface::PiColour;
    EXPECT_EQ(TesmarSurface::PiColourToARGB(PiColour{255, 0, 0, 128}), 0x80FF0000u);
    // Four different bytes, so two swapped channels would show: the fields run red, green, blue,
    // alpha, while the result carries alpha in its top byte.
    EXPECT_EQ(TesmarSurface::PiColourToARGB(PiColour{0x12, 0x34, 0x56, 0x78}), 0x78123456u);
}

TEST(DrawingTest, BrushKinds) {
    // This one brush serves the whole test. Its colours stay as set here: opaque red reads back as
    // 0xFFFF0000 and half-transparent blue as 0x800000FF.
    TesmarSurface::PiBrush brush;
    brush.colours[0] = {255, 0, 0, 255};
    brush.colours[1] = {0, 0, 255, 128};

    brush.kind = TesmarSurface::kPiBrushSolid;
    auto solid = RenderBotGDI::PiBrush2GDI(brush);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetType(), gdiplus::BrushTypeSolidColor);
    EXPECT_EQ(static_cast<gdiplus::SolidBrush&>(*solid).GetColor(), 0xFFFF0000u);

    brush.kind = TesmarSurface::kPiBrushHatch;
    brush.hatchStyle = gdiplus::HatchStyleDiagonalCross;
    auto hatch = RenderBotGDI::PiBrush2GDI(brush);
    // The test has to stop here on another type, because the static_cast below is valid for a
    // hatch brush alone.
    ASSERT_EQ(hatch->GetType(), gdiplus::BrushTypeHatchFill);
    auto& hatchBrush = static_cast<gdiplus::HatchBrush&>(*hatch);
    EXPECT_EQ(hatchBrush.GetHatchStyle(), gdiplus::HatchStyleDiagonalCross);
    // The first colour becomes the lines of the hatch and the second its background, with the
    // alpha of 0x80 kept.
    EXPECT_EQ(hatchBrush.GetForegroundColor(), 0xFFFF0000u);
    EXPECT_EQ(hatchBrush.GetBackgroundColor(), 0x800000FFu);

    brush.kind = TesmarSurface::kPiBrushLinearGradient;
    brush.gradientRect = FloatRect{1.0f, 2.0f, 30.0f, 40.0f};
    brush.gradientMode = gdiplus::LinearGradientModeVertical;
    auto gradient = RenderBotGDI::PiBrush2GDI(brush);
    ASSERT_EQ(gradient->GetType(), gdiplus::BrushTypeLinearGradient);
    auto& gradientBrush = static_cast<gdiplus::LinearGradientBrush&>(*gradient);
    EXPECT_FLOAT_EQ(gradientBrush.GetRectangle().Width, 30.0f);
    EXPECT_EQ(gradientBrush.GetMode(), gdiplus::LinearGradientModeVertical);
    // GetLinearColors fills two entries, start then end, so the array needs room for both; entry 1
    // comes from the brush's second colour.
    gdiplus::ARGB ends[2] = {};
    gradientBrush.GetLinearColors(ends);
    EXPECT_EQ(ends[1], 0x800000FFu);

    // Values on both sides of the known kinds. Reaching ADD_FAILURE means nothing was thrown; it
    // records that and lets the loop go on to the next value.
    for (int32_t kind : {3, -1}) {
        brush.kind = kind;
        try {
            RenderBotGDI::PiBrush2GDI(brush);
            ADD_FAILURE() << "kind " << kind;
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "Unimplemented brush type in RenderBotGDI::PiBrush2GDI");
        }
    }
    // A clone keeps type, colours and geometry; a solid brush's clone stays solid.
    brush.kind = TesmarSurface::kPiBrushHatch;
    // The loop left the kind at -1, hence the reset just above; the hatch style and the colours
    // are still those set at the top.
    std::unique_ptr<TesmarSurface::PiBrush> copy = brush.Clone();
    EXPECT_EQ(copy->kind, TesmarSurface::kPiBrushHatch);
    EXPECT_EQ(copy->hatchStyle, gdiplus::HatchStyleDiagonalCross);
    EXPECT_EQ(TesmarSurface::PiColourToARGB(copy->colours[1]), 0x800000FFu);
    TesmarSurface::PiSolidBrush red(255, 0, 0, 255);
    std::unique_ptr<TesmarSurface::PiBrush> redCopy = red.Clone();
    // Clone is called on a PiSolidBrush but answers a pointer to the base type, so the
    // dynamic_cast proves that the derived type survived and was not sliced to a plain PiBrush.
    ASSERT_NE(dynamic_cast<TesmarSurface::PiSolidBrush*>(redCopy.get()), nullptr);
    // The converted brush is a temporary that lives to the end of this full expression, so the
    // reference is still valid when GetColor runs.
    EXPECT_EQ(static_cast<gdiplus::SolidBrush&>(*RenderBotGDI::PiBrush2GDI(*redCopy)).GetColor(),
              0xFFFF0000u);
}

TEST(DrawingTest, PenKinds) {
    TesmarSurface::PiPen pen(TesmarSurface::PiSolidBrush(0, 255, 0, 255), 3.5f);
    // A second colour for the hatch and gradient kinds further down; the solid pen must ignore it
    // and stay green.
    pen.brush.colours[1] = {0, 0, 0, 255};

    auto solid = RenderBotGDI::PiPen2GDI(pen);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetPenType(), gdiplus::PenTypeSolidColor);
    EXPECT_FLOAT_EQ(solid->GetWidth(), 3.5f);
    // GetColor reports through a status and an out parameter, so the status is asserted before the
    // colour is compared.
    gdiplus::ARGB colour = 0;
    ASSERT_EQ(solid->GetColor(&colour), gdiplus::Ok);
    EXPECT_EQ(colour, 0xFF00FF00u);

    pen.brush.kind = TesmarSurface::kPiBrushHatch;
    EXPECT_EQ(RenderBotGDI::PiPen2GDI(pen)->GetPenType(), gdiplus::PenTypeHatchFill);
    pen.brush.kind = TesmarSurface::kPiBrushLinearGradient;
    // The gradient runs across this rectangle, so it is set before the pen is converted.
    pen.brush.gradientRect = FloatRect{0, 0, 10, 10};
    EXPECT_EQ(RenderBotGDI::PiPen2GDI(pen)->GetPenType(), gdiplus::PenTypeLinearGradient);

    pen.brush.kind = 3;
    try {
        RenderBotGDI::PiPen2GDI(pen);
        ADD_FAILURE() << "no exception";
    } catch (const std::range_error& error) {
        // The text names PiPen2GDI and ends in a full stop, unlike the message for brushes, so the
        // pen conversion has to raise its own error.
        EXPECT_STREQ(error.what(), "Unimplemented brush type in RenderBotGDI::PiPen2GDI.");
    }
}

class DrawingFontTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing font is reported as
    // such and not as a row of wrong sizes.
    void SetUp() override {
        if (!gdiplus_test::InstallTestFonts())
            GTEST_FAIL() << "DejaVu Sans (fonts-dejavu-core) is not installed";
    }

    // The font a description yields: family name, style and em size in pixels.
    struct Made {
        std::u16string family;
        // Stays -1 when no font could be made. Real styles are combinations of flag bits from 0
        // up, so the two cannot be confused.
        int32_t style = -1;
        float emPixels = 0.0f;
    };
    // Builds a new description for each call. GetGdiplusFont stores its result in the description,
    // so a reused one would answer with the font of an earlier call.
    static Made FontFor(const std::u16string& face, uint32_t size, int32_t style) {
        TesmarSurface::PiFont description;
        description.faceName = face;
        description.size = size;
        description.style = style;
        std::unique_ptr<gdiplus::Font> font = GetGdiplusFont(description);
        Made made;
        if (!font) return made;
        made.family = font->GetFamily()->GetFamilyName();
        made.style = font->GetStyle();
        made.emPixels = font->GetEmPixels();
        return made;
    }
};

TEST_F(DrawingFontTest, EmSizeIsFourThirdsOfThePointSize) {
    EXPECT_FLOAT_EQ(FontFor(u"DejaVu Sans", 12, 0).emPixels, 16.0f);
    // 11 points are 14.667 pixels, and this route keeps the fraction.
    // CreateGdiplusFontFromDescription below gives whole pixels, 15; at 12 points both routes give
    // 16, so only the 11-point size tells them apart.
    EXPECT_FLOAT_EQ(FontFor(u"DejaVu Sans", 11, 0).emPixels, 44.0f / 3.0f);
    std::unique_ptr<gdiplus::Font> font;
    ASSERT_TRUE(CreateGdiplusFontFromDescription("DejaVu Sans", 0, 11, font));
    EXPECT_FLOAT_EQ(font->GetEmPixels(), 15.0f);
    ASSERT_TRUE(CreateGdiplusFontFromDescription("DejaVu Sans", 0, 12, font));
    EXPECT_FLOAT_EQ(font->GetEmPixels(), 16.0f);
}

TEST_F(DrawingFontTest, StylesFallBackToWhatTheFamilyHas) {
    struct Row {
        const char16_t* face;
        int32_t asked;
        int32_t made;
    };
    // The upright family has no italic, so bold italic loses that bit and leaves bold. The
    // italic-only family has just the one face, so regular and bold italic both end at italic.
    const Row rows[] = {
        {gdiplus_test::kUprightFamily, gdiplus::FontStyleBoldItalic, gdiplus::FontStyleBold},
        {gdiplus_test::kUprightFamily, gdiplus::FontStyleItalic | gdiplus::FontStyleUnderline,
         gdiplus::FontStyleUnderline},
        {gdiplus_test::kUprightFamily, gdiplus::FontStyleBold, gdiplus::FontStyleBold},
        {gdiplus_test::kItalicOnlyFamily, gdiplus::FontStyleRegular, gdiplus::FontStyleItalic},
        {gdiplus_test::kItalicOnlyFamily, gdiplus::FontStyleBoldItalic, gdiplus::FontStyleItalic},
    };
    for (const Row& row : rows) {
        const Made made = FontFor(row.face, 10, row.asked);
        // In these rows the fallback changes the style and keeps the family; a substituted face
        // would fail here.
        EXPECT_EQ(made.family, row.face);
        EXPECT_EQ(made.style, row.made) << "asked " << row.asked;
    }
    // Asked for underline alone on the italic-only family: underline goes, regular is missing,
    // and no font can be made.
    EXPECT_EQ(FontFor(gdiplus_test::kItalicOnlyFamily, 10, gdiplus::FontStyleUnderline).style, -1);
}

TEST_F(DrawingFontTest, UnknownFacesUseSansSerifAndStillMeasure) {
    // The style queries fail on a family that cannot be made, so bold is dropped.
    const Made made = FontFor(u"No Such Face At All", 12, gdiplus::FontStyleBold);
    EXPECT_EQ(made.family, u"DejaVu Sans");
    EXPECT_EQ(made.style, gdiplus::FontStyleRegular);
    std::unique_ptr<gdiplus::Font> font;
    // This route takes a style byte of its own: 0x81 comes out as bold plus strikeout. Bold
    // survives the unknown face here, whereas GetGdiplusFont dropped it above.
    ASSERT_TRUE(CreateGdiplusFontFromDescription("No Such Face At All", 0x81, 12, font));
    EXPECT_EQ(font->GetStyle(), gdiplus::FontStyleBold | gdiplus::FontStyleStrikeout);
    EXPECT_GT(MeasureTextHeight(500.0, 0.0, "Hello", "No Such Face At All", 0, 12.0), 0);
}

TEST_F(DrawingFontTest, WrappedTextMeasuresTaller) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // At 5000 wide the text stays on one line, which gives the height the others are compared
    // with. The layout height of 0.0 does not squeeze the box to nothing, as the check for a
    // positive result shows.
    const int32_t one = MeasureTextHeight(5000.0, 0.0, text, "DejaVu Sans", 0, 12.0);
    const int32_t wrapped = MeasureTextHeight(80.0, 0.0, text, "DejaVu Sans", 0, 12.0);
    EXPECT_GT(one, 0);
    // More than twice the single height, so a break into just two lines would not be enough.
    EXPECT_GT(wrapped, 2 * one);
    // The layout height bounds the box.
    EXPECT_LE(MeasureTextHeight(80.0, 30.0, text, "DejaVu Sans", 0, 12.0), 30);
    // A fraction of a point is dropped.
    EXPECT_EQ(MeasureTextHeight(5000.0, 0.0, text, "DejaVu Sans", 0, 12.9), one);
}

TEST_F(DrawingFontTest, DescriptionsKeepTheirImplementation) {
    TesmarSurface::PiFont description;
    description.faceName = u"DejaVu Sans";
    description.size = 9;
    // The first call makes the font, 9 points or 12 pixels, and leaves an implementation in the
    // description.
    auto first = GetGdiplusFont(description);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(description.implementation, nullptr);
    EXPECT_EQ(description.implementation->GetKind(), TesmarSurface::kGDIFontImplementation);
    // Kept only to compare identity later; the description still owns the object.
    const TesmarSurface::PsImplementation* installed = description.implementation.get();
    description.size = 30; // the installed implementation is used as it stands
    // 30 points would be 40 pixels, but the answer stays at 12. Changing a description after its
    // first use therefore has no effect on the font it yields.
    EXPECT_FLOAT_EQ(GetGdiplusFont(description)->GetEmPixels(), 12.0f);
    EXPECT_EQ(description.implementation.get(), installed);
    // The clone carries the font along, still at 12 pixels.
    auto copy = description.implementation->Clone();
    EXPECT_EQ(copy->GetKind(), TesmarSurface::kGDIFontImplementation);
    EXPECT_FLOAT_EQ(static_cast<TesmarSurface::GDIFontImplementation&>(*copy).GetFont()->GetEmPixels(),
                    12.0f);

    TesmarSurface::PiFont none;
    none.faceName = gdiplus_test::kItalicOnlyFamily;
    none.size = 10;
    none.style = gdiplus::FontStyleUnderline;
    EXPECT_EQ(GetGdiplusFont(none), nullptr);
    // A failure is stored as well: the implementation is there but its font is null. Code that
    // finds an implementation must still check the font.
    ASSERT_NE(none.implementation, nullptr);
    EXPECT_EQ(static_cast<TesmarSurface::GDIFontImplementation&>(*none.implementation).GetFont(), nullptr);
}

TEST(DrawingTest, StringFormatSetUp) {
    struct Row {
        int32_t alignment;
        gdiplus::StringAlignment expected;
    };
    // 3 and -1 lie outside the three alignments and fall back to near, while the call still
    // answers true.
    const Row rows[] = {{0, gdiplus::StringAlignmentNear},
                        {1, gdiplus::StringAlignmentCenter},
                        {2, gdiplus::StringAlignmentFar},
                        {3, gdiplus::StringAlignmentNear},
                        {-1, gdiplus::StringAlignmentNear}};
    for (const Row& row : rows) {
        // A new format for each row, so flags and alignment come from this one call and not from
        // the row before.
        gdiplus::StringFormat format;
        EXPECT_TRUE(SetupStringFormat(row.alignment, &format));
        EXPECT_EQ(format.GetFormatFlags(), 0x4800);
        EXPECT_EQ(format.GetAlignment(), row.expected);
        EXPECT_EQ(format.GetTrimming(), gdiplus::StringTrimmingWord);
    }
    gdiplus::StringFormat format(gdiplus::StringFormatFlagsNoWrap);
    SetupStringFormat(0, &format);
    // Flags already present are kept: the NoWrap bit, 0x1000, joins the 0x4800 that the call adds.
    EXPECT_EQ(format.GetFormatFlags(), 0x5800);
}

TEST(DrawingTest, TextRendering) {
    // One pixel is enough, since only settings are read back. The bitmap is declared first and so
    // outlives the graphics object that draws on it.
    auto bitmap = gdiplus::Bitmap::Create(1, 1, gdiplus::PixelFormat32bppARGB);
    auto graphics = gdiplus::Graphics::FromImage(bitmap.get());
    // The flag trades quality for speed: true selects high-speed compositing, false high quality.
    SetupTextRendering(graphics.get(), true);
    EXPECT_EQ(graphics->GetTextRenderingHint(), gdiplus::TextRenderingHintAntiAlias);
    EXPECT_EQ(graphics->GetCompositingQuality(), gdiplus::CompositingQualityHighSpeed);
    SetupTextRendering(graphics.get(), false);
    EXPECT_EQ(graphics->GetCompositingQuality(), gdiplus::CompositingQualityHighQuality);
}

TEST(DrawingTest, LanguageToCharset) {
    // A Windows language id holds the primary language in its low ten bits and the sublanguage
    // above them. The first six rows share primary language 4, so the sublanguage decides: 1, 3
    // and 5 give 136, while 0, 2 and 4 give 134. Languages without a row of their own in the
    // mapping, such as 0x0409, give 0.
    const std::pair<uint16_t, uint8_t> rows[] = {
        {0x0404, 136}, {0x0804, 134}, {0x0C04, 136}, {0x1004, 134}, {0x1404, 136},
        {0x0004, 134}, {0x0408, 161}, {0x0411, 128}, {0x0412, 129}, {0x0419, 204},
        {0x041F, 162}, {0x0409, 0},   {0x0407, 0},   {0x0000, 0},
    };
    for (const auto& [language, charset] : rows)
        EXPECT_EQ(LanguageToCharset(language), charset) << std::hex << language;
}

} // namespace

namespace {

// A 32-bit surface (blue, green, red, alpha) cleared to one colour.
struct TestSurface {
    TesmarSurface::WinSurface surface;
    TesmarSurface::WinPrimitives primitives;

    TestSurface(int32_t width, int32_t height, uint32_t colour)
        : surface(width, height, SurfaceFormat::Bgra32, nullptr, 0, TesmarSurface::kSurfaceNew) {
        // Clearing at once gives every pixel a known value before a test reads or blends with it.
        primitives.Clear(&surface, colour);
    }

    // Puts the four bytes together by shifts, so the result does not depend on the machine's byte
    // order: bytes 30 20 10 40 (hex) read as 0x40102030. The coordinates are not checked and must
    // lie inside the surface.
    uint32_t Pixel(int32_t x, int32_t y) {
        const uint8_t* p = surface.GetRowPointer(y) + 4 * x;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // '#' where the pixel is `ink`, '.' elsewhere, a line per row.
    std::string Picture(uint32_t ink) {
        std::string text;
        for (int32_t y = 0; y < surface.GetHeight(); ++y) {
            // The whole 32-bit value is compared, alpha included, so a pixel that is only partly
            // blended towards the ink shows as '.'.
            for (int32_t x = 0; x < surface.GetWidth(); ++x) text += Pixel(x, y) == ink ? '#' : '.';
            text += '\n';
        }
        return text;
    }
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF000080u;

TEST(DrawingPrimitivesTest, ClearAndClearRed) {
    TestSurface canvas(3, 2, 0x40102030u);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x40102030u);
    EXPECT_EQ(canvas.Pixel(2, 1), 0x40102030u);
    canvas.primitives.ClearRed(&canvas.surface);
    // The alpha of 0x40 is gone as well: ClearRed overwrites the pixel with opaque red and does
    // not blend.
    EXPECT_EQ(canvas.Pixel(1, 1), 0xFFFF0000u);
}

TEST(DrawingPrimitivesTest, LinesRectanglesAndFills) {
    TestSurface canvas(8, 6, kWhite);
    // The rectangle is x, y, width, height, and drawn outlines include the far edge: the line from
    // column 1 with width 5 covers columns 1 to 6, and the 3 x 3 rectangle is 4 pixels wide. A
    // fill stops before the far edge, so 2 x 2 covers just 4 pixels.
    canvas.primitives.DrawLine(&canvas.surface, PixelRect{1, 0, 5, 0}, kInk, 1);
    canvas.primitives.DrawRectangle(&canvas.surface, PixelRect{1, 2, 3, 3}, kInk, 1);
    canvas.primitives.FillRectangle(&canvas.surface, FloatRect{6.0f, 2.0f, 2.0f, 2.0f}, kInk);
    EXPECT_EQ(canvas.Picture(kInk), ".######.\n"
                                    "........\n"
                                    ".####.##\n"
                                    ".#..#.##\n"
                                    ".#..#...\n"
                                    ".####...\n");
    // Drawing must give back any lock it took on the surface.
    EXPECT_EQ(canvas.surface.IsLocked(), false);
}

TEST(DrawingPrimitivesTest, DashedRectangleIsFiveOnFiveOff) {
    TestSurface canvas(14, 6, kWhite);
    // The outline has 32 pixels. The top row uses 13: 5 on, 5 off, 3 on. The remaining 2 of that
    // dash run down the right side, then 5 off pass the lower right corner, and the next dash
    // covers columns 9 to 5 of the bottom row. The last 2 pixels, going up the left side, are on
    // again.
    canvas.primitives.DrawDashedRectangle(&canvas.surface, PixelRect{1, 1, 12, 4}, kInk, 1);
    // Clockwise from the top-left corner: 5 on, 5 off, carried on round the corners.
    EXPECT_EQ(canvas.Picture(kInk), "..............\n"
                                    ".#####.....###\n"
                                    ".#...........#\n"
                                    ".#...........#\n"
                                    "..............\n"
                                    ".....#####....\n");
}

TEST(DrawingPrimitivesTest, FillBlendsByAlpha) {
    TestSurface canvas(1, 1, kWhite);
    canvas.primitives.FillRectangle(&canvas.surface, FloatRect{0.0f, 0.0f, 1.0f, 1.0f}, 0x80FF0000u);
    // Red at alpha 128 over white: red stays 255, green and blue keep 255 * 127 / 255 = 127
    // (0x7F), and the pixel stays opaque.
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFFFF7F7Fu);
}

TEST(DrawingPrimitivesTest, XorLineTwiceRestoresThePixels) {
    TestSurface canvas(6, 3, 0xFF102030u);
    // The bytes run blue, green, red. 0x0F turns the blue of 0x30 into 0x3F and leaves the other
    // channels alone, which gives the 0xFF10203F expected below.
    const uint8_t blue[3] = {0x0F, 0x00, 0x00};
    canvas.primitives.XorLine(&canvas.surface, PixelRect{0, 1, 4, 0}, blue, 1);
    // Columns 0 to 3 of row 1 (GDI leaves out the end point).
    EXPECT_EQ(canvas.Picture(0xFF10203Fu), "......\n"
                                           "####..\n"
                                           "......\n");
    EXPECT_EQ(canvas.Pixel(4, 1), 0xFF102030u);
    // Applying the same XOR again cancels it, which holds only if rectangle, colour and width
    // match the first call exactly.
    canvas.primitives.XorLine(&canvas.surface, PixelRect{0, 1, 4, 0}, blue, 1);
    EXPECT_EQ(canvas.Picture(0xFF102030u), "######\n"
                                           "######\n"
                                           "######\n");
    // A wide diagonal, twice.
    const uint8_t grey[3] = {0x55, 0x66, 0x77};
    canvas.primitives.XorLine(&canvas.surface, PixelRect{0, 0, 5, 2}, grey, 3);
    // Without this check a line that drew nothing would also pass the comparison after the second
    // call.
    EXPECT_NE(canvas.Picture(0xFF102030u), "######\n######\n######\n");
    canvas.primitives.XorLine(&canvas.surface, PixelRect{0, 0, 5, 2}, grey, 3);
    EXPECT_EQ(canvas.Picture(0xFF102030u), "######\n######\n######\n");
}

TEST(DrawingPrimitivesTest, SurfacesWithoutPixelsDrawNothing) {
    // A default-constructed surface has width 0. Each primitive has to return without touching a
    // pixel, so the main result is that all the calls come back; the last check shows that none of
    // them gave the surface a size.
    TesmarSurface::WinSurface empty;
    TesmarSurface::WinPrimitives primitives;
    const uint8_t colour[3] = {1, 2, 3};
    primitives.Clear(&empty, kWhite);
    primitives.ClearRed(&empty);
    primitives.XorLine(&empty, PixelRect{0, 0, 3, 3}, colour, 1);
    primitives.DrawLine(&empty, PixelRect{0, 0, 3, 3}, kInk, 1);
    primitives.DrawRectangle(&empty, PixelRect{0, 0, 3, 3}, kInk, 1);
    primitives.DrawDashedRectangle(&empty, PixelRect{0, 0, 3, 3}, kInk, 1);
    primitives.FillRectangle(&empty, FloatRect{0, 0, 3, 3}, kInk);
    EXPECT_EQ(empty.GetWidth(), 0);
}

} // namespace
