// Glyph cache keys of graphics shared, counted and purged from Valdric's caches through the recording
// table; logo image numbers and the drawing information of logos.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "title/document/model/References.h"
#include "title/document/rendering/GlyphKeys.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/rendering/RenderContext.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/GlyphRecorder.h"
#include "title/imagecache/Lathen.h"

namespace {

using document_test::Hex;
using document_test::RecordingGlyphCalls;
using restrel::GE_RECORD;
using restrel::GlyphRenderContext;
using Calls = std::vector<std::string>;

GE_RECORD Graphic(uint32_t primitive, double width, double height) {
    GE_RECORD g;
    g.primitive = primitive;
    g.size = {width, height};
    return g;
}

TEST(GlyphKeys, EqualGraphicsShareOneOwnerKey) {
    RecordingGlyphCalls recorder;
    GE_RECORD a = Graphic(1, 31.25, 17.5);
    a.fillets[2] = 4.0;
    GE_RECORD b = Graphic(1, 31.25, 17.5);
    b.fillets[2] = 4.0;
    // Position, rotation and style are applied by the face and the painters, not by the key.
    b.cursor = {400, 90};
    b.rotation = 30.0;
    b.style = 4200;
    b.id = 77;
    GlyphRenderContext pass;
    const restrel::TakenGlyphKey first = restrel::TakeGlyphCacheKey(pass, a);
    const restrel::TakenGlyphKey second = restrel::TakeGlyphCacheKey(pass, b);
    EXPECT_EQ(first.ownerKey, second.ownerKey);
    EXPECT_EQ(first.ownerKey % 256, 1u);
    EXPECT_NE(first.ownerKey / 256, 0u);
    EXPECT_EQ(first.flags, 0x4005u);
    uint32_t uses = 0, owner = 0;
    ASSERT_TRUE(restrel::FindGlyphCacheKey(restrel::MakeGlyphCacheKey(a), uses, owner));
    EXPECT_EQ(uses, 2u);
    EXPECT_EQ(pass.cacheKeys.size(), 2u);
    // Sizes count in sixteenths of a pixel: a sixty-fourth more is the same key, a sixteenth more is not.
    GE_RECORD near = Graphic(1, 31.25 + 1.0 / 64, 17.5);
    near.fillets[2] = 4.0;
    EXPECT_TRUE(restrel::MakeGlyphCacheKey(near) == restrel::MakeGlyphCacheKey(a));
    GE_RECORD c = Graphic(1, 31.25 + 1.0 / 16, 17.5);
    c.fillets[2] = 4.0;
    EXPECT_NE(restrel::TakeGlyphCacheKey(pass, c).ownerKey, first.ownerKey);
    pass.EndOfPass();
    // Nothing is purged while the table is small.
    EXPECT_EQ(recorder.Take(), Calls{});
    ASSERT_TRUE(restrel::FindGlyphCacheKey(restrel::MakeGlyphCacheKey(a), uses, owner));
    EXPECT_EQ(uses, 0u);
}

TEST(GlyphKeys, FlagsByPrimitiveAndWind) {
    struct Case {
        uint32_t primitive;
        uint8_t wind;
        uint32_t flags;
    };
    const std::vector<Case> cases = {{1, 0, 0x4005},  {12, 1, 0x4005}, {16, 0, 0x5005}, {16, 1, 0x5005},
                                     {17, 3, 0x5005}, {18, 0, 0x5005}, {18, 1, 0x6005}};
    for (const Case& c : cases) {
        GE_RECORD g = Graphic(c.primitive, 3.5, 4.5);
        g.windBeziers = c.wind;
        g.id = 900;
        GlyphRenderContext pass;
        const restrel::TakenGlyphKey key = restrel::TakeGlyphCacheKey(pass, g);
        EXPECT_EQ(key.flags, c.flags) << c.primitive << " wind " << int(c.wind);
        EXPECT_EQ(key.ownerKey % 256, c.primitive);
    }
}

TEST(GlyphKeys, PathsKeyByIdAndArePurgedWhenThePassEnds) {
    RecordingGlyphCalls recorder;
    GE_RECORD first = Graphic(17, 40, 40);
    first.id = 11;
    GE_RECORD second = Graphic(17, 40, 40);
    second.id = 12;
    restrel::TakenGlyphKey a, b;
    {
        GlyphRenderContext pass;
        a = restrel::TakeGlyphCacheKey(pass, first);
        b = restrel::TakeGlyphCacheKey(pass, second);
        EXPECT_NE(a.ownerKey, b.ownerKey);
    }
    EXPECT_EQ(recorder.Take(), (Calls{"purgeCharacters " + Hex(a.flags) + " " + std::to_string(a.ownerKey),
                                      "purgeCharacters " + Hex(b.flags) + " " + std::to_string(b.ownerKey)}));
    uint32_t uses, owner;
    EXPECT_FALSE(restrel::FindGlyphCacheKey(restrel::MakeGlyphCacheKey(first), uses, owner));
    // A purged key is gone: purging it again is refused; its id is given out again.
    EXPECT_FALSE(restrel::PurgeGlyphCacheKey(restrel::MakeGlyphCacheKey(first)));
    GlyphRenderContext pass;
    EXPECT_EQ(restrel::TakeGlyphCacheKey(pass, first).ownerKey / 256, std::min(a.ownerKey, b.ownerKey) / 256);
    // A key in use is not purged.
    EXPECT_TRUE(restrel::PurgeGlyphCacheKey(restrel::MakeGlyphCacheKey(first)));
    EXPECT_TRUE(restrel::FindGlyphCacheKey(restrel::MakeGlyphCacheKey(first), uses, owner));
    EXPECT_EQ(recorder.Take(), Calls{});
}

TEST(GlyphKeys, UnusedKeysWaitUntilTheTableHoldsMoreThanAHundred) {
    RecordingGlyphCalls recorder;
    const GE_RECORD kept = Graphic(2, 7.25, 3.0);
    restrel::TakenGlyphKey keptKey;
    {
        GlyphRenderContext pass;
        keptKey = restrel::TakeGlyphCacheKey(pass, kept);
    }
    EXPECT_EQ(recorder.Take(), Calls{});
    // Every key in the table is unused now, each on the released list, oldest first. A pass of 101 new
    // keys takes the table past 100: at its end the released keys go, oldest first (the kept one among
    // them), until 100 are left.
    const size_t before = restrel::GlyphCacheKeyCount();
    std::vector<GE_RECORD> graphics;
    for (size_t i = 0; i < 101; ++i) graphics.push_back(Graphic(2, 1000.0 + double(i), 5.0));
    {
        GlyphRenderContext pass;
        for (const GE_RECORD& g : graphics) restrel::TakeGlyphCacheKey(pass, g);
        EXPECT_EQ(restrel::GlyphCacheKeyCount(), before + 101);
        EXPECT_EQ(recorder.Take(), Calls{});
    }
    const Calls calls = recorder.Take();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_NE(
        std::find(calls.begin(), calls.end(), "purgeCharacters 00004005 " + std::to_string(keptKey.ownerKey)),
        calls.end());
    EXPECT_EQ(restrel::GlyphCacheKeyCount(), 100u);
    uint32_t uses, owner;
    EXPECT_FALSE(restrel::FindGlyphCacheKey(restrel::MakeGlyphCacheKey(kept), uses, owner));
    // The first of the pass's keys went last; the second stays.
    EXPECT_FALSE(restrel::FindGlyphCacheKey(restrel::MakeGlyphCacheKey(graphics[0]), uses, owner));
    EXPECT_TRUE(restrel::FindGlyphCacheKey(restrel::MakeGlyphCacheKey(graphics[1]), uses, owner));
    // The table is the process's: its keys go, so that the tests after this one find it small.
    for (const GE_RECORD& g : graphics) restrel::PurgeGlyphCacheKey(restrel::MakeGlyphCacheKey(g));
}

TEST(LogoImages, ImageKeysByNameAndFlips) {
    const uint32_t plain = restrel::LogoImageKey(u"C:/logos/a.png", false, false);
    const uint32_t both = restrel::LogoImageKey(u"C:/logos/a.png", true, true);
    EXPECT_NE(plain, 0u);
    EXPECT_NE(both, plain);
    EXPECT_EQ(both, restrel::LogoImageKey(u"C:/logos/a.pngflipXflipY", false, false));
    EXPECT_EQ(restrel::LogoImageKey(u"C:/logos/a.png", true, false),
              restrel::LogoImageKey(u"C:/logos/a.pngflipX", false, false));
    EXPECT_EQ(plain, restrel::LogoImageKey(u"C:/logos/a.png", false, false));
}

int32_t WhitePixels(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                    int32_t height, void*) {
    for (int32_t y = 0; y < height; ++y) std::memset(pixels + y * stride, 0xFF, size_t(width) * 4);
    return 0;
}

class LogoInformation : public document_test::StartedModule {};

TEST_F(LogoInformation, SizesNamesAndAspects) {
    static_cast<void>(IMComeback());
    ASSERT_TRUE(IMRegisterImage("title-logo-200x50", &WhitePixels, 200, 50, nullptr));
    LDLayout layout = NewLayout();
    layout->pSCREENAR = 1.2;
    const uint32_t sized = restrel::CreateLogo(layout), unsized = restrel::CreateLogo(layout),
                   bare = restrel::CreateLogo(layout);
    restrel::FindLogo(layout, sized)->fileReference =
        restrel::AddFileReference(layout, u"title-logo-200x50", 1);
    restrel::FindLogo(layout, sized)->pixelAspect = 0.9;
    restrel::FindLogo(layout, unsized)->fileReference = restrel::AddFileReference(layout, u"no-such-logo", 1);
    restrel::FindLogo(layout, unsized)->pixelAspect = 1.0;

    const restrel::LogoSizeRecord record = restrel::LogoSizeForGraphic(*layout, sized);
    EXPECT_EQ(record.kind, 3);
    EXPECT_EQ(record.width, 267); // floor(1.2 / 0.9 × 200 + 0.5)
    EXPECT_EQ(record.height, 50);
    const restrel::LogoDrawingInfo info = restrel::LogoDrawingInformation(*layout, sized);
    EXPECT_EQ(info.name, u"title-logo-200x50");
    EXPECT_EQ(info.size, (restrel::LogoSize{200, 50}));
    // No image size: 600 x 600, the width corrected by the aspects when asked.
    EXPECT_EQ(restrel::LogoDrawingInformation(*layout, unsized).size, (restrel::LogoSize{600, 600}));
    EXPECT_EQ(restrel::LogoSizeForGraphic(*layout, unsized).width, 720);
    // No image name: the built-in one.
    EXPECT_EQ(restrel::LogoDrawingInformation(*layout, bare).name, u"Tobrin Super Default Logo");
    EXPECT_EQ(restrel::LogoPixelAspect(*layout, sized), 0.9);
    EXPECT_EQ(restrel::LogoPixelAspect(*layout, 999), 1.2);
}

} // namespace
