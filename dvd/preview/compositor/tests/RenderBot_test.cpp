// Render bots: the base's rounding and primitive slots, the GDI+ bot's drawing, text and picture
// operations and its per-operation locks, and the Direct3D bot.
#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/preview/compositor/RenderBotGDI.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Paths.h"
#include "outside/gdiplus/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace TesmarCompositor;
// The class, not the namespace of the brush and pen conversions.
using GdiBot = TesmarCompositor::RenderBotGDI;

// A pen whose deletion is observed.
struct WatchedPen : TesmarSurface::PiPen {
    // The pen writes through this pointer when it is destroyed, so the flag has to outlive the
    // pen.
    explicit WatchedPen(bool* gone) : gone_(gone) {}
    ~WatchedPen() override { *gone_ = true; }
    bool* gone_;
};

// Left and top are cut toward zero, while width and height go to the nearest integer with halves
// up, and a negative size becomes 0. So 2.9 as a top gives 2, but 10.5 as a height gives 11.
TEST(RenderBotBaseTest, RoundRectTable) {
    struct Row {
        FloatRect in;
        PixelRect out;
    };
    // The last row needs a clamp before the conversion, because casting an out-of-range float or a
    // NaN to an integer is undefined in C++. Here 1e12 saturates at INT32_MAX and NaN becomes 0.
    const Row rows[] = {
        {{1.9f, 2.9f, 10.4f, 10.5f}, {1, 2, 10, 11}},
        {{-1.9f, -2.5f, 0.49f, 0.5f}, {-1, -2, 0, 1}},
        {{0.0f, 0.0f, -3.0f, -0.6f}, {0, 0, 0, 0}},
        {{1e12f, -1e12f, 1e12f, NAN}, {INT32_MAX, INT32_MIN, INT32_MAX, 0}},
    };
    RenderBotD3D bot(kRenderBotD3D, kRenderBotTypeD3D);
    for (const Row& row : rows) EXPECT_EQ(bot.RoundRect(row.in), row.out);
    // The Direct3D bot answers with an empty rectangle. The GDI+ bot below keeps the top at 2
    // instead of counting upward from 480, and only turns the negative width into 0.
    EXPECT_EQ(bot.ToDeviceRect(PixelRect{1, 2, 3, 4}, 480), PixelRect{});
    GdiBot gdi(kRenderBotGDI, kRenderBotTypeGDI);
    EXPECT_EQ(gdi.ToDeviceRect(PixelRect{1, 2, -3, 4}, 480), (PixelRect{1, 2, 0, 4}));
}

TEST(RenderBotBaseTest, OwnedPrimitivesAreDeletedWhenReplaced) {
    bool pGone = false, qGone = false;
    auto* p = new WatchedPen(&pGone);
    // This pen lives on the stack and is lent with false below; a bot that deleted it would
    // destroy it twice.
    WatchedPen q(&qGone);
    {
        GdiBot bot(kRenderBotGDI, kRenderBotTypeGDI);
        bot.SetPen(p, true);
        bot.SetPen(&q, false);
        EXPECT_TRUE(pGone);
        EXPECT_EQ(bot.GetPen(), &q);
    }
    // Checked after the bot's scope has closed, so it covers the bot's destructor as well as the
    // replacement of a pen.
    EXPECT_FALSE(qGone);
    // Colour channels become bytes by truncation, clamped to 0..1.
    EXPECT_EQ(RenderColourToARGB(RenderColour{1.0f, 0.5f, 0.0f, 1.0f}), 0xFFFF7F00u);
    // Red 2.0 clamps to FF, and both -1.0 and NaN give 00. Alpha 0.999 * 255 = 254.7 is cut to FE.
    EXPECT_EQ(RenderColourToARGB(RenderColour{2.0f, -1.0f, NAN, 0.999f}), 0xFEFF0000u);
}

class RenderBotGDITest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use bot_ without
    // checking it for null.
    void SetUp() override {
        if (!gdiplus_test::InstallTestFonts())
            GTEST_FAIL() << "DejaVu Sans (fonts-dejavu-core) is not installed";
        manager_ = std::make_unique<CompositorMgr>();
        manager_->Initialize();
        // The registry has this bot as soon as the manager is initialized, and the cast relies on
        // the id belonging to a GDI+ bot. The pointer is only borrowed from the registry.
        bot_ = static_cast<GdiBot*>(manager_->GetRegistry().FindBot(kRenderBotGDI));
        ASSERT_NE(bot_, nullptr);
    }

    // The released pixmap passes to the new context, which owns it because of the final true.
    CompositorPixmapContext* NewCanvas(int32_t width, int32_t height, int32_t depth = 32) {
        return manager_->NewPixmapContext(CreateCompositorPixmap(width, height, depth).release(), true);
    }
    // Returns 0xAARRGGBB, so shifting right by 24 leaves the alpha.
    static uint32_t Pixel(CompositorPixmapContext* context, int32_t x, int32_t y) {
        gdiplus::ARGB colour = 0;
        context->GetGdiPixmap()->GetBitmap()->GetPixel(x, y, &colour);
        return colour;
    }

    std::unique_ptr<CompositorMgr> manager_;
    GdiBot* bot_ = nullptr;
};

TEST_F(RenderBotGDITest, ClearMarkerIsRedWhateverTheBrush) {
    CompositorPixmapContext* canvas = NewCanvas(16, 8);
    // A green brush is set so that a clear painting with the current brush would show up as green.
    bot_->SetBrush(new TesmarSurface::PiSolidBrush(0, 255, 0, 255), true);
    bot_->Clear(canvas, RenderColour{0.0f, 0.0f, 1.0f, 0.5f});
    // The clear stores its colour with the alpha instead of blending it: 0.5 becomes 7F and blue
    // stays FF.
    EXPECT_EQ(Pixel(canvas, 3, 3), 0x7F0000FFu);
    bot_->ClearMarker(canvas);
    EXPECT_EQ(Pixel(canvas, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(canvas, 15, 7), 0xFFFF0000u);
}

TEST_F(RenderBotGDITest, LinesAndOutlines) {
    CompositorPixmapContext* canvas = NewCanvas(120, 80);
    const RenderColour green{0.0f, 1.0f, 0.0f, 1.0f};
    // The pen line is anti-aliased: partly covered pixels appear, and the coverage adds up to
    // the line's area (length x width).
    bot_->Clear(canvas, RenderColour{0, 0, 0, 0});
    bot_->SetPen(new TesmarSurface::PiPen(TesmarSurface::PiSolidBrush(255, 0, 0, 255), 2.0f), true);
    // The rectangle is read as a start point and an extent: the line runs from (10, 10) to (100,
    // 60). Its length is about 103, so at width 2 the alphas should add up to about 206 full
    // pixels, within 1 percent.
    bot_->DrawPenLine(canvas, PixelRect{10, 10, 90, 50}, 0.0f);
    double coverage = 0.0;
    int32_t partial = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const uint32_t a = Pixel(canvas, x, y) >> 24;
            coverage += a / 255.0;
            partial += a > 0 && a < 255;
        }
    EXPECT_NEAR(coverage, std::hypot(90.0, 50.0) * 2.0, std::hypot(90.0, 50.0) * 2.0 * 0.01);
    EXPECT_GT(partial, 20);
    // A dashed outline leaves gaps along its edge; a plain one does not.
    for (bool dashed : {false, true}) {
        bot_->Clear(canvas, RenderColour{0, 0, 0, 0});
        if (dashed)
            bot_->DrawDashedRect(canvas, PixelRect{10, 10, 100, 60}, 0.0f, green);
        else
            bot_->DrawRect(canvas, PixelRect{10, 10, 100, 60}, 0.0f, green);
        // The right edge of a rectangle 100 wide starting at 10 is drawn on column 110, so a solid
        // top edge lights 101 pixels, both ends included. The dashed edge should light roughly
        // half of them.
        int32_t lit = 0;
        for (int32_t x = 10; x <= 110; ++x) lit += Pixel(canvas, x, 10) == 0xFF00FF00u;
        if (dashed) {
            EXPECT_GT(lit, 30);
            EXPECT_LT(lit, 70);
        } else {
            EXPECT_EQ(lit, 101);
        }
    }
    // The brush fill paints the float rectangle's pixel centres.
    bot_->Clear(canvas, RenderColour{0, 0, 0, 0});
    bot_->SetBrush(new TesmarSurface::PiSolidBrush(0, 0, 255, 255), true);
    // Pixel centres lie on whole coordinates. The span from 4.5 to 7.5 therefore holds columns 5,
    // 6 and 7 but not 4 or 8, and the span from 4 to 6 holds rows 4 and 5.
    bot_->FillBrushRect(canvas, FloatRect{4.5f, 4.0f, 3.0f, 2.0f}, 0.0f);
    EXPECT_EQ(Pixel(canvas, 4, 4), 0u);
    EXPECT_EQ(Pixel(canvas, 5, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(canvas, 7, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(canvas, 8, 5), 0u);
}

TEST_F(RenderBotGDITest, XorLineTwiceRestores) {
    CompositorPixmapContext* canvas = NewCanvas(40, 30);
    bot_->Clear(canvas, RenderColour{0.2f, 0.4f, 0.6f, 1.0f});
    // The line crosses both the background and this yellow square, so restoring is tested over two
    // different colours.
    bot_->FillRect(canvas, FloatRect{5, 5, 10, 10}, 0.0f, RenderColour{1.0f, 1.0f, 0.0f, 1.0f});
    // Stored row by row, so pixel (x, y) is found at y * 40 + x.
    std::vector<uint32_t> before;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) before.push_back(Pixel(canvas, x, y));
    bot_->SetLineWidth(3);
    bot_->DrawXorLine(canvas, PixelRect{2, 3, 30, 20}, 0.0f, RenderColour{1.0f, 0.0f, 1.0f, 1.0f});
    int32_t changed = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) changed += Pixel(canvas, x, y) != before[size_t(y * 40 + x)];
    // Without this check, a line that draws nothing at all would pass the restore test below.
    EXPECT_GT(changed, 30);
    // XOR undoes itself only if the same pixels get the same value again, so rectangle, width and
    // colour must match the first call exactly.
    bot_->DrawXorLine(canvas, PixelRect{2, 3, 30, 20}, 0.0f, RenderColour{1.0f, 0.0f, 1.0f, 1.0f});
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(Pixel(canvas, x, y), before[size_t(y * 40 + x)]) << x << "," << y;
}

// The offset is added to each edge before that edge is cut to an integer. In the second row the
// top is 10 + 1.7 = 11.7, giving 11, and the bottom is 61.7, giving 61, so the height stays 50.
TEST_F(RenderBotGDITest, DrawPixmapTruncatesEachEdge) {
    struct Row {
        PixelRect rect;
        float ox, oy;
        PixelRect drawn;
    };
    const Row rows[] = {
        {{10, 10, 100, 50}, 0.5f, 0.5f, {10, 10, 100, 50}},
        {{10, 10, 100, 50}, 0.6f, 1.7f, {10, 11, 100, 50}},
        {{10, 10, 3, 3}, -0.5f, -0.5f, {9, 9, 3, 3}}, // trunc(9.5) = 9, trunc(12.5) = 12
    };
    auto source = CreateCompositorPixmap(4, 4, 32);
    {
        gdiplus::Graphics* g = source->AcquireGraphics();
        g->Clear(0xFF00FF00u);
        source->ReleaseGraphics();
    }
    for (const Row& row : rows) {
        CompositorPixmapContext* canvas = NewCanvas(160, 90);
        bot_->Clear(canvas, RenderColour{0, 0, 0, 0});
        // The third component differs from zero to show that it does not move the picture in the
        // plane.
        const float offset[3] = {row.ox, row.oy, 3.0f};
        bot_->DrawPixmap(canvas, row.rect, row.rect.height, offset, source.get(), PixelRect{0, 0, 4, 4});
        // The bounds start inside out, so a canvas with nothing drawn yields a negative size that
        // matches no row. Only pure green counts, which keeps blended edge pixels from widening
        // the box.
        int32_t l = 160, t = 90, r = 0, b = 0;
        for (int32_t y = 0; y < 90; ++y)
            for (int32_t x = 0; x < 160; ++x)
                if (Pixel(canvas, x, y) == 0xFF00FF00u)
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
        EXPECT_EQ((PixelRect{l, t, r - l, b - t}), row.drawn);
        manager_->DeleteContext(canvas);
    }
}

TEST_F(RenderBotGDITest, PictureOperations) {
    CompositorPixmapContext* canvas = NewCanvas(720, 480);
    bot_->Clear(canvas, RenderColour{0, 0, 1, 1});
    // This single red pixel is followed through each turn below; its position tells which way the
    // picture went.
    bot_->FillRect(canvas, FloatRect{0, 0, 1, 1}, 0.0f, RenderColour{1, 0, 0, 1}); // top-left marker
    bot_->RotateContext(canvas, 90.0f);
    ASSERT_EQ(canvas->GetPixmap()->GetWidth(), 480);
    ASSERT_EQ(canvas->GetPixmap()->GetHeight(), 720);
    EXPECT_EQ(Pixel(canvas, 479, 0), 0xFFFF0000u); // top-left went to top-right
    EXPECT_TRUE(canvas->OwnsPixmap());
    // 90 and 270 degrees add up to a full turn, so the marker and the 720 x 480 size come back.
    bot_->RotateContext(canvas, 270.0f);
    EXPECT_EQ(Pixel(canvas, 0, 0), 0xFFFF0000u);
    bot_->RotateContext(canvas, 180.0f);
    EXPECT_EQ(Pixel(canvas, 719, 479), 0xFFFF0000u);
    // The flip swaps top and bottom, taking the marker from (719, 479) to (719, 0); the mirror
    // then swaps left and right and brings it home.
    bot_->FlipContext(canvas);
    EXPECT_EQ(Pixel(canvas, 719, 0), 0xFFFF0000u);
    bot_->MirrorContext(canvas);
    EXPECT_EQ(Pixel(canvas, 0, 0), 0xFFFF0000u);
    // An angle that is not a quarter turn leaves the context with a 0 x 0 pixmap instead of the
    // old picture.
    bot_->RotateContext(canvas, 45.0f);
    EXPECT_EQ(canvas->GetPixmap()->GetWidth(), 0);
    EXPECT_EQ(canvas->GetPixmap()->GetHeight(), 0);

    CompositorPixmapContext* picture = NewCanvas(720, 480);
    bot_->Clear(picture, RenderColour{0, 0, 1, 1});
    bot_->FitContext(picture, PixelRect{0, 0, 100, 100}, RenderColour{0.5f, 0.5f, 0.5f, 1.0f});
    ASSERT_EQ(picture->GetPixmap()->GetWidth(), 100);
    // Scaling 720 x 480 to a width of 100 gives a height of 66.7, cut to 66. The 34 rows left over
    // split evenly, so the picture fills rows 17 to 82 and the grey border starts right outside
    // them.
    EXPECT_EQ(Pixel(picture, 50, 16), 0xFF7F7F7Fu);
    EXPECT_EQ(Pixel(picture, 50, 17), 0xFF0000FFu);
    EXPECT_EQ(Pixel(picture, 50, 82), 0xFF0000FFu);
    EXPECT_EQ(Pixel(picture, 50, 83), 0xFF7F7F7Fu);
    EXPECT_EQ(FitRectangle(720, 480, 100, 100), (PixelRect{0, 17, 100, 66}));
    EXPECT_EQ(FitRectangle(480, 720, 100, 100), (PixelRect{17, 0, 66, 100}));
    EXPECT_EQ(FitRectangle(720, 480, 720, 480), (PixelRect{0, 0, 720, 480}));
    // The picture becomes 50 x 5, and half of the remaining 395 rows, 197.5, lands on 198.
    EXPECT_EQ(FitRectangle(100, 10, 50, 400), (PixelRect{0, 198, 50, 5}));

    bot_->ResizeContext(picture, PixelPoint{30, 20});
    EXPECT_EQ(picture->GetPixmap()->GetWidth(), 30);
    // One zero dimension is enough to make the whole pixmap empty.
    bot_->ResizeContext(picture, PixelPoint{0, 20});
    EXPECT_EQ(picture->GetPixmap()->GetWidth(), 0);
    try {
        // The size is refused with error 1 even though this context's picture is already empty
        // after the 45 degree turn.
        bot_->ResizeContext(canvas, PixelPoint{INT32_MAX, INT32_MAX});
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 1);
    }

    // The source is empty by now, yet the copy still gets a separate pixmap that it owns.
    CompositorPixmapContext* copy = bot_->CopyContext(picture);
    EXPECT_NE(copy->GetPixmap(), picture->GetPixmap());
    EXPECT_TRUE(copy->OwnsPixmap());
}

TEST_F(RenderBotGDITest, SelectionFillsExactlyTheSelectedCells) {
    CompositorPixmapContext* canvas = NewCanvas(300, 60);
    bot_->Clear(canvas, RenderColour{0, 0, 0, 0});
    // Size 18 is in points, which at 96 dpi makes the 24 pixels used for the measuring font below.
    bot_->SetFont(new TesmarSurface::PiFont(std::u16string(u"DejaVu Sans"), 18, 0, 0), true);
    bot_->SetBrush(new TesmarSurface::PiSolidBrush(0, 0, 0, 0), true); // the glyphs leave no trace
    bot_->SetSelectionBrush(new TesmarSurface::PiSolidBrush(0, 0, 255, 255), true);
    // The end is exclusive: 2 to 4 selects the characters at 2 and 3, "c" and "d". The measured
    // range below gives a start and a length instead, hence {2, 2}.
    bot_->SetSelection(2, 4, true);
    // The measurement below uses the same origin, zero size and alignment; if they differed, the
    // cells could not be compared.
    const PixelRect rect{10, 10, 0, 0};
    bot_->DrawText(canvas, u"abcdef", 0, rect, 0, 0, 0);
    bot_->SetSelection(0, 0, false);

    // The cells of "c" and "d" as the stand-in measures them, in a graphics of its own.
    auto font = gdiplus::Font::Create(u"DejaVu Sans", 24.0f, 0, gdiplus::UnitPixel);
    auto bitmap = gdiplus::Bitmap::Create(4, 4, gdiplus::PixelFormat32bppARGB);
    auto graphics = gdiplus::Graphics::FromImage(bitmap.get());
    gdiplus::StringFormat format;
    SetupStringFormat(0, &format);
    const gdiplus::CharacterRange cd[1] = {{2, 2}};
    format.SetMeasurableCharacterRanges(1, cd);
    gdiplus::Region region;
    graphics->MeasureCharacterRanges(u"abcdef", 6, font.get(), gdiplus::RectF{10, 10, 0, 0}, &format, 1,
                                     &region);
    gdiplus::RectF cells;
    region.GetBounds(&cells, graphics.get());
    ASSERT_GT(cells.Width, 10.0f);
    // A scan line through the middle of the cells is enough, since only the horizontal extent is
    // compared.
    const int32_t row = int32_t(cells.Y + cells.Height / 2);
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < 300; ++x)
        if (Pixel(canvas, x, row) & 0xFF000000u) {
            if (first < 0) first = x;
            last = x;
        }
    // As with the brush fill, a pixel is painted when its whole coordinate lies inside the span.
    // Cells from 40.3 to 66.8 would light columns 41 to 66, which are the two ceilings, the second
    // less one.
    EXPECT_EQ(first, int32_t(std::ceil(cells.X)));
    EXPECT_EQ(last + 1, int32_t(std::ceil(cells.X + cells.Width)));
}

TEST_F(RenderBotGDITest, TextOfAnyLengthAndOutlinedText) {
    CompositorPixmapContext* canvas = NewCanvas(200, 80);
    bot_->Clear(canvas, RenderColour{1, 1, 1, 1});
    bot_->SetFont(new TesmarSurface::PiFont(std::string("DejaVu Sans"), 20, 0, 0), true);
    bot_->SetBrush(new TesmarSurface::PiSolidBrush(0, 0, 0, 255), true);
    // Unpaired surrogates around one letter make this invalid UTF-16. For this and the next few
    // strings the test asks only that the calls return.
    const std::u16string odd = {0xD800, u'a', 0xDFFF, 0xDC00};
    bot_->DrawText(canvas, odd, 0, PixelRect{0, 0, 200, 80}, 1, 1, 0);
    bot_->DrawText(canvas, std::u16string(20000, u'w'), 0, PixelRect{0, 0, 200, 80}, 2, 0, 0);
    bot_->DrawText(canvas, u"", 0, PixelRect{0, 0, 200, 80}, 0, 0, 0);
    bot_->SetTextScale(0.0, 1.0); // nothing drawn, nothing broken
    bot_->DrawText(canvas, u"x", 0, PixelRect{0, 0, 200, 80}, 0, 0, 0);
    // The scale stays on the bot between calls, so it must be restored before the outlined text is
    // drawn.
    bot_->SetTextScale(1.0, 1.0);

    // An outline of width 4 in red around black text: red pixels appear, and black ones.
    bot_->Clear(canvas, RenderColour{1, 1, 1, 1});
    TesmarSurface::PiPen pen(TesmarSurface::PiSolidBrush(255, 0, 0, 255), 4.0f);
    // The pen is passed by address for this call only and remains the test's. The counts below
    // take pure red and pure black, leaving out anti-aliased mixtures.
    bot_->DrawOutlinedText(canvas, u"HI", 0, PixelRect{10, 10, 180, 60}, 0, &pen, 0);
    int32_t red = 0, black = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            red += Pixel(canvas, x, y) == 0xFFFF0000u;
            black += Pixel(canvas, x, y) == 0xFF000000u;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(black, 20);
}

// A picture source that holds drawing inside DrawPixmap until it is let go.
class GatePixmap : public WinPIPixmap {
public:
    GatePixmap() : WinPIPixmap(2, 2, 32) {}
    // Runs on the drawing thread, inside the bot's operation. It first reports its arrival and
    // then polls, so the test knows the lock is held before it goes on.
    uint8_t* GetBits() override {
        entered = true;
        while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return WinPIPixmap::GetBits();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

// The locks belong to the kinds of operation and are shared by all GDI+ bots: a fill passes while
// a pixmap is being drawn, but a second pixmap draw waits even on another bot and another canvas.
TEST_F(RenderBotGDITest, EachLockExcludesOnlyItsOwnOperation) {
    CompositorPixmapContext* first = NewCanvas(20, 20);
    CompositorPixmapContext* second = NewCanvas(20, 20);
    GatePixmap gate;
    const float offset[3] = {0, 0, 0};
    std::thread held([&] {
        bot_->DrawPixmap(first, PixelRect{0, 0, 4, 4}, 4, offset, &gate, PixelRect{0, 0, 2, 2});
    });
    while (!gate.entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Another operation runs at once, on another bot too.
    GdiBot other(kRenderBotGDI, kRenderBotTypeGDI);
    // This runs on the test's own thread while the gate is closed; if fills shared the pixmap
    // lock, the test would hang here.
    other.FillRect(second, FloatRect{0, 0, 5, 5}, 0.0f, RenderColour{1, 0, 0, 1});
    EXPECT_EQ(Pixel(second, 1, 1), 0xFFFF0000u);
    // The same operation waits, also on another bot.
    std::atomic<bool> done{false};
    auto source = CreateCompositorPixmap(2, 2, 32);
    std::thread waiting([&] {
        other.DrawPixmap(second, PixelRect{0, 0, 4, 4}, 4, offset, source.get(), PixelRect{0, 0, 2, 2});
        done = true;
    });
    // With the lock in place the second draw cannot finish however long this takes, so a slow
    // machine cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A fatal assertion must not be used here: returning before the joins would destroy running
    // threads and end the program.
    EXPECT_FALSE(done);
    // The gate has to open before the joins, because the first thread cannot finish until then and
    // the second waits for the first.
    gate.open = true;
    held.join();
    waiting.join();
    EXPECT_TRUE(done);
}

TEST_F(RenderBotGDITest, Direct3DBotLeavesThePixmap) {
    CompositorPixmapContext* canvas = NewCanvas(8, 8);
    bot_->Clear(canvas, RenderColour{0, 1, 0, 1});
    // Unlike the GDI+ bot, this one is created explicitly before it is looked up.
    manager_->GetRegistry().CreateBot(kRenderBotTypeD3D);
    RenderBot* d3d = manager_->GetRegistry().FindBot(kRenderBotD3D);
    ASSERT_NE(d3d, nullptr);
    const RenderColour red{1, 0, 0, 1};
    const float offset[3] = {0, 0, 0};
    d3d->BeginScene();
    // Every drawing call uses red, so any pixel it touched would differ from the green laid down
    // by the GDI+ bot.
    d3d->Clear(canvas, red);
    d3d->ClearMarker(canvas);
    d3d->DrawLine(canvas, PixelRect{0, 0, 8, 8}, 0, red);
    d3d->FillRect(canvas, FloatRect{0, 0, 8, 8}, 0, red);
    d3d->DrawText(canvas, u"x", 0, PixelRect{0, 0, 8, 8}, 0, 0, 0);
    d3d->DrawPixmap(canvas, PixelRect{0, 0, 8, 8}, 8, offset, canvas->GetPixmap(), PixelRect{0, 0, 8, 8});
    d3d->RotateContext(canvas, 90.0f);
    d3d->EndScene(canvas);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Pixel(canvas, x, y), 0xFF00FF00u);
    // The copy is a real context without a pixmap, where the GDI+ bot would supply a new one, and
    // it still has to be deleted through the manager.
    CompositorPixmapContext* copy = d3d->CopyContext(canvas);
    EXPECT_EQ(copy->GetPixmap(), nullptr);
    manager_->DeleteContext(copy);
}

} // namespace
