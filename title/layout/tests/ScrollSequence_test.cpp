// The scroll sequence engine: the motion curve against worked values, the assembly of rolls and crawls
// from a synthetic fill, the exact alpha blend, residency of pages and drawing from four threads, and
// the motion of every frame judged by ImageMagick's shift of the long picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "title/layers/common/AlphaBlend.h"
#include "title/layers/common/tests/ImageMagickDistort.h"
#include "title/layout/ScrollSequence.h"

namespace layout_tests {
namespace {

// Frame position, integer part and 8-bit weight as the engine draws them.
struct Sample {
    double position;
    int64_t whole;
    int32_t weight;
};
Sample At(double x) {
    return {x, int64_t(std::floor(x)), int32_t(int64_t(std::floor(x * 256)) % 256)};
}

TEST(ScrollCurve, WorkedValues) {
    // D 100, T 10, no eases: 10 per frame.
    for (int f = 0; f <= 10; ++f) EXPECT_NEAR(ScrollCurvePosition(100, 10, f, 0, 0), 10.0 * f, 1e-9) << f;
    // D 100, T 10, eases 15/15 become 5/5.
    const double shortened[] = {0, 2, 8, 18, 32, 50, 68, 82, 92, 98, 100};
    for (int f = 0; f <= 10; ++f)
        EXPECT_NEAR(ScrollCurvePosition(100, 10, f, 15, 15), shortened[f], 1e-9) << f;
    // D 100, T 20, 15/15: ease-in 5, ease-out 15.
    EXPECT_NEAR(ScrollCurvePosition(100, 20, 5, 15, 15), 25, 1e-9);
    const Sample f6 = At(ScrollCurvePosition(100, 20, 6, 15, 15));
    EXPECT_NEAR(f6.position, 34.6667, 1e-4);
    EXPECT_EQ(f6.whole, 34);
    EXPECT_EQ(f6.weight, 170);
    EXPECT_NEAR(ScrollCurvePosition(100, 20, 10, 15, 15), 66.6667, 1e-4);
    EXPECT_NEAR(ScrollCurvePosition(100, 20, 20, 15, 15), 100, 1e-9);
    // Fields of 25 frames with eases 15/15: T 50, a 30 → 20, b 30; frame 3's fields at t 6 and 7.
    const Sample even = At(ScrollCurvePosition(100, 50, 6, 30, 30)),
                 odd = At(ScrollCurvePosition(100, 50, 7, 30, 30));
    EXPECT_NEAR(even.position, 3.6, 1e-9);
    EXPECT_EQ(even.weight, 153);
    EXPECT_NEAR(odd.position, 4.9, 1e-9);
    EXPECT_EQ(odd.weight, 230);
    // The default sequence (eases 15/15) of 50 frames over 180 pixels.
    const Sample f15 = At(ScrollCurvePosition(180, 50, 15, 15, 15));
    EXPECT_NEAR(f15.position, 38.5714, 1e-4);
    EXPECT_EQ(f15.weight, 146);
    EXPECT_NEAR(ScrollCurvePosition(180, 50, 25, 15, 15), 90, 1e-9);
    EXPECT_NEAR(ScrollCurvePosition(180, 50, 35, 15, 15), 141.4286, 1e-4);
    // Ends and degenerate inputs: before 0, after T, no duration (no 0/0), negative eases.
    EXPECT_EQ(ScrollCurvePosition(100, 10, -1, 0, 0), 0);
    EXPECT_EQ(ScrollCurvePosition(100, 10, 11, 0, 0), 100);
    EXPECT_EQ(ScrollCurvePosition(100, 0, 0, 15, 15), 100);
    EXPECT_EQ(ScrollCurvePosition(100, -5, 3, 15, 15), 100);
    EXPECT_NEAR(ScrollCurvePosition(100, 10, 4, -3, -3), 40, 1e-9);
}

TEST(AlphaBlend, ExactDivisionsOverEveryAlphaPair) {
    // (B, G, R, A) (0, 0, 255, 255) with (255, 0, 0, 128) at weight 128.
    EXPECT_EQ(title_layers::AlphaWeightedPixel(0xFFFF0000u, 0x800000FFu, 128, 128), 0xBFA90055u);
    // Every alpha pair at weight 77 with colours 255 and 1: truncating divisions, no reciprocal.
    for (int64_t a0 = 0; a0 < 256; ++a0)
        for (int64_t a1 = 0; a1 < 256; ++a1) {
            const uint32_t p0 = uint32_t(a0 << 24 | 0xFF), p1 = uint32_t(a1 << 24 | 0x01);
            const int64_t w0 = 179, w1 = 77, s = w0 * a0 + w1 * a1;
            const uint32_t expected = s == 0 ? 0 : uint32_t((s / 256) << 24 | (w0 * a0 * 255 + w1 * a1) / s);
            ASSERT_EQ(title_layers::AlphaWeightedPixel(p0, p1, w0, w1), expected) << a0 << " " << a1;
        }
}

// Page n's pixel (x, y): B the page, G the row, R the column, A opaque.
uint32_t PagePixel(int32_t n, int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(n & 0xFF);
}

struct FillLog {
    std::vector<int32_t> pages;
    uint32_t (*pixel)(int32_t, int32_t, int32_t) = &PagePixel;
};

void SyntheticFill(int32_t page, uint8_t* buffer, int32_t width, int32_t height, int32_t stride, void* user) {
    auto* const log = static_cast<FillLog*>(user);
    log->pages.push_back(page);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = log->pixel(page, x, y);
            std::memcpy(buffer + size_t(y) * size_t(stride) + size_t(x) * 4, &p, 4);
        }
}

class Sequence {
public:
    Sequence(int32_t w, int32_t h, int32_t order, bool crawl, int32_t distance, double easeIn, double easeOut,
             FillLog* log)
        : s(CreateScrollSequence(w, h, order, crawl, distance, easeIn, easeOut, &SyntheticFill, log)) {}
    ~Sequence() { DestroyScrollSequence(s); }
    ScrollSequence* const s;
};

std::vector<uint32_t> Frame(ScrollSequence* s, int32_t w, int32_t h, double frame, double count,
                            uint32_t sentinel = 0x12345678u) {
    std::vector<uint32_t> out(size_t(w) * size_t(h), sentinel);
    RenderScrollFrame(s, reinterpret_cast<uint8_t*>(out.data()), w, h, w * 4, frame, count);
    return out;
}

// Pages are made only for frames of the sides a layout may have: nothing is asked of memory, or drawn,
// for a side that is not positive or passes the largest.
TEST(ScrollAssembly, FramesBeyondTheLargestSideGetNoSequence) {
    for (const auto& [w, h] : {std::pair{8193, 4}, std::pair{4, 8193}, std::pair{1661992959, 480},
                               std::pair{0, 4}, std::pair{4, -1}}) {
        FillLog log;
        const Sequence seq(w, h, 0, true, 10, 0, 0, &log);
        EXPECT_EQ(seq.s, nullptr) << w << " x " << h;
        EXPECT_TRUE(log.pages.empty());
    }
    FillLog log;
    const Sequence largest(8192, 2, 0, true, 10, 0, 0, &log);
    EXPECT_NE(largest.s, nullptr);
}

TEST(ScrollAssembly, RollRowsBlendTwoPictureRows) {
    constexpr int32_t w = 6, h = 4;
    FillLog log;
    // Distance 13 over 10 frames without eases: frame 4 stands at 5.2 (i 5, weight 51).
    Sequence seq(w, h, 0, false, 13, 0, 0, &log);
    EXPECT_EQ(log.pages, (std::vector<int32_t>{0, 1}));
    const std::vector<uint32_t> out = Frame(seq.s, w, h, 4, 10);
    const Sample x = At(5.2);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t k = 0; k < w; ++k) {
            // Picture row r of the two-page picture: page (r / h) of pages 1 and 2, row r mod h.
            const auto row = [&](int64_t r) {
                const int64_t picture = r % (2 * h);
                const int32_t page = picture / h == 0 ? 2 : 1;
                return PagePixel(page, k, int32_t(picture % h));
            };
            EXPECT_EQ(out[size_t(y * w + k)],
                      title_layers::AlphaWeightedPixel(row(x.whole + y), row(x.whole + y + 1), 256 - x.weight,
                                                       x.weight))
                << y << " " << k;
        }
}

TEST(ScrollAssembly, CrawlWrapsAcrossThePictureEdge) {
    constexpr int32_t w = 8, h = 3;
    FillLog log;
    // Distance 2w − 2 over 28 frames: frame 26 starts 3 columns before the right edge of the two-page
    // picture (x = 2w − 3), frame 27 half a column later.
    Sequence seq(w, h, 0, true, 2 * w - 2, 0, 0, &log);
    const std::vector<uint32_t> out = Frame(seq.s, w, h, 26, 28);
    // Pages 1 (right half) and 2 (left half, in buffer 0) are resident.
    const auto column = [&](int32_t c, int32_t y) {
        return c < w ? PagePixel(2, c, y) : PagePixel(1, c - w, y);
    };
    for (int32_t y = 0; y < h; ++y) {
        EXPECT_EQ(out[size_t(y * w + 0)], column(2 * w - 3, y));
        EXPECT_EQ(out[size_t(y * w + 1)], column(2 * w - 2, y));
        EXPECT_EQ(out[size_t(y * w + 2)], column(2 * w - 1, y));
        EXPECT_EQ(out[size_t(y * w + 3)], column(0, y));
    }
    // At x + 0.5 the third pixel blends the last column with column 0.
    const std::vector<uint32_t> half = Frame(seq.s, w, h, 27, 28);
    EXPECT_EQ(half[2], title_layers::AlphaWeightedPixel(column(2 * w - 1, 0), column(0, 0), 128, 128));
}

TEST(ScrollAssembly, FieldsWriteHalfHeightPicturesAndFrameRowsTheirOwnField) {
    constexpr int32_t w = 4, h = 5;
    FillLog log;
    Sequence seq(w, h, 1, false, 40, 0, 0, &log);
    for (const bool even : {true, false}) {
        std::vector<uint32_t> out(size_t(w * h), 0x12345678u);
        RenderScrollField(seq.s, reinterpret_cast<uint8_t*>(out.data()), w, h, w * 4, 2, 10, even);
        const size_t rows = even ? 3 : 2;
        for (size_t r = 0; r < size_t(h); ++r) EXPECT_EQ(out[r * w] == 0x12345678u, r >= rows) << even << r;
    }
    // Frame 2 of 10 over 40 in fields: even lines at t 4 (8 pixels), odd lines at t 5 (10 pixels).
    const std::vector<uint32_t> frame = Frame(seq.s, w, h, 2, 10);
    // Row 0 at 8: picture row 8, row 3 of page 1; row 1 at 10: picture row 11 mod 10, row 1 of page 2.
    EXPECT_EQ(frame[0], PagePixel(1, 0, 3));
    EXPECT_EQ(frame[size_t(1 * w)], PagePixel(2, 0, 1));
}

TEST(ScrollAssembly, TransparentPairsRollCopiesCrawlClears) {
    constexpr int32_t w = 4, h = 2;
    FillLog log;
    log.pixel = [](int32_t, int32_t, int32_t) { return 0x00FFFFFFu; };
    Sequence roll(w, h, 0, false, 2, 0, 0, &log);
    Sequence crawl(w, h, 0, true, 2, 0, 0, &log);
    for (const uint32_t p : Frame(roll.s, w, h, 1, 2)) EXPECT_EQ(p, 0x00FFFFFFu);
    for (const uint32_t p : Frame(crawl.s, w, h, 1, 2)) EXPECT_EQ(p, 0u);
}

TEST(ScrollAssembly, LargerBuffersAreDrawnOverOnePageOnly) {
    constexpr int32_t w = 4, h = 3;
    FillLog log;
    Sequence seq(w, h, 0, false, 0, 0, 0, &log);
    std::vector<uint32_t> out(size_t(2 * w) * size_t(2 * h), 0x12345678u);
    RenderScrollFrame(seq.s, reinterpret_cast<uint8_t*>(out.data()), 2 * w, 2 * h, 2 * w * 4, 0, 1);
    for (int32_t y = 0; y < 2 * h; ++y)
        for (int32_t x = 0; x < 2 * w; ++x)
            EXPECT_EQ(out[size_t(y * 2 * w + x)] == 0x12345678u, x >= w || y >= h) << x << " " << y;
}

TEST(ScrollResidency, FramesWithinOnePagePairFillNothing) {
    constexpr int32_t w = 16, h = 8;
    FillLog log;
    Sequence seq(w, h, 0, false, 3 * h, 0, 0, &log);
    ASSERT_EQ(seq.s->buffers->Fills(), 2);
    for (int f = 0; f < 8; ++f) Frame(seq.s, w, h, f, 24); // positions 0 .. 7: pages 0 and 1
    EXPECT_EQ(seq.s->buffers->Fills(), 2);
    Frame(seq.s, w, h, 9, 24); // position 9: pages 1 and 2, page 2 replaces page 0
    EXPECT_EQ(seq.s->buffers->Fills(), 3);
    EXPECT_EQ(log.pages.back(), 2);
}

TEST(ScrollResidency, FourThreadsDrawTheSingleThreadBytes) {
    constexpr int32_t w = 32, h = 16, frames = 40;
    FillLog log;
    Sequence seq(w, h, 1, false, 5 * h, 15, 15, &log);
    std::vector<std::vector<uint32_t>> expected;
    for (int f = 0; f <= frames; ++f) expected.push_back(Frame(seq.s, w, h, f, frames));
    std::vector<std::thread> threads;
    std::array<int, 4> mismatches{};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(uint32_t(t + 1));
            for (int n = 0; n < 60; ++n) {
                const int f = int(random() % (frames + 1));
                if (Frame(seq.s, w, h, f, frames) != expected[size_t(f)]) ++mismatches[size_t(t)];
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, (std::array<int, 4>{}));
}

// Opaque noise pages; each frame row against ImageMagick's shift of the long picture by the position of
// that row's own field. The blend's weight is the position's fraction cut to 1/256 and its division
// truncates: each may lose just under one level against the tool's exact, rounded interpolation.
struct Noise {
    int32_t w, h, pages;
    std::vector<uint32_t> pixels; // the long picture: pages below (roll) or beside (crawl) each other
    bool crawl;
    uint32_t At(int32_t page, int32_t x, int32_t y) const {
        if (page >= pages) return 0;
        const int32_t longWidth = crawl ? w * pages : w;
        const int32_t lx = crawl ? page * w + x : x, ly = crawl ? y : page * h + y;
        return pixels[size_t(ly) * size_t(longWidth) + size_t(lx)];
    }
};
const Noise* gNoise = nullptr;

std::vector<uint8_t> ShiftedByImageMagick(const Noise& noise, double x) {
    const int32_t lw = noise.crawl ? noise.w * noise.pages : noise.w;
    const int32_t lh = noise.crawl ? noise.h : noise.h * noise.pages;
    std::vector<uint8_t> bytes(noise.pixels.size() * 4);
    std::memcpy(bytes.data(), noise.pixels.data(), bytes.size());
    const std::string offset = std::to_string(-x);
    return ImageMagickConvert(
        bytes, lw, lh, lw, lh,
        "-virtual-pixel tile -filter point -interpolate bilinear -distort SRT '0,0 1 0 " +
            (noise.crawl ? offset + ",0'" : "0," + offset + "'"));
}

TEST(ScrollMotion, EveryFrameMatchesImageMagicksShiftOfTheLongPicture) {
    constexpr int32_t w = 24, h = 16, pages = 3, frames = 6;
    for (const bool crawl : {false, true})
        for (const double ease : {0.0, 15.0})
            for (const int32_t order : {0, 1}) {
                Noise noise{w, h, pages, {}, crawl};
                std::mt19937 random(7);
                noise.pixels.resize(size_t(w * h * pages));
                for (uint32_t& p : noise.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
                gNoise = &noise;
                FillLog log;
                log.pixel = [](int32_t page, int32_t x, int32_t y) { return gNoise->At(page, x, y); };
                const int32_t distance = (crawl ? w : h) * (pages - 1);
                Sequence seq(w, h, order, crawl, distance, ease, ease, &log);
                std::map<double, std::vector<uint8_t>> shifted; // one run of the tool per position
                for (int f = 0; f <= frames; ++f) {
                    const std::vector<uint32_t> ours = Frame(seq.s, w, h, f, frames);
                    for (int32_t y = 0; y < h; ++y) {
                        const bool earlier = y % 2 == 0;
                        const double x =
                            order == 0 ? ScrollCurvePosition(distance, frames, f, ease, ease)
                                       : ScrollCurvePosition(distance, 2 * frames, 2 * f + (earlier ? 0 : 1),
                                                             2 * ease, 2 * ease);
                        auto found = shifted.find(x);
                        if (found == shifted.end())
                            found = shifted.emplace(x, ShiftedByImageMagick(noise, x)).first;
                        const std::vector<uint8_t>& theirs = found->second;
                        ASSERT_FALSE(theirs.empty()) << "ImageMagick's convert (imagemagick) is needed";
                        const int32_t lw = crawl ? w * pages : w;
                        for (int32_t k = 0; k < w; ++k)
                            for (int c = 0; c < 3; ++c) {
                                const int ourLevel = int(ours[size_t(y * w + k)] >> (8 * c) & 0xFF);
                                const int theirLevel =
                                    theirs[(size_t(y) * size_t(lw) + size_t(k)) * 4 + size_t(c)];
                                ASSERT_LE(std::abs(ourLevel - theirLevel), 2)
                                    << (crawl ? "crawl" : "roll") << " ease " << ease << " order " << order
                                    << " frame " << f << " row " << y << " pixel " << k << " x " << x;
                            }
                    }
                }
            }
}

} // namespace
} // namespace layout_tests
