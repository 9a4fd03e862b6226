// The waveform monitor's layout and scale, worked out from the record and the scope area.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "video/scopes/Waveform.h"
#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

// Rows fill this struct by position, so the field order is part of the table: a field added in the
// middle shifts each later number of a row into its neighbour without a type error.
struct GeometryCase {
    const char* name;
    int32_t width, height, sourceWidth, mode;
    uint32_t flags;
    int32_t white, black, setup;
    // Expected; -999 where the row does not check it.
    int32_t m, traceWidth, xEnd, gridEnd;
    // 64 bits wide, like both arguments of the check below, so the scale is compared without
    // narrowing. It is a 16.16 fixed-point number: 100 x 65536 / 219 = 29925 in the studio row.
    int64_t ratio;
    int32_t zeroCode, range, loIre, hiIre, loGrid, hiGrid, steps, offset;
};

// Has to stay a value that no checked field can really take, since an expectation equal to it is
// skipped silently.
constexpr int32_t kAny = -999;

class WaveformGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

// A refused record ends the test at the ASSERT, so the fields of g are compared only after a
// successful computation.
TEST_P(WaveformGeometryTable, ComputesTheLayoutAndScale) {
    const GeometryCase& c = GetParam();
    WFMonitorParams params;
    params.sourceWidth = c.sourceWidth;
    params.mode = c.mode;
    params.flags = c.flags;
    params.whiteLevel = c.white;
    params.blackLevel = c.black;
    params.setup = c.setup;
    pruvel::WaveformGeometry g;
    ASSERT_TRUE(pruvel::ComputeWaveformGeometry(params, c.width, c.height, g));
    // EXPECT rather than ASSERT lets one run report each field that differs, labelled with the
    // text passed as what.
    const auto check = [](int64_t expected, int64_t got, const char* what) {
        if (expected != kAny) {
            EXPECT_EQ(got, expected) << what;
        }
    };
    check(c.m, g.m, "m");
    check(c.traceWidth, g.traceWidth, "A");
    check(c.xEnd, g.xEnd, "Xend");
    check(c.gridEnd, g.gridEnd, "G");
    check(c.ratio, g.ratio, "ratio");
    check(c.zeroCode, g.zeroCode, "zeroCode");
    check(c.range, g.range, "range");
    check(c.loIre, g.loIre, "loIre");
    check(c.hiIre, g.hiIre, "hiIre");
    check(c.loGrid, g.loGrid, "loGrid");
    check(c.hiGrid, g.hiGrid, "hiGrid");
    check(c.steps, g.steps, "steps");
    check(c.offset, g.offset, "offset");
}

// The row name becomes the suffix of the test name, so it must be unique and hold only letters,
// digits and underscores. In the setup75 row the ratio is 92.5 x 65536 / 219 = 27680, against 100
// in place of 92.5 for studio. The steps are tens of IRE between the grid ends: (110 + 10) / 10 =
// 12, and (130 + 30) / 10 = 16 for composite.
INSTANTIATE_TEST_SUITE_P(
    Records, WaveformGeometryTable,
    ::testing::Values(GeometryCase{"studio", 440, 300,   720, 1,   0,  235, 16,  0,   40, 387,
                                   426,      426, 29925, 16,  219, -7, 109, -10, 110, 12, 6},
                      GeometryCase{"setup75", 440, 300,   720, 1,    0,    235,  16,   200,  40,   387,
                                   426,       426, 27680, -1,  kAny, kAny, kAny, kAny, kAny, kAny, kAny},
                      GeometryCase{"composite", 440,  300,  720,  1,    kWfmComposite, 235,  16,
                                   0,           kAny, kAny, kAny, kAny, kAny,          kAny, kAny,
                                   -30,         130,  -30,  130,  16,   kAny},
                      GeometryCase{"compositeFullRange",
                                   440,
                                   300,
                                   720,
                                   1,
                                   kWfmComposite,
                                   255,
                                   0,
                                   0,
                                   kAny,
                                   kAny,
                                   kAny,
                                   kAny,
                                   kAny,
                                   kAny,
                                   kAny,
                                   -30,
                                   130,
                                   -30,
                                   130,
                                   16,
                                   kAny},
                      // Mode 3's levels: 0 to 100 IRE over codes 0 to 255, offset 0.
                      GeometryCase{"parade", 440, 300,   720, 3,   0, 255, 0, 0,   40, 387,
                                   kAny,     426, 25700, 0,   255, 0, 100, 0, 100, 10, 0}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

TEST(WaveformGeometry, ParadeAndFieldSplitPanels) {
    WFMonitorParams params;
    params.sourceWidth = 720;
    params.mode = 3;
    params.whiteLevel = 255;
    params.blackLevel = 0;
    pruvel::WaveformGeometry g;
    ASSERT_TRUE(pruvel::ComputeWaveformGeometry(params, 440, 300, g));
    // g = m / 5 = 8, Ws = (387 - 16) / 3 = 123.
    EXPECT_EQ(g.gap, 8);
    // Three panels and two gaps take 3 x 123 + 2 x 8 = 385 of the 387 trace columns; the division
    // drops the other two.
    EXPECT_EQ(g.subWidth, 123);
    // The same record is reused, so the levels stay 255 and 0 while the mode and flags change.
    params.mode = 1;
    params.flags = kWfmFieldSplit;
    ASSERT_TRUE(pruvel::ComputeWaveformGeometry(params, 440, 300, g));
    // A = (440 - 40 - 13 - 8) / 2 = 189; the right panel starts at 40 + 189 + 8.
    EXPECT_EQ(g.traceWidth, 189);
    // The right panel ends at 237 + 189 = 426, the same column as the grid end.
    EXPECT_EQ(g.rightPanel, 237);
    EXPECT_EQ(g.gridEnd, 426) << "the graticule spans both panels";
}

TEST(WaveformGeometry, DivisionsByZeroAreRefused) {
    struct Case {
        const char* name;
        int32_t width, height, sourceWidth, mode, white, black, setup;
    };
    // The rows depart from the accepted 440 x 300 studio record in the respect they name. A set-up
    // of 100 is refused although the table above accepts 200, so the refusal is no plain upper
    // limit. The extreme levels differ by 4000000000, more than a signed 32-bit integer holds.
    const Case cases[] = {
        {"equal levels", 440, 300, 720, 1, 100, 100, 0},
        {"no width", 0, 300, 720, 1, 235, 16, 0},
        {"no height", 440, 0, 720, 1, 235, 16, 0},
        {"no source width", 440, 300, 0, 1, 235, 16, 0},
        {"negative source width", 440, 300, -720, 1, 235, 16, 0},
        {"set-up of 100 IRE", 440, 300, 720, 1, 235, 16, 100},
        {"sub-panels of no width", 2, 300, 720, 2, 235, 16, 0},
        {"a plot of no height", 440, 5, 720, 1, 235, 16, 0},
        {"levels beyond any code", 440, 300, 720, 1, 2000000000, -2000000000, 0},
        {"area beyond the limit", 70000, 300, 720, 1, 235, 16, 0},
    };
    // Record and result are made afresh for each row, so nothing carries over from the row before.
    for (const Case& c : cases) {
        WFMonitorParams params;
        params.sourceWidth = c.sourceWidth;
        params.mode = c.mode;
        params.whiteLevel = c.white;
        params.blackLevel = c.black;
        params.setup = c.setup;
        pruvel::WaveformGeometry g;
        EXPECT_FALSE(pruvel::ComputeWaveformGeometry(params, c.width, c.height, g)) << c.name;
    }
}

} // namespace
