// The scopes' counted forms (the waveform trace counted per column and level, the vectorscope's heat
// counted per colour difference and dither pair, its dots drawn once a cell in the order of each cell's
// last sample) against their plain forms, every
// sample drawn in turn: the same pixels and the same record, over seeded pictures of few colours (so
// that counts pass 255) drawn onto a bright dimmed copy (so that caps and limits bite), for every mode
// and the flags that change the counting. The counted forms with no memory for their counts fall back to
// the plain forms: the same pixels again.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "video/scopes/ScopeServices.h"
#include "video/scopes/Vectorscope.h"
#include "video/scopes/Waveform.h"
#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

using scopetest::Canvas;
using scopetest::Picture;

// A picture of w x h words picked from a palette of colours (alpha 0 for some, so that skipping shows).
Picture PalettePicture(int32_t w, int32_t h, uint32_t seed, int32_t colours) {
    std::mt19937 random(seed);
    std::vector<uint32_t> palette;
    for (int32_t i = 0; i < colours; ++i)
        palette.push_back(uint32_t(random()) | (i % 5 == 0 ? 0 : 0xFF000000u));
    Picture picture(w, h, 0);
    for (uint32_t& word : picture.words) word = palette[random() % palette.size()];
    return picture;
}

// Fills a canvas with seeded bright words, the prior picture a non-zero background dims.
void Brighten(Canvas& canvas, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x) canvas.At(x, y) = uint32_t(random()) | 0x80808080u;
}

// Every counted form finds memory short while one lives, as when its allocation fails.
struct CountStorageRefused {
    CountStorageRefused() { pruvel::RefuseCountStorage(true); }
    ~CountStorageRefused() { pruvel::RefuseCountStorage(false); }
    CountStorageRefused(const CountStorageRefused&) = delete;
    CountStorageRefused& operator=(const CountStorageRefused&) = delete;
};

// Draws with the counted form while its storage is refused.
template <typename Params, typename Draw> void DrawRefused(Params& params, Draw draw) {
    const CountStorageRefused refused;
    draw(params, false);
}

// Pixels of the two canvases that differ.
int32_t Differences(const Canvas& a, const Canvas& b) {
    int32_t differ = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) differ += a.At(x, y) != b.At(x, y);
    return differ;
}

TEST(CountedForms, TheWaveformTraceCountedIsTheTraceSampleBySample) {
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t flags;
        ScopeRect rect; // on a 260 x 180 canvas
        int32_t blackLevel;
        int32_t lineCount;
        int32_t background;
    };
    const Case cases[] = {
        {"luma", 1, kWfmExtremes | kWfmProbe, {10, 10, 250, 170}, 16, 0, 0x8000},
        {"luma, few lines, cut by the bitmap", 1, kWfmExtremes, {-30, 40, 230, 220}, 16, 37, 0x4000},
        {"luma and differences, split",
         2,
         kWfmFieldSplit | kWfmOddRight | kWfmExtremes | kWfmProbe,
         {5, 5, 255, 175},
         16,
         0,
         0x8000},
        {"differences full range, skipping",
         2,
         kWfmSkipTransparent | kWfmExtremes,
         {0, 0, 260, 180},
         0,
         0,
         0},
        {"AYUV differences", 2, kWfmAyuv | kWfmFieldSplit, {10, 10, 250, 170}, 16, 0, 0x8000},
        {"parade", 3, kWfmExtremes | kWfmProbe, {10, 10, 250, 170}, 16, 0, 0x8000},
        {"AYUV parade, split, skipping",
         3,
         kWfmAyuv | kWfmFieldSplit | kWfmSkipTransparent | kWfmExtremes,
         {0, 0, 260, 180},
         16,
         0,
         0x2000},
        {"parade too narrow for its panels", 3, kWfmExtremes, {0, 0, 23, 180}, 16, 0, 0x8000},
        {"AYUV luma, single line", 1, kWfmAyuv | kWfmExtremes, {10, 10, 250, 170}, 16, -1, 0x8000},
        {"luma, few lines, skipping",
         1,
         kWfmSkipTransparent | kWfmExtremes,
         {10, 10, 250, 170},
         16,
         37,
         0x8000},
        // Traces under half as wide as the source: each sample's luma worked out alone.
        {"luma of a source over twice as wide", 1, kWfmExtremes | kWfmProbe, {0, 0, 70, 180}, 16, 0, 0x8000},
        {"differences of a source over twice as wide, split",
         2,
         kWfmFieldSplit | kWfmExtremes,
         {0, 0, 150, 180},
         0,
         0,
         0x8000},
    };
    const Picture picture = PalettePicture(180, 700, 7, 12);
    for (const Case& c : cases) {
        Canvas plain(260, 180), counted(260, 180), refused(260, 180);
        Brighten(plain, 11);
        Brighten(counted, 11);
        Brighten(refused, 11);
        WFMonitorParams records[3];
        Canvas* canvases[3] = {&plain, &counted, &refused};
        for (int k = 0; k < 3; ++k) {
            WFMonitorParams& params = records[k];
            params.bitmap = canvases[k]->Bitmap();
            params.scopeRect = &c.rect;
            params.mode = c.mode;
            params.flags = kWfmTrace | c.flags;
            params.blackLevel = c.blackLevel;
            params.lineCount = c.lineCount;
            params.singleLine = 3;
            params.background = c.background;
            scopetest::UsePicture(params, picture);
            if (k < 2)
                pruvel::DrawWaveformMonitor(params, k == 0);
            else
                DrawRefused(params, pruvel::DrawWaveformMonitor);
        }
        EXPECT_EQ(Differences(plain, counted), 0) << c.what;
        EXPECT_EQ(Differences(counted, refused), 0) << c.what << ", counts refused";
        for (int k = 1; k < 3; ++k) {
            EXPECT_EQ(records[0].probeX, records[k].probeX) << c.what;
            EXPECT_EQ(records[0].probeY, records[k].probeY) << c.what;
        }
    }
}

TEST(CountedForms, TheVectorscopeCountedIsTheVectorscopeSampleBySample) {
    struct Case {
        const char* what;
        uint32_t flags;
        ScopeRect rect; // on a 240 x 200 canvas
        int32_t scale;
        int32_t blackLevel;
        int32_t background;
        int32_t lineCount = 0;
        int32_t singleLine = 0;
    };
    const Case cases[] = {
        {"heat", kVecMarker, {20, 10, 220, 190}, 0, 16, 0},
        {"heat on a dimmed copy, fixed scale", 0, {0, 0, 240, 200}, 1, 16, 0x8000},
        {"heat from keys of 0x19 up", 0, {0, 0, 240, 200}, 0, 16, 0x2000}, // five steps to the top
        {"heat keyed by the top byte", kVecArgbBytes, {20, 10, 220, 190}, 0, 0, 0x4000},
        {"heat of AYUV, cut by the bitmap", kVecAyuv | kVecMarker, {-60, -20, 200, 230}, 1, 16, 0x8000},
        {"heat of every third line", kVecMarker, {20, 10, 220, 190}, 0, 16, 0x8000, 133},
        {"heat of one line", kVecMarker, {20, 10, 220, 190}, 0, 16, 0, -1, 57},
        {"heat of a line past the picture", kVecMarker, {20, 10, 220, 190}, 0, 16, 0, -1, 5000},
        {"dots", kVecDots | kVecMarker, {20, 10, 220, 190}, 0, 16, 0x8000},
        {"dots, cut by the bitmap", kVecDots, {100, 60, 400, 330}, 1, 16, 0},
        {"dots of AYUV", kVecDots | kVecAyuv | kVecMarker, {20, 10, 220, 190}, 1, 16, 0x8000},
        {"dots of full-range ARGB bytes", kVecDots | kVecArgbBytes, {-40, -30, 230, 190}, 0, 0, 0x4000},
        {"dots of every third line", kVecDots | kVecMarker, {20, 10, 220, 190}, 0, 16, 0, 133},
        {"dots of one line", kVecDots | kVecMarker, {20, 10, 220, 190}, 1, 0, 0x8000, -1, 57},
        {"dots in a small area, overlapping", kVecDots, {30, 40, 90, 85}, 0, 16, 0x8000},
    };
    // Runs of one colour (dots repeat) and scattered colours, more lines than a count holds; many
    // colours (dots of near cells overlap, so their order shows); and a source over twice as wide as
    // the areas, of which every few columns are read.
    const Picture scattered = PalettePicture(150, 400, 5, 9);
    Picture runs(150, 400, 0);
    for (int32_t y = 0; y < runs.height; ++y)
        for (int32_t x = 0; x < runs.width; ++x)
            runs.At(x, y) = scattered.words[size_t(y) * 150 + size_t(x / 37)];
    const Picture many = PalettePicture(150, 400, 13, 3000);
    const Picture wide = PalettePicture(650, 90, 17, 700);
    for (const Picture* picture : {&scattered, static_cast<const Picture*>(&runs), &many, &wide})
        for (const Case& c : cases) {
            const char* const which = picture == &runs   ? ", runs"
                                      : picture == &many ? ", many colours"
                                      : picture == &wide ? ", wide"
                                                         : "";
            Canvas plain(240, 200), counted(240, 200), refused(240, 200);
            Brighten(plain, 3);
            Brighten(counted, 3);
            Brighten(refused, 3);
            Canvas* canvases[3] = {&plain, &counted, &refused};
            for (int k = 0; k < 3; ++k) {
                VectorscopeParams params;
                params.bitmap = canvases[k]->Bitmap();
                params.scopeRect = &c.rect;
                params.flags = kVecPlot | c.flags;
                params.scale = c.scale;
                params.blackLevel = c.blackLevel;
                params.background = c.background;
                params.lineCount = c.lineCount;
                params.singleLine = c.singleLine;
                scopetest::UsePicture(params, *picture);
                if (k < 2)
                    pruvel::DrawVectorscope(params, k == 0);
                else
                    DrawRefused(params, pruvel::DrawVectorscope);
            }
            EXPECT_EQ(Differences(plain, counted), 0) << c.what << which;
            EXPECT_EQ(Differences(counted, refused), 0) << c.what << which << ", counts refused";
        }
}

} // namespace
