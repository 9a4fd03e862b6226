// The vectorscope's call: scale, background, graticule, targets, labels, samples and marker.
#include "video/scopes/Vectorscope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "outside/gdi/Pens.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "video/scopes/AAPrimitives.h"
#include "video/scopes/TargetBoxes.h"
#include "video/scopes/Waveform.h"

namespace pruvel {
namespace {

// Dither offsets (vertical, horizontal), 16.16 fractions taken in turn by the heat plot's samples.
constexpr int32_t kDither[7][2] = {{11635, 33804}, {5586, 52630},  {18607, 4922}, {55453, 14446},
                                   {44262, 47785}, {11588, 34728}, {31126, 53450}};

struct Target {
    double amplitude;
    double angle;
    double width;
};
// Mg, R, Yl, G, Cy, B.
constexpr Target kTargets[6] = {{0.82, 61, 30},  {0.88, 103, 30}, {0.62, 167, 25},
                                {0.82, 241, 30}, {0.88, 283, 30}, {0.62, 347, 25}};

float Radians(float degrees) {
    return degrees * float(M_PI / 180.0);
}

void DrawGraticule(ScopeDc& dc, const VectorscopeParams& params, const ScopeRect& area,
                   const VectorscopeScale& s) {
    const gdi::HDC handle = dc.Get();
    const int32_t left = area.left, top = area.top;
    ColourRamp dark, bright;
    BuildColourRamp(dark, kTargetOrange);
    BuildColourRamp(bright, kGraticuleOrange);
    dc.SelectPen(1, kGraticuleOrange);

    const int32_t d = s.K(360);
    win32::Rect circle{0, 0, d, d};
    win32::OffsetRect(&circle, left + (s.width - d) / 2, top + (s.height - d) / 2);
    DrawAAEllipse(ScopeRect{circle.left, circle.top, circle.right, circle.bottom}, bright);

    const auto segment = [&dc](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        dc.Segment(x0, y0, x1, y1);
    };
    const int32_t row = top + s.cy, column = left + s.cx;
    segment(left + s.cx - s.K(195), row, left + s.cx - s.K(85), row);
    segment(left + s.cx + s.K(195), row, left + s.cx + s.K(85), row);
    segment(left + s.cx - s.K(10), row, left + s.cx + s.K(10), row);
    segment(column, top + s.cy - s.K(195), column, top + s.cy - s.K(85));
    segment(column, top + s.cy + s.K(195), column, top + s.cy + s.K(85));
    segment(column, top + s.cy - s.K(10), column, top + s.cy + s.K(10));

    // I and Q: screen angles turn clockwise, since y grows downward.
    float a = Radians(-33.0f);
    for (int k = 0; k < 4; ++k, a += Radians(90.0f)) {
        const double c = std::cos(double(a)), n = std::sin(double(a));
        DrawAALine(int32_t(column + s.K(75) * c), int32_t(row + s.K(75) * n), int32_t(column + s.K(195) * c),
                   int32_t(row + s.K(195) * n), bright);
    }
    const int32_t R = s.K(180);
    for (const Target& target : kTargets)
        DrawTargetBox(target.amplitude, target.angle, R, bright, dark, target.width, column, row);

    dc.SelectFont(CreateScaledFont(handle, "Arial", std::min(s.height * 10 / 35, 165), 0, 1, false));
    dc.SetTextColour(kGraticuleOrange);
    const gdi::Size tj = dc.MeasureTj();
    const int32_t tw = tj.cx, th = tj.cy;
    const int32_t byLeft = column + s.K(185);
    dc.Label("B-Y", ScopeRect{byLeft, row - th, byLeft + 50, row}, false);
    const int32_t ryLeft = column + s.K(10);
    dc.Label("R-Y", ScopeRect{ryLeft, row - R - th, ryLeft + 50, row - R}, false);
    struct HueLabel {
        const char* text;
        float degrees;
        int32_t rx, ry;
        bool right;
    };
    const HueLabel hues[6] = {{"Mg", -51, s.K(140) - th / 2, s.K(140) - th / 2, false},
                              {"R", -99, s.K(124), s.K(124) - tw / 2, true},
                              {"Yl", -157, s.K(100), s.K(100) - tw / 2, true},
                              {"G", -236, s.K(154), s.K(154) - tw / 2, true},
                              {"Cy", -285, s.K(148), s.K(148) - tw / 2, true},
                              {"B", -342, s.K(141) - tw / 2, s.K(141) - tw / 2, false}};
    for (const HueLabel& hue : hues) {
        const double angle = double(Radians(hue.degrees));
        const int32_t x = int32_t(column + hue.rx * std::cos(angle));
        const int32_t y = int32_t(row + hue.ry * std::sin(angle) - th);
        dc.Label(hue.text, hue.right ? ScopeRect{x - 50, y, x, y + th} : ScopeRect{x, y, x + 50, y + th},
                 hue.right);
    }

    dc.SelectFont(CreateScaledFont(handle, "Arial", std::min(s.height * 10 / 40, 75), 0, 3, false));
    const int32_t small = dc.MeasureTj().cy;
    if (params.scale == 0)
        dc.Label("Target = 100%",
                 ScopeRect{area.left, area.bottom - small - small / 2, area.right - s.width / 40,
                           area.bottom - small / 2},
                 true);
    dc.RestoreObjects();
}

// A sample's colour-difference cell: (Cb + 128) in the high byte, (Cr + 128) in the low one.
inline uint16_t CellOf(int32_t cb, int32_t cr) {
    return uint16_t((cb + 128) << 8 | (cr + 128));
}

// How a source word holds its colour: AYUV (Cr, Cb, Y, alpha), alpha-red-green-blue bytes, or blue,
// green, red, alpha; and which range the RGB levels use.
enum class WordLayout { kAyuv, kArgb, kBgra };

// The cells of `count` samples of a row, every `step`-th word: the same differences the plain form
// works out, sample by sample, in a loop the compiler widens over several samples.
template <WordLayout Layout, bool Studio>
[[gnu::always_inline]] inline void RowCells(const uint32_t* line, int32_t count, int32_t step,
                                            uint16_t* cells) {
    const auto one = [](uint32_t word) {
        const int32_t b0 = int32_t(word & 0xFF), b1 = int32_t((word >> 8) & 0xFF),
                      b2 = int32_t((word >> 16) & 0xFF), b3 = int32_t(word >> 24);
        if constexpr (Layout == WordLayout::kAyuv) return CellOf(b1 - 128, b0 - 128);
        const int32_t red = Layout == WordLayout::kArgb ? b1 : b2;
        const int32_t green = Layout == WordLayout::kArgb ? b2 : b1;
        const int32_t blue = Layout == WordLayout::kArgb ? b3 : b0;
        int32_t cb, cr;
        ColourDifferences(red, green, blue, Studio, cb, cr);
        return CellOf(cb, cr);
    };
    if (step == 1) {
        for (int32_t i = 0; i < count; ++i) cells[i] = one(line[i]);
    } else {
        for (int32_t i = 0; i < count; ++i) cells[i] = one(line[int64_t(i) * step]);
    }
}

using RowCellsFunction = void (*)(const uint32_t* line, int32_t count, int32_t step, uint16_t* cells);

template <WordLayout Layout, bool Studio>
void RowCellsPlain(const uint32_t* line, int32_t count, int32_t step, uint16_t* cells) {
    RowCells<Layout, Studio>(line, count, step, cells);
}

// The same, widened over AVX2's registers where the processor has them.
template <WordLayout Layout, bool Studio>
__attribute__((target("avx2"))) void RowCellsWide(const uint32_t* line, int32_t count, int32_t step,
                                                  uint16_t* cells) {
    RowCells<Layout, Studio>(line, count, step, cells);
}

template <WordLayout Layout, bool Studio> RowCellsFunction RowCellsFor() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? &RowCellsWide<Layout, Studio> : &RowCellsPlain<Layout, Studio>;
}

class Plot {
public:
    Plot(const VectorscopeParams& params, const ScopeRect& area, const VectorscopeScale& s,
         const ScopeSurface& surface, const ScopeRect& clip, bool bySample)
        : params_(params), area_(area), s_(s), surface_(surface), clip_(clip), bySample_(bySample) {
        for (uint32_t key = 0; key < 256; ++key) heat_[key] = NextHeat(key);
    }

    void Run() {
        // Only the low 16 bits of the sizes count, as signed numbers; a size that is not positive as a
        // whole reads nothing either, so that no low half of a negative size reaches past the source.
        const int32_t width = int16_t(params_.sourceWidth), height = int16_t(params_.sourceHeight);
        if (params_.source == nullptr || height <= 0 || width <= 0 || params_.sourceWidth <= 0 ||
            params_.sourceHeight <= 0)
            return;
        const LineWalk walk = WalkLines(params_.lineCount, params_.singleLine, height);
        const int32_t columnStep = std::max(1, (width + s_.width / 2) / s_.width);
        const bool dots = (params_.flags & kVecDots) != 0;
        // The walk's lines: the k-th reads source row k x step, while the walk's own line (from its
        // first) and the row stay above the height; in each, every columnStep-th word from the first.
        int64_t lines = 0;
        for (int64_t n = walk.first, row = 0; n < height && row < height; n += walk.step, row += walk.step)
            ++lines;
        const int32_t columns = (width + columnStep - 1) / columnStep;
        const auto lineAt = [&](int64_t k) {
            return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(params_.source) +
                                                     k * walk.step * params_.sourceRowBytes);
        };
        // The heat plot counted: every hit of a pixel steps it up the same ladder, so the hits of a
        // pixel give the same pixel in any order, and five or more hits give the top of the ladder
        // whatever the pixel was. A sample's pixel follows from its Cb, Cr and dither pair, so the
        // samples are counted by those (saturating at 255) and each pixel is stepped once per count at
        // the end. (Hits counted per pixel instead would wait on each other where many samples share a
        // pixel.)
        // Without memory for the counts, the samples are drawn one by one.
        std::vector<uint8_t> hits;
        const bool counted = !dots && !bySample_ && TakeCountStorage(hits, size_t(256) * 256 * 7);
        bool visited = false;
        uint32_t last = 0;
        // Every sample in turn; one loop per way of plotting, so that no choice is made per sample.
        const auto each = [&](auto take) {
            for (int64_t k = 0; k < lines; ++k) {
                const uint32_t* line = lineAt(k);
                for (int32_t column = 0; column < width; column += columnStep) take(line[column]);
            }
        };
        if (dots) {
            if (bySample_ || !DotsOfLastSamples(lines, columns, columnStep, lineAt))
                each([&](uint32_t word) {
                    // A dot of the same word as the one just drawn is the same dot again.
                    if (!visited || word != last || bySample_) {
                        int32_t cb, cr;
                        Differences(word, cb, cr);
                        Dot(Across(cb), Down(cr), word);
                    }
                    last = word;
                    visited = true;
                });
        } else if (counted) {
            // The cells of each line at once, then their counts, the k-th sample of the call taking
            // dither pair k mod 7.
            uint8_t* const count = hits.data();
            const RowCellsFunction cellsOf = CellsFunction();
            std::vector<uint16_t> cells(static_cast<size_t>(columns));
            const auto hit = [count](uint16_t cell, int32_t pair) {
                uint8_t& counted = count[size_t(cell) * 7 + size_t(pair)];
                counted = uint8_t(counted + (counted != 255));
            };
            int32_t dither = 0;
            for (int64_t k = 0; k < lines; ++k) {
                cellsOf(lineAt(k), columns, columnStep, cells.data());
                const uint16_t* const cell = cells.data();
                int32_t i = 0;
                // Up to the next sample of pair 0, then seven at a time, each its own pair.
                for (; i < columns && dither != 0; ++i, dither = dither == 6 ? 0 : dither + 1)
                    hit(cell[i], dither);
                for (; i + 7 <= columns; i += 7)
                    for (int32_t pair = 0; pair < 7; ++pair) hit(cell[i + pair], pair);
                for (; i < columns; ++i, ++dither) hit(cell[i], dither);
            }
            StepCounted(hits);
        } else {
            each([&](uint32_t word) {
                int32_t cb, cr;
                Differences(word, cb, cr);
                Heat(cb, cr);
            });
        }
        // The marker crosses the last sample visited.
        if (lines > 0) {
            visited = true;
            last = lineAt(lines - 1)[int64_t(columns - 1) * columnStep];
        }
        if (visited && (params_.flags & kVecMarker) != 0) {
            int32_t cb, cr;
            Differences(last, cb, cr);
            Marker(Across(cb), Down(cr));
        }
    }

private:
    static int32_t Byte(uint32_t s, int n) { return int32_t((s >> (8 * n)) & 0xFF); }

    // The cells of a line for the call's word layout and range.
    RowCellsFunction CellsFunction() const {
        if ((params_.flags & kVecAyuv) != 0) return RowCellsFor<WordLayout::kAyuv, false>();
        const bool studio = params_.blackLevel == 16;
        if ((params_.flags & kVecArgbBytes) != 0)
            return studio ? RowCellsFor<WordLayout::kArgb, true>() : RowCellsFor<WordLayout::kArgb, false>();
        return studio ? RowCellsFor<WordLayout::kBgra, true>() : RowCellsFor<WordLayout::kBgra, false>();
    }

    // The dots as drawing every sample in turn leaves them, with a dot drawn once a cell: a pixel
    // shows the last dot drawn over it, and the dots of a cell (its samples' Cb and Cr) all lie in one
    // place, so only each cell's last dot can show, in the word of that cell's last sample. So each
    // cell's last sample is noted (a store a sample, no test), and the cells' dots are drawn in the
    // order of those samples. False, with nothing drawn, when memory for the notes is short.
    template <typename LineAt>
    bool DotsOfLastSamples(int64_t lines, int32_t columns, int32_t columnStep, const LineAt& lineAt) const {
        // The number (from 1) of each cell's last sample, the k-th line's i-th sample being
        // k x columns + i + 1: at most 32,767 lines of 32,767 columns.
        std::vector<uint32_t> lastOf;
        if (!TakeCountStorage(lastOf, 65536)) return false;
        const RowCellsFunction cellsOf = CellsFunction();
        std::vector<uint16_t> cells(static_cast<size_t>(columns));
        uint32_t* const last = lastOf.data();
        for (int64_t k = 0; k < lines; ++k) {
            cellsOf(lineAt(k), columns, columnStep, cells.data());
            const uint32_t first = uint32_t(k * columns + 1);
            for (int32_t i = 0; i < columns; ++i) last[cells[size_t(i)]] = first + uint32_t(i);
        }
        // The cells met, in the order of their last samples (two passes of a radix sort by 16 bits).
        std::vector<uint32_t> met, sorted;
        for (uint32_t cell = 0; cell < 65536; ++cell)
            if (last[cell] != 0) met.push_back(cell);
        sorted.resize(met.size());
        std::vector<uint32_t> starts(65537);
        for (const int shift : {0, 16}) {
            std::fill(starts.begin(), starts.end(), 0);
            for (const uint32_t cell : met) ++starts[((last[cell] >> shift) & 0xFFFF) + 1];
            for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
            for (const uint32_t cell : met) sorted[starts[(last[cell] >> shift) & 0xFFFF]++] = cell;
            met.swap(sorted);
        }
        for (const uint32_t cell : met) {
            const uint32_t sample = last[cell] - 1;
            const uint32_t word =
                lineAt(int64_t(sample / uint32_t(columns)))[int64_t(sample % uint32_t(columns)) * columnStep];
            Dot(Across(int32_t(cell >> 8) - 128), Down(int32_t(cell & 0xFF) - 128), word);
        }
        return true;
    }

    // The undithered column and row of a sample, relative to the scope area.
    int32_t Across(int32_t cb) const { return int32_t(((cb * s_.xs + 32768) >> 16) + s_.cx); }
    int32_t Down(int32_t cr) const { return int32_t(((-cr * s_.ys + 32768) >> 16) + s_.cy); }

    void Differences(uint32_t word, int32_t& cb, int32_t& cr) const {
        if ((params_.flags & kVecAyuv) != 0) {
            cb = Byte(word, 1) - 128;
            cr = Byte(word, 0) - 128;
            return;
        }
        const bool argb = (params_.flags & kVecArgbBytes) != 0;
        const int32_t red = argb ? Byte(word, 1) : Byte(word, 2);
        const int32_t green = argb ? Byte(word, 2) : Byte(word, 1);
        const int32_t blue = argb ? Byte(word, 3) : Byte(word, 0);
        ColourDifferences(red, green, blue, params_.blackLevel == 16, cb, cr);
    }

    // The word at (x, y) relative to the scope area, or null outside it (or the bitmap).
    uint32_t* At(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= s_.width || y >= s_.height) return nullptr;
        const int32_t bx = int32_t(area_.left + x), by = int32_t(area_.top + y);
        return Contains(clip_, bx, by) ? surface_.At(bx, by) : nullptr;
    }

    void Heat(int32_t cb, int32_t cr) {
        const int32_t* pair = kDither[dither_];
        dither_ = dither_ == 6 ? 0 : dither_ + 1;
        const int64_t x = ((cb * s_.xs + pair[1] + 32768) >> 16) + s_.cx;
        const int64_t y = ((-cr * s_.ys + pair[0] + 32768) >> 16) + s_.cy;
        if (uint32_t* p = At(x, y)) *p = heat_[argb_ ? *p >> 24 : *p & 0xFF];
    }

    // Steps each pixel that counted hits reach up the ladder once per hit (at most five times), in the
    // order of the counts (by Cb, then Cr, then dither pair); eight counts of nothing are passed at once.
    void StepCounted(const std::vector<uint8_t>& hits) const {
        const uint8_t* const counts = hits.data();
        for (size_t block = 0; block < hits.size(); block += 8) {
            uint64_t eight = 0;
            std::memcpy(&eight, counts + block, std::min<size_t>(8, hits.size() - block));
            if (eight == 0) continue;
            for (size_t at = block; at < std::min(block + 8, hits.size()); ++at) {
                const uint8_t count = counts[at];
                if (count == 0) continue;
                const size_t cell = at / 7, d = at % 7;
                const int32_t cb = int32_t(cell >> 8) - 128, cr = int32_t(cell & 0xFF) - 128;
                const int64_t x = ((cb * s_.xs + kDither[d][1] + 32768) >> 16) + s_.cx;
                const int64_t y = ((-cr * s_.ys + kDither[d][0] + 32768) >> 16) + s_.cy;
                if (uint32_t* p = At(x, y))
                    for (int32_t k = 0; k < std::min<int32_t>(count, 5); ++k)
                        *p = heat_[argb_ ? *p >> 24 : *p & 0xFF];
            }
        }
    }

    void Dot(int32_t x, int32_t y, uint32_t word) const {
        if (x < 0 || x + 1 >= s_.width || y < 0 || y >= s_.height) return;
        // A dot wholly inside the area and the bitmap is written without a test per pixel; rows above
        // lie one row length further on in the bottom-up memory.
        const int32_t bx = area_.left + x, by = area_.top + y;
        if (x >= 2 && x + 3 < s_.width && y >= 2 && y + 2 < s_.height && bx - 2 >= clip_.left &&
            bx + 3 < clip_.right && by - 2 >= clip_.top && by + 2 < clip_.bottom) {
            uint32_t* centre = surface_.At(bx, by);
            const std::ptrdiff_t up = surface_.rowBytes / 4;
            for (int32_t dx = -2; dx <= 3; ++dx) centre[dx] = word;
            for (const std::ptrdiff_t rows : {-2, -1, 1, 2}) centre[rows * up] = centre[rows * up + 1] = word;
            return;
        }
        for (int32_t dx = -2; dx <= 3; ++dx)
            if (uint32_t* p = At(x + dx, y)) *p = word;
        for (int32_t dy : {-2, -1, 1, 2})
            for (int32_t dx = 0; dx <= 1; ++dx)
                if (uint32_t* p = At(x + dx, y + dy)) *p = word;
    }

    void Marker(int32_t mx, int32_t my) const {
        const uint32_t magenta = 0xFF000000u | RampPixel(kMarkerMagenta);
        const int32_t n = s_.height > 122 ? 4 : 2;
        for (int32_t d = 1; d <= n; ++d) {
            if (uint32_t* p = At(mx, my - d)) *p = magenta;
            if (uint32_t* p = At(mx, my + d)) *p = magenta;
        }
        for (int32_t x = mx - n; x <= mx + n; ++x)
            if (uint32_t* p = At(x, my)) *p = magenta;
    }

    const VectorscopeParams& params_;
    const ScopeRect area_;
    const VectorscopeScale& s_;
    const ScopeSurface& surface_;
    const ScopeRect clip_;
    const bool bySample_;
    const bool argb_ = (params_.flags & kVecArgbBytes) != 0;
    int dither_ = 0; // restarts with every call
    // The ladder's next value by key.
    uint32_t heat_[256] = {};
};

} // namespace

bool ComputeVectorscopeScale(const VectorscopeParams& params, int32_t width, int32_t height,
                             VectorscopeScale& s) {
    s = VectorscopeScale{};
    if (width <= 0 || height <= 0 || width > kMaxScopeExtent || height > kMaxScopeExtent) return false;
    s.width = width;
    s.height = height;
    s.cx = width / 2;
    s.cy = height / 2;
    if (params.scale == 0) {
        const int64_t levels = int64_t(params.whiteLevel) - params.blackLevel;
        if (levels == 0) return false;
        const int64_t k = 4927875 / levels;
        s.xs = int64_t(width) * k / 160;
        s.ys = int64_t(height) * k / 120;
    } else {
        s.xs = int64_t(height) * 24800 / 120;
        s.ys = int64_t(height) * 35558 / 120;
    }
    s.unit = int64_t(height) * 19325 / 120;
    return true;
}

uint32_t NextHeat(uint32_t key) {
    switch (key) {
    case 0x19:
        return kHeatLadder[4];
    case 0x35:
        return kHeatLadder[3];
    case 0x4E:
        return kHeatLadder[2];
    case 0x6A:
        return kHeatLadder[1];
    case 0x84:
    case 0xB9:
        return kHeatLadder[0];
    default:
        return kHeatLadder[3];
    }
}

void DrawVectorscope(VectorscopeParams& params, bool bySample) {
    params.flags &= ~kVecCleared;
    if (params.scopeRect == nullptr) return;
    const ScopeRect area = *params.scopeRect;
    VectorscopeScale s;
    if (!ComputeVectorscopeScale(params, area.right - area.left, area.bottom - area.top, s)) return;
    ScopeSurface surface;
    ScopeRect clip;
    if (!OpenScopeArea(params.bitmap, area, surface, clip)) return;
    {
        ScopeDc dc(params.bitmap, clip);
        if (!dc.Ready()) return;
        DrawBackground(dc.Get(), surface, clip, params.background);
        SetDrawTarget(params.bitmap);
        SetDrawClip(clip);
        DrawGraticule(dc, params, area, s);
        gdi::GdiFlush();
    }
    if ((params.flags & kVecPlot) != 0) Plot(params, area, s, surface, clip, bySample).Run();
}

} // namespace pruvel
