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

// The pictures of the outside checks, in this order, one frame each.
const char* const kPictures[] = {"smptebars", "pal100bars", "smptehdbars", "luma-ramp", "colour-sweep"};
constexpr size_t kPictureCount = sizeof kPictures / sizeof kPictures[0];
constexpr size_t kFrameWords = size_t(kWidth) * kHeight;

// The frames of all the pictures as 32-bit words (bytes blue, green, red, alpha), rows top first, from
// one ffmpeg run: its colour bars, a luma ramp (black at the left to white at the right) and a sweep of
// hue and saturation.
const std::vector<uint32_t>& AllFrames() {
    static const std::vector<uint32_t> words = [] {
        // One frame of each source; the sweep turns through every hue from left to right, from grey at
        // the top to full saturation at the bottom.
        const std::string one = "=size=720x480:rate=1:duration=1";
        const std::string ramp = "X*255/(W-1)";
        const auto hue = [](const char* phase) {
            return std::string("128+127*(Y/(H-1))*cos(2*PI*X/W") + phase + ")";
        };
        const std::vector<uint8_t> bytes =
            RunTool("ffmpeg -nostdin -v error -threads 1 -filter_threads 1 -filter_complex_threads 1 -f "
                    "lavfi -i smptebars" +
                    one + " -f lavfi -i pal100bars" + one + " -f lavfi -i smptehdbars" + one +
                    " -f lavfi -i nullsrc" + one + " -f lavfi -i nullsrc" + one +
                    " -filter_complex \"[3:v]format=gbrp,geq=r='" + ramp + "':g='" + ramp + "':b='" + ramp +
                    "'[ramp];[4:v]format=gbrp,geq=r='" + hue("") + "':g='" + hue("-2*PI/3") + "':b='" +
                    hue("+2*PI/3") +
                    "'[sweep];[0:v][1:v][2:v][ramp][sweep]concat=n=5:v=1:a=0\" -fps_mode passthrough " +
                    "-pix_fmt bgra -f rawvideo -");
        std::vector<uint32_t> all(kPictureCount * kFrameWords);
        EXPECT_EQ(bytes.size(), all.size() * 4);
        if (bytes.size() == all.size() * 4) std::memcpy(all.data(), bytes.data(), bytes.size());
        return all;
    }();
    return words;
}

// The pictures whose scopes are also written as PNG files (each file is one more ffmpeg run): the two
// bars and the sweep.
bool Shown(size_t picture) {
    return picture < 2 || picture == kPictureCount - 1;
}

std::vector<uint32_t> Frame(size_t picture) {
    const std::vector<uint32_t>& all = AllFrames();
    return std::vector<uint32_t>(all.begin() + std::ptrdiff_t(picture * kFrameWords),
                                 all.begin() + std::ptrdiff_t((picture + 1) * kFrameWords));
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

// ffmpeg's luma waveform of every frame, in one run: for each frame and source column, the levels it
// lights.
const std::vector<std::vector<std::set<int32_t>>>& FfmpegWaveforms() {
    static const std::vector<std::vector<std::set<int32_t>>> all = [] {
        const std::vector<uint8_t> input = AsBytes(AllFrames());
        const std::vector<uint8_t> planes = RunTool(
            "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 720x480 -i - -threads 1 -filter_threads 1 "
            "-vf "
            "format=rgb24,colorchannelmixer=.299:.587:.114:0:.299:.587:.114:0:.299:.587:.114:0,format=gbrp,"
            "waveform=display=overlay:components=1:intensity=1 -pix_fmt gbrp -f rawvideo -",
            &input);
        // Per frame three planes of 720 x 256; the one component shown lights one of them (any counts).
        std::vector<std::vector<std::set<int32_t>>> levels(kPictureCount,
                                                           std::vector<std::set<int32_t>>(kWidth));
        const size_t plane = size_t(kWidth) * 256;
        EXPECT_EQ(planes.size(), kPictureCount * 3 * plane);
        if (planes.size() != kPictureCount * 3 * plane) return levels;
        for (size_t f = 0; f < kPictureCount; ++f)
            for (size_t k = 0; k < 3; ++k)
                for (int32_t row = 0; row < 256; ++row)
                    for (int32_t column = 0; column < kWidth; ++column)
                        if (planes[(3 * f + k) * plane + size_t(row) * kWidth + size_t(column)] != 0)
                            levels[f][size_t(column)].insert(255 - row);
        return levels;
    }();
    return all;
}

// ffmpeg's vectorscope of every frame, in one run: for each frame the (U, V) pairs it lights.
const std::vector<std::vector<std::pair<int32_t, int32_t>>>& FfmpegVectors() {
    static const std::vector<std::vector<std::pair<int32_t, int32_t>>> all = [] {
        const std::vector<uint8_t> input = AsBytes(AllFrames());
        const std::vector<uint8_t> planes = RunTool(
            "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 720x480 -i - -threads 1 -filter_threads 1 "
            "-vf format=yuv444p,vectorscope=mode=gray:intensity=1 -pix_fmt gray -f rawvideo -",
            &input);
        std::vector<std::vector<std::pair<int32_t, int32_t>>> lit(kPictureCount);
        const size_t plane = size_t(256) * 256;
        EXPECT_EQ(planes.size(), kPictureCount * plane);
        if (planes.size() != kPictureCount * plane) return lit;
        for (size_t f = 0; f < kPictureCount; ++f)
            for (int32_t row = 0; row < 256; ++row)
                for (int32_t u = 0; u < 256; ++u)
                    if (planes[f * plane + size_t(row) * 256 + size_t(u)] > 16)
                        lit[f].emplace_back(u, 255 - row);
        return lit;
    }();
    return all;
}

// codes: how many codes a level of ours may lie from ffmpeg's (see below).
void CheckWaveform(size_t picture, int32_t codes) {
    ASSERT_NE(Library().waveform, nullptr);
    const std::string name = kPictures[picture];
    const std::vector<uint32_t> frame = Frame(picture);
    const std::vector<std::set<int32_t>>& reference = FfmpegWaveforms()[picture];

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
    if (Shown(picture)) scopetest::WritePng(canvas, Output("waveform-" + name + ".png"));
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
        ASSERT_FALSE(levels.empty()) << name << " column " << x;
        // The rows each ffmpeg level allows: within a row of its own, and on the pictures whose levels
        // lie between the bars' also of the levels a code either side (ffmpeg rounds the weighted sum
        // once, the monitor adds the three rounded weights of its table), with the upper pixel of a
        // deposit.
        const auto lowest = [&](int32_t level) { return rowOf(level + codes) - 1 - codes; };
        const auto highest = [&](int32_t level) { return rowOf(level - codes) + 1; };
        std::set<int32_t> allowedRows;
        for (int32_t level : levels)
            for (int32_t y = lowest(level); y <= highest(level); ++y) allowedRows.insert(y);
        // Trace pixels: green deposits with red held at the trace's cap (the graticule is redder).
        std::set<int32_t> litRows;
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            const uint32_t p = canvas.At(column, y);
            if (scopetest::Green(p) > 0 && scopetest::Red(p) <= 109) litRows.insert(y);
        }
        for (int32_t level : levels)
            EXPECT_NE(litRows.lower_bound(lowest(level)), litRows.upper_bound(highest(level)))
                << name << " column " << x << " level " << level;
        for (int32_t y : litRows)
            EXPECT_NE(allowedRows.count(y), 0u) << name << " column " << x << " stray row " << y;
        ++checked;
    }
    EXPECT_EQ(checked, traceWidth);
}

TEST(ScopesOutside, TheWaveformTraceLiesWhereFfmpegsLevelsAre) {
    // The flat bars of smptebars and pal100bars to the row; the ramps of smptehdbars, the luma ramp and
    // the sweep to a code.
    for (size_t picture = 0; picture < kPictureCount; ++picture) CheckWaveform(picture, picture < 2 ? 0 : 1);
}

void CheckVectorscope(size_t picture) {
    ASSERT_NE(Library().vectorscope, nullptr);
    const std::string source = kPictures[picture];
    const std::vector<uint32_t> frame = Frame(picture);
    const std::vector<std::pair<int32_t, int32_t>>& reference = FfmpegVectors()[picture];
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
        if (Shown(picture))
            scopetest::WritePng(canvas,
                                Output("vectorscope-" + source + (dots ? "-dots" : "-heat") + ".png"));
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
        // And every plotted pixel belongs to one of them (a dot reaches 2 rows and 3 columns out, a heat
        // sample's dither one column and row further): the places they may light, marked once.
        std::vector<bool> allowed(size_t(400) * 300, false);
        const int32_t left = dots ? -4 : -1, right = dots ? 4 : 2, up = dots ? -3 : -1, down = dots ? 3 : 2;
        for (const auto& [ex, ey] : expected)
            for (int32_t y = std::max(0, ey + up); y <= std::min(299, ey + down); ++y)
                for (int32_t x = std::max(0, ex + left); x <= std::min(399, ex + right); ++x)
                    allowed[size_t(y) * 400 + size_t(x)] = true;
        int32_t stray = 0;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 400; ++x)
                if (plotted(x, y) && !allowed[size_t(y) * 400 + size_t(x)] && ++stray <= 5)
                    ADD_FAILURE() << source << (dots ? " dots" : " heat") << " stray at " << x << "," << y;
        EXPECT_EQ(stray, 0) << source << (dots ? " dots" : " heat");
    }
}

TEST(ScopesOutside, TheVectorscopePlotsWhereFfmpegsVectorsAre) {
    for (size_t picture = 0; picture < kPictureCount; ++picture)
        if (picture != 1) CheckVectorscope(picture);
}

TEST(ScopesOutside, TheVectorscopePlotsThePalBarsWhereFfmpegDoes) {
    CheckVectorscope(1);
}

} // namespace
