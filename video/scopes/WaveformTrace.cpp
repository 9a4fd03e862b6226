// The waveform monitor's trace: every sampled source pixel deposits brightness at the height of its
// level, then the chroma envelope, the colour-difference traces, the extremes bars and the probe.
#include <algorithm>
#include <cstdlib>

#include "video/scopes/Waveform.h"

namespace pruvel {
namespace {

constexpr int32_t kNoMinimum = 32768;

// One channel deposit: amount, the channel (0 red, 1 green, 2 blue) and its cap.
struct Deposit {
    int32_t channel = 0;
    int32_t amount = 0;
    int32_t cap = 255;
};

// The deposits of one trace colour and the limits of the channels it does not deposit in.
struct TraceColour {
    Deposit deposits[3];
    int32_t count = 0;
    int32_t limit[3] = {255, 255, 255};
};

constexpr TraceColour kLumaColour{{{0, 5, 109}, {1, 50, 255}, {2, 25, 185}}, 3, {255, 255, 255}};
constexpr TraceColour kRedPanel{{{0, 43, 216}}, 1, {255, 100, 50}};
constexpr TraceColour kGreenPanel{{{1, 43, 216}}, 1, {50, 255, 50}};
constexpr TraceColour kBluePanel{{{2, 51, 255}, {1, 23, 117}}, 2, {205, 255, 255}};

struct Extremes {
    int32_t max = 0;
    int32_t min = kNoMinimum;
    void Take(int32_t level) {
        max = std::max(max, level);
        min = std::min(min, level);
    }
};

class Trace {
public:
    Trace(WFMonitorParams& params, const ScopeRect& area, const WaveformGeometry& g,
          const ScopeSurface& surface, const ScopeRect& clip)
        : params_(params), area_(area), g_(g), surface_(surface), clip_(clip),
          argb_((params.flags & kWfmArgbBytes) != 0), ayuv_((params.flags & kWfmAyuv) != 0) {}

    void Run() {
        // Modes other than 1 to 3 have no trace: background and graticule only.
        if (params_.mode < 1 || params_.mode > 3) return;
        const bool sourced = params_.source != nullptr && params_.sourceHeight > 0;
        if (sourced) Sample();
        if ((params_.flags & kWfmExtremes) != 0) Bars();
        if ((params_.flags & kWfmProbe) != 0 && sourced) Probe();
    }

private:
    uint32_t Pixel(int32_t row, int32_t column) const {
        const auto* line =
            reinterpret_cast<const uint8_t*>(params_.source) + int64_t(row) * params_.sourceRowBytes;
        return reinterpret_cast<const uint32_t*>(line)[column];
    }

    static int32_t Byte(uint32_t s, int n) { return int32_t((s >> (8 * n)) & 0xFF); }

    void Rgb(uint32_t s, int32_t& red, int32_t& green, int32_t& blue) const {
        if (argb_) {
            red = Byte(s, 1), green = Byte(s, 2), blue = Byte(s, 3);
        } else {
            red = Byte(s, 2), green = Byte(s, 1), blue = Byte(s, 0);
        }
    }

    int32_t LumaCode(uint32_t s) const {
        if (ayuv_) return Byte(s, 2);
        int32_t red, green, blue;
        Rgb(s, red, green, blue);
        const uint8_t* luma = LumaTable();
        return luma[red] + luma[256 + green] + luma[512 + blue];
    }

    void Differences(uint32_t s, int32_t& cb, int32_t& cr) const {
        if (ayuv_) {
            cb = Byte(s, 1) - 128;
            cr = Byte(s, 0) - 128;
            return;
        }
        int32_t red, green, blue;
        Rgb(s, red, green, blue);
        ColourDifferences(red, green, blue, params_.blackLevel == 16, cb, cr);
    }

    // The sub-panel column of trace column X (relative to m) in panel P.
    int32_t Column(int32_t panel, int32_t k, int32_t x) const {
        return area_.left + panel + k * (g_.subWidth + g_.gap) + x;
    }

    // Adds weighted deposits to the pixel at (x, y), limiting every channel.
    void DepositAt(int32_t x, int32_t y, const TraceColour& colour, int64_t weight) const {
        if (!Contains(clip_, x, y)) return;
        uint32_t* pixel = surface_.At(x, y);
        const uint32_t p = *pixel;
        int32_t channel[3];
        if (argb_) {
            channel[0] = Byte(p, 1), channel[1] = Byte(p, 2), channel[2] = Byte(p, 3);
        } else {
            channel[0] = Byte(p, 2), channel[1] = Byte(p, 1), channel[2] = Byte(p, 0);
        }
        for (int k = 0; k < 3; ++k) channel[k] = std::min(channel[k], colour.limit[k]);
        for (int32_t d = 0; d < colour.count; ++d) {
            const Deposit& deposit = colour.deposits[d];
            const int32_t added = int32_t((deposit.amount * weight + 32768) >> 16);
            channel[deposit.channel] = std::min(channel[deposit.channel] + added, deposit.cap);
        }
        *pixel =
            0xFF000000u | (uint32_t(channel[0]) << 16) | (uint32_t(channel[1]) << 8) | uint32_t(channel[2]);
    }

    // A level on its truncated row, the lower pixel with the lower weight, the one above with the upper.
    void DepositLevel(int32_t x, int64_t level, const TraceColour& colour) const {
        const int64_t scaled = level * g_.gain;
        const int64_t fraction = scaled & 0xFFFF;
        const int32_t row = TraceRow(g_, area_.top, level);
        DepositAt(x, row, colour, 65536 - fraction);
        DepositAt(x, row - 1, colour, fraction);
    }

    void Fill(int32_t x, int32_t fromRow, int32_t toRow, uint32_t value, bool onlyDark) const {
        for (int32_t y = fromRow; y > toRow; --y) {
            if (!Contains(clip_, x, y)) continue;
            uint32_t* pixel = surface_.At(x, y);
            if (onlyDark && Byte(*pixel, 1) >= 0x60) continue;
            *pixel = value;
        }
    }

    void Sample() {
        const LineWalk walk = WalkLines(params_.lineCount, params_.singleLine, params_.sourceHeight);
        const bool split = (params_.flags & kWfmFieldSplit) != 0;
        const int32_t rightParity = (params_.flags & kWfmOddRight) != 0 ? 1 : 0;
        const bool skipClear = (params_.flags & kWfmSkipTransparent) != 0;
        // The pointer starts at the source whatever the first index; both stay inside the source.
        for (int64_t n = walk.first, row = 0; n < params_.sourceHeight && row < params_.sourceHeight;
             n += walk.step, row += walk.step) {
            const int32_t panel = split && (n & 1) == rightParity ? g_.rightPanel : g_.m;
            for (int32_t x = 0; x <= g_.xEnd - g_.m; ++x) {
                const uint32_t s = Pixel(int32_t(row), int32_t((int64_t(x) * g_.step) >> 16));
                if (skipClear && (s >> 24) == 0) continue;
                if (params_.mode == 3)
                    Parade(s, panel, x);
                else if (params_.mode == 1 || params_.mode == 2)
                    Luma(s, panel, x);
            }
        }
    }

    void Parade(uint32_t s, int32_t panel, int32_t x) {
        int32_t red, green, blue;
        if (!argb_ && ayuv_) {
            const int64_t y16 = int64_t(Byte(s, 2) - 16) * 76293;
            const int64_t cr = Byte(s, 0) - 128, cb = Byte(s, 1) - 128;
            red = int32_t(std::clamp<int64_t>((y16 + cr * 104597) >> 16, 0, 255));
            green = int32_t(std::clamp<int64_t>((y16 - cb * 25674 - cr * 53279) >> 16, 0, 255));
            blue = int32_t(std::clamp<int64_t>((y16 + cb * 132201) >> 16, 0, 255));
        } else {
            Rgb(s, red, green, blue);
        }
        const int32_t levels[3] = {red + g_.offset, green + g_.offset, blue + g_.offset};
        static constexpr const TraceColour* kPanels[3] = {&kRedPanel, &kGreenPanel, &kBluePanel};
        for (int k = 0; k < 3; ++k) {
            colourExtremes_[k].Take(levels[k]);
            DepositLevel(Column(panel, k, x), levels[k], *kPanels[k]);
        }
    }

    void Luma(uint32_t s, int32_t panel, int32_t x) {
        const int32_t level = LumaCode(s) + g_.offset;
        luma_.Take(level);
        const int32_t column = Column(panel, 0, x);
        if ((params_.flags & kWfmColourTrace) != 0) {
            const TraceColour own{
                {{0, Byte(s, 2) >> 1, 235}, {1, Byte(s, 1) >> 1, 235}, {2, Byte(s, 0) >> 1, 235}},
                3,
                {255, 255, 255}};
            DepositLevel(column, level, own);
        } else {
            DepositLevel(column, level, kLumaColour);
        }
        const bool envelope = (params_.flags & kWfmComposite) != 0;
        if (!envelope && params_.mode != 2) return;
        int32_t cb, cr;
        Differences(s, cb, cr);
        if (envelope) {
            int32_t c = ChromaMagnitudeTable()[std::abs(cr) + 160 * std::abs(cb)];
            if (ayuv_) c = c * 220 / 256;
            if (c > 0) {
                const int32_t hi = std::min(level + c, g_.topLevel);
                const int32_t lo = std::max(level - c, 0);
                Fill(column, RoundedRow(g_, area_.top, lo), RoundedRow(g_, area_.top, hi), 0xFF007F3Fu, true);
            }
        }
        if (params_.mode == 2) {
            int32_t cbLevel = cb + g_.offset, crLevel = cr + g_.offset;
            if (ayuv_) {
                cbLevel = cbLevel * 220 / 256 + 4;
                crLevel = crLevel * 220 / 256 + 4;
            }
            DepositLevel(Column(panel, 1, x), cbLevel + 128, kLumaColour);
            DepositLevel(Column(panel, 2, x), crLevel + 128, kLumaColour);
        }
    }

    void Bar(int32_t x, const Extremes& extremes) const {
        if (extremes.min == kNoMinimum) return;
        const int32_t from = RoundedRow(g_, area_.top, extremes.min);
        const int32_t to = RoundedRow(g_, area_.top, extremes.max);
        Fill(x, from, to, 0xFFA647FFu, false);
        Fill(x + 1, from, to, 0xFFA647FFu, false);
    }

    void Bars() const {
        if (params_.mode == 3) {
            for (int k = 0; k < 3; ++k)
                Bar(area_.left + k * (g_.subWidth + g_.gap) + g_.xEnd + 2, colourExtremes_[k]);
        } else if (params_.mode == 1 || params_.mode == 2) {
            Bar(area_.left + g_.xEnd + 4, luma_);
        }
    }

    void Run9(int32_t start, int32_t row) const {
        for (int32_t x = start; x < start + 9; ++x)
            if (Contains(clip_, x, row)) *surface_.At(x, row) = 0xFFFF00FFu;
    }

    void Probe() {
        params_.probeX = params_.sourceWidth / 2;
        params_.probeY = params_.sourceHeight / 4;
        const uint32_t s = Pixel(params_.probeY, params_.probeX);
        const int32_t level = LumaCode(s) + g_.offset;
        const int64_t factor = params_.mode == 2 || params_.mode == 3
                                   ? int64_t(g_.subWidth) * 65536 / params_.sourceWidth
                                   : int64_t(g_.xEnd - g_.m) * 65536 / params_.sourceWidth;
        const int32_t across = int32_t((params_.probeX * factor) >> 16);
        Run9(area_.left + g_.m + across - 4, RoundedRow(g_, area_.top, level));
        if (params_.mode != 2) return;
        const int64_t cbLevel = 127 + (((int64_t(Byte(s, 0)) - level) * 36828 + 32768) >> 16);
        const int64_t crLevel = 127 + (((int64_t(Byte(s, 2)) - level) * 46745 + 32768) >> 16);
        const int32_t stride = g_.subWidth + g_.gap;
        Run9(area_.left + stride + g_.m + across - 4, RoundedRow(g_, area_.top, cbLevel));
        Run9(area_.left + 2 * stride + g_.m + across - 4, RoundedRow(g_, area_.top, crLevel));
    }

    WFMonitorParams& params_;
    const ScopeRect area_;
    const WaveformGeometry& g_;
    const ScopeSurface& surface_;
    const ScopeRect clip_;
    const bool argb_;
    const bool ayuv_;
    Extremes luma_;
    Extremes colourExtremes_[3];
};

} // namespace

void DrawWaveformTrace(WFMonitorParams& params, const ScopeRect& area, const WaveformGeometry& g,
                       const ScopeSurface& surface, const ScopeRect& clip) {
    Trace(params, area, g, surface, clip).Run();
}

} // namespace pruvel
