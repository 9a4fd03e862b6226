// What a user of the scopes sees, judged against ffmpeg's own waveform and vectorscope of the same
// colour-bar frame; the pictures are also written as PNG files beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

using scopetest::Canvas;
using scopetest::Library;
using scopetest::RunTool;

constexpr int32_t kWidth = 720, kHeight = 480;
// The heat ladder's six steps.
constexpr uint32_t kLadder[6] = {0x6DFFB9, 0x00FF84, 0x00CC6A, 0x00984E, 0x006635, 0x003219};

// One frame of ffmpeg's colour bars as 32-bit words (bytes blue, green, red, alpha), rows top first.
std::vector<uint32_t> Bars(const std::string& source) {
    const std::vector<uint8_t> bytes = RunTool("ffmpeg -nostdin -v error -f lavfi -i " + source +
                                               "=size=720x480 -frames:v 1 -pix_fmt bgra "
                                               "-f rawvideo -threads 1 -");
    std::vector<uint32_t> words(size_t(kWidth) * kHeight);
    EXPECT_EQ(bytes.size(), words.size() * 4);
    if (bytes.size() == words.size() * 4) std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

std::vector<uint8_t> AsBytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// Where the test leaves its pictures for a person to look at: beside the test program.
std::string Output(const std::string& name) {
    return std::string(SCOPES_PICTURES_DIR) + "/" + name;
}

// ffmpeg's luma waveform of the frame: for each source column, the levels it lights.
std::vector<std::set<int32_t>> FfmpegWaveform(const std::vector<uint32_t>& frame) {
    const std::vector<uint8_t> input = AsBytes(frame);
    const std::vector<uint8_t> planes = RunTool(
        "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 720x480 -i - -threads 1 -filter_threads 1 -vf "
        "format=rgb24,colorchannelmixer=.299:.587:.114:0:.299:.587:.114:0:.299:.587:.114:0,format=gbrp,"
        "waveform=display=overlay:components=1:intensity=1 -frames:v 1 -pix_fmt gbrp -f rawvideo -",
        &input);
    // Three planes of 720 x 256; the one component shown lights one of them (any counts).
    std::vector<std::set<int32_t>> levels(kWidth);
    const size_t plane = size_t(kWidth) * 256;
    EXPECT_EQ(planes.size(), 3 * plane);
    if (planes.size() != 3 * plane) return levels;
    for (size_t k = 0; k < 3; ++k)
        for (int32_t row = 0; row < 256; ++row)
            for (int32_t column = 0; column < kWidth; ++column)
                if (planes[k * plane + size_t(row) * kWidth + size_t(column)] != 0)
                    levels[size_t(column)].insert(255 - row);
    return levels;
}

// ffmpeg's vectorscope of the frame: the (U, V) pairs it lights.
std::vector<std::pair<int32_t, int32_t>> FfmpegVectors(const std::vector<uint32_t>& frame) {
    const std::vector<uint8_t> input = AsBytes(frame);
    const std::vector<uint8_t> planes = RunTool(
        "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 720x480 -i - -threads 1 -filter_threads 1 -vf "
        "format=yuv444p,vectorscope=mode=gray:intensity=1 -frames:v 1 -pix_fmt gray -f rawvideo -",
        &input);
    std::vector<std::pair<int32_t, int32_t>> lit;
    EXPECT_EQ(planes.size(), size_t(256) * 256);
    if (planes.size() != size_t(256) * 256) return lit;
    for (int32_t row = 0; row < 256; ++row)
        for (int32_t u = 0; u < 256; ++u)
            if (planes[size_t(row) * 256 + size_t(u)] > 16) lit.emplace_back(u, 255 - row);
    return lit;
}

TEST(ScopesOutside, TheWaveformTraceLiesWhereFfmpegsLevelsAre) {
    ASSERT_NE(Library().waveform, nullptr);
    const std::vector<uint32_t> frame = Bars("smptebars");
    const std::vector<std::set<int32_t>> reference = FfmpegWaveform(frame);

    Canvas canvas(460, 320);
    const ScopeRect rect{10, 10, 450, 310}; // 440 x 300
    WFMonitorParams params;
    params.bitmap = canvas.Bitmap();
    params.scopeRect = &rect;
    params.source = frame.data();
    params.sourceWidth = kWidth;
    params.sourceHeight = kHeight;
    params.sourceRowBytes = kWidth * 4;
    params.flags = kWfmTrace;
    params.mode = 1;
    params.whiteLevel = 255;
    params.blackLevel = 0;
    params.setup = 0;
    EXPECT_EQ(Library().waveform(&params), 0);
    scopetest::WritePng(canvas, Output("waveform-smptebars.png"));
    EXPECT_EQ(canvas.GuardBroken(rect), 0);

    // Full range: ratio 25700, zero code 0, grid 0 to 100 IRE, offset 0; 300 rows give a plot of 280
    // rows with a margin of 10 and a gain of 280 x 65536 / 255 = 71961; m = 40, A = 387.
    const int32_t m = 40, traceWidth = 387, margin = 10;
    const int64_t gain = 71961, step = int64_t(kWidth) * 65536 / traceWidth;
    const auto rowOf = [&](int32_t level) {
        return int32_t(rect.top + 300 - margin - 1 - ((level * gain) >> 16));
    };
    int32_t checked = 0;
    for (int32_t x = 0; x < traceWidth; ++x) {
        const int32_t column = rect.left + m + x;
        const std::set<int32_t>& levels = reference[size_t((x * step) >> 16)];
        ASSERT_FALSE(levels.empty()) << x;
        std::set<int32_t> expectedRows;
        for (int32_t level : levels) expectedRows.insert(rowOf(level));
        // Trace pixels: green deposits with red held at the trace's cap (the graticule is redder).
        std::set<int32_t> litRows;
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            const uint32_t p = canvas.At(column, y);
            if (scopetest::Green(p) > 0 && scopetest::Red(p) <= 109) litRows.insert(y);
        }
        const auto near = [](const std::set<int32_t>& rows, int32_t y) {
            return rows.count(y) != 0 || rows.count(y - 1) != 0 || rows.count(y + 1) != 0;
        };
        for (int32_t y : expectedRows) EXPECT_TRUE(near(litRows, y)) << "column " << x << " level row " << y;
        for (int32_t y : litRows) EXPECT_TRUE(near(expectedRows, y)) << "column " << x << " stray row " << y;
        ++checked;
    }
    EXPECT_EQ(checked, traceWidth);
}

void CheckVectorscope(const std::string& source) {
    ASSERT_NE(Library().vectorscope, nullptr);
    const std::vector<uint32_t> frame = Bars(source);
    const std::vector<std::pair<int32_t, int32_t>> reference = FfmpegVectors(frame);
    ASSERT_FALSE(reference.empty());
    const std::set<uint32_t> colours(frame.begin(), frame.end());

    const ScopeRect rect{8, 8, 408, 308}; // 400 x 300
    // White 235, black 16: k 22501, xs = ys = 56252; centre (200, 150).
    const int64_t xs = 56252, ys = 56252;
    const int32_t cx = 200, cy = 150;
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (const auto& [u, v] : reference)
        expected.emplace_back(int32_t((((u - 128) * xs + 32768) >> 16) + cx),
                              int32_t((((-(v - 128)) * ys + 32768) >> 16) + cy));

    for (const bool dots : {true, false}) {
        Canvas canvas(416, 316);
        VectorscopeParams params;
        params.bitmap = canvas.Bitmap();
        params.scopeRect = &rect;
        params.source = frame.data();
        params.sourceWidth = kWidth;
        params.sourceHeight = kHeight;
        params.sourceRowBytes = kWidth * 4;
        params.flags = kVecPlot | (dots ? kVecDots : 0);
        params.whiteLevel = 235;
        params.blackLevel = 16;
        EXPECT_EQ(Library().vectorscope(&params), 0);
        scopetest::WritePng(canvas, Output("vectorscope-" + source + (dots ? "-dots" : "-heat") + ".png"));
        EXPECT_EQ(canvas.GuardBroken(rect), 0);

        // A plotted pixel: the source's own word (dots) or a step of the heat ladder (heat).
        const auto plotted = [&](int32_t x, int32_t y) {
            if (x < 0 || y < 0 || x >= 400 || y >= 300) return false;
            const uint32_t p = canvas.At(rect.left + x, rect.top + y);
            if (dots) return colours.count(p) != 0;
            return std::find(std::begin(kLadder), std::end(kLadder), p) != std::end(kLadder);
        };
        // Every vector ffmpeg lights has our plot within a pixel (heat: within the dither's extra pixel).
        const int32_t reach = 1;
        for (const auto& [ex, ey] : expected) {
            bool found = false;
            for (int32_t dy = -reach; dy <= reach + (dots ? 0 : 1) && !found; ++dy)
                for (int32_t dx = -reach; dx <= reach + 1 && !found; ++dx) found = plotted(ex + dx, ey + dy);
            EXPECT_TRUE(found) << source << (dots ? " dots" : " heat") << " at " << ex << "," << ey;
        }
        // And every plotted pixel belongs to one of them (a dot reaches 2 rows and 3 columns out).
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                if (!plotted(x, y)) continue;
                const bool belongs = std::any_of(expected.begin(), expected.end(), [&](const auto& e) {
                    return dots ? std::abs(e.first - x) <= 4 && std::abs(e.second - y) <= 3
                                : x - e.first >= -1 && x - e.first <= 2 && y - e.second >= -1 &&
                                      y - e.second <= 2;
                });
                EXPECT_TRUE(belongs) << source << (dots ? " dots" : " heat") << " stray at " << x << "," << y;
            }
    }
}

TEST(ScopesOutside, TheVectorscopePlotsWhereFfmpegsVectorsAre) {
    CheckVectorscope("smptebars");
}

TEST(ScopesOutside, TheVectorscopePlotsThePalBarsWhereFfmpegDoes) {
    CheckVectorscope("pal100bars");
}

} // namespace
