// Pixel conversions against the bytes of the conversion rules, the routine sets of every processor
// class, copies, the refusals, and the order in which PixConvertScale converts and scales.
#include "video/panzoom/global/image/PixConvert.h"

#include "outside/win32/Cpuid.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/PixScale.h"
#include "video/panzoom/global/tests/Bt601Reference.h"
#include "video/panzoom/global/tests/PixTestImages.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

namespace {

using namespace morvith;
using pixtest::Image;

// A processor that answers CPUID from a feature word and a vendor text.
class TableCpu final : public win32::CpuidSource {
public:
    // Runs the pixel routines on small generated images and compares the resulting bytes with
    // worked values, with a BT.601 reference, with another routine set or with the same work done
    // in two separate steps. A conversion needs a routine set installed by PixInit, so the
    // fixtures call it in SetUp, while the processor tests go through ProcessorScope, which puts a
    // TableCpu in place of the real CPUID answers and installs again. That choice outlives a
    // single call, so it has to be undone before the next test. Guard bytes around the images
    // reveal writes outside the rows.
    TableCpu(bool hasCpuid, uint32_t features, const char* vendor = "GenuineIntel", uint32_t extended = 0)
        : hasCpuid_(hasCpuid), features_(features), extended_(extended) {
        // Copies exactly 12 characters without a terminator, so a vendor text must have at least
        // that many.
        std::memcpy(vendor_, vendor, 12);
    }
    bool HasCpuid() const override { return hasCpuid_; }
    win32::CpuidRegisters Query(uint32_t leaf) const override {
        win32::CpuidRegisters registers;
        // Packs four characters with the first in the lowest byte, as CPUID does: "Genu" becomes
        // 0x756E6547.
        auto word = [this](int at) {
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(vendor_[at + i])} << (8 * i);
            return value;
        };
        if (leaf == 0) {
            registers.eax = 1;
            // The vendor text runs through EBX, EDX and ECX, in that order and not alphabetically.
            registers.ebx = word(0);
            registers.edx = word(4);
            registers.ecx = word(8);
        } else if (leaf == 1) {
            registers.edx = features_;
        } else if (leaf == 0x80000001u) {
            registers.edx = extended_;
        }
        return registers;
    }
    // Answering true leaves the choice of class to the feature words alone.
    bool RunSimdProbe() const override { return true; }

private:
    bool hasCpuid_;
    uint32_t features_;
    uint32_t extended_;
    char vendor_[12];
};

// Installs the routine set of a processor for the test's life, and the host's after.
class ProcessorScope {
public:
    explicit ProcessorScope(const win32::CpuidSource& cpu) {
        // The source has to be set before PixInit, which chooses the routines by it. The address
        // is handed over, so the processor is declared before the scope and outlives it.
        SetCpuidSourceForTesting(&cpu);
        installed_ = PixInit();
    }
    ~ProcessorScope() {
        // The same order as in the constructor: without the second PixInit the routines of the
        // test processor would stay installed for later tests.
        SetCpuidSourceForTesting(nullptr);
        PixInit();
    }
    // PixInit's answer: 1 when a routine set was installed, 0 when the processor has none.
    int32_t Installed() const { return installed_; }

private:
    int32_t installed_ = 0;
};

class PixConvertTest : public testing::Test {
protected:
    // The conversions answer PixErrFormat as long as no routine set is installed.
    void SetUp() override { ASSERT_EQ(PixInit(), 1); }
};

// One row of B-G-R pixels given as R, G, B triples.
std::vector<uint8_t> BgrRow(std::initializer_list<std::array<uint8_t, 3>> rgb) {
    std::vector<uint8_t> bytes;
    // Reverses each triple to the order in memory: {255, 0, 0} is stored as 0, 0, 255.
    for (const auto& p : rgb) bytes.insert(bytes.end(), {p[2], p[1], p[0]});
    return bytes;
}

struct ColourRow {
    const char* name;
    uint8_t r, g, b;
    uint8_t y, u, v;
};

class ColourRows : public testing::TestWithParam<ColourRow> {
protected:
    void SetUp() override { ASSERT_EQ(PixInit(), 1); }
};

TEST_P(ColourRows, BecomeTheirYuv) {
    const ColourRow& row = GetParam();
    for (uint32_t format : {uint32_t{FxsFormatRGB24}, uint32_t{FxsFormatRGBQ}}) {
        Image source(format, 2, 1);
        // Both pixels get the same colour, so the chroma averaged over the pair is the colour's
        // own.
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = source.Row(0) + x * (format == FxsFormatRGB24 ? 3 : 4);
            p[0] = row.b;
            p[1] = row.g;
            p[2] = row.r;
            // An arbitrary fourth byte, which must not affect the result.
            if (format == FxsFormatRGBQ) p[3] = 17;
        }
        Image target(FxsFormatYUY2, 2, 1);
        ASSERT_EQ(PixConvert(target.Record(), source.Record()), PixOk);
        // A YUY2 pair is stored as Y, U, Y, V: two red pixels give 76, 84, 76, 255.
        EXPECT_EQ(target.Rows(), (std::vector<uint8_t>{row.y, row.u, row.y, row.v})) << format;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourRows,
                         testing::Values(ColourRow{"Black", 0, 0, 0, 0, 128, 128},
                                         ColourRow{"White", 255, 255, 255, 255, 128, 128},
                                         ColourRow{"Red", 255, 0, 0, 76, 84, 255},
                                         ColourRow{"Green", 0, 255, 0, 150, 42, 19},
                                         ColourRow{"Blue", 0, 0, 255, 29, 255, 107}),
                         [](const testing::TestParamInfo<ColourRow>& info) { return info.param.name; });

// Every conversion against BT.601 at the range PixConvert.h states: a grid of colours in pairs with
// random partners (a pair's chroma is that of its average), and a grid of YUY2 pairs.
TEST_F(PixConvertTest, EachConversionIsBt601OfItsRange) {
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> level(0, 255);
    std::vector<std::array<uint8_t, 3>> rgb; // pixels in pairs
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                rgb.push_back({uint8_t(r), uint8_t(g), uint8_t(b)});
                // The size is odd here. At 1, 5, 9 and so on the colour is paired with itself and
                // tests its own chroma; at 3, 7, 11 it gets a random partner and tests the
                // averaging.
                rgb.push_back(rgb.size() % 4 == 1
                                  ? rgb.back()
                                  : std::array<uint8_t, 3>{uint8_t(level(random)), uint8_t(level(random)),
                                                           uint8_t(level(random))});
            }
    const int32_t width = int32_t(rgb.size());
    for (uint32_t format : {uint32_t{FxsFormatRGB24}, uint32_t{FxsFormatRGBQ}}) {
        const int step = format == FxsFormatRGB24 ? 3 : 4;
        Image source(format, width, 1);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = source.Row(0) + x * step;
            p[0] = rgb[size_t(x)][2];
            p[1] = rgb[size_t(x)][1];
            p[2] = rgb[size_t(x)][0];
        }
        Image yuy2(FxsFormatYUY2, width, 1);
        ASSERT_EQ(PixConvert(yuy2.Record(), source.Record()), PixOk);
        for (int32_t x = 0; x < width; x += 2) {
            const auto& a = rgb[size_t(x)];
            const auto& b = rgb[size_t(x) + 1];
            const uint8_t* pair = yuy2.Row(0) + 2 * x;
            const auto yuvA = bt601::ToYuv(a[0], a[1], a[2]);
            const auto yuvB = bt601::ToYuv(b[0], b[1], b[2]);
            // Dividing by 2.0 keeps the half levels, so the reference is rounded no earlier than
            // its own conversion.
            const auto mean = bt601::ToYuv((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0);
            ASSERT_NEAR(pair[0], yuvA[0], 1) << x << " " << format;
            ASSERT_NEAR(pair[2], yuvB[0], 1) << x << " " << format;
            ASSERT_NEAR(pair[1], mean[1], 1) << x << " " << format;
            ASSERT_NEAR(pair[3], mean[2], 1) << x << " " << format;
        }
    }
    // Back from YUY2: red and blue within a level; green within two, since its two colour-difference
    // terms are each rounded down before they are added.
    std::vector<uint8_t> pairs;
    // Steps of 5 give 52 levels per component, hence 140608 pairs. The second luma is 255 - y, so
    // that mixing up the two pixels of a pair shows, except where both are close to the middle.
    for (int y = 0; y < 256; y += 5)
        for (int u = 0; u < 256; u += 5)
            for (int v = 0; v < 256; v += 5)
                pairs.insert(pairs.end(), {uint8_t(y), uint8_t(u), uint8_t(255 - y), uint8_t(v)});
    const int32_t pixels = int32_t(pairs.size() / 2);
    Image yuy2(FxsFormatYUY2, pixels, 1);
    yuy2.SetRows(pairs);
    for (uint32_t format : {uint32_t{FxsFormatRGB24}, uint32_t{FxsFormatRGBQ}}) {
        const int step = format == FxsFormatRGB24 ? 3 : 4;
        Image back(format, pixels, 1);
        ASSERT_EQ(PixConvert(back.Record(), yuy2.Record()), PixOk);
        for (int32_t x = 0; x < pixels; ++x) {
            // Pixel 5 belongs to the pair at byte 8 and takes its luma from byte 2 of that pair;
            // both pixels share the bytes 1 and 3.
            const uint8_t* pair = pairs.data() + 4 * (x / 2);
            const auto expected = bt601::ToRgb(pair[2 * (x % 2)], pair[1], pair[3]);
            const uint8_t* p = back.Row(0) + x * step;
            ASSERT_NEAR(p[2], expected[0], 1) << x << " " << format;
            ASSERT_NEAR(p[1], expected[1], 2) << x << " " << format;
            ASSERT_NEAR(p[0], expected[2], 1) << x << " " << format;
        }
    }
}

TEST_F(PixConvertTest, RedNextToBlackSharesTheAverageChroma) {
    Image source(FxsFormatRGB24, 2, 1);
    source.SetRows(BgrRow({{255, 0, 0}, {0, 0, 0}}));
    Image target(FxsFormatYUY2, 2, 1);
    ASSERT_EQ(PixConvert(target.Record(), source.Record()), PixOk);
    // Each pixel keeps its own luma, 76 and 0, while the chroma is that of the averaged colour.
    // Averaging the finished V bytes 255 and 128 would give 191 or 192 and not 193.
    EXPECT_EQ(target.Rows(), (std::vector<uint8_t>{76, 106, 0, 193}));
}

TEST_F(PixConvertTest, Yuy2PairDecodes) {
    Image source(FxsFormatYUY2, 2, 1);
    // Y 100 and 200 share U 50 and V 150. The chroma adds 30 to red and 10 to green and takes 136
    // from blue, so the first pixel's blue would be -36 and is held at 0, while the second's is
    // 64.
    source.SetRows({100, 50, 200, 150});
    Image rgb(FxsFormatRGB24, 2, 1);
    ASSERT_EQ(PixConvert(rgb.Record(), source.Record()), PixOk);
    EXPECT_EQ(rgb.Rows(), BgrRow({{130, 110, 0}, {230, 210, 64}}));
    // The fourth byte carries the red value.
    Image rgbq(FxsFormatRGBQ, 2, 1);
    ASSERT_EQ(PixConvert(rgbq.Record(), source.Record()), PixOk);
    EXPECT_EQ(rgbq.Rows(), (std::vector<uint8_t>{0, 110, 130, 130, 64, 210, 230, 230}));
}

TEST_F(PixConvertTest, OddRowEndsWithAHalfPairAndDecodesToItsWidth) {
    Image source(FxsFormatRGB24, 5, 1);
    source.SetRows(BgrRow({{0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {255, 0, 0}}));
    Image yuy2(FxsFormatYUY2, 5, 1);
    // Five pixels need three pairs of 4 bytes, because a pair is never cut.
    ASSERT_EQ(yuy2.RowLength(), 12);
    ASSERT_EQ(PixConvert(yuy2.Record(), source.Record()), PixOk);
    // The last pixel pairs with itself: red's own chroma, second luma 0.
    EXPECT_EQ(yuy2.Rows(), (std::vector<uint8_t>{0, 128, 0, 128, 255, 128, 255, 128, 76, 84, 0, 255}));
    // The padding of 4 bytes would show a decoder that writes the sixth pixel of the last pair:
    // the row must end after 15 bytes.
    Image back(FxsFormatRGB24, 5, 1, 4);
    ASSERT_EQ(PixConvert(back.Record(), yuy2.Record()), PixOk);
    EXPECT_EQ(back.GuardsChanged(), 0u);
    EXPECT_EQ(back.Rows().size(), 15u);
}

TEST_F(PixConvertTest, ThirtyTwoAndTwentyFourBitsConvert) {
    Image rgb(FxsFormatRGB24, 2, 1);
    rgb.SetRows({1, 2, 3, 4, 5, 6});
    Image rgbq(FxsFormatRGBQ, 2, 1);
    ASSERT_EQ(PixConvert(rgbq.Record(), rgb.Record()), PixOk);
    EXPECT_EQ(rgbq.Rows(), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    // The fourth bytes, 6 and 2, are dropped on the way to 24 bits.
    rgbq.SetRows({9, 8, 7, 6, 5, 4, 3, 2});
    ASSERT_EQ(PixConvert(rgb.Record(), rgbq.Record()), PixOk);
    EXPECT_EQ(rgb.Rows(), (std::vector<uint8_t>{9, 8, 7, 5, 4, 3}));
}

TEST(PixProcessor, ClassFromTheFeatureWords) {
    struct Row {
        bool hasCpuid;
        uint32_t features;
        const char* vendor;
        uint32_t extended;
        int32_t wantClass;
    };
    // Bits 26, 25 and 23 of the feature word are SSE2, SSE and MMX, and the highest one present
    // decides the class. In the last row CPUID itself is absent, so the SSE2 bit must not count.
    const Row rows[] = {
        {true, 1u << 26 | 1u << 25 | 1u << 23, "GenuineIntel", 0, 3},
        {true, 1u << 25 | 1u << 23, "GenuineIntel", 0, 2},
        {true, 1u << 23, "AuthenticAMD", 1u << 22, 1},
        // The extended word counts only on the vendor that defines it.
        {true, 1u << 23, "GenuineIntel", 1u << 22, 0},
        {true, 1u << 23, "GenuineIntel", 0, 0},
        {true, 0, "GenuineIntel", 0, -1},
        {false, 1u << 26, "GenuineIntel", 0, -1},
    };
    for (const Row& row : rows) {
        const TableCpu cpu(row.hasCpuid, row.features, row.vendor, row.extended);
        EXPECT_EQ(PixDetectProcessor(cpu), row.wantClass) << row.vendor << " " << row.features;
    }
}

// Every class's routines give the reference's bytes for every width, padding, direction and
// alignment.
TEST(PixProcessor, EveryRoutineSetGivesTheSameBytes) {
    // Ordered from class 3 down to class 0, which is why the failure message prints 3 - c. The
    // first one's output becomes the reference for the others.
    const TableCpu cpus[] = {TableCpu(true, 1u << 26), TableCpu(true, 1u << 25),
                             TableCpu(true, 0, "AuthenticAMD", 1u << 22), TableCpu(true, 1u << 23)};
    const std::pair<uint32_t, uint32_t> pairs[] = {
        {FxsFormatRGBQ, FxsFormatYUY2},  {FxsFormatYUY2, FxsFormatRGBQ},  {FxsFormatRGB24, FxsFormatYUY2},
        {FxsFormatYUY2, FxsFormatRGB24}, {FxsFormatRGB24, FxsFormatRGBQ}, {FxsFormatRGBQ, FxsFormatRGB24},
        {FxsFormatRGB24, FxsFormatRGB24}};
    struct Layout {
        int32_t pad;
        bool bottomUp;
        size_t offset;
    };
    // The target takes layout 3 - l, so source and target differ in padding or start offset in
    // each combination: layout 0 is paired with 3, and 1 with 2.
    const Layout layouts[] = {{0, false, 0}, {5, false, 0}, {0, true, 3}, {7, true, 1}};
    std::map<std::tuple<int, int, int, int>, std::vector<uint8_t>> reference;
    for (int c = 0; c < 4; ++c) {
        ProcessorScope processor(cpus[c]);
        ASSERT_EQ(processor.Installed(), 1);
        // Running through each width up to 64 also reaches the leftover pixels at a row's end that
        // do not fill a whole block.
        for (int32_t width = 1; width <= 64; ++width) {
            for (int p = 0; p < 7; ++p) {
                for (int l = 0; l < 4; ++l) {
                    Image source(pairs[p].first, width, 3, layouts[l].pad, layouts[l].bottomUp,
                                 layouts[l].offset);
                    // The seed depends on width and format pair but not on the class, so that each
                    // class converts the same picture.
                    source.Randomise(static_cast<uint32_t>(width * 31 + p));
                    Image target(pairs[p].second, width, 3, layouts[3 - l].pad, layouts[3 - l].bottomUp,
                                 layouts[3 - l].offset);
                    ASSERT_EQ(PixConvert(target.Record(), source.Record()), PixOk);
                    ASSERT_EQ(target.GuardsChanged(), 0u) << width << " " << p << " " << l;
                    const auto key = std::make_tuple(width, p, l, 0);
                    if (c == 0)
                        reference[key] = target.Rows();
                    else
                        ASSERT_EQ(target.Rows(), reference[key]) << "class " << 3 - c << " width " << width;
                }
            }
        }
    }
}

TEST(PixProcessor, WithoutARoutineSetEveryCopyAndConversionAnswersFormat) {
    // CPUID is present but reports no feature, which PixDetectProcessor rates as -1. PixInit then
    // installs nothing, and even a copy between equal formats has to be refused, since the copy
    // routine is null as well.
    const TableCpu none(true, 0);
    ProcessorScope processor(none);
    EXPECT_EQ(processor.Installed(), 0);
    EXPECT_EQ(PixRoutineTable().CopyRows, nullptr);
    Image rgb(FxsFormatRGB24, 4, 2);
    Image yuy2(FxsFormatYUY2, 4, 2);
    Image other(FxsFormatRGB24, 4, 2);
    EXPECT_EQ(PixConvert(yuy2.Record(), rgb.Record()), PixErrFormat);
    EXPECT_EQ(PixCopy(other.Record(), rgb.Record()), PixErrFormat);
    EXPECT_EQ(PixConvertScale(other.Record(), rgb.Record()), PixErrFormat);
    EXPECT_EQ(other.GuardsChanged(), 0u);
}

TEST_F(PixConvertTest, CopyRowsTouchesOnlyTheRows) {
    for (const auto& [pad, bottomUp] : {std::pair{0, false}, std::pair{3, true}, std::pair{9, false}}) {
        // The source runs in the opposite direction to the target, so rows have to be matched by
        // their place in the picture and not by their address.
        Image source(FxsFormatRGBQ, 7, 5, 2, !bottomUp, 1);
        source.Randomise(7);
        Image target(FxsFormatRGBQ, 7, 5, pad, bottomUp, 2);
        ASSERT_EQ(PixCopy(target.Record(), source.Record()), PixOk);
        EXPECT_EQ(target.Rows(), source.Rows());
        EXPECT_EQ(target.GuardsChanged(), 0u);
    }
}

// A copy of an odd-width YUY2 image keeps the last pair whole, its V byte included.
TEST_F(PixConvertTest, OddYuy2CopyKeepsTheLastPairsChroma) {
    // A row of five pixels holds 12 bytes; copying 5 * 2 = 10 would lose the last pair's second
    // luma and V.
    Image source(FxsFormatYUY2, 5, 2);
    source.Randomise(3);
    Image target(FxsFormatYUY2, 5, 2);
    ASSERT_EQ(PixCopy(target.Record(), source.Record()), PixOk);
    EXPECT_EQ(target.Rows(), source.Rows());
}

TEST_F(PixConvertTest, FormatTwoConvertsToNothingButCopies) {
    Image two(FxsFormat32, 4, 2);
    two.Randomise(5);
    Image rgbq(FxsFormatRGBQ, 4, 2);
    Image yuy2(FxsFormatYUY2, 4, 2);
    EXPECT_EQ(PixConvert(rgbq.Record(), two.Record()), PixErrFormat);
    EXPECT_EQ(PixConvert(two.Record(), rgbq.Record()), PixErrFormat);
    EXPECT_EQ(PixConvert(yuy2.Record(), two.Record()), PixErrFormat);
    EXPECT_EQ(PixScale(two.Record(), two.Record()), PixErrFormat);
    Image copy(FxsFormat32, 4, 2);
    // Equal formats turn PixConvert into a plain copy, which needs no knowledge of the pixel
    // layout.
    ASSERT_EQ(PixConvert(copy.Record(), two.Record()), PixOk);
    EXPECT_EQ(copy.Rows(), two.Rows());
}

TEST_F(PixConvertTest, BadRecordsAreRefusedUntouched) {
    Image good(FxsFormatRGB24, 4, 2);
    good.Randomise(1);
    struct Row {
        const char* name;
        void (*spoil)(FXSBuffer&);
        int32_t want;
    };
    // Each entry damages one field of a sound record. Four pixels need 12 bytes in RGB24 and 8 in
    // YUY2, so a stride of 4 is too short for either. At the huge width a row's byte count exceeds
    // 32 bits, and the answer must still be the size error.
    const Row rows[] = {
        {"NoPixels", [](FXSBuffer& b) { b.pixels = nullptr; }, PixErrNull},
        {"ZeroWidth", [](FXSBuffer& b) { b.width = 0; }, PixErrSize},
        {"NegativeHeight", [](FXSBuffer& b) { b.height = -2; }, PixErrSize},
        {"StrideShorterThanARow", [](FXSBuffer& b) { b.stride = 4; }, PixErrSize},
        {"HugeWidth", [](FXSBuffer& b) { b.width = 0x7FFFFFFF; }, PixErrSize},
        {"UnknownFormat", [](FXSBuffer& b) { b.format = 9; }, PixErrFormat},
    };
    for (const Row& row : rows) {
        // Each fault is tried on either side, so neither record may go unchecked.
        for (bool spoilTarget : {false, true}) {
            Image target(FxsFormatYUY2, 4, 2);
            Image source(FxsFormatRGB24, 4, 2);
            source.Randomise(2);
            row.spoil(spoilTarget ? *target.Record() : *source.Record());
            const std::vector<uint8_t> before = target.Rows();
            EXPECT_EQ(PixConvert(target.Record(), source.Record()), row.want) << row.name << spoilTarget;
            EXPECT_EQ(PixConvertScale(target.Record(), source.Record()), row.want) << row.name << spoilTarget;
            EXPECT_EQ(target.Rows(), before) << row.name;
            EXPECT_EQ(target.GuardsChanged(), 0u) << row.name;
        }
    }
    EXPECT_EQ(PixConvert(nullptr, good.Record()), PixErrNull);
    EXPECT_EQ(PixConvertScale(good.Record(), nullptr), PixErrNull);
    // A target smaller than the source.
    Image small(FxsFormatYUY2, 2, 2);
    // PixConvert does not crop or scale: four source pixels do not fit into a width of two.
    EXPECT_EQ(PixConvert(small.Record(), good.Record()), PixErrSize);
    EXPECT_EQ(small.GuardsChanged(), 0u);
}

TEST_F(PixConvertTest, BufferCreateRefusesAndPads) {
    FXSBuffer record;
    EXPECT_EQ(PixBufferCreate(nullptr, 2, 2, FxsFormatRGB24), PixErrNull);
    EXPECT_EQ(PixBufferCreate(&record, 0, 2, FxsFormatRGB24), PixErrSize);
    EXPECT_EQ(PixBufferCreate(&record, 2, -1, FxsFormatRGB24), PixErrSize);
    EXPECT_EQ(PixBufferCreate(&record, 2, 2, FxsFormat8), PixErrFormat);
    // 60000 * 60000 * 4 is 14.4 billion bytes, beyond 32 bits; a wrapped product could look like a
    // size that can be allocated.
    EXPECT_EQ(PixBufferCreate(&record, 60000, 60000, FxsFormatRGBQ), PixErrMemory);
    EXPECT_EQ(record.pixels, nullptr);
    // The refused creations left no pixels, so there is nothing to free and the call says so.
    EXPECT_EQ(PixBufferFree(&record), PixErrNull);
    ASSERT_EQ(PixBufferCreate(&record, 5, 3, FxsFormatRGB24), PixOk);
    // 5 * 3 = 15 bytes, padded to a multiple of 4.
    EXPECT_EQ(record.stride, 16);
    EXPECT_EQ(record.bitsPerPixel, 24u);
    EXPECT_EQ(PixBufferFree(&record), PixOk);
    EXPECT_EQ(record.pixels, nullptr);
}

// The two-step reference: the first routine into a temporary of the given size and format, then the
// second into the target.
std::vector<uint8_t> TwoSteps(const Image& source, uint32_t targetFormat, int32_t width, int32_t height,
                              bool scaleFirst) {
    const FXSBuffer& s = *source.Record();
    // When scaling comes first, the temporary has the source's format at the target's size;
    // otherwise it has the target's format at the source's size.
    Image middle(scaleFirst ? s.format : targetFormat, scaleFirst ? width : s.width,
                 scaleFirst ? height : s.height);
    Image target(targetFormat, width, height);
    if (scaleFirst) {
        EXPECT_EQ(PixScale(middle.Record(), source.Record()), PixOk);
        EXPECT_EQ(PixConvert(target.Record(), middle.Record()), PixOk);
    } else {
        EXPECT_EQ(PixConvert(middle.Record(), source.Record()), PixOk);
        EXPECT_EQ(PixScale(target.Record(), middle.Record()), PixOk);
    }
    return target.Rows();
}

TEST_F(PixConvertTest, ConvertScaleConvertsAtTheSmallerArea) {
    struct Row {
        const char* name;
        uint32_t from;
        int32_t sourceWidth, sourceHeight;
        uint32_t to;
        int32_t targetWidth, targetHeight;
        bool scaleFirst;
    };
    // Scaling comes first when the target has the smaller area: 320 * 240 = 76800 against 640 *
    // 480 = 307200. Equal areas, 64 * 48 and 48 * 64, are both 3072 and convert first.
    const Row rows[] = {
        {"Reduction", FxsFormatRGB24, 640, 480, FxsFormatYUY2, 320, 240, true},
        {"Enlargement", FxsFormatRGB24, 320, 240, FxsFormatYUY2, 640, 480, false},
        {"EqualAreas", FxsFormatYUY2, 64, 48, FxsFormatRGBQ, 48, 64, false},
        {"ReductionToRgbq", FxsFormatYUY2, 90, 60, FxsFormatRGBQ, 32, 17, true},
    };
    for (const Row& row : rows) {
        Image source(row.from, row.sourceWidth, row.sourceHeight);
        source.Randomise(11);
        Image target(row.to, row.targetWidth, row.targetHeight);
        ASSERT_EQ(PixConvertScale(target.Record(), source.Record()), PixOk) << row.name;
        const std::vector<uint8_t> chosen =
            TwoSteps(source, row.to, row.targetWidth, row.targetHeight, row.scaleFirst);
        const std::vector<uint8_t> other =
            TwoSteps(source, row.to, row.targetWidth, row.targetHeight, !row.scaleFirst);
        EXPECT_EQ(target.Rows(), chosen) << row.name;
        // The orders give different bytes on these images, so the comparison tells them apart.
        EXPECT_NE(chosen, other) << row.name;
    }
}

TEST_F(PixConvertTest, ConvertScaleCopiesConvertsOrScalesAlone) {
    Image source(FxsFormatRGB24, 6, 4);
    source.Randomise(4);
    // Same format and size but a padded stride, so the copy has to go row by row.
    Image same(FxsFormatRGB24, 6, 4, 2);
    ASSERT_EQ(PixConvertScale(same.Record(), source.Record()), PixOk);
    EXPECT_EQ(same.Rows(), source.Rows());
    Image converted(FxsFormatYUY2, 6, 4);
    Image reference(FxsFormatYUY2, 6, 4);
    ASSERT_EQ(PixConvertScale(converted.Record(), source.Record()), PixOk);
    ASSERT_EQ(PixConvert(reference.Record(), source.Record()), PixOk);
    EXPECT_EQ(converted.Rows(), reference.Rows());
    Image scaled(FxsFormatRGB24, 3, 2);
    Image scaledReference(FxsFormatRGB24, 3, 2);
    ASSERT_EQ(PixConvertScale(scaled.Record(), source.Record()), PixOk);
    ASSERT_EQ(PixScale(scaledReference.Record(), source.Record()), PixOk);
    EXPECT_EQ(scaled.Rows(), scaledReference.Rows());
}

TEST_F(PixConvertTest, FailedTemporaryLeavesTheTargetUntouched) {
    Image source(FxsFormatRGB24, 64, 48);
    source.Randomise(8);
    // One size smaller and one larger than the source, so that the temporary fails in both orders
    // of converting and scaling.
    for (const auto& [width, height] : {std::pair{32, 24}, std::pair{128, 96}}) {
        Image target(FxsFormatYUY2, width, height);
        target.Randomise(9);
        const std::vector<uint8_t> before = target.Rows();
        // Switched on after the images and the saved bytes have their memory. The check that
        // follows is an EXPECT, which does not leave the test, so the switch is turned off again
        // even when it fails.
        SetAllocationFailureForTesting(true);
        EXPECT_EQ(PixConvertScale(target.Record(), source.Record()), PixErrMemory);
        SetAllocationFailureForTesting(false);
        EXPECT_EQ(target.Rows(), before);
    }
}

} // namespace
