// Composition: the row operation each case takes, the edge cases at every processor level, seeded
// random rows against the per-level formulas written out here, and ImageMagick's mask composite and
// pixman's masked OVER at every level as the judges of what a viewer sees.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

#include "video/bitmap/Compose.h"
#include "video/bitmap/ComposeRows.h"
#include "video/bitmap/Kernels.h"
#include "video/bitmap/tests/BitmapFrames.h"
#include "video/bitmap/tests/BitmapLevels.h"

namespace {

using bitmap_test::CallerImage;
using bitmap_test::Create;
using bitmap_test::Image;

uintptr_t AsKey(const bmp_image* key) {
    return reinterpret_cast<uintptr_t>(key);
}

TEST(BitmapCompose, ChoosesTheOperationByFormatAndAlignment) {
    Image yuy2 = Create(12, 2, 0), rgbq = Create(12, 2, 1), key16 = Create(12, 2, 2), key8 = Create(12, 2, 7);
    Image weights = Create(12, 2, 2), palette = Create(12, 2, 6);
    CallerImage yuy2Loose(12, 2, 0, 24), key16Loose(12, 2, 2, 24), key8Loose(12, 2, 7, 20);
    CallerImage yuy2Shifted(12, 2, 0, 32, 8); // stride aligned, rows not
    struct Row {
        const char* what;
        bmp_image *destination, *first, *second;
        uintptr_t key;
        int32_t flags;
        int op;
    } rows[] = {
        {"rgbq, 16-bit key", rgbq.get(), rgbq.get(), rgbq.get(), AsKey(key16.get()), 0, 0},
        {"rgbq, weight16 plane of another format code", rgbq.get(), rgbq.get(), rgbq.get(), AsKey(yuy2.get()),
         0, 0},
        {"rgbq, 8-bit key", rgbq.get(), rgbq.get(), rgbq.get(), AsKey(key8.get()), 0, 1},
        {"yuy2, all made here", yuy2.get(), yuy2.get(), yuy2.get(), AsKey(key16.get()), 0, 3},
        {"yuy2, caller's key stride 24", yuy2.get(), yuy2.get(), yuy2.get(), AsKey(key16Loose.get()), 0, 2},
        {"yuy2, caller's source stride 24", yuy2.get(), yuy2Loose.get(), yuy2.get(), AsKey(key16.get()), 0,
         2},
        {"yuy2, caller's destination rows off 16", yuy2Shifted.get(), yuy2.get(), yuy2.get(),
         AsKey(key16.get()), 0, 2},
        {"yuy2, 8-bit key", yuy2.get(), yuy2.get(), yuy2.get(), AsKey(key8.get()), 0, 5},
        {"yuy2, caller's 8-bit key stride 20", yuy2.get(), yuy2.get(), yuy2.get(), AsKey(key8Loose.get()), 0,
         5},
        {"yuy2, 8-bit key, caller's destination", yuy2Loose.get(), yuy2.get(), yuy2.get(), AsKey(key8.get()),
         0, 4},
        {"constant weight, aligned", weights.get(), weights.get(), weights.get(), 2048, 0x10000, 7},
        {"constant weight, caller's second", palette.get(), palette.get(), yuy2Loose.get(), 2048, 0x10003, 6},
        {"key under a weight destination", weights.get(), weights.get(), weights.get(), AsKey(key16.get()), 0,
         -1},
        {"key under a palette destination", palette.get(), palette.get(), palette.get(), AsKey(key16.get()),
         0, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(zephrel::ComposeChoice(row.destination, row.first, row.second, row.key, row.flags), row.op)
            << row.what;
    EXPECT_EQ(zephrel::ComposeColourChoice(rgbq.get(), key16.get()), 8);
    EXPECT_EQ(zephrel::ComposeColourChoice(yuy2.get(), key16.get()), 9);
    EXPECT_EQ(zephrel::ComposeColourChoice(rgbq.get(), nullptr), 10);
    EXPECT_EQ(zephrel::ComposeColourChoice(yuy2Loose.get(), nullptr), 11);
    EXPECT_EQ(zephrel::ComposeColourChoice(weights.get(), nullptr), -1);
}

TEST(BitmapCompose, OtherDestinationFormatsDrawNothing) {
    for (int32_t format : {2, 3, 6, 7}) {
        Image destination = Create(8, 2, format), source = Create(8, 2, format), key = Create(8, 2, 2);
        bitmap_test::SetWeight16(key.get(), 0, 0, 4096);
        std::fill_n(source->pixels, source->stride * 2, 0x77);
        bmp_compose(destination.get(), source.get(), source.get(), AsKey(key.get()), 0);
        bmp_compose_color(destination.get(), source.get(), source.get(), key.get(), key.get(), 0xFFFFFF, 0);
        EXPECT_TRUE(std::all_of(destination->pixels, destination->pixels + 2 * destination->stride,
                                [](uint8_t b) { return b == 0; }))
            << format;
    }
}

class BitmapComposeLevels : public BitmapLevels {};

// Every weight-key operation: weight 0 gives the first source, full weight the second.
TEST_F(BitmapComposeLevels, NoneAndFullWeightGiveTheSources) {
    std::mt19937 random(145);
    struct Case {
        int32_t destinationFormat, keyFormat;
        bool loose; // caller's records with stride 24: the unaligned operations
    } cases[] = {{1, 2, false}, {1, 7, false}, {0, 2, true}, {0, 2, false}, {0, 7, true}, {0, 7, false}};
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        for (const Case& c : cases) {
            const int32_t bytes = c.destinationFormat == 1 ? 4 : 2;
            const int32_t stride = c.loose ? 12 * bytes + 8 : (12 * bytes + 15) & ~15,
                          offset = c.loose ? 4 : 0;
            CallerImage a(12, 2, c.destinationFormat, stride, offset);
            CallerImage b(12, 2, c.destinationFormat, stride, offset);
            Image key = Create(12, 2, c.keyFormat);
            bitmap_test::FillBytes(a.get(), random);
            bitmap_test::FillBytes(b.get(), random);
            const int32_t full = c.keyFormat == 7 ? 128 : 4096;
            for (const int32_t weight : {0, full}) {
                for (int x = 0; x < 12; ++x)
                    if (c.keyFormat == 7)
                        key->pixels[x] = key->pixels[key->stride + x] = uint8_t(weight);
                    else
                        bitmap_test::SetWeight16(key.get(), x, 0, weight),
                            bitmap_test::SetWeight16(key.get(), x, 1, weight);
                CallerImage out(12, 2, c.destinationFormat, stride, offset);
                bmp_compose(out.get(), a.get(), b.get(), AsKey(key.get()), 0);
                const bmp_image& expected = weight == 0 ? a.record : b.record;
                for (int y = 0; y < 2; ++y)
                    for (int i = 0; i < 12 * bytes; ++i) {
                        if (c.destinationFormat == 1 && i % 4 == 3 && level == 0) continue; // byte 3 kept
                        ASSERT_EQ(out.record.pixels[y * out.record.stride + i],
                                  expected.pixels[y * expected.stride + i])
                            << "level " << level << " format " << c.destinationFormat << " key "
                            << c.keyFormat << " weight " << weight << " byte " << i;
                    }
            }
        }
    }
}

TEST_F(BitmapComposeLevels, HalfWeightRoundsByLevel) {
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        // Operation 0: 1 and 1 at half weight; the fourth byte of the destination is its own at level 0.
        Image a = Create(1, 1, 1), b = Create(1, 1, 1), key = Create(1, 1, 2), out = Create(1, 1, 1);
        std::fill_n(a->pixels, 4, 1);
        std::fill_n(b->pixels, 4, 1);
        bitmap_test::SetWeight16(key.get(), 0, 0, 2048);
        out->pixels[3] = 0x5A;
        bmp_compose(out.get(), a.get(), b.get(), AsKey(key.get()), 0);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out->pixels[c], level == 0 ? 1 : 0) << level;
        EXPECT_EQ(out->pixels[3], level == 0 ? 0x5A : 0) << level;
        // Operation 6: 0 and 11 at W = 2048.
        CallerImage x(4, 1, 1, 20), y(4, 1, 1, 20), z(4, 1, 1, 20);
        std::fill_n(y.record.pixels, 20, 11);
        bmp_compose(z.get(), x.get(), y.get(), 2048, 0x10000);
        EXPECT_EQ(z.record.pixels[0], level == 0 ? 5 : 6) << level;
        EXPECT_EQ(z.record.pixels[19], level == 0 ? 5 : 6) << level; // the whole row, padding included
        // Operation 7 alike on the library's own records.
        Image p = Create(4, 1, 1), q = Create(4, 1, 1), r = Create(4, 1, 1);
        std::fill_n(q->pixels, 16, 11);
        bmp_compose(r.get(), p.get(), q.get(), 2048, 0x10000);
        EXPECT_EQ(r->pixels[15], level == 0 ? 5 : 6) << level;
    }
}

TEST_F(BitmapComposeLevels, FieldFlagsChooseTheRows) {
    struct Row {
        int32_t flags;
        std::vector<int> rows;
    } rows[] = {{3, {1, 3}}, {2, {0, 2, 4}}, {1, {1, 2, 3, 4}}, {0xC000, {0, 1, 2, 3, 4}}, {0xC003, {1, 3}}};
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        for (const Row& row : rows) {
            Image a = Create(2, 5, 1), b = Create(2, 5, 1), key = Create(2, 5, 2), out = Create(2, 5, 1);
            Image colour = Create(2, 5, 1);
            std::fill_n(b->pixels, b->stride * 5, 200);
            for (int y = 0; y < 5; ++y) bitmap_test::SetWeight16(key.get(), 0, y, 4096);
            bmp_compose(out.get(), a.get(), b.get(), AsKey(key.get()), row.flags);
            bmp_compose_color(colour.get(), a.get(), nullptr, key.get(), nullptr, 0x00FFFFFF, row.flags);
            for (int y = 0; y < 5; ++y) {
                const bool taken = std::find(row.rows.begin(), row.rows.end(), y) != row.rows.end();
                EXPECT_EQ(out->pixels[y * out->stride], taken ? 200 : 0)
                    << level << " flags " << row.flags << " row " << y;
                // Weight 4096 keeps the image (0); pixel 1 has weight 0 and takes the colour.
                EXPECT_EQ(colour->pixels[y * colour->stride + 4], taken ? 255 : 0)
                    << level << " flags " << row.flags << " row " << y;
            }
        }
    }
}

TEST_F(BitmapComposeLevels, ColourWithoutSecondKeyNeverReadsTheSecondImage) {
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        for (int32_t format : {0, 1}) {
            Image image = Create(8, 2, format), key = Create(8, 2, 2), out = Create(8, 2, format);
            bmp_compose_color(out.get(), image.get(), nullptr, key.get(), nullptr, 0x00406080, 0);
            EXPECT_EQ(out->pixels[0], format == 1 ? 0x80 : 0x40) << level;
        }
    }
}

TEST_F(BitmapComposeLevels, RedWithOneAndWithTwoKeys) {
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        Image image = Create(3, 1, 1), second = Create(3, 1, 1), key1 = Create(3, 1, 2),
              key2 = Create(3, 1, 2);
        std::fill_n(image->pixels, 16, 0x33);
        std::fill_n(second->pixels, 16, 0x99);
        for (int x = 0; x < 3; ++x) bitmap_test::SetWeight16(key2.get(), x, 0, 4096);
        for (bool twoKeys : {false, true}) {
            Image out = Create(3, 1, 1);
            bmp_compose_color(out.get(), image.get(), second.get(), key1.get(),
                              twoKeys ? key2.get() : nullptr, 0x00FF0000, 0);
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(out->pixels[4 * x + 0], 0) << level << " " << twoKeys;
                EXPECT_EQ(out->pixels[4 * x + 1], 0) << level << " " << twoKeys;
                EXPECT_EQ(out->pixels[4 * x + 2], 255) << level << " " << twoKeys;
            }
        }
    }
}

TEST_F(BitmapComposeLevels, RowEndsByOperation) {
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        // YUY2 width 5 under a 16-bit key: eight pixels a row (the whole 16-byte stride), no more.
        Image a = Create(5, 2, 0), b = Create(5, 2, 0), key = Create(5, 2, 2), out = Create(5, 2, 0);
        std::fill_n(b->pixels, 32, 90);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) bitmap_test::SetWeight16(key.get(), x, y, 4096);
        bmp_compose(out.get(), a.get(), b.get(), AsKey(key.get()), 0);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(out->pixels[i], 90) << level << " byte " << i;
        // A caller's record of stride 16 over a longer block: operation 2 takes four pixels of width 3.
        CallerImage wide(3, 1, 0, 16), from(3, 1, 0, 16), to(3, 1, 0, 16);
        std::fill_n(from.record.pixels, 16, 90);
        CallerImage looseKey(3, 1, 2, 20);
        for (int x = 0; x < 8; ++x) bitmap_test::SetWeight16(looseKey.get(), x, 0, 4096);
        bmp_compose(to.get(), wide.get(), from.get(), AsKey(looseKey.get()), 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(to.record.pixels[i], i < 8 ? 90 : 0) << level << " byte " << i;
        // Compose with a colour covers the width as given: YUY2 width 7 keeps its last pixel at level 0,
        // its last 7 mod 4 = 3 pixels at levels 1 to 4.
        Image image = Create(7, 1, 0), none = Create(7, 1, 2), colour = Create(7, 1, 0);
        std::fill_n(colour->pixels, 16, 1);
        bmp_compose_color(colour.get(), image.get(), nullptr, none.get(), nullptr, 0x00C0C0C0, 0);
        const int kept = level == 0 ? 1 : 3;
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(colour->pixels[2 * x], x >= 7 - kept ? 1 : 0xC0) << level << " pixel " << x;
        EXPECT_EQ(colour->pixels[14], 1) << level; // padding untouched
    }
}

// ---- seeded rows against the formulas of each operation and level

struct Snapshot {
    std::vector<uint8_t> bytes;
    int32_t stride = 0;
    int32_t At(int32_t y, int32_t i) const { return bytes[size_t(y) * stride + i]; }
    int32_t W16(int32_t y, int32_t x) const { return At(y, 2 * x) | At(y, 2 * x + 1) << 8; }
};
Snapshot Take(const bmp_image* image) {
    if (image == nullptr) return {};
    return {std::vector<uint8_t>(image->pixels, image->pixels + size_t(image->stride) * image->height),
            image->stride};
}

int32_t Clamp(int32_t v) {
    return std::clamp(v, 0, 255);
}

// The destination the formulas give for operation op at level, from the images before the call.
std::vector<uint8_t> Formula(int op, int level, int32_t count, int32_t height, Snapshot d, const Snapshot& a,
                             const Snapshot& b, const Snapshot& k1, const Snapshot& k2, int32_t weight,
                             uint32_t colour) {
    auto set = [&](int32_t y, int32_t i, int32_t v) { d.bytes[size_t(y) * d.stride + i] = uint8_t(v); };
    const auto channel = [&](int c) { return int32_t(colour >> (8 * c) & 0xFF); };
    const bool plain = level == 0;
    for (int32_t y = 0; y < height; ++y) {
        switch (op) {
        case 0:
            for (int32_t x = 0; x < count; ++x) {
                const int32_t w = k1.W16(y, x);
                for (int c = 0; c < (plain ? 3 : 4); ++c) {
                    const int32_t av = a.At(y, 4 * x + c), bv = b.At(y, 4 * x + c);
                    set(y, 4 * x + c,
                        plain ? (bv * w + av * (4096 - w)) / 4096
                              : Clamp(bv * w / 4096 + av * (4096 - w) / 4096));
                }
            }
            break;
        case 1:
            for (int32_t x = 0; x < count; ++x) {
                const int32_t w = k1.At(y, x);
                for (int c = 0; c < (plain ? 3 : 4); ++c)
                    set(y, 4 * x + c, (b.At(y, 4 * x + c) * w + a.At(y, 4 * x + c) * (128 - w)) / 128);
            }
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            for (int32_t j = 0; j < count / 2; ++j) {
                const bool key8 = op >= 4;
                const int32_t w0 = key8 ? k1.At(y, 2 * j) : k1.W16(y, 2 * j);
                const int32_t w1 = key8 ? k1.At(y, 2 * j + 1) : k1.W16(y, 2 * j + 1);
                for (int c = 0; c < 4; ++c) {
                    const int32_t w = c == 2 ? w1 : w0;
                    const int32_t av = a.At(y, 4 * j + c), bv = b.At(y, 4 * j + c);
                    set(y, 4 * j + c,
                        key8    ? (bv * w + av * (128 - w)) / 128
                        : plain ? (bv * w + av * (4096 - w)) / 4096
                                : bv * w / 4096 + av * (4096 - w) / 4096);
                }
            }
            break;
        case 6:
        case 7:
            for (int32_t i = 0; i < count; ++i) {
                const int32_t av = a.At(y, i), bv = b.At(y, i);
                set(y, i,
                    plain ? (av * (4096 - weight) + bv * weight) / 4096
                          : Clamp((av * (4096 - weight) / 1024 + bv * weight / 1024 + 2) >> 2));
            }
            break;
        case 8:
            for (int32_t x = 0; x < count; ++x) {
                const int32_t p = k1.W16(y, x), q = k2.W16(y, x);
                for (int c = 0; c < (plain ? 3 : 4); ++c) {
                    const int32_t av = a.At(y, 4 * x + c), bv = b.At(y, 4 * x + c), cv = channel(c);
                    set(y, 4 * x + c,
                        plain ? ((q - p) * cv + bv * p + av * (4096 - q) + 2048) >> 12
                              : Clamp(av * (4096 - q) / 4096 + bv * p / 4096 + (q - p) * cv / 4096));
                }
            }
            break;
        case 10:
            for (int32_t x = 0; x < count; ++x) {
                const int32_t w = k1.W16(y, x);
                for (int c = 0; c < 3; ++c)
                    set(y, 4 * x + c, (a.At(y, 4 * x + c) * w + (4096 - w) * channel(c)) / 4096);
            }
            break;
        case 9:
        case 11: {
            const int32_t pairs = plain ? count / 2 : count / 4 * 2;
            const int32_t yc = channel(2), uc = channel(1), vc = channel(0);
            for (int32_t j = 0; j < pairs; ++j) {
                const int32_t p[2] = {k1.W16(y, 2 * j), k1.W16(y, 2 * j + 1)};
                const int32_t q[2] = {op == 9 ? k2.W16(y, 2 * j) : 0, op == 9 ? k2.W16(y, 2 * j + 1) : 0};
                for (int c = 0; c < 4; ++c) {
                    const int32_t av = a.At(y, 4 * j + c);
                    const int32_t bv = op == 9 ? b.At(y, 4 * j + c) : 0;
                    int32_t v = 0;
                    if (c == 0 || c == 2) {
                        const int32_t pi = p[c / 2], qi = q[c / 2];
                        if (op == 9)
                            v = plain ? ((4096 - qi) * av + (qi - pi) * yc + pi * bv + 2048) >> 12
                                      : (av * (4096 - qi) / 2048 + bv * pi / 2048 + yc * (qi - pi) / 2048 +
                                         1) >>
                                            1;
                        else
                            v = plain ? ((4096 - pi) * yc + av * pi + 2048) / 4096
                                      : (av * pi / 2048 + yc * (4096 - pi) / 2048 + 1) >> 1;
                    } else {
                        const int32_t cc = c == 1 ? uc : vc;
                        const int32_t ps = p[0] + p[1], qs = q[0] + q[1];
                        if (op == 9)
                            v = plain ? ((8192 - qs) * av + ps * bv + (qs - ps) * cc + 4096) >> 13
                                      : (av * (8192 - qs) / 4096 + bv * ps / 4096 + cc * (qs - ps) / 4096 +
                                         1) >>
                                            1;
                        else
                            v = plain ? ((8192 - ps) * cc + av * ps + 4096) / 8192
                                      : (av * ps / 4096 + cc * (8192 - ps) / 4096 + 1) >> 1;
                    }
                    set(y, 4 * j + c, v);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return d.bytes;
}

// Images of one random case: operations 3, 5 and 7 on the library's own records, the others on the
// caller's (stride not a multiple of 16, room for eight pixels more than the width).
struct Case {
    int op;
    int32_t width;
    bool inPlace; // the destination is the first source
};

void RunCase(const Case& c, int level, std::mt19937& random) {
    const bool colourOp = c.op >= 8;
    const bool aligned = c.op == 3 || c.op == 5 || c.op == 7;
    const int32_t format = c.op <= 1 || c.op == 8 || c.op == 10 ? 1 : c.op == 6 || c.op == 7 ? 1 : 0;
    const int32_t keyFormat = c.op == 1 || c.op == 4 || c.op == 5 ? 7 : 2;
    const int32_t height = 3;
    const int32_t bytes = format == 1 ? 4 : 2;
    // Aligned as the library makes them, or rows 4 bytes off a 16-byte boundary.
    auto make = [&](int32_t f) -> std::unique_ptr<CallerImage> {
        const int32_t b = f == 7 ? 1 : f == 2 ? 2 : bytes;
        const int32_t stride = aligned ? (c.width * b + 15) & ~15 : (c.width + 8) * b + 4;
        return std::make_unique<CallerImage>(c.width, height, f, stride, aligned ? 0 : 4);
    };
    auto destination = make(format), first = make(format), second = make(format);
    auto key1 = make(keyFormat), key2 = make(2);
    bitmap_test::FillBytes(destination->get(), random);
    bitmap_test::FillBytes(first->get(), random);
    bitmap_test::FillBytes(second->get(), random);
    bitmap_test::FillWeights(key1->get(), random);
    bitmap_test::FillWeights(key2->get(), random);
    if (c.op == 8 || c.op == 9) {
        // Key 1 never above key 2.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < key1->record.stride / 2; ++x) {
                const int32_t p = bitmap_test::Weight16(key1->get(), x, y),
                              q = bitmap_test::Weight16(key2->get(), x, y);
                bitmap_test::SetWeight16(key1->get(), x, y, std::min(p, q));
                bitmap_test::SetWeight16(key2->get(), x, y, std::max(p, q));
            }
    }
    bmp_image* out = c.inPlace ? first->get() : destination->get();
    const int32_t weight = std::uniform_int_distribution<int32_t>(0, 4096)(random);
    const uint32_t colour = std::uniform_int_distribution<uint32_t>(0, 0xFFFFFFFF)(random);
    const Snapshot before = Take(out), a = Take(first->get()), b = Take(second->get());
    const Snapshot k1 = Take(key1->get()), k2 = Take(key2->get());
    int32_t count = c.width;
    switch (c.op) {
    case 1:
        count = (c.width + 1) / 2 * 2;
        break;
    case 2:
    case 4:
        count = (c.width + 3) / 4 * 4;
        break;
    case 3:
    case 5:
        count = (c.width + 7) / 8 * 8;
        break;
    case 6:
        count = (out->stride + 3) / 4 * 4;
        break;
    case 7:
        count = out->stride;
        break;
    default:
        break;
    }
    if (c.op == 6 || c.op == 7) {
        ASSERT_EQ(zephrel::ComposeChoice(out, first->get(), second->get(), uintptr_t(weight), 0x10000), c.op);
        bmp_compose(out, first->get(), second->get(), uintptr_t(weight), 0x10000);
    } else if (colourOp) {
        const bool twoKeys = c.op == 8 || c.op == 9;
        ASSERT_EQ(zephrel::ComposeColourChoice(out, twoKeys ? key2->get() : nullptr), c.op);
        bmp_compose_color(out, first->get(), second->get(), key1->get(), twoKeys ? key2->get() : nullptr,
                          colour, 0);
    } else {
        ASSERT_EQ(zephrel::ComposeChoice(out, first->get(), second->get(), AsKey(key1->get()), 0), c.op);
        bmp_compose(out, first->get(), second->get(), AsKey(key1->get()), 0);
    }
    const std::vector<uint8_t> expected =
        Formula(c.op, level, count, height, before, a, b, k1, k2, weight, colour);
    const std::vector<uint8_t> actual = Take(out).bytes;
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(int(actual[i]), int(expected[i]))
            << "op " << c.op << " level " << level << " width " << c.width << (c.inPlace ? " in place" : "")
            << " row " << i / size_t(out->stride) << " byte " << i % size_t(out->stride);
}

TEST_F(BitmapComposeLevels, RandomRowsFollowTheFormulaOfEachLevel) {
    std::mt19937 random(4096);
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        for (int op = 0; op < zephrel::kComposeOpCount; ++op)
            for (int32_t width : {1, 3, 17, 720})
                for (bool inPlace : {false, true}) {
                    RunCase({op, width, inPlace}, level, random);
                    if (HasFatalFailure()) return;
                }
    }
}

TEST_F(BitmapComposeLevels, Sse2RoutinesMatchTheMmxOnes) {
    std::mt19937 random(7);
    zephrel::select_kernels(4);
    for (int op : {3, 5, 7})
        for (int32_t width : {1, 8, 33, 720}) {
            RunCase({op, width, false}, 4, random);
            if (HasFatalFailure()) return;
        }
}

// ---- ImageMagick's composite through a mask against operation 0 at level 0

std::string RunTool(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

void WritePpm(const std::filesystem::path& path, const bmp_image* image) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << image->width << " " << image->height << "\n255\n";
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            const uint8_t* p = image->pixels + y * image->stride + 4 * x;
            const char rgb[3] = {char(p[2]), char(p[1]), char(p[0])};
            file.write(rgb, 3);
        }
}

TEST_F(BitmapComposeLevels, MaskCompositeAgreesWithImageMagick) {
    zephrel::select_kernels(0);
    std::mt19937 random(42);
    const int32_t width = 64, height = 48;
    Image a = Create(width, height, 1), b = Create(width, height, 1), key = Create(width, height, 2);
    Image out = Create(width, height, 1);
    bitmap_test::FillBytes(a.get(), random);
    bitmap_test::FillBytes(b.get(), random);
    // Weights on the grid an 8-bit mask can say: ImageMagick reads mask value m as m / 255, which
    // differs from our m x 4096 / 255 rounded by less than 1/8192 of full.
    std::vector<uint8_t> mask(size_t(width) * height);
    std::uniform_int_distribution<int> level(0, 255);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int m = level(random);
            mask[size_t(y) * width + x] = uint8_t(m);
            bitmap_test::SetWeight16(key.get(), x, y, (m * 4096 + 127) / 255);
        }
    bmp_compose(out.get(), a.get(), b.get(), AsKey(key.get()), 0);

    std::string pattern = (std::filesystem::temp_directory_path() / "bitmap-compose-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    WritePpm(folder / "a.ppm", a.get());
    WritePpm(folder / "b.ppm", b.get());
    WritePpm(folder / "ours.ppm", out.get());
    {
        std::ofstream file(folder / "key.pgm", std::ios::binary);
        file << "P5\n" << width << " " << height << "\n255\n";
        file.write(reinterpret_cast<const char*>(mask.data()), std::streamsize(mask.size()));
    }
    const std::string f = folder.string() + "/";
    const std::string composed = RunTool("/usr/bin/composite " + f + "b.ppm " + f + "a.ppm " + f +
                                         "key.pgm -depth 8 " + f + "out.ppm");
    ASSERT_TRUE(std::filesystem::exists(folder / "out.ppm")) << composed;
    const std::string compared =
        RunTool("/usr/bin/compare -metric AE -fuzz 0.5% " + f + "out.ppm " + f + "ours.ppm null:");
    EXPECT_EQ(compared, "0") << compared;
    // And without the tolerance some pixels differ: ImageMagick rounds where we round down.
    const std::string exact = RunTool("/usr/bin/compare -metric AE " + f + "out.ppm " + f + "ours.ppm null:");
    EXPECT_NE(exact, "0") << exact;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// ---- pixman's OVER through a mask at every level

// The second source over the first through an 8-bit mask (a constant one for the constant weight),
// as pixman blends opaque pixels: every colour byte within two levels of ours (three under 8-bit
// keys), at every level, under 16-bit keys, 8-bit keys and a constant weight. Each 8-bit mask value m stands
// for the weight m / 255 of full, which our keys round to their own steps (4096 or 128); the levels round
// down once or twice where pixman rounds to the nearest.
TEST_F(BitmapComposeLevels, BlendsAgreeWithPixmansMaskedOver) {
    std::mt19937 random(43);
    const int32_t width = 61, height = 17;
    std::uniform_int_distribution<int> level8(0, 255);
    enum Kind { kKey16, kKey8, kConstant };
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        for (const Kind kind : {kKey16, kKey8, kConstant}) {
            Image a = Create(width, height, 1), b = Create(width, height, 1), out = Create(width, height, 1);
            bitmap_test::FillBytes(a.get(), random);
            bitmap_test::FillBytes(b.get(), random);
            for (const Image* image : {&a, &b})
                for (int32_t i = 3; i < (*image)->stride * height; i += 4) (*image)->pixels[i] = 255;
            Image key = Create(width, height, kind == kKey8 ? 7 : 2);
            std::vector<uint8_t> mask(size_t(width + 3) / 4 * 4 * height);
            const int32_t maskStride = (width + 3) / 4 * 4;
            const int constant = level8(random);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const int m = kind == kConstant ? constant : level8(random);
                    mask[size_t(y) * maskStride + x] = uint8_t(m);
                    if (kind == kKey16) bitmap_test::SetWeight16(key.get(), x, y, (m * 4096 + 127) / 255);
                    if (kind == kKey8) key->pixels[y * key->stride + x] = uint8_t((m * 128 + 127) / 255);
                }
            if (kind == kConstant)
                bmp_compose(out.get(), a.get(), b.get(), uintptr_t((constant * 4096 + 127) / 255), 0x10000);
            else
                bmp_compose(out.get(), a.get(), b.get(), AsKey(key.get()), 0);

            std::vector<uint8_t> theirs = bitmap_test::Bytes(a);
            pixman_image_t* over = pixman_image_create_bits(
                PIXMAN_a8r8g8b8, width, height, reinterpret_cast<uint32_t*>(b->pixels), b->stride);
            pixman_image_t* through = pixman_image_create_bits(
                PIXMAN_a8, width, height, reinterpret_cast<uint32_t*>(mask.data()), maskStride);
            pixman_image_t* under = pixman_image_create_bits(
                PIXMAN_a8r8g8b8, width, height, reinterpret_cast<uint32_t*>(theirs.data()), a->stride);
            ASSERT_TRUE(over != nullptr && through != nullptr && under != nullptr);
            pixman_image_composite32(PIXMAN_OP_OVER, over, through, under, 0, 0, 0, 0, 0, 0, width, height);
            pixman_image_unref(over);
            pixman_image_unref(through);
            pixman_image_unref(under);
            // An 8-bit key says 129 steps, not 256: half a step of 1/128 adds up to a level.
            const int tolerance = kind == kKey8 ? 3 : 2;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const size_t at = size_t(y) * out->stride + 4 * x + c;
                        ASSERT_NEAR(out->pixels[at], theirs[at], tolerance)
                            << "level " << level << " kind " << kind << " at " << x << "," << y << " channel "
                            << c;
                    }
        }
    }
}

} // namespace
