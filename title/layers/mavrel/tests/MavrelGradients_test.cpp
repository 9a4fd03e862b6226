// Tests of Mavrel's generator and multi-stop gradients: the seed table's first values, the colour
// curve, linear lookup lines against the projection row, radial extrapolation, the noise at its
// strongest and faintest, and the refusals of stops and divisors that cannot be drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Gradients.h"
#include "title/layers/mavrel/Mavrel.h"
#include "title/layers/mavrel/Noise.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr double kFaint = 1e12; // a noise divisor that leaves no trace

uint32_t Red(uint32_t pixel) {
    return pixel >> 16 & 0xFF;
}

TEST(MavrelGenerator, FirstValuesFromTheSeedTable) {
    PrngState state;
    initialize_prng(&state);
    EXPECT_EQ(state.words[0], 9389u);
    EXPECT_EQ(state.words[33], 12707u);
    EXPECT_EQ(state.words[55], 1082u);
    EXPECT_EQ(state.a, 55);
    EXPECT_EQ(state.b, 32);
    EXPECT_EQ(state.c, 0);
    EXPECT_EQ(get_prng(&state), 1297); // (12707 + 21358) & 0x7FFF
    EXPECT_EQ(get_prng(&state), 4360);
    EXPECT_EQ(get_prng(&state), 19623);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = get_prng(&state);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    EXPECT_EQ(get_prng(nullptr), 0);
}

TEST(MavrelGradient, CurveUsesTheShortPi) {
    EXPECT_EQ(mavrel::GradientCurve(0), 0.0);
    EXPECT_DOUBLE_EQ(mavrel::GradientCurve(1), 1.570785);
    EXPECT_DOUBLE_EQ(mavrel::GradientCurve(127), 179.755895);
    EXPECT_DOUBLE_EQ(mavrel::GradientCurve(255), 255.0);
}

// Renders one row of a fresh state (after an optional offset to a row).
std::vector<uint32_t> OneRow(void* state, int32_t width) {
    std::vector<uint32_t> row(size_t(width), 0xDEADBEEFu);
    LinearGradient_render(state, row.data());
    return row;
}

TEST(MavrelGradient, TwoGreyStopsGoThroughTheCurve) {
    const double positions[] = {0, 1};
    const uint32_t colours[] = {kBlack, kWhite};
    void* state = LinearGradient_Begin(100, 1, 0, 0, 100, 0, positions, colours, 2, kFaint);
    ASSERT_NE(state, nullptr);
    const std::vector<uint32_t> row = OneRow(state, 100);
    EXPECT_EQ(row[0], kBlack);
    // Grey 127.5 at column 50 becomes S[127] = 179.755895, not 127.
    EXPECT_EQ(row[50], 0xFFB3B3B3u);
    int32_t flags[1];
    std::memcpy(flags, state, sizeof flags);
    EXPECT_EQ(flags[0], 0); // one row high: no rows remain
    LinearGradient_End(state);

    // With a divisor of 1 each channel is a random point between the limits: 1297 / 32767 × 255.
    state = LinearGradient_Begin(100, 1, 0, 0, 100, 0, positions, colours, 2, 1);
    EXPECT_EQ(Red(OneRow(state, 100)[0]), 10u);
    LinearGradient_End(state);
}

TEST(MavrelGradient, OffsetRowProjectsWithTheFirstRowsLookupLines) {
    // Stops at (10, 0) and (20, 10): slope 1, lookup lines at columns 10 and 30 on row 0.
    const double positions[] = {0, 1};
    const uint32_t colours[] = {kBlack, kWhite};
    void* offset = LinearGradient_Begin(40, 20, 10, 0, 20, 10, positions, colours, 2, kFaint);
    LinearGradient_offset(offset, 0, 10, 40);
    int32_t flags[1];
    std::memcpy(flags, offset, sizeof flags);
    EXPECT_EQ(flags[0], 0);
    std::vector<uint32_t> row(40);
    EXPECT_EQ(LinearGradient_render(offset, row.data()), 11);
    EXPECT_EQ(row[5], kBlack);     // still left of row 0's first line
    EXPECT_EQ(Red(row[15]), 235u); // t = 0.75: S[191] = 235.438625
    void* walked = LinearGradient_Begin(40, 20, 10, 0, 20, 10, positions, colours, 2, kFaint);
    for (int r = 0; r <= 10; ++r) LinearGradient_render(walked, row.data());
    EXPECT_EQ(Red(row[5]), 96u); // the lines moved with the rows: t = 0.25, S[63] = 96.49474
    LinearGradient_End(walked);
    LinearGradient_End(offset);
}

TEST(MavrelGradient, RoundKindsMeasureTheirDistance) {
    struct Case {
        void* (*begin)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const double*, const uint32_t*,
                       int32_t, double);
        double first; // position of the black stop
        int32_t column;
        uint32_t red;
    };
    const Case cases[] = {
        {&RadialGradient_Begin, 0, 5, 179},    // d 5 of 10: 127.5
        {&SphericalGradient_Begin, 0, 5, 96},  // d 25 of 100: 63.75
        {&RadialGradient_Begin, 0.5, 0, 0},    // extrapolated to −255, held to 0
        {&RadialGradient_Begin, 0.5, 15, 254}, // beyond the last stop (the noise pulls it below 255)
        {&SphericalGradient_Begin, 0.5, 0, 0}, // likewise
    };
    for (const Case& c : cases) {
        const double positions[] = {c.first, 1};
        const uint32_t colours[] = {kBlack, kWhite};
        void* state = c.begin(16, 1, 0, 0, 10, 0, positions, colours, 2, kFaint);
        ASSERT_NE(state, nullptr);
        const std::vector<uint32_t> row = OneRow(state, 16);
        EXPECT_EQ(Red(row[size_t(c.column)]), c.red) << c.first << " " << c.column;
        EXPECT_EQ(row[size_t(c.column)] >> 24, 0xFFu);
        RadialGradient_End(state);
    }
}

TEST(MavrelGradient, ScanlineFillsTheLayerAndRefusalsDrawNothing) {
    const double positions[] = {0, 0.5, 1};
    const uint32_t colours[] = {kBlack, 0xFF0000FFu, kWhite};
    CompositLayer* layer = CreateLayer(30, 4, 1);
    EXPECT_EQ(LinearGradient_scanline(layer, 0, 0, 30, 0, positions, colours, 3, kFaint), 0);
    void* state = LinearGradient_Begin(30, 4, 0, 0, 30, 0, positions, colours, 3, kFaint);
    for (int y = 0; y < 4; ++y) {
        const std::vector<uint32_t> row = OneRow(state, 30);
        EXPECT_EQ(0, std::memcmp(row.data(), layer->pixels + y * layer->stride, 120)) << y;
    }
    LinearGradient_End(state);
    std::memset(layer->pixels, 0x11, size_t(layer->stride) * 4);
    EXPECT_EQ(RadialGradient_scanline(layer, 0, 0, 9, 9, positions, colours, 1, kFaint), 0);
    EXPECT_EQ(SphericalGradient_scanline(layer, 0, 0, 9, 9, positions, colours, 3, 0), 0);
    EXPECT_EQ(LinearGradient_scanline(nullptr, 0, 0, 9, 9, positions, colours, 3, 1), 0);
    for (int i = 0; i < layer->stride * 4; ++i) ASSERT_EQ(layer->pixels[i], 0x11) << i;
    EXPECT_EQ(LinearGradient_Begin(10, 10, 0, 0, 9, 9, positions, colours, 1, 1), nullptr);
    EXPECT_EQ(RadialGradient_Begin(10, 10, 0, 0, 9, 9, positions, colours, 3, 0), nullptr);
    EXPECT_EQ(SphericalGradient_Begin(10, 10, 0, 0, 9, 9, nullptr, colours, 3, 1), nullptr);
    LinearGradient_End(nullptr);
    EXPECT_EQ(LinearGradient_render(nullptr, nullptr), 0);
    DeleteLayer(layer);
}

// A NaN noise divisor or a stop position that is not finite is refused: no state, nothing drawn (NaN
// would turn every pixel black). An infinite divisor is none: no noise at all.
TEST(MavrelGradient, NonFiniteNoiseAndPositionsAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const double good[] = {0, 1}, nanStop[] = {0, nan}, infStop[] = {-inf, 1};
    const uint32_t colours[] = {kBlack, kWhite};
    const struct {
        const double* positions;
        double noise;
    } rows[] = {{good, nan}, {nanStop, kFaint}, {infStop, kFaint}};
    CompositLayer* layer = CreateLayer(8, 2, 1);
    std::memset(layer->pixels, 0x11, size_t(layer->stride) * 2);
    for (const auto& row : rows) {
        for (auto begin : {&LinearGradient_Begin, &RadialGradient_Begin, &SphericalGradient_Begin})
            EXPECT_EQ(begin(8, 2, 0, 0, 7, 0, row.positions, colours, 2, row.noise), nullptr)
                << (&row - rows);
        EXPECT_EQ(LinearGradient_scanline(layer, 0, 0, 7, 0, row.positions, colours, 2, row.noise), 0);
        EXPECT_EQ(RadialGradient_scanline(layer, 0, 0, 7, 0, row.positions, colours, 2, row.noise), 0);
    }
    for (int i = 0; i < layer->stride * 2; ++i) ASSERT_EQ(layer->pixels[i], 0x11) << i;
    void* state = LinearGradient_Begin(8, 1, 0, 0, 7, 0, good, colours, 2, inf);
    ASSERT_NE(state, nullptr);
    const std::vector<uint32_t> row = OneRow(state, 8);
    EXPECT_EQ(row[0], kBlack);
    EXPECT_EQ(row[7], kWhite);
    LinearGradient_End(state);
    DeleteLayer(layer);
}

TEST(MavrelGradient, ReversedSegmentAndHostileGeometryStayInside) {
    const double positions[] = {0, 1};
    const uint32_t colours[] = {kBlack, kWhite};
    // Right to left: the stops are reversed, so column 0 is white (the colours pulled a trace toward
    // the noise and truncated; alpha, equal at both stops, keeps 255).
    void* state = LinearGradient_Begin(20, 1, 19, 0, 0, 0, positions, colours, 2, kFaint);
    EXPECT_EQ(OneRow(state, 20)[0], 0xFFFEFEFEu);
    LinearGradient_End(state);
    const double wild[] = {-1e300, 1e300};
    const double unordered[] = {0.9, 0.1};
    for (const double* p : {wild, unordered}) {
        for (auto begin : {&LinearGradient_Begin, &RadialGradient_Begin, &SphericalGradient_Begin}) {
            void* s = begin(8, 2, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, p, colours, 2, 1);
            ASSERT_NE(s, nullptr);
            std::vector<uint32_t> row(8, 0);
            LinearGradient_offset(s, -5, 0, 100);
            EXPECT_EQ(LinearGradient_render(s, row.data()), 1);
            LinearGradient_End(s);
        }
    }
}

} // namespace
