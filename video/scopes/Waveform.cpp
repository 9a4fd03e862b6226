// The waveform monitor's call: geometry, background and graticule; the trace is in WaveformTrace.cpp.
#include "video/scopes/Waveform.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "outside/gdi/Pens.h"

namespace pruvel {
namespace {

// Turns the monitor's record and scope rectangle into a WaveformGeometry, draws background, lines
// and labels through a ScopeDc, then hands the same geometry, surface and clip to
// DrawWaveformTrace. The geometry comes first, since a false result ends the call before anything
// is drawn. RoundedRow places levels for graticule and trace alike, which keeps the two aligned.
// GDI drawing is flushed before the trace touches the pixels directly.
constexpr int64_t kLevelLimit = int64_t(1) << 20;

bool Beyond(int64_t value) {
    return value > kLevelLimit || value < -kLevelLimit;
}

} // namespace

// Examples below take levels 235 and 16, set-up 0, mode 1, no flags, and a 720 x 480 area with a
// 720-wide source. On false, g may be partly filled.
bool ComputeWaveformGeometry(const WFMonitorParams& params, int32_t width, int32_t height,
                             WaveformGeometry& g) {
    g = WaveformGeometry{};
    if (width <= 0 || height <= 0 || width > kMaxScopeExtent || height > kMaxScopeExtent ||
        params.sourceWidth <= 0)
        return false;
    // With this bound the 16.16 set-up stays within 2^36, far inside 64 bits.
    if (Beyond(params.whiteLevel) || Beyond(params.blackLevel) || Beyond(params.setup)) return false;
    g.width = width;
    g.height = height;

    // Scale.
    g.setup16 = params.setup == 200 ? 491520 : int64_t(params.setup) * 65536;
    const int64_t levels = int64_t(params.whiteLevel) - params.blackLevel;
    if (levels == 0) return false;
    // 6553600 / 219 = 29925. A set-up of 100 gives zero, which must stop here because the ratio is
    // the next divisor.
    g.ratio = (int64_t(100) * 65536 - g.setup16) / levels;
    if (g.ratio == 0) return false;
    // Set-up 200 means 7.5 IRE: the ratio becomes 27680 and the zero code 16 - 17 = -1, below
    // black.
    g.zeroCode = int32_t(params.blackLevel - g.setup16 / g.ratio);
    g.range = params.whiteLevel - g.zeroCode;
    if ((params.flags & kWfmComposite) != 0) {
        g.loIre = -30;
        g.hiIre = 130;
    } else {
        g.loIre = int32_t(((0 - int64_t(g.zeroCode)) * g.ratio + 32768) >> 16);
        g.hiIre = int32_t(((255 - int64_t(g.zeroCode)) * g.ratio + 32768) >> 16);
    }
    // Widens to tens: -7 and 109 become -10 and 110, so 12 steps.
    g.loGrid = ((g.loIre - 9) / 10) * 10;
    g.hiGrid = ((g.hiIre + 9) / 10) * 10;
    g.span = g.hiGrid - g.loGrid;
    g.steps = g.span / 10;
    if (g.steps == 0) return false;
    // Added to a code, this counts levels from the lowest grid line: 640 / 100 = 6, so code 16
    // becomes level 22.
    g.offset = int32_t((-int64_t(g.loGrid) * g.range - int64_t(g.zeroCode) * 100 + 50) / 100);
    // A whole number of rows per step: 448 becomes 444, 37 each. Fewer usable rows than steps give
    // 0, caught by the gain check.
    g.plotHeight = ((height - 2 * (height / 30)) / g.steps) * g.steps;
    g.margin = (height + 1 - g.plotHeight) / 2;
    const int64_t codeSpan = int64_t(g.range) * g.span / 100;
    if (codeSpan == 0) return false;
    g.gain = int64_t(g.plotHeight) * 65536 / codeSpan;
    if (g.gain == 0) return false;
    g.topLevel = int32_t((int64_t(g.plotHeight) * 65536 + 32767) / g.gain);

    // Layout. Modes other than 2 and 3 are laid out as mode 1.
    const bool split = (params.flags & kWfmFieldSplit) != 0;
    const bool panels = params.mode == 2 || params.mode == 3;
    g.m = width / 11;
    const int32_t full = width - g.m - g.m / 3;
    g.traceWidth = split ? (full - g.m / 5) / 2 : full;
    g.rightPanel = g.m + g.traceWidth + g.m / 5;
    if (panels) {
        g.gap = (split ? g.m / 2 : g.m) / 5;
        g.subWidth = (g.traceWidth - 2 * g.gap) / 3;
    }
    const int64_t columns = panels ? g.subWidth : g.traceWidth;
    if (columns <= 0 || full <= 0) return false;
    const int64_t source16 = int64_t(params.sourceWidth) * 65536;
    g.step = source16 / columns;
    const int64_t gridStep = source16 / full;
    if (g.step == 0 || gridStep == 0) return false;
    // Derived from the truncated step, not from columns, so the last column times step stays below
    // source16 and sampling stays inside the line.
    g.xEnd = int32_t(source16 / g.step + g.m - 1);
    g.gridEnd = int32_t(source16 / gridStep + g.m - 1);
    return true;
}

// Level 22 at gain 111061 lies 37 rows up, on the 0 IRE line. DepositLevel gives the dropped
// fraction to the row above.
int32_t TraceRow(const WaveformGeometry& g, int32_t top, int64_t level) {
    return int32_t(top + g.height - g.margin - 1 - ((level * g.gain) >> 16));
}

// Level 4 is 6.78 rows: 7 here, 6 in TraceRow.
int32_t RoundedRow(const WaveformGeometry& g, int32_t top, int64_t level) {
    return int32_t(top + g.height - g.margin - 1 - ((level * g.gain + 32768) >> 16));
}

void DrawWaveformGraticule(ScopeDc& dc, const WFMonitorParams& params, const ScopeRect& area,
                           const WaveformGeometry& g, int32_t textHeight) {
    const int32_t base = area.top + g.height - g.margin - 1;
    const int32_t left = area.left;
    const auto line = [&dc](int32_t x0, int32_t x1, int32_t y) { dc.Segment(x0, y, x1, y); };
    if (params.graticuleStyle == 1) {
        for (int32_t i = 0; 10 * i <= g.span; ++i) {
            const int32_t value = g.loGrid + 10 * i;
            const int32_t y = int32_t(base - int64_t(10) * i * g.plotHeight / g.span);
            if (value % 20 == 0) {
                line(left + g.m, left + g.gridEnd, y);
                dc.Label(FormatScaleLabel(value, 0, ""),
                         ScopeRect{left, y - textHeight / 2, left + g.m - 2, y + 1 + textHeight / 2}, true);
            } else {
                // Unlabelled lines start inside the label margin, at 720 - 698 = 22 instead of 65.
                line(left + (g.width - g.gridEnd), left + g.gridEnd, y);
            }
        }
        dc.SelectPen(params.penWidth, kReferenceOrange);
        // Worked in tenths of an IRE, so 75 is 7.5 IRE: 175 * 444 / 1200 puts it 64 rows up.
        line(left + g.m, left + g.gridEnd,
             int32_t(base - (int64_t(75) - 10 * g.loGrid) * g.plotHeight / (int64_t(10) * g.span)));
        return;
    }
    // Volts: one line per 0.1 V (14.28 IRE), labelled in tenths of a volt.
    const int32_t firstLabel = int32_t(g.loGrid / 14.28 - 0.5);
    for (int32_t i = 0; i <= g.span / 14.28; ++i) {
        const int32_t y = base - int32_t(i * 14.28 * g.plotHeight / g.span);
        line(left + g.m, left + g.gridEnd, y);
        dc.Label(FormatScaleLabel(firstLabel + i, 1, ""),
                 ScopeRect{left, y - textHeight / 2, left + g.m - 2, y + textHeight / 2}, true);
    }
    if (params.mode == 2) {
        dc.SelectPen(params.penWidth, kReferenceOrange);
        // A level, not a row: 219 * (3.5 + 1) / 7 gives 140.
        const int64_t reference = int64_t(g.range * (3.5 - firstLabel) / 7.0);
        line(left + g.m, left + g.gridEnd, RoundedRow(g, area.top, reference));
        dc.SelectPen(params.penWidth, kGraticuleOrange);
    }
}

void DrawWaveformMonitor(WFMonitorParams& params, bool bySample) {
    if (params.mode == 3) {
        // Written to the caller's record, and kept even when nothing is drawn.
        params.whiteLevel = 255;
        params.blackLevel = 0;
        params.setup = 0;
    }
    if (params.scopeRect == nullptr) return;
    const ScopeRect area = *params.scopeRect;
    WaveformGeometry g;
    if (!ComputeWaveformGeometry(params, area.right - area.left, area.bottom - area.top, g)) return;
    ScopeSurface surface;
    ScopeRect clip;
    if (!OpenScopeArea(params.bitmap, area, surface, clip)) return;
    {
        ScopeDc dc(params.bitmap, clip);
        if (!dc.Ready()) return;
        dc.SelectFont(CreateScaledFont(dc.Get(), "Arial", g.height * 10 / 31, 0, 0, false));
        dc.SetTextColour(kGraticuleOrange);
        // Measured only after the font is selected, as it depends on it.
        const int32_t textHeight = dc.MeasureTj().cy;
        DrawBackground(dc.Get(), surface, clip, params.background);
        dc.SelectPen(params.penWidth, kGraticuleOrange);
        DrawWaveformGraticule(dc, params, area, g, textHeight);
        dc.RestoreObjects();
        // GDI may batch its calls; the trace reads and brightens these pixels, so they must be
        // finished.
        gdi::GdiFlush();
    }
    if ((params.flags & kWfmTrace) != 0) DrawWaveformTrace(params, area, g, surface, clip, bySample);
}

} // namespace pruvel
