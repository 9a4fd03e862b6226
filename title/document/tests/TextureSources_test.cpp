// Texture sources: which texture or logo a paint layer gets, the cache key, the stripes of a missing
// picture, the placed, tiled, faded and mirrored picture read through the callback Valdric calls, the
// turned picture's size, the default logo, and the fragment margins and logo box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "title/document/model/References.h"
#include "title/document/rendering/RenderContext.h"
#include "title/document/rendering/TextureSources.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/glyphs/Valdric.h"
#include "title/glyphs/paint/Painter.h"
#include "title/imagecache/Lathen.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

using restrel::LayoutRecord;
using restrel::PainterContext;
using restrel::TextureSource;

// Small enough that the pixel formula stays within a byte: the last column gives 15 · 15 = 225 and
// the last row 7 · 30 = 210. Larger sizes would spill into the next channel and places would no
// longer be told apart.
constexpr int32_t kPictureWidth = 16, kPictureHeight = 8;
constexpr char kPictureName[] = "texture-source-16x8";

// The test picture: every pixel tells its place (B column × 15, G row × 30, R 99, A 255).
uint32_t PicturePixel(int32_t x, int32_t y) {
    // PicturePixel(9, 5) is 135, 150, 99, 255 from the low byte up, that is 0xFF639687. Comparing
    // whole pixels therefore checks column, row, channel order and alpha at once.
    return uint32_t(x * 15) | uint32_t(y * 30) << 8 | 99u << 16 | 0xFFu << 24;
}

int32_t LoadPicture(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                    int32_t height, void*) {
    // Fills the size it is asked for from the top left and does not scale. Rows step by the stride
    // in bytes, which may exceed width · 4, and memcpy writes the pixel without assuming that the
    // byte pointer is aligned.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = PicturePixel(x, y);
            std::memcpy(pixels + y * stride + x * 4, &p, 4);
        }
    return 0;
}

// With the module started, as its callers draw: the default logo is made once a process, and made
// before the start it would stay without its letters for the tests after this one.
class TextureSources : public document_test::StartedModule {
protected:
    static void SetUpTestSuite() {
        static_cast<void>(IMComeback());
        // The registration outlives the fixture, and the suite set-up runs again when the tests
        // are repeated in one process, so the name is checked before it is registered.
        if (!IMImageIsRegistered(kPictureName)) {
            ASSERT_TRUE(IMRegisterImage(kPictureName, &LoadPicture, kPictureWidth, kPictureHeight, nullptr));
        }
    }

    void SetUp() override {
        StartedModule::SetUp();
        // An aspect other than 1 makes a forgotten or doubled correction visible. It is the source
        // of the 13 columns of the turned picture and of the 1.25 in the horizontal margins.
        layout.pSCREENAR = 1.25;
        layout.pXPIXELS = 720;
        layout.pYLINES = 576;
        pass.opacity = 1.0;
    }

    // A texture on the test picture, sized by its own size (its pixel aspect is the screen aspect).
    restrel::TextureRecord* AddTexture(uint32_t id, const char16_t* path = u"texture-source-16x8") {
        restrel::TextureRecord* t = layout.tables.textures.Insert(id);
        t->id = id;
        t->textureOn = 1;
        // Equal aspects cancel, so unturned and at scale 1 one picture pixel covers one
        // destination pixel, and the tests can name the expected pixel by its column and row.
        t->pixelAspect = layout.pSCREENAR;
        t->textureNameRef = restrel::AddFileReference(&layout, path, 2);
        return t;
    }

    PainterContext State() {
        // The state keeps pointers to the fixture's layout and pass, not to locals, so it can be
        // returned. It is built without a style, which matters to the logo test below.
        PainterContext state(&layout, &pass, nullptr, nullptr, restrel::GlyphLineParameters{});
        // This box of 200 × 100 is what later rows rely on: 199 is its last column, and 200 is the
        // extent used for alignment to the box.
        restrel::ComputeFragmentMargins(state, 0, 0, 200, 100);
        return state;
    }

    LayoutRecord layout;
    restrel::GlyphRenderContext pass;
};

uint8_t Byte(uint32_t pixel, int i) {
    return uint8_t(pixel >> (8 * i));
}

TEST_F(TextureSources, WhichEntryGivesASource) {
    AddTexture(7);
    AddTexture(8)->textureOn = 0;
    const uint32_t emptyLogo = restrel::CreateLogo(&layout);
    const uint32_t shownLogo = restrel::CreateLogo(&layout);
    restrel::FindLogo(&layout, shownLogo)->fileReference = restrel::AddFileReference(&layout, u"logo.png", 1);
    restrel::FindLogo(&layout, shownLogo)->alphaScale = 0.5;
    restrel::FindLogo(&layout, shownLogo)->mixToShader = 0.25;
    const uint32_t textureLogo = restrel::CreateLogo(&layout);
    restrel::FindLogo(&layout, textureLogo)->useTexture = 1;
    struct {
        const char* what;
        uint32_t texture, logo;
        bool useLogo;
        const char16_t* name; // null: no source
        bool logoMode;
    } const rows[] = {
        {"nothing", 0, 0, false, nullptr, false},
        {"unknown texture", 99, 0, false, nullptr, false},
        {"texture", 7, 0, false, u"texture-source-16x8", false},
        {"texture switched off", 8, 0, false, nullptr, false},
        {"logo not used", 0, shownLogo, false, nullptr, false},
        {"logo", 0, shownLogo, true, u"logo.png", true},
        {"logo without a path", 0, emptyLogo, true, u"Tobrin Super Default Logo", true},
        {"logo shown as its texture", 0, textureLogo, true, nullptr, false},
        {"logo over a texture", 7, shownLogo, true, u"logo.png", true},
    };
    for (const auto& row : rows) {
        // The logo is asked for first: a used logo wins over texture 7, and one without a path
        // still gives a source under the default name. A logo set to show its texture falls back
        // to the texture id, which is 0 in that row, so nothing comes back.
        const std::unique_ptr<TextureSource> s =
            restrel::CreateTextureSource(layout, row.texture, row.logo, row.useLogo);
        ASSERT_EQ(s != nullptr, row.name != nullptr) << row.what;
        if (!s) continue;
        EXPECT_EQ(s->name, row.name) << row.what;
        EXPECT_EQ(s->logoMode != 0, row.logoMode) << row.what;
        // The remaining checks concern the record filled in for a logo; a plain texture brings its
        // own settings from the table.
        if (!row.logoMode) continue;
        const restrel::TextureRecord& r = s->record;
        EXPECT_EQ(r.scaleXRule + r.scaleYRule + r.alignXRule + r.alignYRule, 8u) << row.what;
        EXPECT_TRUE(r.tileX && r.tileY && r.autoReflect) << row.what;
        EXPECT_EQ(r.compositeRule, 4) << row.what;
        EXPECT_EQ(s->logoAngle, 1) << row.what;
    }
    // Opacity travels in the source's record but the mix in the source itself. 0.5 and 0.25 are
    // exact in binary, so plain equality is enough.
    const std::unique_ptr<TextureSource> logo = restrel::CreateTextureSource(layout, 0, shownLogo, true);
    EXPECT_EQ(logo->record.alphaScale, 0.5);
    EXPECT_EQ(logo->textureMix, 0.25);
}

TEST_F(TextureSources, ImageKeyTable) {
    struct {
        // Rules 0 to 4 give keys 4, 1, 2, 3 and 0, and inverting adds 5, so rule 0 inverted is 9.
        // The rule is unsigned 16-bit, so a file can carry up to 65535, and such a value must not
        // be used as an index.
        uint16_t rule;
        bool invert;
        int32_t key;
    } const rows[] = {{0, false, 4},
                      {1, false, 1},
                      {2, false, 2},
                      {3, false, 3},
                      {4, false, 0},
                      {0, true, 9},
                      {1, true, 6},
                      {2, true, 7},
                      {3, true, 8},
                      {4, true, 5},
                      // From a file: rules past the table count as the new-record rule 4.
                      {5, false, 0},
                      {65535, true, 5}};
    for (const auto& row : rows)
        EXPECT_EQ(restrel::TextureImageKey(row.rule, row.invert), row.key) << row.rule;
}

TEST_F(TextureSources, MissingPictureShowsStripes) {
    struct {
        // Stripes are 20 rows high, red when y / 20 is even and green when it is odd. The last row
        // is -20 seen as unsigned: 4294967276 / 20 = 214748363, odd, so green.
        uint32_t y;
        uint8_t b, g, r, a;
    } const rows[] = {{0, 0, 0, 175, 119},  {19, 0, 0, 175, 119}, {20, 0, 175, 0, 119},
                      {39, 0, 175, 0, 119}, {40, 0, 0, 175, 119}, {0xFFFFFFECu, 0, 175, 0, 119}};
    AddTexture(3, u"no-such-picture");
    PainterContext state = State();
    const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 3, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->layer, nullptr);
    // The callback has to cope with no source at all as well as with a source that has no layer.
    // The cast gives both list elements the same type, without which the list cannot be deduced.
    for (TextureSource* s : {static_cast<TextureSource*>(nullptr), source.get()})
        for (const auto& row : rows) {
            const uint32_t p = restrel::TextureSourcePixel(5, int32_t(row.y), s);
            EXPECT_EQ(Byte(p, 0), row.b) << row.y;
            EXPECT_EQ(Byte(p, 1), row.g) << row.y;
            EXPECT_EQ(Byte(p, 2), row.r) << row.y;
            EXPECT_EQ(Byte(p, 3), row.a) << row.y;
        }
}

TEST_F(TextureSources, PlacedTiledAndFadedPicture) {
    struct {
        const char* what;
        bool tileX;
        // The opacity row adds 1e-9 so that the product with 255 does not fall just under 128 and
        // truncate to 127. Alpha is then 255 · 128 / 256 = 127.5, cut to 127, while a division by
        // 255 would leave 128. The colour bytes stay as they were, not multiplied by alpha.
        double alphaScale;
        int32_t x, y;
        uint32_t expected;
    } const rows[] = {
        {"first pixel", false, 1.0, 0, 0, PicturePixel(0, 0)},
        {"inside", false, 1.0, 9, 5, PicturePixel(9, 5)},
        {"untiled at the width", false, 1.0, kPictureWidth, 5, 0},
        {"tiled at the width", true, 1.0, kPictureWidth + 9, 5, PicturePixel(9, 5)},
        {"tiled two widths on", true, 1.0, 2 * kPictureWidth + 3, 2, PicturePixel(3, 2)},
        {"clamped past the box", true, 1.0, 250, 2, PicturePixel(199 % kPictureWidth, 2)},
        {"opacity 128 halves 255 to 127", false, 128.0 / 255.0 + 1e-9, 9, 5,
         (PicturePixel(9, 5) & 0xFFFFFF) | 127u << 24},
    };
    for (const auto& row : rows) {
        // The same id is used in every round, so the table is emptied at the end of the loop body.
        // The record pointer is not to be used after that.
        restrel::TextureRecord* t = AddTexture(10);
        t->compositeRule = 4; // key 0: the picture as it is
        t->tileX = row.tileX;
        t->alphaScale = row.alphaScale;
        PainterContext state = State();
        const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 10, 0);
        ASSERT_NE(source, nullptr) << row.what;
        ASSERT_NE(source->layer, nullptr) << row.what;
        EXPECT_EQ(source->holding, restrel::TextureHolding::kCachedPicture);
        // The tiled rows reduce by the width: 2 · 16 + 3 = 35 reads column 3. Position 250 is
        // first held to the box's last column, 199, and then reduced to column 7; reducing 250
        // directly would give column 10.
        EXPECT_EQ(restrel::TextureSourcePixel(row.x, row.y, source.get()), row.expected) << row.what;
        layout.tables.textures.entries.clear();
    }
}

TEST_F(TextureSources, ValdricsTextureShaderPaintsThePicture) {
    // The callback and source go to the real classic texture shader, which reads them at its position
    // plus its origin, tiled across.
    restrel::TextureRecord* t = AddTexture(14);
    t->compositeRule = 4;
    t->tileX = 1;
    PainterContext state = State();
    const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 14, 0);
    ASSERT_NE(source, nullptr);
    GRShader shader = GRCreateClassicTexture(3, &restrel::TextureSourcePixel, source.get());
    ASSERT_NE(shader, nullptr);
    glyphs::ShaderContext c;
    c.originX = 20;
    c.originY = 1;
    // Position plus origin is 21 + 20 = 41 across and 3 + 1 = 4 down. Column 41 wraps to 9, so the
    // registers should hold 135, 120, 99 and 255.
    c.x = 5 + kPictureWidth;
    c.y = 3;
    shader->Shade(&c);
    const uint32_t p = PicturePixel((25 + kPictureWidth) % kPictureWidth, 4);
    EXPECT_EQ(c.registers[3].b, float(Byte(p, 0)));
    EXPECT_EQ(c.registers[3].g, float(Byte(p, 1)));
    EXPECT_EQ(c.registers[3].r, float(Byte(p, 2)));
    EXPECT_EQ(c.registers[3].a, 255.0f);
    // The shader was given a bare pointer to the source, so it is released while the source still
    // exists.
    shader->Release();
}

TEST_F(TextureSources, OnlyATurningTextureIsFetchedNarrowerAndSampled) {
    struct {
        // The angle is in degrees. The middle row is not zero but small enough to count as
        // unturned, so a rounding remnant in an angle does not switch the picture to the sampler
        // and the narrower fetch.
        double degrees;
        bool sampled;
        int32_t width;
    } const rows[] = {{0.0, false, kPictureWidth}, {0.0000005, false, kPictureWidth}, {30.0, true, 13}};
    for (const auto& row : rows) {
        AddTexture(11);
        PainterContext state = State();
        state.textureAngle = row.degrees;
        const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 11, 0);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->sampler != nullptr, row.sampled) << row.degrees;
        EXPECT_EQ(source->access.width, row.width) << row.degrees; // ceil(16 / 1.25)
        layout.tables.textures.entries.clear();
    }
}

TEST_F(TextureSources, MirroringFlipsAPrivateCopyOnly) {
    restrel::TextureRecord* t = AddTexture(12);
    t->autoReflect = 1;
    PainterContext state = State();
    // The record allows mirroring and the line asks for it; this test sets both. Column 0 then
    // reads column 15 of the same row.
    state.line.flipX = 1;
    const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 12, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->holding, restrel::TextureHolding::kOwnLayer);
    EXPECT_EQ(restrel::TextureSourcePixel(0, 3, source.get()), PicturePixel(kPictureWidth - 1, 3));
    // The source is given up first, so the layer fetched next comes from the cache by itself. If
    // the flip had been done in the shared layer, its row 3 would now begin with column 15.
    restrel::DestroyTextureSource(source.get());

    IMLayer cached = IMGetScaledImageWithKey(kPictureName, kPictureWidth, kPictureHeight, 0);
    ASSERT_NE(cached, nullptr);
    LayerAccess access;
    // The address and stride are read between begin and end of the access, and the access ends
    // before the image goes back to the cache.
    ASSERT_EQ(PLBeginLayerAccess(&access, cached), 1);
    uint32_t first = 0;
    std::memcpy(&first, access.address + 3 * access.stride, 4);
    EXPECT_EQ(first, PicturePixel(0, 3));
    PLEndLayerAccess(&access);
    IMReturnImage(cached);
}

TEST_F(TextureSources, LogoWithoutACachedPictureFillsItsBoxWithTheDefaultLogo) {
    const uint32_t logo = restrel::CreateLogo(&layout);
    restrel::FindLogo(&layout, logo)->fileReference = restrel::AddFileReference(&layout, u"no-such-logo", 1);
    PainterContext state = State();
    state.logoTextureId = int32_t(logo);
    // Set by hand because this state has no style from which a painter could be found. SetLogoBox
    // has to leave the value alone in that case, or the request for painter 3 below would find no
    // logo.
    state.logoTexturePainter = 3;
    // The fractional size is cut down, not rounded: 40.7 gives 40 columns and 30.2 gives 30 rows.
    restrel::SetLogoBox(state, logo, 10, 20, 40.7, 30.2, 10, 20);
    const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 0, 3);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->holding, restrel::TextureHolding::kOwnLayer);
    EXPECT_EQ(source->access.width, 40);
    EXPECT_EQ(source->access.height, 30);
    // Another painter of the same object does not show the logo.
    EXPECT_EQ(restrel::PrepareTextureSource(state, 0, 2), nullptr);
}

TEST_F(TextureSources, DestroyingGivesEverythingBack) {
    AddTexture(13);
    PainterContext state = State();
    state.textureAngle = 30;
    std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 13, 0);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->sampler, nullptr);
    // This empties the source but does not free it; the object still belongs to the unique_ptr,
    // which is why its fields can be read afterwards. Cleared pointers and kNothing are what let a
    // later call, or the destructor, find nothing left to give back.
    restrel::DestroyTextureSource(source.get());
    EXPECT_EQ(source->sampler, nullptr);
    EXPECT_EQ(source->layer, nullptr);
    EXPECT_EQ(source->holding, restrel::TextureHolding::kNothing);
    EXPECT_EQ(source->access.first.layer, nullptr);
    restrel::DestroyTextureSource(source.get()); // twice changes nothing
}

TEST_F(TextureSources, FragmentMarginsAndLogoBox) {
    restrel::StyleRecord style;
    style.EmbellishmentSizeRule = 1; // sizes and offsets in pixels
    // Appends to the style in call order, and the order counts, since the painter of the logo
    // comes from the first fragment that qualifies.
    auto fragment = [&](uint32_t type, double size, double offset, int32_t annotation, uint8_t painter) {
        restrel::Fragment f;
        f.eFragmentType = type;
        f.size = size;
        f.offset = offset;
        f.annotation = annotation;
        f.painterMix[0] = painter;
        style.fragments.push_back(f);
    };
    fragment(1, 3, 2, 0, 1);      // A: left 2 + 3, right 3, top 3, bottom 3
    fragment(1, 10, 0, 65540, 2); // not in A
    fragment(2, 1, 4, 0, 3);      // B: left 1, right 4 + 1, top 1, bottom 1
    fragment(5, 2, 0, 65540, 4);  // in B: 2 all round
    fragment(4, 50, 0, 65538, 7); // the logo holder, but a placeholder: no margins
    // The lambda has no parameter for this flag, so the line has to follow directly after the
    // fragment it marks. Counted, its size of 50 would swamp the expected margins.
    style.fragments.back().placeHolder = 1;
    fragment(2, 1, 0, 65538, 9);
    PainterContext state(&layout, &pass, nullptr, &style, restrel::GlyphLineParameters{});
    restrel::ComputeFragmentMargins(state, 10, 20, 100, 50);
    // The entries are left, top, change of width and change of height. A moves inward, so the left
    // is +6.25 and the width changes by -10. The aspect 1.25 applies across but not down.
    const double a[4] = {5 * 1.25, 3, -(5 + 3) * 1.25, -(3 + 3)};
    // B moves outward, so the signs are reversed. Fragments are combined by the largest per side,
    // not added: left is max(1, 2) = 2 and right max(5, 2) = 5, giving -2.5 and 8.75. A sum would
    // have made them 3 and 7.
    const double b[4] = {-2 * 1.25, -2, (2 + 5) * 1.25, 2 + 2};
    const double box[4] = {10, 20, 110, 70};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(state.marginsA[i], a[i]) << i;
        EXPECT_DOUBLE_EQ(state.marginsB[i], b[i]) << i;
        EXPECT_DOUBLE_EQ(state.box[i], box[i]) << i;
    }
    restrel::SetLogoBox(state, 5, 1, 2, 30, 40, 1, 2);
    // The first fragment with annotation 65538 supplies the painter, even though it is a
    // placeholder without margins; the later one with painter 9 is passed over. The layout holds
    // no logo 5, so the id is stored without needing a record.
    EXPECT_EQ(state.logoTexturePainter, 7);
    EXPECT_EQ(state.logoTextureId, 5);
    // The box is kept as edges, not sizes: 1 + 30 = 31 and 2 + 40 = 42.
    EXPECT_DOUBLE_EQ(state.logoBox[2], 31);
    EXPECT_DOUBLE_EQ(state.logoBox[3], 42);
}

} // namespace

namespace {

TEST_F(TextureSources, BrokenFileValuesGiveNoPictureOrAPlainFill) {
    struct {
        const char* what;
        double scaleX, pixelAspect, alphaScale;
        int32_t delta;
        bool picture;
    } const rows[] = {
        {"huge scale", 1e300, 1.25, 1, 0, false},
        {"scale 0", 0, 1.25, 1, 0, false},
        {"negative scale", -3, 1.25, 1, 0, false},
        {"undefined scale", std::nan(""), 1.25, 1, 0, false},
        {"pixel aspect 0", 1, 0, 1, 0, false},
        {"size past the limit", 2000, 1.25, 1, 0, false},
        {"huge delta, tiled", 1, 1.25, 1, INT32_MIN, true},
        {"opacity far above 1", 1, 1.25, 1e9, 0, true},
        {"negative opacity", 1, 1.25, -4, 0, true},
    };
    for (const auto& row : rows) {
        restrel::TextureRecord* t = AddTexture(20);
        t->scaleX = row.scaleX;
        t->pixelAspect = row.pixelAspect;
        t->alphaScale = row.alphaScale;
        t->textureXDelta = row.delta;
        t->tileX = 1;
        t->compositeRule = 4;
        PainterContext state = State();
        const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 20, 0);
        // A record that cannot be drawn still gives a source, just one without a layer, so the
        // callback shows the stripes.
        ASSERT_NE(source, nullptr) << row.what;
        EXPECT_EQ(source->layer != nullptr, row.picture) << row.what;
        // The factor is held to 0 to 255 whatever the file says: 1e9 may not pass the upper end,
        // nor -4 the lower.
        EXPECT_GE(source->opacity, 0) << row.what;
        EXPECT_LE(source->opacity, 255) << row.what;
        // No value is compared here; the reads have to come back for every row, with or without a
        // layer, and also for position 1000, far past the box of 200.
        for (int32_t x : {0, 5, 199, 1000})
            static_cast<void>(restrel::TextureSourcePixel(x, 3, source.get()));
        if (row.picture && row.delta == INT32_MIN) {
            // The difference is taken in 64 bits because 5 + 2^31 = 2147483653 does not fit an
            // int32_t. As 2^31 is a multiple of 16, the expected column is 5.
            EXPECT_EQ(restrel::TextureSourcePixel(5, 3, source.get()),
                      PicturePixel(int32_t((5 - int64_t(INT32_MIN)) % kPictureWidth), 3));
        }
        layout.tables.textures.entries.clear();
    }
}

} // namespace

namespace {

TEST_F(TextureSources, TiledReadingMatchesThePlainRemainderForAnyDelta) {
    // A fixed seed, so a failing round comes back on the next run. Fifty rounds of twenty reads
    // spread over the nine pairs of alignment rule and sub-rule.
    std::mt19937 random(201);
    for (int round = 0; round < 50; ++round) {
        restrel::TextureRecord* t = AddTexture(30);
        t->compositeRule = 4;
        t->tileX = t->tileY = 1;
        // The 32-bit draw is taken over as signed, so about half the deltas are negative and many
        // are close to the ends of the range.
        t->textureXDelta = int32_t(random());
        t->textureYDelta = int32_t(random());
        t->alignXRule = random() % 3;
        t->alignXSubRule = random() % 3;
        PainterContext state = State();
        const std::unique_ptr<TextureSource> source = restrel::PrepareTextureSource(state, 30, 0);
        ASSERT_NE(source, nullptr);
        for (int k = 0; k < 20; ++k) {
            // Both stay inside the 200 × 100 box, so the clamp at its edge does not come into play
            // and the plain rule holds unaltered.
            const int64_t x = random() % 200, y = random() % 100;
            // The column by the plain rule: position - delta, less the area origin 0 under rules 1 and 2,
            // plus the sub-rule's share of (size - extent), the extent the frame's 720 under rule 0 and
            // the box's 200 else, reduced modulo the width.
            const int64_t extent = t->alignXRule == 0 ? 720 : 200;
            int64_t c = x - t->textureXDelta;
            // With extent 200 this adds -92, which is 4 modulo 16, and the next sub-rule adds
            // -184, which is 8. With 720 the shifts are -352 and -704, both multiples of 16, so
            // the column stays where the delta put it.
            if (t->alignXSubRule == 1) c += (kPictureWidth - extent) / 2;
            if (t->alignXSubRule == 2) c += kPictureWidth - extent;
            c = ((c % kPictureWidth) + kPictureWidth) % kPictureWidth;
            // The vertical alignment rules keep their new-record values, so rows depend on the
            // delta alone, modulo 8.
            const int64_t r = (((y - t->textureYDelta) % kPictureHeight) + kPictureHeight) % kPictureHeight;
            ASSERT_EQ(restrel::TextureSourcePixel(int32_t(x), int32_t(y), source.get()),
                      PicturePixel(int32_t(c), int32_t(r)))
                << "delta " << t->textureXDelta << ", rules " << t->alignXRule << "/" << t->alignXSubRule
                << " at " << x;
        }
        layout.tables.textures.entries.clear();
    }
}

} // namespace
