// OpenGL render bot: dashed rectangles over their colour, pixmaps of either row order upright, and
// the upward device rectangle.
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/RenderBotGL.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace TesmarCompositor;

// The scene's size: one scene unit per pixel of the pixmap.
constexpr int32_t kGlSceneWidth = 2320;
constexpr int32_t kGlSceneHeight = 1200;

class RenderBotGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = std::make_unique<CompositorMgr>();
        manager_->Initialize();
        manager_->GetRegistry().CreateBot(kRenderBotTypeGL);
        bot_ = manager_->GetRegistry().FindBot(kRenderBotGL);
        ASSERT_NE(bot_, nullptr);
        canvas_.Create(kGlSceneWidth, kGlSceneHeight, 32, 0); // bottom-up: memory row 0 is the bottom
        context_ = manager_->NewPixmapContext(&canvas_, false);
        context_->EnsureGLContext();
        ASSERT_NE(context_->GetGLContext(), nullptr);
        bot_->BeginScene();
        bot_->ClearMarker(context_);
    }
    // Ends drawing: the picture lands in the canvas's bits.
    void Finish() {
        bot_->EndScene(context_);
        manager_->DeleteContext(context_);
        context_ = nullptr;
    }
    // The colour at a pixel counted from the bottom left, as (red, green, blue).
    std::array<int, 3> At(int32_t x, int32_t yUp) {
        uint8_t r = 0, g = 0, b = 0;
        canvas_.GetPixelRGB(uint16_t(yUp), uint16_t(x), r, g, b);
        return {r, g, b};
    }

    std::unique_ptr<CompositorMgr> manager_;
    RenderBot* bot_ = nullptr;
    WinPIPixmap canvas_;
    CompositorPixmapContext* context_ = nullptr;
};

TEST_F(RenderBotGLTest, DashedRectangleShowsItsColourInTheGaps) {
    bot_->DrawDashedRect(context_, PixelRect{100, 100, 400, 200}, 0.0f, RenderColour{0.0f, 1.0f, 0.0f, 1.0f});
    Finish();
    // The bottom edge lies on the row at or just below y = 100.
    int32_t green = 0, black = 0;
    for (int32_t y = 99; y <= 100; ++y)
        for (int32_t x = 120; x < 480; ++x) {
            const auto colour = At(x, y);
            green += colour == std::array<int, 3>{0, 255, 0};
            black += colour == std::array<int, 3>{0, 0, 0};
        }
    EXPECT_GT(green, 100);
    EXPECT_GT(black, 100);
    // Away from the outline, the marker clear (half red, half blue) stays.
    EXPECT_EQ(At(300, 200), (std::array<int, 3>{128, 0, 128}));
}

TEST_F(RenderBotGLTest, PixmapsOfEitherRowOrderLandUpright) {
    for (int32_t height : {4, -4}) {
        SCOPED_TRACE(height);
        // The picture's top row red, the others blue, opaque.
        WinPIPixmap source;
        source.Create(4, height, 32, 0);
        for (uint16_t row = 0; row < 4; ++row)
            for (uint16_t column = 0; column < 4; ++column) {
                const bool top = source.IsTopDown() ? row == 0 : row == 3;
                source.SetPixelRGB(row, column, top ? 255 : 0, 0, top ? 0 : 255);
                *source.GetAlphaPointer(row, column) = 255;
            }
        const int32_t x = height > 0 ? 100 : 300;
        const float offset[3] = {0.0f, 0.0f, 0.0f};
        bot_->DrawPixmap(context_, PixelRect{x, 100, 40, 40}, kGlSceneHeight, offset, &source,
                         PixelRect{0, 0, 4, 4});
    }
    Finish();
    // The destination's top edge is 100 below the scene's top: rows 1060 to 1099 from the bottom.
    for (int32_t x : {120, 320}) {
        EXPECT_EQ(At(x, 1095), (std::array<int, 3>{255, 0, 0})) << x;
        EXPECT_EQ(At(x, 1065), (std::array<int, 3>{0, 0, 255})) << x;
    }
}

TEST(RenderBotGLRects, DeviceRectangleCountsUpward) {
    RenderBotGL bot(kRenderBotGL, kRenderBotTypeGL);
    EXPECT_EQ(bot.ToDeviceRect(PixelRect{10, 20, 30, 40}, 480), (PixelRect{10, 420, 30, 40}));
    EXPECT_EQ(bot.ToDeviceRect(PixelRect{10, 20, -30, 40}, 480), (PixelRect{10, 420, 0, 40}));
}

} // namespace
