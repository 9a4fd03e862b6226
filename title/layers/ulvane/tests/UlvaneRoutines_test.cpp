// Tests of Ulvane's routine table and kernels: the arithmetic tables, the default routines' pixel
// arithmetic, PLInitialize's processor test and wrappers, and both kernel tables.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "outside/win32/Cpuid.h"
#include "title/layers/common/VectorOver.h"
#include "title/layers/common/tests/ImageMagickOver.h"
#include "title/layers/ulvane/PixelKernels.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

// A pixel from (A, R, G, B).
constexpr uint32_t Px(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(UlvaneTables, DivisionHelpersAndReciprocals) {
    struct Row {
        uint32_t x, r255, t255;
    } rows[] = {{0, 0, 0}, {127, 0, 0}, {128, 1, 0}, {255, 1, 0}, {32385, 127, 126}, {65025, 255, 254}};
    for (const Row& row : rows) {
        EXPECT_EQ(ulvane::R255(row.x), row.r255) << row.x;
        EXPECT_EQ(ulvane::T255(row.x), row.t255) << row.x;
    }
    EXPECT_EQ(ulvane::kRecip[0], 0u);
    EXPECT_EQ(ulvane::kRecip[1], 65536u);
    EXPECT_EQ(ulvane::kRecip[3], 21845u);
    EXPECT_EQ(ulvane::kRecip[192], 341u);
    EXPECT_EQ(ulvane::kRecip[255], 257u);
    struct Div {
        int index;
        int16_t colour;
    } divs[] = {{0, 0}, {1, 32767}, {4, 32767}, {5, 26265}, {128, 1025}, {255, 515}};
    for (const Div& d : divs) {
        const auto& entry = title_layers::kVectorReciprocal[d.index];
        EXPECT_TRUE(entry[0] == d.colour && entry[1] == d.colour && entry[2] == d.colour) << d.index;
        EXPECT_EQ(entry[3], 515) << d.index;
    }
}

struct PairRow {
    uint32_t a, b, expected;
};

TEST(UlvaneDefaults, OverOpaqueMergeAndExtractForeground) {
    const PairRow over[] = {
        {Px(255, 16, 32, 48), Px(128, 64, 80, 96), Px(255, 16, 32, 48)}, // opaque top unchanged
        {Px(0, 17, 34, 51), Px(0, 68, 85, 102),
         Px(0, 17, 34, 51)}, // bottom alpha 0: the top, even at alpha 0
        {Px(0, 17, 34, 51), Px(128, 68, 85, 102), Px(128, 68, 85, 102)}, // top alpha 0: the bottom
        {Px(128, 255, 0, 0), Px(255, 255, 255, 255), Px(255, 255, 127, 127)},
        {Px(128, 255, 0, 0), Px(128, 0, 0, 255), Px(192, 169, 0, 84)}, // merged through Recip[192]
    };
    const PairRow opaque[] = {
        {Px(255, 1, 2, 3), Px(255, 9, 9, 9), Px(255, 1, 2, 3)},
        {Px(0, 1, 2, 3), Px(7, 9, 9, 9), Px(7, 9, 9, 9)},
        {Px(128, 255, 0, 0), Px(0, 0, 0, 0), Px(255, 128, 0, 0)},
    };
    const PairRow merge[] = {
        {Px(64, 255, 0, 0), Px(64, 0, 0, 255), Px(128, 127, 0, 127)},
        {Px(64, 0, 0, 255), Px(64, 255, 0, 0), Px(128, 127, 0, 127)},
        {Px(200, 255, 0, 0), Px(100, 255, 0, 0), Px(255, 43, 0, 0)}, // past 255: 299, of which the low byte
    };
    const PairRow extract[] = {
        {Px(64, 0, 0, 0), Px(128, 0, 0, 0), 0x00FF00FFu},                   // background more opaque
        {Px(128, 18, 52, 86), Px(128, 101, 67, 33), 0u},                    // equal alphas below 255
        {Px(255, 16, 32, 48), Px(255, 16, 32, 48), 0u},                     // nothing laid over
        {Px(255, 128, 128, 128), Px(255, 255, 255, 255), Px(127, 0, 0, 0)}, // black at 127 over white
        {Px(192, 255, 0, 0), Px(128, 0, 0, 0), Px(128, 125, 0, 0)},
    };
    const ulvane::RoutineTable& d = ulvane::DefaultRoutines();
    auto check = [](auto routine, const PairRow* rows, size_t count, const char* what) {
        for (size_t i = 0; i < count; ++i) {
            uint32_t out = 0xDEADBEEF;
            routine(&out, &rows[i].a, &rows[i].b, 1);
            EXPECT_EQ(out, rows[i].expected) << what << " row " << i;
        }
    };
    check(d.CompositeOver, over, std::size(over), "over");
    check(d.CompositeOpaque, opaque, std::size(opaque), "opaque");
    check(d.Merge, merge, std::size(merge), "merge");
    check(d.ExtractForeground, extract, std::size(extract), "extract");

    const uint32_t a[] = {Px(9, 1, 1, 1), Px(3, 1, 1, 1)};
    const uint32_t b[] = {Px(9, 2, 2, 2), Px(4, 2, 2, 2)};
    uint32_t out[2] = {};
    d.MaxAlpha(out, a, b, 2);
    EXPECT_EQ(out[0], a[0]); // equal alphas keep the first run's pixel
    EXPECT_EQ(out[1], b[1]);
    d.CompositeOver(out, a, b, 0); // a count of 0 writes nothing
    EXPECT_EQ(out[0], a[0]);
}

// A processor answering leaf 1 with or without the MMX bit.
class TestCpu : public win32::CpuidSource {
public:
    explicit TestCpu(bool mmx) : mmx_(mmx) {}
    bool HasCpuid() const override { return true; }
    win32::CpuidRegisters Query(uint32_t leaf) const override {
        win32::CpuidRegisters r;
        if (leaf == 0) r.eax = 1;
        if (leaf == 1) r.edx = mmx_ ? (1u << 23) | 1u : 1u;
        return r;
    }
    bool RunSimdProbe() const override { return mmx_; }

private:
    bool mmx_;
};

class UlvaneInitialize : public ::testing::Test {
protected:
    void TearDown() override {
        ulvane::ResetInitializeForTesting();
        ulvane::SetCpuidSourceForTesting(nullptr);
        ulvane::Routines() = ulvane::DefaultRoutines();
    }
    void Start(const TestCpu& cpu) {
        ulvane::ResetInitializeForTesting();
        ulvane::SetCpuidSourceForTesting(&cpu);
    }
    static int32_t Mine(uint32_t*, const uint32_t*, const uint32_t*, int32_t) { return 7; }
    static int32_t MyFill(uint32_t*, int32_t, uint32_t) { return 9; }
};

TEST_F(UlvaneInitialize, InstallsTheWrappersOnceAndNullRestoresTheDefault) {
    const TestCpu cpu(true);
    Start(cpu);
    EXPECT_EQ(PLSetCompositeOverRoutine(&Mine), &Mine);
    EXPECT_EQ(PLInitialize(), 1);
    EXPECT_EQ(ulvane::Kernels().KernelComposite, ulvane::MmxKernels().KernelComposite);
    EXPECT_EQ(ulvane::Kernels().KernelLeave, ulvane::MmxKernels().KernelLeave);
    const auto wrapper = PLGetCompositeOverRoutine();
    EXPECT_NE(wrapper, &Mine); // replaced by the wrapper
    EXPECT_NE(wrapper, ulvane::DefaultRoutines().CompositeOver);
    EXPECT_NE(PLGetClearPixelsRoutine(), ulvane::DefaultRoutines().ClearPixels);
    EXPECT_NE(PLGetCopyPixelsRoutine(), ulvane::DefaultRoutines().CopyPixels);
    EXPECT_EQ(PLGetMovePixelsRoutine(), ulvane::DefaultRoutines().MovePixels);
    // The wrapper hands top and bottom to the kernel in its own order.
    const uint32_t top = Px(128, 255, 0, 0), bottom = Px(255, 255, 255, 255);
    uint32_t out = 0;
    wrapper(&out, &top, &bottom, 1);
    EXPECT_EQ(out, Px(255, 255, 127, 127)); // the vector arithmetic
    uint32_t run[3] = {5, 5, 5};
    PLGetClearPixelsRoutine()(run, 3);
    EXPECT_TRUE(run[0] == 0 && run[1] == 0 && run[2] == 0);

    EXPECT_EQ(PLSetFillPixelsRoutine(&MyFill), &MyFill);
    EXPECT_EQ(PLInitialize(), 1); // the second call changes nothing
    EXPECT_EQ(PLGetFillPixelsRoutine(), &MyFill);
    EXPECT_EQ(PLGetCompositeOverRoutine(), wrapper);
    EXPECT_EQ(PLSetCopyPixelsRoutine(nullptr), nullptr);
    EXPECT_EQ(PLGetCopyPixelsRoutine(), ulvane::DefaultRoutines().CopyPixels);
    alignas(8) uint32_t overlapping[6] = {0, 1, 2, 3, 4, 5};
    PLGetCopyPixelsRoutine()(overlapping + 2, overlapping, 4); // the default is overlap-safe
    const uint32_t moved[6] = {0, 1, 0, 1, 2, 3};
    EXPECT_EQ(0, std::memcmp(overlapping, moved, sizeof moved));
    EXPECT_EQ(PLSetCompositeOverRoutine(nullptr), nullptr);
    EXPECT_EQ(PLGetCompositeOverRoutine(), ulvane::DefaultRoutines().CompositeOver);
}

TEST_F(UlvaneInitialize, WithoutTheMmxBitThePlainKernelsAreInstalled) {
    const TestCpu cpu(false);
    Start(cpu);
    EXPECT_EQ(PLInitialize(), 1);
    const ulvane::KernelTable& k = ulvane::Kernels();
    const ulvane::KernelTable& plain = ulvane::PlainKernels();
    EXPECT_TRUE(k.KernelCopy == plain.KernelCopy && k.KernelFill == plain.KernelFill &&
                k.KernelComposite == plain.KernelComposite && k.KernelBlendRows == plain.KernelBlendRows &&
                k.KernelBlendRowsAlpha == plain.KernelBlendRowsAlpha && k.KernelShift == plain.KernelShift &&
                k.KernelShiftAlpha == plain.KernelShiftAlpha && k.KernelLeave == plain.KernelLeave);
    const uint32_t top = Px(128, 255, 0, 0), bottom = Px(255, 255, 255, 255);
    uint32_t out = 0;
    PLGetCompositeOverRoutine()(&out, &top, &bottom, 1);
    EXPECT_EQ(out, Px(255, 254, 126, 126)); // truncating division
}

// Every kernel test runs on both tables.
class UlvaneKernels : public ::testing::TestWithParam<bool> {
protected:
    const ulvane::KernelTable& K() const {
        return GetParam() ? ulvane::MmxKernels() : ulvane::PlainKernels();
    }
    bool Mmx() const { return GetParam(); }
};

TEST_P(UlvaneKernels, CompositeRows) {
    struct Row {
        uint32_t top, bottom, plain, mmx;
    } rows[] = {
        {Px(255, 1, 1, 1), Px(255, 9, 9, 9), Px(255, 1, 1, 1), Px(255, 0, 0, 0)}, // colour 1 of an opaque top
        {Px(1, 255, 255, 255), Px(0, 0, 0, 0), Px(1, 255, 255, 255), Px(0, 63, 63, 63)},
        {Px(1, 255, 255, 255), Px(1, 255, 255, 255), Px(1, 255, 255, 255),
         Px(0, 63, 63, 63)}, // alpha 1 gives 0
        {Px(128, 255, 0, 0), Px(255, 255, 255, 255), Px(255, 254, 126, 126), Px(255, 255, 127, 127)},
        {Px(0, 9, 9, 9), Px(128, 200, 100, 50), Px(128, 200, 100, 50), Px(128, 200, 100, 50)},
    };
    for (const Row& row : rows) {
        // Runs of five: the vector form's groups and its one-pixel tail both see the row.
        uint32_t top[5], bottom[5], out[5];
        std::fill_n(top, 5, row.top);
        std::fill_n(bottom, 5, row.bottom);
        K().KernelComposite(out, bottom, top, 5);
        for (uint32_t p : out)
            EXPECT_EQ(p, Mmx() ? row.mmx : row.plain) << std::hex << row.top << " " << row.bottom;
    }
}

TEST_P(UlvaneKernels, CopyIsForwardOnlyInTheMmxForm) {
    alignas(8) uint32_t run[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    K().KernelCopy(run + 2, run, 6); // the destination overlaps the source's end
    const uint32_t overlapSafe[10] = {0, 1, 0, 1, 2, 3, 4, 5, 8, 9};
    const uint32_t forward[10] = {0, 1, 0, 1, 0, 1, 0, 1, 8, 9};
    EXPECT_EQ(0, std::memcmp(run, Mmx() ? forward : overlapSafe, sizeof run));
    alignas(8) uint32_t from[7] = {1, 2, 3, 4, 5, 6, 7};
    alignas(8) uint32_t to[8] = {};
    K().KernelCopy(to + 1, from, 7); // a destination off 8-byte alignment
    EXPECT_EQ(0, std::memcmp(to + 1, from, sizeof from));
    EXPECT_EQ(to[0], 0u);
    K().KernelFill(to + 1, 7, 0xABCDEF01u);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(to[i], 0xABCDEF01u);
    EXPECT_EQ(to[0], 0u);
}

TEST_P(UlvaneKernels, ShiftsBlendNeighboursAndTheMmxFormCopiesAnOddLastPixel) {
    // count + 1 pixels: the plain form reads source[count].
    const uint32_t source[4] = {Px(10, 20, 30, 40), Px(11, 21, 31, 41), Px(100, 200, 0, 255),
                                Px(0, 0, 255, 0)};
    uint32_t out[3] = {};
    EXPECT_EQ(K().KernelShift(out, source, 3, 0), 1);
    EXPECT_EQ(0, std::memcmp(out, source, sizeof out)); // fraction 0 copies
    EXPECT_EQ(K().KernelShift(out, source, 3, 128), 1);
    EXPECT_EQ(out[0], Px(10, 20, 30, 40));   // truncated means: (10 + 11) / 2 = 10 ...
    EXPECT_EQ(out[1], Px(55, 110, 15, 148)); // (11 + 100) / 2, (21 + 200) / 2, (31 + 0) / 2, (41 + 255) / 2
    EXPECT_EQ(out[2], Mmx() ? source[2] : Px(50, 100, 127, 127));
    EXPECT_EQ(K().KernelShift(nullptr, source, 3, 1), 0);
    EXPECT_EQ(K().KernelShift(out, source, 0, 1), 0);
    EXPECT_EQ(K().KernelShiftAlpha(out, source, -1, 1), 0);
}

TEST_P(UlvaneKernels, RowBlends) {
    const uint32_t a[3] = {Px(255, 200, 0, 0), Px(7, 7, 7, 7), Px(255, 200, 0, 0)};
    const uint32_t b[3] = {Px(0, 0, 0, 200), Px(7, 7, 7, 7), Px(255, 0, 100, 51)};
    uint32_t out[3] = {};
    EXPECT_EQ(K().KernelBlendRows(out, a, b, 3, 128, 128), 1);
    EXPECT_EQ(out[0], Px(127, 100, 0, 100));
    EXPECT_EQ(out[1], a[1]);
    EXPECT_EQ(out[2], Px(255, 100, 50, 25));
    EXPECT_EQ(K().KernelBlendRowsAlpha(out, a, b, 3, 128, 128), 1);
    // The plain alpha blend weighs colours by alpha; the MMX form is the plain byte blend.
    EXPECT_EQ(out[0], Mmx() ? Px(127, 100, 0, 100) : Px(127, 200, 0, 0));
    EXPECT_EQ(out[1], a[1]);
    EXPECT_EQ(K().KernelBlendRows(nullptr, a, b, 3, 128, 128), 0);
    EXPECT_EQ(K().KernelBlendRowsAlpha(out, a, b, 0, 128, 128), 0);
    ulvane::KernelSaveArea save;
    K().KernelEnter(&save);
    K().KernelLeave(&save);
}

// The MMX row blend's 16-bit lanes saturate: weights that add up to more than 256 (or a weight past
// 16 bits) give 255 where the sum passes 65535, in the vector groups and the tail alike.
TEST(UlvaneKernelLanes, MmxRowBlendSaturatesItsLanes) {
    const struct {
        uint32_t a, b;
        int32_t weightA, weightB;
        uint32_t expected;
    } rows[] = {
        // 200 × 256 + 100 × 256 = 76,800; 0 × 256 + 255 × 256 = 65,280 (fits: 255).
        {Px(200, 200, 0, 10), Px(100, 100, 255, 10), 256, 256, Px(255, 255, 255, 20)},
        {Px(200, 1, 0, 0), Px(0, 0, 0, 0), 512, 0, Px(255, 2, 0, 0)},               // 102,400 alone
        {Px(255, 255, 255, 255), Px(0, 0, 0, 0), 70000, 0, Px(255, 255, 255, 255)}, // a weight past 16 bits
        {Px(255, 128, 0, 1), Px(0, 128, 255, 1), 128, 128, Px(127, 128, 127, 1)},   // within range
    };
    for (const auto& row : rows) {
        uint32_t a[5], b[5], out[5];
        std::fill_n(a, 5, row.a);
        std::fill_n(b, 5, row.b);
        ASSERT_EQ(ulvane::MmxKernels().KernelBlendRows(out, a, b, 5, row.weightA, row.weightB), 1);
        for (uint32_t p : out) EXPECT_EQ(p, row.expected) << std::hex << row.a << " " << row.b;
    }
}

INSTANTIATE_TEST_SUITE_P(BothTables, UlvaneKernels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Mmx" : "Plain";
                         });

} // namespace

namespace {

// ImageMagick's over judges the default routine and both kernels on random pairs, in premultiplied
// terms (the vector kernel's results of alpha below 5 come out darker and are not compared).
TEST(UlvaneComposite, AgreesWithImageMagickOnRandomPairs) {
    std::mt19937 random(9);
    std::vector<uint32_t> top(4096), bottom(4096);
    for (size_t i = 0; i < top.size(); ++i) {
        top[i] = random();
        bottom[i] = random();
    }
    const std::vector<uint32_t> reference = ImageMagickOver(top, bottom, "ulvane");
    ASSERT_EQ(reference.size(), top.size());
    const int32_t count = int32_t(top.size());
    std::vector<uint32_t> byDefault(top.size()), plain(top.size()), vector(top.size());
    ulvane::DefaultRoutines().CompositeOver(byDefault.data(), top.data(), bottom.data(), count);
    ulvane::PlainKernels().KernelComposite(plain.data(), bottom.data(), top.data(), count);
    ulvane::MmxKernels().KernelComposite(vector.data(), bottom.data(), top.data(), count);
    double worstDefault = 0, worstPlain = 0, worstVector = 0;
    for (size_t i = 0; i < top.size(); ++i) {
        worstDefault = std::max(worstDefault, PremultipliedDistance(byDefault[i], reference[i]));
        worstPlain = std::max(worstPlain, PremultipliedDistance(plain[i], reference[i]));
        if ((reference[i] >> 24) >= 5)
            worstVector = std::max(worstVector, PremultipliedDistance(vector[i], reference[i]));
    }
    // Up to 2 apart (about 1.96, 1.96 and 1.56 seen over these pairs): the merge divides through a
    // truncated reciprocal, the plain kernel by truncation.
    EXPECT_LE(worstDefault, 2.0);
    EXPECT_LE(worstPlain, 2.0);
    EXPECT_LE(worstVector, 2.0);
}

} // namespace
