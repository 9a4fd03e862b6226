// The vectorscope's call: scale, background, graticule, targets, labels, samples and marker.
#include "video/scopes/Vectorscope.h"

#include <algorithm>
#include <cmath>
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
            for (int64_t n = walk.first, row = 0; n < height && row < height;
                 n += walk.step, row += walk.step) {
                const auto* line = reinterpret_cast<const uint32_t*>(
                    reinterpret_cast<const uint8_t*>(params_.source) + row * params_.sourceRowBytes);
                for (int32_t column = 0; column < width; column += columnStep) take(line[column]);
            }
        };
        if (dots) {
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
            uint8_t* const count = hits.data();
            int32_t dither = 0;
            each([&](uint32_t word) {
                int32_t cb, cr;
                Differences(word, cb, cr);
                uint8_t& hit = count[(size_t(cb + 128) * 256 + size_t(cr + 128)) * 7 + size_t(dither)];
                hit = uint8_t(hit + (hit != 255));
                dither = dither == 6 ? 0 : dither + 1;
                last = word;
                visited = true;
            });
            StepCounted(hits);
        } else {
            each([&](uint32_t word) {
                int32_t cb, cr;
                Differences(word, cb, cr);
                Heat(cb, cr);
                last = word;
                visited = true;
            });
        }
        if (visited && (params_.flags & kVecMarker) != 0) {
            int32_t cb, cr;
            Differences(last, cb, cr);
            Marker(Across(cb), Down(cr));
        }
    }

private:
    static int32_t Byte(uint32_t s, int n) { return int32_t((s >> (8 * n)) & 0xFF); }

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

    // Steps each pixel that counted hits reach up the ladder once per hit (at most five times).
    void StepCounted(const std::vector<uint8_t>& hits) const {
        for (int32_t cb = -128; cb < 128; ++cb)
            for (int32_t cr = -128; cr < 128; ++cr)
                for (int32_t d = 0; d < 7; ++d) {
                    const uint8_t count = hits[(size_t(cb + 128) * 256 + size_t(cr + 128)) * 7 + size_t(d)];
                    if (count == 0) continue;
                    const int64_t x = ((cb * s_.xs + kDither[d][1] + 32768) >> 16) + s_.cx;
                    const int64_t y = ((-cr * s_.ys + kDither[d][0] + 32768) >> 16) + s_.cy;
                    if (uint32_t* p = At(x, y))
                        for (int32_t k = 0; k < std::min<int32_t>(count, 5); ++k)
                            *p = heat_[argb_ ? *p >> 24 : *p & 0xFF];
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
