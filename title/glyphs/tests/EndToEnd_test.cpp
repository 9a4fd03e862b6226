// Titles end to end through the deliverable as its caller drives it: "Hamburgefonstiv" in DejaVu Sans
// (outlines from the font engine) with a face and an outline band in flat colours. Over-mode pixels
// are judged against ImageMagick laying the same characters, rendered in replace mode onto a
// transparent surface, over the background; plans made behind in reverse order paint as the plain
// order does, in both modes and with two layer keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "title/glyphs/Valdric.h"
#include "title/glyphs/tests/DejaVuOutlines.h"
#include "title/glyphs/tests/GlyphFixtures.h"
#include "title/glyphs/tests/LoadedValdric.h"
#include "title/layers/common/tests/ImageMagickOver.h"

namespace {

using namespace glyphs_test;

constexpr char kText[] = "Hamburgefonstiv";
constexpr int32_t kTitleWide = 15 * 26 + 40, kTitleHigh = 80;

// The exports a title needs, by ordinal.
struct Exports {
    explicit Exports(const LoadedValdric& v)
        : create(v.Get<GRSurface (*)(const GRSurfaceRecord*)>(1)), close(v.Get<void (*)(GRSurface)>(2)),
          setFace(v.Get<void (*)(GRSurface, GRFaceRecord*)>(4)),
          setFragment(v.Get<void (*)(GRSurface, const uint8_t*, int32_t, double, double, double)>(5)),
          finish(v.Get<int32_t (*)(GRSurface, int32_t, int32_t, int32_t, int32_t)>(6)),
          newCharacter(v.Get<void (*)(GRSurface, void*, uint32_t, int32_t, GROutlineCallback, int32_t)>(7)),
          setColor(v.Get<void (*)(GRSurface, int32_t, uint32_t)>(11)), initialize(v.Get<uint8_t (*)()>(150)),
          terminate(v.Get<uint8_t (*)()>(151)) {}
    GRSurface (*create)(const GRSurfaceRecord*);
    void (*close)(GRSurface);
    void (*setFace)(GRSurface, GRFaceRecord*);
    void (*setFragment)(GRSurface, const uint8_t*, int32_t, double, double, double);
    int32_t (*finish)(GRSurface, int32_t, int32_t, int32_t, int32_t);
    void (*newCharacter)(GRSurface, void*, uint32_t, int32_t, GROutlineCallback, int32_t);
    void (*setColor)(GRSurface, int32_t, uint32_t);
    uint8_t (*initialize)();
    uint8_t (*terminate)();
};

struct TitleOptions {
    int32_t mode = 0;
    bool reverseBehind = false; // characters from last to first, each finished behind
    bool twoKeys = false;       // odd characters on layer key 1
    bool swapKeys = false;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/corvane-valdric-title-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
        ASSERT_TRUE(fonts_.Open());
    }
    void TearDown() override {
        fonts_.Close();
        std::filesystem::remove_all(root_);
    }

    // Paints the title into pixels (rows top first), each character 26 pixels after the last, the
    // baseline 60 rows down. The font engine's outlines grow downwards and the rasteriser turns them
    // over: the caller hands the surface over bottom row first (a negative row stride), as a
    // bottom-up picture, with the origin counted from the bottom.
    void Title(const Exports& gr, std::vector<uint32_t>& pixels, const TitleOptions& o) {
        const GRSurfaceRecord record{pixels.data() + size_t(kTitleHigh - 1) * kTitleWide, kTitleWide,
                                     kTitleHigh, -4 * kTitleWide, 1.0};
        GRSurface surface = gr.create(&record);
        ASSERT_NE(surface, nullptr);
        const int32_t n = int32_t(sizeof kText - 1);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = o.reverseBehind ? n - 1 - k : k;
            gr.newCharacter(surface, &fonts_, 0, 2048, &DejaVuOutlines::Outline, kText[i]);
            GRFaceRecord face;
            face.size = 48.0; // 2048 units over 48 pixels
            face.verticalScale = face.horizontalScale = 1.0;
            face.originX = 20.0 + 26.0 * i + 0.3;
            face.originY = kTitleHigh - 60.0;
            gr.setFace(surface, &face);
            const uint8_t outline[16] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
            const uint8_t fill[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
            gr.setFragment(surface, outline, 2, 1.5, 0.0, 0.0);
            gr.setFragment(surface, fill, 0, 0.0, 0.0, 0.0);
            gr.setColor(surface, 2, 0xE0F0C020u + uint32_t(i) * 0x000A0000u);
            gr.setColor(surface, 3, 0xC0203080u);
            const bool odd = (i % 2) == 1;
            const int32_t key = o.twoKeys ? ((odd != o.swapKeys) ? 1 : 0) : 0;
            EXPECT_GT(gr.finish(surface, o.mode, o.reverseBehind ? 1 : 0, key, 0), 0) << kText[i];
        }
        gr.close(surface);
    }

    DejaVuOutlines fonts_;
    std::string root_;
};

// A background with alpha and colour varying across the surface.
std::vector<uint32_t> Background() {
    std::vector<uint32_t> b(size_t(kTitleWide) * kTitleHigh);
    for (int32_t y = 0; y < kTitleHigh; ++y)
        for (int32_t x = 0; x < kTitleWide; ++x)
            b[size_t(y * kTitleWide + x)] =
                Bgra(uint32_t(x % 256), uint32_t(3 * y), 90, y < 20 ? 0u : uint32_t(120 + (x * 7) % 136));
    return b;
}

TEST_F(EndToEnd, OverModeMatchesImageMagickOverTheBackground) {
    LoadedValdric valdric(root_);
    ASSERT_NE(valdric.Module(), nullptr);
    const Exports gr(valdric);
    ASSERT_EQ(gr.initialize(), 1);
    std::vector<uint32_t> over = Background();
    Title(gr, over, {});
    std::vector<uint32_t> layer(over.size(), 0);
    Title(gr, layer, {1, false, false, false});
    EXPECT_EQ(gr.terminate(), 1);
    // In pieces of 30 rows: ImageMagick's policy limits the width of the one-row images it is given.
    const std::vector<uint32_t> background = Background();
    std::vector<uint32_t> judged;
    const size_t piece = size_t(30 * kTitleWide);
    for (size_t at = 0; at < layer.size(); at += piece) {
        const size_t end = std::min(layer.size(), at + piece);
        const std::vector<uint32_t> part = ImageMagickOver(
            {layer.begin() + ptrdiff_t(at), layer.begin() + ptrdiff_t(end)},
            {background.begin() + ptrdiff_t(at), background.begin() + ptrdiff_t(end)}, "valdric_title");
        judged.insert(judged.end(), part.begin(), part.end());
    }
    ASSERT_EQ(judged.size(), over.size());
    double worst = 0.0;
    int32_t inked = 0;
    for (size_t i = 0; i < over.size(); ++i) {
        worst = std::max(worst, PremultipliedDistance(over[i], judged[i]));
        inked += (layer[i] >> 24) != 0 ? 1 : 0;
    }
    EXPECT_LE(worst, 2.0);
    // Fifteen glyphs of about a quarter of their 26 x 48 cells each.
    EXPECT_GT(inked, 15 * 200);
    EXPECT_LT(inked, 15 * 26 * 48);
    // Upright: the bar of the 'H' (its first character) is at the cap height's middle, its stems reach
    // from the baseline up to about 35 pixels above it.
    int32_t top = kTitleHigh, bottom = 0;
    for (int32_t y = 0; y < kTitleHigh; ++y)
        for (int32_t x = 20; x < 46; ++x)
            if ((layer[size_t(y * kTitleWide + x)] >> 24) != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(bottom, 61, 2) << "the baseline";
    EXPECT_NEAR(top, 60 - 35, 3) << "the cap height";
}

TEST_F(EndToEnd, BehindInReverseOrderPaintsAsThePlainOrder) {
    LoadedValdric valdric(root_);
    ASSERT_NE(valdric.Module(), nullptr);
    const Exports gr(valdric);
    ASSERT_EQ(gr.initialize(), 1);
    for (int32_t mode : {0, 1}) {
        std::vector<uint32_t> plain = Background(), behind = Background(), swapped = Background();
        Title(gr, plain, {mode, false, true, false});
        Title(gr, behind, {mode, true, true, false});
        Title(gr, swapped, {mode, false, true, true});
        EXPECT_EQ(plain, behind) << mode;
        EXPECT_NE(plain, swapped) << "the layer keys decide which neighbour is on top, mode " << mode;
    }
    EXPECT_EQ(gr.terminate(), 1);
}

} // namespace
