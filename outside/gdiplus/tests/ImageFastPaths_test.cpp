// Tests of image drawing's fast paths (same-size copies and conversions, axis-aligned smooth
// scaling): the same bytes as the general resampler on random pictures, translucent pixels laid
// over the target by the source-over rule, and a video frame scaled as ffmpeg scales it.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Raster.h"

#include "dvd/platform/base/system/tests/OutsideTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace gdiplus {
namespace {

// A picture over memory of the test's own, so that its bytes can be compared whole.
struct OwnedPicture {
    std::vector<uint8_t> bytes;
    std::unique_ptr<Bitmap> bitmap;

    OwnedPicture(int32_t width, int32_t height, PixelFormat format, std::mt19937& random,
                 bool flipped = false) {
        const int32_t stride = detail::PaddedRowBytes(width, format);
        bytes.resize(size_t(stride) * size_t(height));
        for (uint8_t& b : bytes) b = uint8_t(random());
        if (format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB) {
            // Mostly opaque, with runs of clear and translucent pixels.
            for (size_t i = 3; i < bytes.size(); i += 4) {
                const uint32_t pick = random() % 8;
                bytes[i] = pick < 5 ? 255 : pick == 5 ? 0 : uint8_t(1 + random() % 254);
                if (format == PixelFormat32bppPARGB)
                    for (size_t c = i - 3; c < i; ++c) bytes[c] = std::min(bytes[c], bytes[i]);
            }
        }
        uint8_t* row0 = flipped ? bytes.data() + size_t(stride) * size_t(height - 1) : bytes.data();
        bitmap = Bitmap::FromScan0(width, height, flipped ? -stride : stride, format, row0);
    }
};

// Draws source rectangle `from` onto the corners, with the fast paths on or off.
std::vector<uint8_t> DrawOnto(const OwnedPicture& target, Bitmap* source, const Point corners[3],
                              const Rect& from, InterpolationMode mode, bool fast) {
    std::vector<uint8_t> bytes = target.bytes;
    const detail::RasterView view = target.bitmap->View();
    auto bitmap = Bitmap::FromScan0(view.width, view.height, view.stride, view.format,
                                    bytes.data() + (view.scan0 - target.bytes.data()));
    auto graphics = Graphics::FromImage(bitmap.get());
    graphics->SetInterpolationMode(mode);
    detail::SetDrawFastPaths(fast);
    const Status status =
        graphics->DrawImage(source, corners, 3, from.X, from.Y, from.Width, from.Height, UnitPixel);
    detail::SetDrawFastPaths(true);
    EXPECT_EQ(status, Ok);
    return bytes;
}

const char* FormatName(PixelFormat format) {
    switch (format) {
    case PixelFormat16bppRGB565:
        return "565";
    case PixelFormat24bppRGB:
        return "24";
    case PixelFormat32bppRGB:
        return "32 RGB";
    case PixelFormat32bppARGB:
        return "32 ARGB";
    case PixelFormat32bppPARGB:
        return "32 PARGB";
    default:
        return "other";
    }
}

TEST(ImageFastPathTest, FastPathsGiveTheGeneralPathsBytes) {
    const PixelFormat sources[] = {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB,
                                   PixelFormat16bppRGB565};
    const PixelFormat targets[] = {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB,
                                   PixelFormat32bppPARGB};
    struct Shape {
        const char* name;
        int32_t width, height; // of the source
        int32_t scale;         // target size over source size
        bool flip;
    };
    const Shape shapes[] = {
        {"one pixel", 1, 1, 1, false},         {"odd", 7, 5, 1, false},
        {"odd upside down", 7, 5, 1, true},    {"large", 301, 7, 1, false},
        {"one pixel doubled", 1, 1, 2, false}, {"odd doubled", 7, 5, 2, true},
        {"large doubled", 131, 5, 2, false},   {"odd tripled", 5, 3, 3, false},
    };
    const InterpolationMode modes[] = {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                       InterpolationModeBicubic, InterpolationModeHighQualityBicubic};
    std::mt19937 random(12345);
    for (const Shape& shape : shapes)
        for (PixelFormat from : sources)
            for (PixelFormat to : targets) {
                SCOPED_TRACE(::testing::Message()
                             << shape.name << ", " << FormatName(from) << " to " << FormatName(to));
                OwnedPicture source(shape.width, shape.height, from, random, shape.flip);
                const int32_t w = shape.width * shape.scale, h = shape.height * shape.scale;
                // A target one pixel wider and higher than the drawing, drawn at (1, 1): the first
                // row and column stay as they were, and the last row and column fall off.
                OwnedPicture target(w + 1, h + 1, to, random);
                const Point upright[3] = {{1, 1}, {1 + w, 1}, {1, 1 + h}};
                const Point upsideDown[3] = {{1, 1 + h}, {1 + w, 1 + h}, {1, 1}};
                const Rect whole{0, 0, shape.width, shape.height};
                for (InterpolationMode mode : modes) {
                    // Smooth scaling is checked within a step below.
                    if (shape.scale > 1 && mode != InterpolationModeNearestNeighbor) continue;
                    SCOPED_TRACE(::testing::Message() << "mode " << mode);
                    const Point* corners = shape.flip ? upsideDown : upright;
                    EXPECT_EQ(DrawOnto(target, source.bitmap.get(), corners, whole, mode, true),
                              DrawOnto(target, source.bitmap.get(), corners, whole, mode, false));
                }
                // A source rectangle partly off the picture.
                const Rect partly{-1, 1, shape.width, shape.height};
                const InterpolationMode mode =
                    shape.scale > 1 ? InterpolationModeNearestNeighbor : InterpolationModeBilinear;
                EXPECT_EQ(DrawOnto(target, source.bitmap.get(), upright, partly, mode, true),
                          DrawOnto(target, source.bitmap.get(), upright, partly, mode, false));
            }
}

TEST(ImageFastPathTest, TurnedSmoothDrawsGiveTheGeneralPathsBytes) {
    // A 7 x 5 picture turned a quarter clockwise at twice its size: the floating-point separable
    // path, which sums exactly as the general one.
    std::mt19937 random(99);
    for (PixelFormat from : {PixelFormat24bppRGB, PixelFormat32bppARGB}) {
        SCOPED_TRACE(FormatName(from));
        OwnedPicture source(7, 5, from, random);
        OwnedPicture target(12, 16, PixelFormat32bppARGB, random);
        const Point turned[3] = {{11, 1}, {11, 15}, {1, 1}};
        for (InterpolationMode mode :
             {InterpolationModeBilinear, InterpolationModeBicubic, InterpolationModeHighQualityBilinear}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode);
            EXPECT_EQ(DrawOnto(target, source.bitmap.get(), turned, Rect{0, 0, 7, 5}, mode, true),
                      DrawOnto(target, source.bitmap.get(), turned, Rect{0, 0, 7, 5}, mode, false));
        }
    }
}

TEST(ImageFastPathTest, SmoothScalingStaysWithinAStepOfTheGeneralPath) {
    // Fixed-point sums may land one step away where the exact value lies near a half. Drawn onto
    // a clear target the drawing keeps the resampled colour (over black for RGB), which is compared
    // premultiplied (translucent channels are divided by alpha, which would magnify a step).
    const PixelFormat sources[] = {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB};
    struct Shape {
        const char* name;
        int32_t width, height;             // of the source
        int32_t targetWidth, targetHeight; // of the drawing
        bool flip;
    };
    const Shape shapes[] = {
        {"one pixel doubled", 1, 1, 2, 2, false},     {"odd doubled", 7, 5, 14, 10, true},
        {"large doubled", 131, 5, 262, 10, false},    {"odd tripled", 5, 3, 15, 9, false},
        {"reduced to two thirds", 9, 6, 6, 4, false}, {"odd stretch", 3, 7, 11, 8, true},
    };
    const InterpolationMode modes[] = {InterpolationModeBilinear, InterpolationModeBicubic,
                                       InterpolationModeHighQualityBicubic, InterpolationModeDefault};
    std::mt19937 random(777);
    int64_t steps = 0, pixels = 0;
    for (const Shape& shape : shapes)
        for (PixelFormat from : sources) {
            SCOPED_TRACE(::testing::Message() << shape.name << ", " << FormatName(from));
            OwnedPicture source(shape.width, shape.height, from, random);
            const int32_t w = shape.targetWidth, h = shape.targetHeight;
            // The flipped shapes draw into 32-bit RGB (cleared to black) instead.
            OwnedPicture target(w + 1, h + 1, shape.flip ? PixelFormat32bppRGB : PixelFormat32bppARGB,
                                random);
            std::fill(target.bytes.begin(), target.bytes.end(), uint8_t(0));
            const Point upright[3] = {{1, 1}, {1 + w, 1}, {1, 1 + h}};
            const Point upsideDown[3] = {{1, 1 + h}, {1 + w, 1 + h}, {1, 1}};
            for (InterpolationMode mode : modes)
                for (const Rect& from :
                     {Rect{0, 0, shape.width, shape.height}, Rect{-1, 1, shape.width, shape.height}}) {
                    SCOPED_TRACE(::testing::Message() << "mode " << mode << ", from x " << from.X);
                    const Point* corners = shape.flip ? upsideDown : upright;
                    const std::vector<uint8_t> fast =
                        DrawOnto(target, source.bitmap.get(), corners, from, mode, true);
                    const std::vector<uint8_t> general =
                        DrawOnto(target, source.bitmap.get(), corners, from, mode, false);
                    ASSERT_EQ(fast.size(), general.size());
                    for (size_t i = 0; i < fast.size(); i += 4) {
                        ARGB a, b;
                        std::memcpy(&a, &fast[i], 4);
                        std::memcpy(&b, &general[i], 4);
                        a = detail::Premultiply(a);
                        b = detail::Premultiply(b);
                        ++pixels;
                        for (int shift = 0; shift < 32; shift += 8) {
                            const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
                            EXPECT_LE(std::abs(d), 1) << "pixel " << i / 4;
                            steps += d != 0;
                        }
                    }
                }
        }
    // Off-by-one channels are the exception, not the rule.
    EXPECT_LT(steps * 20, pixels);
}

TEST(ImageFastPathTest, WideAndNarrowVectorsGiveTheSameBytes) {
    // The fixed-point resampler's 256-bit and 128-bit forms add the same products: windows of one to
    // eight taps across and down, windows clamped at the picture's edges, pictures narrower than a
    // window, and a source rectangle partly off the picture.
    struct Shape {
        const char* name;
        int32_t width, height, targetWidth, targetHeight;
        InterpolationMode mode;
    };
    const Shape shapes[] = {
        {"bilinear enlarged", 13, 9, 31, 20, InterpolationModeBilinear},
        {"bicubic doubled", 17, 6, 34, 12, InterpolationModeBicubic},
        {"high-quality reduction as the transcode's", 160, 90, 90, 60, InterpolationModeHighQualityBicubic},
        {"high-quality bilinear to a third", 61, 31, 20, 10, InterpolationModeHighQualityBilinear},
        {"narrower than a window", 3, 4, 2, 7, InterpolationModeHighQualityBicubic},
        {"one column", 1, 5, 3, 2, InterpolationModeBicubic},
    };
    std::mt19937 random(4242);
    for (const Shape& shape : shapes)
        for (PixelFormat from : {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB})
            for (PixelFormat to : {PixelFormat24bppRGB, PixelFormat32bppARGB}) {
                SCOPED_TRACE(::testing::Message()
                             << shape.name << ", " << FormatName(from) << " to " << FormatName(to));
                OwnedPicture source(shape.width, shape.height, from, random, shape.width % 2 == 0);
                OwnedPicture target(shape.targetWidth + 2, shape.targetHeight + 1, to, random);
                const Point corners[3] = {{1, 1}, {1 + shape.targetWidth, 1}, {1, 1 + shape.targetHeight}};
                for (const Rect& whole :
                     {Rect{0, 0, shape.width, shape.height}, Rect{-1, 1, shape.width, shape.height}}) {
                    detail::SetDrawWideVectors(false);
                    const std::vector<uint8_t> narrow =
                        DrawOnto(target, source.bitmap.get(), corners, whole, shape.mode, true);
                    detail::SetDrawWideVectors(true);
                    EXPECT_EQ(DrawOnto(target, source.bitmap.get(), corners, whole, shape.mode, true),
                              narrow);
                }
            }
}

TEST(ImageFastPathTest, WideAcrossSumsEveryWindowLengthAndSpanAsTheNarrowForm) {
    // The 256-bit across pass sums two columns a vector and stores four at a time: spans of one to
    // nine columns and past the vector's eight (every remainder of four, odd spans whose last column
    // has no neighbour), windows of one to ten pairs (each form with its count fixed and the one that
    // loops), source rows no wider than a window and windows clamped at both edges of the row; 24-bit
    // rows read where they lie and 32-bit rows, into 24- and 32-bit targets. Each against the 128-bit
    // form, which sums one column at a time.
    struct Reach {
        const char* name;
        InterpolationMode mode;
        double factor; // source columns per target column
    };
    const Reach reaches[] = {
        {"one pair, enlarged", InterpolationModeBilinear, 0.5},
        {"two pairs, enlarged", InterpolationModeBicubic, 0.5},
        {"three pairs, to two thirds", InterpolationModeHighQualityBicubic, 1.5},
        {"four pairs, halved", InterpolationModeHighQualityBicubic, 2.0},
        {"six pairs, to two fifths", InterpolationModeHighQualityBicubic, 2.5},
        {"eight pairs, to two sevenths", InterpolationModeHighQualityBicubic, 3.5},
        {"ten pairs and more, to a fifth", InterpolationModeHighQualityBicubic, 5.0},
    };
    const int32_t spans[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 17};
    std::mt19937 random(9090);
    for (const Reach& reach : reaches)
        for (int32_t span : spans)
            for (PixelFormat from : {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB})
                for (PixelFormat to : {PixelFormat24bppRGB, PixelFormat32bppRGB}) {
                    SCOPED_TRACE(::testing::Message() << reach.name << ", " << span << " columns, "
                                                      << FormatName(from) << " to " << FormatName(to));
                    const int32_t width = std::max(2, int32_t(std::lround(span * reach.factor)));
                    OwnedPicture source(width, 6, from, random);
                    OwnedPicture target(span + 2, 4, to, random);
                    const Point corners[3] = {{1, 1}, {1 + span, 1}, {1, 4}};
                    for (const Rect& part : {Rect{0, 0, width, 6}, Rect{-1, 1, width, 5}}) {
                        detail::SetDrawWideVectors(false);
                        const std::vector<uint8_t> narrow =
                            DrawOnto(target, source.bitmap.get(), corners, part, reach.mode, true);
                        detail::SetDrawWideVectors(true);
                        const int64_t before = detail::FixedPointScalesOnThisThread();
                        EXPECT_EQ(DrawOnto(target, source.bitmap.get(), corners, part, reach.mode, true),
                                  narrow);
                        EXPECT_EQ(detail::FixedPointScalesOnThisThread(), before + 1)
                            << "not drawn by the fixed-point path";
                    }
                }
}

TEST(ImageFastPathTest, KeptTapsFollowEveryChangeOfTheDraw) {
    // Upright draws take the taps of the thread's last draw when nothing they are built from has
    // changed. Draws one after another on one thread, each changing one thing (the source rectangle's
    // place and size by fractions of a pixel, the target's place and size, the mode, the picture), some
    // repeated, give the bytes each gives on a thread of its own, which has built nothing before.
    std::mt19937 random(515);
    OwnedPicture narrower(64, 36, PixelFormat24bppRGB, random);
    OwnedPicture wider(66, 36, PixelFormat24bppRGB, random);
    OwnedPicture target(40, 28, PixelFormat24bppRGB, random);
    struct Step {
        const char* name;
        const OwnedPicture* source;
        RectF from, to;
        InterpolationMode mode;
    };
    const InterpolationMode hq = InterpolationModeHighQualityBicubic;
    const RectF from{0, 0, 64, 36}, to{1, 1, 36, 24};
    const Step steps[] = {
        {"first", &narrower, from, to, hq},
        {"the same again", &narrower, from, to, hq},
        {"source moved a quarter across", &narrower, {0.25f, 0, 64, 36}, to, hq},
        {"source moved half a row down", &narrower, {0, 0.5f, 64, 36}, to, hq},
        {"source half a pixel narrower", &narrower, {0, 0, 63.5f, 36}, to, hq},
        {"source half a row shorter", &narrower, {0, 0, 64, 35.5f}, to, hq},
        {"target moved across", &narrower, from, {2, 1, 36, 24}, hq},
        {"target moved down", &narrower, from, {1, 2, 36, 24}, hq},
        {"target wider", &narrower, from, {1, 1, 37, 24}, hq},
        {"target taller", &narrower, from, {1, 1, 36, 25}, hq},
        {"bicubic", &narrower, from, to, InterpolationModeBicubic},
        {"high-quality bilinear", &narrower, from, to, InterpolationModeHighQualityBilinear},
        {"a wider picture", &wider, {0, 0, 66, 36}, to, hq},
        {"the same rectangle of a wider picture", &wider, from, to, hq},
        {"the first again", &narrower, from, to, hq},
    };
    auto draw = [&target](const Step& step) {
        std::vector<uint8_t> bytes = target.bytes;
        const detail::RasterView view = target.bitmap->View();
        auto bitmap = Bitmap::FromScan0(view.width, view.height, view.stride, view.format,
                                        bytes.data() + (view.scan0 - target.bytes.data()));
        auto graphics = Graphics::FromImage(bitmap.get());
        graphics->SetInterpolationMode(step.mode);
        const int64_t before = detail::FixedPointScalesOnThisThread();
        EXPECT_EQ(graphics->DrawImage(step.source->bitmap.get(), step.to, step.from.X, step.from.Y,
                                      step.from.Width, step.from.Height, UnitPixel),
                  Ok);
        EXPECT_EQ(detail::FixedPointScalesOnThisThread(), before + 1) << "not drawn by the fixed-point path";
        return bytes;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::vector<uint8_t> here = draw(step);
        std::vector<uint8_t> fresh;
        std::thread([&] { fresh = draw(step); }).join();
        EXPECT_EQ(here, fresh);
        EXPECT_NE(here, target.bytes) << "nothing drawn";
    }
}

TEST(ImageFastPathTest, APictureScaledOntoItselfReadsWhatItHeldBefore) {
    // Its left part scaled over the whole of it: the same bytes as drawing from a copy of it, for
    // the 32-bit forms whose rows are summed as they are drawn and the 24-bit one.
    std::mt19937 random(31);
    for (PixelFormat format : {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB}) {
        SCOPED_TRACE(FormatName(format));
        OwnedPicture picture(48, 27, format, random);
        OwnedPicture copy(48, 27, format, random);
        std::copy(picture.bytes.begin(), picture.bytes.end(), copy.bytes.begin());
        const Point corners[3] = {{0, 0}, {48, 0}, {0, 27}};
        const Rect left{0, 0, 30, 18};
        const std::vector<uint8_t> fromCopy =
            DrawOnto(picture, copy.bitmap.get(), corners, left, InterpolationModeHighQualityBicubic, true);
        auto graphics = Graphics::FromImage(picture.bitmap.get());
        graphics->SetInterpolationMode(InterpolationModeHighQualityBicubic);
        ASSERT_EQ(graphics->DrawImage(picture.bitmap.get(), corners, 3, left.X, left.Y, left.Width,
                                      left.Height, UnitPixel),
                  Ok);
        EXPECT_EQ(picture.bytes, fromCopy);
    }
}

// The transcode pass's reduction of a 1280 x 720 frame to 720 x 480 (high-quality bicubic, the
// quality the engine draws frames with), judged against ffmpeg's bicubic scale of the same frame:
// the fast path and the general path both come close to it, and to each other.
TEST(ImageFastPathTest, AVideoFrameIsReducedAsFfmpegReducesIt) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("gdipscale");
    ASSERT_TRUE(folder.IsMade());
    const std::string source = folder.Path("source.bgra"), scaled = folder.Path("scaled.bgra");
    const std::string command = "ffmpeg -v error -y -threads 1 -filter_threads 1 -f lavfi -i "
                                "testsrc2=size=1280x720:rate=1:duration=1 "
                                "-filter_complex 'format=bgra,split[a][b];[b]scale=720:480:flags=bicubic[c]' "
                                "-map '[a]' -frames:v 1 -f rawvideo -pix_fmt bgra '" +
                                source + "' -map '[c]' -frames:v 1 -f rawvideo -pix_fmt bgra '" + scaled +
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto read = [](const std::string& path) {
        const std::string bytes = outsidetool::ReadWhole(path);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    std::vector<uint8_t> pixels = read(source);
    const std::vector<uint8_t> reference = read(scaled);
    ASSERT_EQ(pixels.size(), size_t(1280) * 720 * 4);
    ASSERT_EQ(reference.size(), size_t(720) * 480 * 4);
    auto frame = Bitmap::FromScan0(1280, 720, 1280 * 4, PixelFormat32bppRGB, pixels.data());

    auto draw = [&](bool fast) {
        std::vector<uint8_t> out(size_t(720) * 480 * 4, 0);
        auto target = Bitmap::FromScan0(720, 480, 720 * 4, PixelFormat32bppRGB, out.data());
        auto graphics = Graphics::FromImage(target.get());
        graphics->SetInterpolationMode(InterpolationModeHighQualityBicubic);
        detail::SetDrawFastPaths(fast);
        EXPECT_EQ(graphics->DrawImage(frame.get(), Rect{0, 0, 720, 480}, 0, 0, 1280, 720, UnitPixel), Ok);
        detail::SetDrawFastPaths(true);
        return out;
    };
    // Peak signal to noise over the colour channels, in dB (about 63 against ffmpeg, 80 between the
    // two paths).
    auto psnr = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        double sum = 0;
        size_t count = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (i % 4 == 3) continue;
            const double d = double(a[i]) - double(b[i]);
            sum += d * d;
            ++count;
        }
        return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
    };
    const std::vector<uint8_t> fast = draw(true), general = draw(false);
    EXPECT_GT(psnr(fast, reference), 55.0);
    EXPECT_GT(psnr(general, reference), 55.0);
    EXPECT_GT(psnr(fast, general), 70.0);
    int most = 0;
    for (size_t i = 0; i < fast.size(); ++i) most = std::max(most, std::abs(int(fast[i]) - int(general[i])));
    EXPECT_LE(most, 1);
}

// The source-over rule in real numbers: alpha a = as + ad (1 - as); channel
// c = (cs as + cd ad (1 - as)) / a, with alphas as fractions of 255; both rounded to whole steps.
ARGB Over(ARGB source, ARGB target) {
    const double as = AlphaOf(source) / 255.0, ad = AlphaOf(target) / 255.0;
    const double a = as + ad * (1.0 - as);
    auto channel = [&](uint8_t cs, uint8_t cd) {
        return uint8_t(std::lround((cs * as + cd * ad * (1.0 - as)) / a));
    };
    return MakeARGB(uint8_t(std::lround(a * 255.0)), channel(RedOf(source), RedOf(target)),
                    channel(GreenOf(source), GreenOf(target)), channel(BlueOf(source), BlueOf(target)));
}

TEST(ImageFastPathTest, TranslucentPixelsAreLaidOverByTheirAlpha) {
    // Channels 0 and 255 only for the smooth modes, whose premultiplied sums give those back
    // exactly; any channel for nearest-neighbour drawing, which takes the pixel as it is.
    struct Case {
        ARGB source;
        ARGB target;
        InterpolationMode mode;
    };
    const Case cases[] = {
        {0x80FF0000u, 0xFFFFFFFFu, InterpolationModeNearestNeighbor},
        {0x01123456u, 0xFF000000u, InterpolationModeNearestNeighbor},
        {0xFE123456u, 0xFFABCDEFu, InterpolationModeNearestNeighbor},
        {0x40C08020u, 0x80204060u, InterpolationModeNearestNeighbor},
        {0xC0336699u, 0x10FFFFFFu, InterpolationModeNearestNeighbor},
        {0x7F00FF00u, 0xFF808080u, InterpolationModeBilinear},
        {0x33FF00FFu, 0xC0102030u, InterpolationModeBicubic},
        {0xEEFFFFFFu, 0x01000000u, InterpolationModeHighQualityBicubic},
    };
    for (const Case& c : cases)
        for (bool fast : {true, false})
            for (bool opaqueTarget : {true, false}) {
                const ARGB below = opaqueTarget ? (c.target | 0xFF000000u) : c.target;
                SCOPED_TRACE(::testing::Message() << std::hex << c.source << " over " << below << ", mode "
                                                  << c.mode << (fast ? ", fast" : ", general"));
                // A 3 x 2 picture of the one colour, so that every sample of every mode sees it.
                auto source = Bitmap::Create(3, 2, PixelFormat32bppARGB);
                for (int32_t y = 0; y < 2; ++y)
                    for (int32_t x = 0; x < 3; ++x) source->SetPixel(x, y, c.source);
                auto target = Bitmap::Create(3, 2, opaqueTarget ? PixelFormat24bppRGB : PixelFormat32bppARGB);
                for (int32_t y = 0; y < 2; ++y)
                    for (int32_t x = 0; x < 3; ++x) target->SetPixel(x, y, below);
                auto graphics = Graphics::FromImage(target.get());
                graphics->SetInterpolationMode(c.mode);
                detail::SetDrawFastPaths(fast);
                EXPECT_EQ(graphics->DrawImage(source.get(), Rect{0, 0, 3, 2}, 0, 0, 3, 2, UnitPixel), Ok);
                detail::SetDrawFastPaths(true);
                const ARGB expected = Over(c.source, below);
                for (int32_t y = 0; y < 2; ++y)
                    for (int32_t x = 0; x < 3; ++x) {
                        ARGB colour = 0;
                        target->GetPixel(x, y, &colour);
                        EXPECT_EQ(colour, opaqueTarget ? (expected | 0xFF000000u) : expected)
                            << std::hex << "at " << x << ", " << y;
                    }
            }
}

} // namespace
} // namespace gdiplus
