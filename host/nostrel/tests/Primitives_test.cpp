// Tests of the image renderer's set-up and simple pixel operations, called through its exports.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/Setup.h"
#include "host/nostrel/tests/NostrelTesting.h"

namespace {

using nostrel_testing::kPlainType;
using nostrel_testing::kSse2Type;
using nostrel_testing::Picture;
using nostrel_testing::ScopedProcessor;

// The seven weights are symmetric about index 3, and the comparison is exact rather than within a
// tolerance, so recomputing them in another precision or order could fail here even if the images
// looked the same.
TEST(NostrelSetup, WeightsAndReciprocalSum) {
    ExportedNostrel_Initialize();
    const nostrel::LibraryState& state = nostrel::State();
    const float expected[7] = {0.030021090f, -0.135094911f, 0.270189822f, 1.0f,
                               0.270189822f, -0.135094911f, 0.030021090f};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(state.weights[k], expected[k]) << k;
        // Every lane of a vector entry repeats the scalar weight of the same index, so code that
        // reads the lanes and code that reads the scalars filter with identical numbers.
        for (float lane : state.weightLanes[k]) EXPECT_EQ(lane, expected[k]) << k;
    }
    // Halving a float only changes its exponent, so this relation holds to the last bit and needs
    // no tolerance.
    EXPECT_EQ(state.weights[1], -0.5f * state.weights[2]);
    // The sum behind the reciprocal is 1 + 2 × (0.2701898 − 0.1350949 + 0.0300211) = 1.3302320.
    // Changing a weight means changing this constant as well.
    EXPECT_EQ(state.reciprocalWeightSum, 1.0f / 1.3302320f);
}

// The rows straddle the threshold: type 5 is the last without the flag and type 6 the first with
// it. The flag is read only after a new initialisation, because that call is what copies the
// processor type into the shared state.
TEST(NostrelSetup, Sse2FlagFollowsTheProcessorTypeAndIsSetAgainByInitialize) {
    const struct {
        int type;
        bool sse2;
    } rows[] = {{0, false}, {5, false}, {6, true}, {7, true}, {8, true}};
    for (const auto& row : rows) {
        nostrel_testing::FakeProcessor processor(row.type);
        // The source is installed by address and not owned, so it has to be removed again before
        // the fake goes out of scope at the end of the iteration.
        ipp::SetCpuidSourceForTesting(&processor);
        EXPECT_EQ(ipp::GetCpuType(), row.type);
        ExportedNostrel_Initialize();
        EXPECT_EQ(nostrel::State().sse2, row.sse2) << row.type;
        ipp::SetCpuidSourceForTesting(nullptr);
    }
    // With the fake removed, this puts the real processor's answer back into the library state,
    // which outlives the test and is shared with the ones that run after it.
    ExportedNostrel_Initialize();
    EXPECT_TRUE(nostrel::State().sse2); // x86-64 always has SSE2
}

// Multiplying by 255 must change nothing and multiplying by 0 must give 0, otherwise opaque pixels
// would drift a little with each operation.
TEST(NostrelPixels, Mul255IdentitiesForEveryByte) {
    for (uint32_t x = 0; x < 256; ++x) {
        EXPECT_EQ(nostrel::Mul255(255, x), x);
        EXPECT_EQ(nostrel::Mul255(x, 255), x);
        EXPECT_EQ(nostrel::Mul255(0, x), 0u);
        // The right-hand side is x × y / 255 rounded to nearest in whole numbers: 128 × 128 =
        // 16384 gives (32768 + 255) / 510 = 64, and 16384 / 255 is 64.25. A tie cannot occur,
        // because 255 is odd. The assertion stops at the first wrong pair instead of reporting
        // thousands.
        for (uint32_t y = 0; y < 256; ++y)
            ASSERT_EQ(nostrel::Mul255(x, y), (x * y * 2 + 255) / 510) << x << " " << y;
    }
}

// One export over up to three pictures (the last is written); each is given top-down or bottom-up.
struct PictureCall {
    const char* name;
    // Also sets how many mask bits the sign test runs through, and this count minus one is the
    // index of the picture that is compared afterwards. An entry whose written picture is not the
    // last would therefore check the wrong one.
    int pictures;
    // The arguments are the pointers, the row strides, the width and the height. Both arrays have
    // three places whatever the count; the places past it hold null and 0, and the entry must not
    // use them.
    std::function<int32_t(std::array<uint8_t*, 3>, std::array<int32_t, 3>, int32_t, int32_t)> run;
};

// One byte per channel, alpha last. The status tests pass it as a valid constant, so that the
// argument under test is the only bad one.
const uint8_t kConstant[4] = {3, 50, 200, 128};

// Each entry fixes everything except pointers, strides and size, so two runs of the same entry can
// differ only in how the pictures are described. A new export joins the sign test by being added
// here.
std::vector<PictureCall> PictureCalls() {
    using P = std::array<uint8_t*, 3>;
    using R = std::array<int32_t, 3>;
    return {
        {"MultiplyByConstant", 2,
         [](P p, R r, int32_t w, int32_t h) {
             // The final 7 is a scale exponent: products are divided by 2^7 = 128, so the constant
             // 200 brightens its channel by about 1.56 while 3 nearly blacks its channel out.
             return ExportedIR_MultiplyByConstant(w, h, p[0], r[0], p[1], r[1], kConstant, 7);
         }},
        {"AddConstant", 2,
         [](P p, R r, int32_t w, int32_t h) {
             // Here the exponent 1 halves the sums, so scaling is exercised together with the
             // addition.
             return ExportedIR_AddConstant(w, h, p[0], r[0], p[1], r[1], kConstant, 1);
         }},
        {"SubtractConstant", 2,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_SubtractConstant(w, h, p[0], r[0], p[1], r[1], kConstant, 0);
         }},
        {"Add", 3,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_Add(w, h, p[0], r[0], p[1], r[1], p[2], r[2], 1);
         }},
        {"CompositeWithConstantAlpha", 3,
         [](P p, R r, int32_t w, int32_t h) {
             // 200 and 90 are the constant alphas of the first and second source; 3 is one of the
             // operation types 0 to 11 that the status test below shows to be accepted.
             return ExportedIR_CompositeWithConstantAlpha(w, h, p[0], r[0], 200, p[1], r[1], 90, p[2], r[2],
                                                          3);
         }},
        {"AlphaGain", 2,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_AlphaGain(w, h, p[0], r[0], p[1], r[1], 77);
         }},
        {"CopyAndSetAlpha", 2,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_CopyAndSetAlpha(w, h, p[0], r[0], p[1], r[1], 9);
         }},
        {"CompositeToBlack bgra", 2,
         [](P p, R r, int32_t w, int32_t h) {
             // Both formats have an entry because black is stored differently in each, as 0, 0, 0
             // or as 128, 128, 16.
             return ExportedIR_CompositeToBlack(w, h, p[0], r[0], p[1], r[1], nostrel::kFormatBgra);
         }},
        {"CompositeToBlack vuya", 2,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_CompositeToBlack(w, h, p[0], r[0], p[1], r[1], nostrel::kFormatVuya);
         }},
        {"Dissolve", 3,
         [](P p, R r, int32_t w, int32_t h) {
             // A mix of 100 keeps away from 0 and 255, where the result is a plain copy of one
             // source, so the blending itself is run.
             return ExportedIR_Dissolve(w, h, p[0], r[0], p[1], r[1], p[2], r[2], 100);
         }},
        {"PremultiplyAlpha", 2,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_PremultiplyAlpha(w, h, p[0], r[0], p[1], r[1]);
         }},
        {"PremultiplyAlphaWithConstantAlpha", 2,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_PremultiplyAlphaWithConstantAlpha(w, h, p[0], r[0], 0, p[1], r[1], 140);
         }},
        {"Composite", 2,
         [](P p, R r, int32_t w, int32_t h) {
             return ExportedIR_Composite(w, h, p[0], r[0], 0, 0, p[1], r[1], 0, nostrel::kFormatVuya, 200, 1);
         }},
        {"Fill", 1,
         [](P p, R r, int32_t w, int32_t h) { return ExportedIR_Fill(p[0], r[0], w, h, 0x11223344u); }},
    };
}

// Runs each entry once with all pictures upright and once with the pictures chosen by the mask
// turned over. The stored bytes must match, so a mixed call may not flip the image: stored row 0
// of a source still goes with stored row 0 of the destination.
TEST(NostrelRows, EverySignCombinationGivesThePixelsOfTheNormalisedCall) {
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        for (const PictureCall& call : PictureCalls()) {
            // Bit i of the mask turns picture i over. Mask 0 is left out, since it would compare
            // the upright call with itself; three pictures give masks 1 to 7.
            for (int mask = 1; mask < (1 << call.pictures); ++mask) {
                std::vector<Picture> upright, flipped;
                for (int i = 0; i < call.pictures; ++i) {
                    // Nine pixels are not a multiple of four, so code that works in groups of four
                    // has one pixel left over in every row. The 12 bytes of padding make a row 48
                    // bytes long.
                    upright.emplace_back(9, 5, 12);
                    // The seed depends on the index alone: pictures within a call differ, while
                    // every mask and processor type starts from the same pixels.
                    upright.back().Randomise(40u + unsigned(i));
                    flipped.push_back(upright.back());
                }
                std::array<uint8_t*, 3> straight{}, turned{};
                std::array<int32_t, 3> straightRows{}, turnedRows{};
                // Pointers are taken in a second loop because adding to the vectors above may move
                // the pictures already in them.
                for (int i = 0; i < call.pictures; ++i) {
                    const bool bottomUp = (mask >> i) & 1;
                    straight[i] = upright[i].Pointer(false);
                    straightRows[i] = upright[i].Stride(false);
                    turned[i] = flipped[i].Pointer(bottomUp);
                    turnedRows[i] = flipped[i].Stride(bottomUp);
                }
                EXPECT_EQ(call.run(straight, straightRows, 9, 5), call.run(turned, turnedRows, 9, 5))
                    << call.name;
                const int written = call.pictures - 1;
                // The whole storage is compared, padding included, so a stray write made by only
                // one of the two calls shows up too.
                EXPECT_EQ(upright[written].storage, flipped[written].storage)
                    << call.name << " mask " << mask;
            }
        }
    }
}

// Each failing call has a single bad argument, so the expected status does not depend on the order
// of the checks: -6 for an empty size, -8 for a null pointer, -14 for a bad row stride and -5 for
// a bad argument.
TEST(NostrelPrimitives, PerformanceLibraryStatusesPassThrough) {
    Picture source(4, 4), destination(4, 4);
    EXPECT_EQ(ExportedIR_MultiplyByConstant(0, 4, source.Top(), source.rowBytes, destination.Top(),
                                            destination.rowBytes, kConstant, 0),
              -6);
    EXPECT_EQ(ExportedIR_AddConstant(4, 4, nullptr, 16, destination.Top(), 16, kConstant, 0), -8);
    EXPECT_EQ(ExportedIR_SubtractConstant(4, 4, source.Top(), 0, destination.Top(), 16, kConstant, 0), -14);
    EXPECT_EQ(ExportedIR_Fill(nullptr, 16, 4, 4, 0), -8);
    // Types 0 to 11 are the whole accepted range, and 12 below is the first one refused. Passing
    // the source as both inputs is allowed.
    for (int32_t type = 0; type < 12; ++type)
        EXPECT_EQ(ExportedIR_CompositeWithConstantAlpha(4, 4, source.Top(), 16, 10, source.Top(), 16, 20,
                                                        destination.Top(), 16, type),
                  0)
            << type;
    EXPECT_EQ(ExportedIR_CompositeWithConstantAlpha(4, 4, source.Top(), 16, 10, source.Top(), 16, 20,
                                                    destination.Top(), 16, 12),
              -5);
    float samples[2] = {1, 2};
    int32_t words[2];
    // A length of 0 is an error rather than a successful conversion of nothing, even though both
    // pointers are good.
    EXPECT_EQ(ExportedIR_Convert_32f32sSfs(samples, words, 0, 1, 0), -6);
}

TEST(NostrelPrimitives, MultiplyByConstantScalesAndRounds) {
    // The opacity renderer's use: 255 / 256 on colour makes 255 into 254; alpha × 128 / 256.
    Picture source(2, 1), destination(2, 1);
    source.SetPixel(0, 0, 255, 0, 128, 255);
    source.SetPixel(1, 0, 1, 2, 3, 201);
    const uint8_t constant[4] = {255, 255, 255, 128};
    // The exponent 8 divides the products by 256, not 255, which is why a constant of 255 is not
    // quite neutral.
    ASSERT_EQ(ExportedIR_MultiplyByConstant(2, 1, source.Top(), 8, destination.Top(), 8, constant, 8), 0);
    const uint8_t expected[8] = {254, 0, 128, 128, 1, 2, 3, 100}; // 127.5 → 128, 100.5 → 100 (ties to even)
    EXPECT_EQ(0, std::memcmp(destination.Top(), expected, 8));
    const uint8_t add[4] = {10, 200, 0, 1};
    // Chosen so that both results leave the byte range: 250 + 10 and 100 + 200 stop at 255, and in
    // the subtraction 100 − 200 and 0 − 1 stop at 0 instead of wrapping round.
    source.SetPixel(0, 0, 250, 100, 7, 0);
    ASSERT_EQ(ExportedIR_AddConstant(1, 1, source.Top(), 8, destination.Top(), 8, add, 0), 0);
    const uint8_t added[4] = {255, 255, 7, 1};
    EXPECT_EQ(0, std::memcmp(destination.Top(), added, 4));
    // The constant is taken from the source and not the other way about: 250 − 10 = 240.
    ASSERT_EQ(ExportedIR_SubtractConstant(1, 1, source.Top(), 8, destination.Top(), 8, add, 0), 0);
    const uint8_t subtracted[4] = {240, 0, 7, 0};
    EXPECT_EQ(0, std::memcmp(destination.Top(), subtracted, 4));
}

// Both calls may change the alpha byte only. The gain scales the source's alpha, 200 by 128 to
// 100, while the other call ignores it and stores 7; neither multiplies the colour.
TEST(NostrelPrimitives, AlphaGainAndCopyAndSetAlpha) {
    Picture source(1, 1), destination(1, 1);
    source.SetPixel(0, 0, 1, 2, 3, 200);
    ASSERT_EQ(ExportedIR_AlphaGain(1, 1, source.Top(), 4, destination.Top(), 4, 128), 0);
    const uint8_t gained[4] = {1, 2, 3, 100};
    EXPECT_EQ(0, std::memcmp(destination.Top(), gained, 4));
    ASSERT_EQ(ExportedIR_CopyAndSetAlpha(1, 1, source.Top(), 4, destination.Top(), 4, 7), 0);
    const uint8_t set[4] = {1, 2, 3, 7};
    EXPECT_EQ(0, std::memcmp(destination.Top(), set, 4));
}

TEST(NostrelPrimitives, CompositeToBlackOpaqueAndTransparentInBothVariants) {
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        // Channels above their offsets: an opaque 'vuya' pixel below them comes out one higher from the
        // vector variant (checked below). Eight pixels from a misaligned start, so that both the plain head
        // and the vector body run.
        for (size_t misalign : {0u, 4u}) {
            // With an offset of 4 bytes the destination starts one pixel past its aligned start,
            // so three pixels come before the next 16-byte boundary, one group of four follows and
            // one pixel remains.
            Picture source(8, 1, 0, 0), destination(8, 1, 0, misalign);
            // Opaque and transparent pixels alternate, so every group of four holds both kinds and
            // a shortcut for a uniform group cannot hide an error.
            for (int x = 0; x < 8; ++x) source.SetPixel(x, 0, 200, 150, 30, x % 2 == 0 ? 255 : 0);
            ASSERT_EQ(ExportedIR_CompositeToBlack(8, 1, source.Top(), 32, destination.Top(), 32,
                                                  nostrel::kFormatBgra),
                      0);
            for (int x = 0; x < 8; ++x) {
                const uint8_t* p = destination.Pixel(x, 0);
                const std::array<uint8_t, 4> got{p[0], p[1], p[2], p[3]};
                // The result is always opaque: a transparent pixel becomes black with alpha 255,
                // not with its own alpha of 0.
                EXPECT_EQ(got, (x % 2 == 0 ? std::array<uint8_t, 4>{200, 150, 30, 255}
                                           : std::array<uint8_t, 4>{0, 0, 0, 255}))
                    << type << " " << x;
            }
            ASSERT_EQ(ExportedIR_CompositeToBlack(8, 1, source.Top(), 32, destination.Top(), 32,
                                                  nostrel::kFormatVuya),
                      0);
            for (int x = 0; x < 8; ++x) {
                const uint8_t* p = destination.Pixel(x, 0);
                const std::array<uint8_t, 4> got{p[0], p[1], p[2], p[3]};
                // Black in this format has both colour-difference channels at their midpoint of
                // 128 and brightness at 16, so the fade runs towards those offsets and not towards
                // 0.
                EXPECT_EQ(got, (x % 2 == 0 ? std::array<uint8_t, 4>{200, 150, 30, 255}
                                           : std::array<uint8_t, 4>{128, 128, 16, 255}))
                    << type << " " << x;
            }
            // Any other format leaves the destination as it was.
            std::vector<uint8_t> before = destination.storage;
            // The call still answers 0, so a caller cannot learn from the status that nothing was
            // drawn. The destination holds the previous result here, which makes any write
            // visible.
            ASSERT_EQ(ExportedIR_CompositeToBlack(8, 1, source.Top(), 32, destination.Top(), 32,
                                                  nostrel::kFormatArgb),
                      0);
            EXPECT_EQ(destination.storage, before);
        }
    }
}

// Every 'vuya' byte and alpha through both variants: 'bgra' agrees exactly; 'vuya' differs by at most
// one, and only where the channel lies below its offset.
TEST(NostrelPrimitives, CompositeToBlackVariantsDifferOnlyAsAllowed) {
    // The column is the channel value and the row is the alpha, so one picture covers all 65536
    // pairs. The second channel runs backwards, which shows up a swap of the first two.
    Picture source(256, 256);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            source.SetPixel(c, a, uint8_t(c), uint8_t(255 - c), uint8_t(c), uint8_t(a));
    for (uint32_t format : {nostrel::kFormatBgra, nostrel::kFormatVuya}) {
        Picture plain(256, 256), vector(256, 256);
        {
            // The block ends the first scoped processor before the second begins, so that the two
            // never overlap.
            ScopedProcessor processor(kPlainType);
            ASSERT_EQ(ExportedIR_CompositeToBlack(256, 256, source.Top(), 1024, plain.Top(), 1024, format),
                      0);
        }
        {
            ScopedProcessor processor(kSse2Type);
            ASSERT_EQ(ExportedIR_CompositeToBlack(256, 256, source.Top(), 1024, vector.Top(), 1024, format),
                      0);
        }
        for (int a = 0; a < 256; ++a)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int p = plain.Pixel(x, a)[c];
                    const int v = vector.Pixel(x, a)[c];
                    const int offset = c == 2 ? 16 : 128;
                    // Below its offset a channel has a negative distance to scale, for example 100
                    // − 128 = −28, and there the variants may round one apart. Alpha, and
                    // everything at or above the offset, must be equal.
                    if (format == nostrel::kFormatBgra || c == 3 || source.Pixel(x, a)[c] >= offset)
                        ASSERT_EQ(p, v) << format << " a " << a << " x " << x << " c " << c;
                    else
                        ASSERT_LE(std::abs(p - v), 1) << "a " << a << " x " << x << " c " << c;
                }
    }
}

TEST(NostrelPrimitives, DissolveCopiesAtTheEndsAndKeepsTheAlphaRules) {
    Picture one(4, 1), two(4, 1), out(4, 1);
    one.SetPixel(0, 0, 10, 20, 30, 200);
    two.SetPixel(0, 0, 110, 120, 130, 200); // equal alphas: alpha kept
    one.SetPixel(1, 0, 10, 20, 30, 0);
    two.SetPixel(1, 0, 110, 120, 130, 90); // source 1 transparent: source 2's colour
    one.SetPixel(2, 0, 10, 20, 30, 90);
    two.SetPixel(2, 0, 110, 120, 130, 0); // source 2 transparent: source 1's colour
    one.SetPixel(3, 0, 0, 0, 0, 255);
    two.SetPixel(3, 0, 255, 255, 255, 51);
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        // At mix 0 the first source is copied byte for byte, including the colour under the
        // transparent pixel 1, which blending would have replaced with that of the second source.
        ASSERT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 16, two.Top(), 16, out.Top(), 16, 0), 0);
        EXPECT_EQ(0, std::memcmp(out.Top(), one.Top(), 16));
        // Likewise 255 copies the second source exactly, with pixel 2 keeping its colour under
        // alpha 0.
        ASSERT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 16, two.Top(), 16, out.Top(), 16, 255), 0);
        EXPECT_EQ(0, std::memcmp(out.Top(), two.Top(), 16));
        // A mix of 64 weighs the second source by 64 and the first by 255 − 64 = 191.
        ASSERT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 16, two.Top(), 16, out.Top(), 16, 64), 0);
        const uint8_t* p = out.Pixel(0, 0);
        // t = 191 × 10 + 64 × 110 + 128 = 9078 → (9078 + 35) >> 8 = 35.
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{35, 45, 55, 200})) << type;
        p = out.Pixel(1, 0);
        // The colour is taken over undarkened and only the alpha shrinks: 90 × 64 / 255 = 22.6,
        // which rounds to 23.
        EXPECT_EQ(std::vector<int>(p, p + 4),
                  (std::vector<int>{110, 120, 130, int(nostrel::Mul255(90, 64))}));
        p = out.Pixel(2, 0);
        // The mirror case uses the first source's weight: 90 × 191 / 255 = 67.4, which rounds to
        // 67.
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{10, 20, 30, int(nostrel::Mul255(90, 191))}));
        // u1 = 255 × 191 = 48705, u2 = 51 × 64 = 3264: colour 255 × 3264 / 51969 = 16.01 → 16; alpha
        // (51969 + 128 + 203) >> 8 = 204.
        p = out.Pixel(3, 0);
        // The four pixels form one group with mixed alphas, the only kind where the vector variant
        // may be one off.
        EXPECT_NEAR(p[0], 16, type == kSse2Type ? 1 : 0);
        EXPECT_EQ(p[3], 204);
    }
}

// The mix of 9 is neither of the copying end values, and each call spoils one argument: null
// pointers give -8 and zero strides -14, for both sources and the destination alike.
TEST(NostrelPrimitives, DissolveChecksPointersAndRowBytes) {
    Picture one(4, 1), two(4, 1), out(4, 1);
    EXPECT_EQ(ExportedIR_Dissolve(4, 1, nullptr, 16, two.Top(), 16, out.Top(), 16, 9), -8);
    EXPECT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 16, nullptr, 16, out.Top(), 16, 9), -8);
    EXPECT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 16, two.Top(), 16, nullptr, 16, 9), -8);
    EXPECT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 0, two.Top(), 16, out.Top(), 16, 9), -14);
    EXPECT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 16, two.Top(), 0, out.Top(), 16, 9), -14);
    EXPECT_EQ(ExportedIR_Dissolve(4, 1, one.Top(), 16, two.Top(), 16, out.Top(), 0, 9), -14);
}

// Groups of four: all A2 0, all A1 0, equal alphas, and mixed alphas; the vector variant runs only on
// aligned pictures with a width that is a multiple of 4, and then equals the plain one except for
// mixed groups (within 1).
TEST(NostrelPrimitives, DissolveVectorVariantMatchesThePlainOne) {
    constexpr int32_t kWidth = 64;
    Picture one(kWidth, 8), two(kWidth, 8);
    one.Randomise(7);
    two.Randomise(8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p1 = one.Pixel(x, y);
            uint8_t* p2 = two.Pixel(x, y);
            // Sixteen pixels make one round of the four kinds, so a row of 64 holds each kind four
            // times.
            switch ((x / 4) % 4) {
            case 0:
                p2[3] = 0;
                break;
            case 1:
                p1[3] = 0;
                break;
            case 2:
                p2[3] = p1[3];
                break;
            default:
                p1[3] = uint8_t(p1[3] | 1); // never both transparent
            }
        }
    // The three layouts are aligned at full width, a destination one pixel off alignment, and a
    // width of 62. Only the first meets the conditions of the vector variant.
    for (const auto& [misalign, width] :
         {std::pair{size_t{0}, kWidth}, std::pair{size_t{4}, kWidth}, std::pair{size_t{0}, kWidth - 2}}) {
        Picture plain(kWidth, 8, 0, misalign), vector(kWidth, 8, 0, misalign);
        // 1 and 254 are the mixes closest to the copying ends. The destinations are reused, as
        // each call overwrites every pixel that is compared.
        for (int32_t mix : {1, 77, 128, 254}) {
            {
                ScopedProcessor processor(kPlainType);
                ASSERT_EQ(ExportedIR_Dissolve(width, 8, one.Top(), one.rowBytes, two.Top(), two.rowBytes,
                                              plain.Top(), plain.rowBytes, uint8_t(mix)),
                          0);
            }
            {
                ScopedProcessor processor(kSse2Type);
                ASSERT_EQ(ExportedIR_Dissolve(width, 8, one.Top(), one.rowBytes, two.Top(), two.rowBytes,
                                              vector.Top(), vector.rowBytes, uint8_t(mix)),
                          0);
            }
            const bool vectorRuns = misalign == 0 && width % 4 == 0;
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c) {
                        const int p = plain.Pixel(x, y)[c];
                        const int v = vector.Pixel(x, y)[c];
                        // When the vector variant does not run, both processor types take the
                        // plain path, so even the mixed groups must be equal.
                        if (!vectorRuns || (x / 4) % 4 != 3)
                            ASSERT_EQ(p, v) << mix << " x " << x << " c " << c << " misalign " << misalign;
                        else
                            ASSERT_LE(std::abs(p - v), 1) << mix << " x " << x << " c " << c;
                    }
        }
    }
}

TEST(NostrelPrimitives, PremultiplyInPlaceAndApart) {
    Picture source(2, 1), out(2, 1);
    // 200 × 128 / 255 = 100.4 gives 100, and 255 gives 128, while alpha keeps its 128. Alpha 0
    // clears the colour of the second pixel.
    source.SetPixel(0, 0, 200, 100, 255, 128);
    source.SetPixel(1, 0, 9, 8, 7, 0);
    ASSERT_EQ(ExportedIR_PremultiplyAlpha(2, 1, source.Top(), 8, out.Top(), 8), 0);
    const uint8_t expected[8] = {100, 50, 128, 128, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out.Top(), expected, 8));
    // Source and destination are the same picture, so each pixel's alpha must still be available
    // when its colour is multiplied.
    ASSERT_EQ(ExportedIR_PremultiplyAlpha(2, 1, source.Top(), 8, source.Top(), 8), 0);
    EXPECT_EQ(0, std::memcmp(source.Top(), expected, 8));
    // Works on the result of the line above and multiplies all four channels by 51 / 255, a fifth:
    // 128 becomes 25.6, stored as 26. The pixel's own alpha is not applied again, and the 12345
    // has no effect on the result.
    ASSERT_EQ(ExportedIR_PremultiplyAlphaWithConstantAlpha(2, 1, source.Top(), 8, 12345, source.Top(), 8, 51),
              0);
    const uint8_t constant[8] = {20, 10, 26, 26, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(source.Top(), constant, 8));
}

TEST(NostrelPrimitives, FillWritesTheLowestByteFirst) {
    Picture out(3, 2, 4);
    out.Randomise(3);
    // Taken before the fill, so that the padding can be compared with its random bytes afterwards.
    const std::vector<uint8_t> before = out.storage;
    ASSERT_EQ(ExportedIR_Fill(out.Top(), out.rowBytes, 3, 2, 0xAABBCCDDu), 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = out.Pixel(x, y);
            EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0xDD, 0xCC, 0xBB, 0xAA}));
        }
        // Three pixels take 12 bytes of the 16-byte row, so the last 4 must survive. The saved
        // copy is a bare vector, which is why the start offset is added by hand.
        EXPECT_EQ(0, std::memcmp(out.Row(y) + 12, before.data() + out.offset + y * out.rowBytes + 12,
                                 4)); // padding
    }
}

TEST(NostrelPrimitives, SampleConversionsRoundAsAsked) {
    // A tie of each sign, a value that tells rounding from truncation, and two far beyond the
    // 32-bit range.
    const float samples[5] = {2.5f, -2.5f, 3.75f, 1e12f, -1e12f};
    int32_t words[5];
    // Mode 1 rounds to nearest with ties to even, so 2.5 becomes 2; values out of range stop at
    // the limits of the type.
    ASSERT_EQ(ExportedIR_Convert_32f32sSfs(samples, words, 5, 1, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(words, words + 5), (std::vector<int32_t>{2, -2, 4, INT32_MAX, INT32_MIN}));
    // Mode 0 cuts towards zero, which shows in 3.75 becoming 3.
    ASSERT_EQ(ExportedIR_Convert_32f32sSfs(samples, words, 5, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(words, words + 3), (std::vector<int32_t>{2, -2, 3}));
    int16_t halves[5];
    // A negative exponent multiplies: 3.75 × 2 = 7.5 is a tie and goes to the even 8.
    ASSERT_EQ(ExportedIR_Convert_32f16sSfs(samples, halves, 5, 1, -1), 0); // × 2
    EXPECT_EQ(std::vector<int16_t>(halves, halves + 5), (std::vector<int16_t>{5, -5, 8, 32767, -32768}));
    // A mode other than 0 and 1 behaves like 0: 3.75 / 2 = 1.875 becomes 1, where rounding to
    // nearest would give 2.
    ASSERT_EQ(ExportedIR_Convert_32f16sSfs(samples, halves, 3, 7, 1), 0); // ÷ 2, toward zero
    EXPECT_EQ(std::vector<int16_t>(halves, halves + 3), (std::vector<int16_t>{1, -1, 1}));
}

// The largest magnitude wins whichever sign it has: −3 beats 2 in the first pair, and 2 beats −1
// in the second.
TEST(NostrelPrimitives, MinMaxRectifiedIsThePeakMagnitude) {
    const float first[2] = {-3.0f, 2.0f};
    const float second[2] = {-1.0f, 2.0f};
    EXPECT_EQ(ExportedIR_MinMaxRectified(first, 2), 3.0f);
    EXPECT_EQ(ExportedIR_MinMaxRectified(second, 2), 2.0f);
}

TEST(NostrelPrimitives, BlockCopyCopiesWhole32ByteBlocksOnly) {
    alignas(16) uint8_t source[128];
    alignas(16) uint8_t destination[128];
    // The values run from 1 to 128, so none equals the filler 0xEE and a copied byte cannot pass
    // for an untouched one.
    for (int i = 0; i < 128; ++i) source[i] = uint8_t(i + 1);
    std::memset(destination, 0xEE, sizeof destination);
    // 100 bytes hold three blocks of 32, so 96 are copied and the remaining 4 are dropped. A
    // caller with an odd length has to copy the tail itself.
    ExportedIR_Fast16ByteBlockCopy(destination, source, 100);
    EXPECT_EQ(0, std::memcmp(destination, source, 96));
    for (int i = 96; i < 128; ++i) EXPECT_EQ(destination[i], 0xEE) << i;
}

} // namespace
