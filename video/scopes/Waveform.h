// The waveform monitor: its horizontal layout and vertical scale, worked out per call from the record
// and the scope area, its graticule, and the trace with its overlays.
#pragma once

#include <cstdint>

#include "video/scopes/Pruvel.h"
#include "video/scopes/ScopeServices.h"

namespace pruvel {

// Colours of the waveform monitor.
inline constexpr RGB16 kEnvelopeGreen{0x0000, 0x7FFF, 0x3FCB};
inline constexpr RGB16 kProbeMagenta{0xFFFF, 0x0000, 0xFFFF};
inline constexpr RGB16 kGraticuleOrange{0xCD00, 0x9200, 0x1900};
inline constexpr RGB16 kReferenceOrange{0x7B00, 0x579A, 0x0F00};
inline constexpr RGB16 kExtremesViolet{0xA666, 0x47AE, 0xFFFF};

// Layout (x relative to the scope area's left edge) and scale of one call. Divisions truncate toward
// zero; 16.16 values are marked.
struct WaveformGeometry {
    int32_t width = 0, height = 0; // W and H of the scope area
    int32_t m = 0;                 // label margin, W / 11
    int32_t traceWidth = 0;        // A
    int32_t rightPanel = 0;        // start of the right panel with field split
    int32_t gap = 0;               // g between sub-panels (modes 2 and 3)
    int32_t subWidth = 0;          // Ws (modes 2 and 3)
    int64_t step = 0;              // D, 16.16 source columns per trace column
    int32_t xEnd = 0;              // last trace column
    int32_t gridEnd = 0;           // G, right end of the graticule lines
    int64_t setup16 = 0;
    int64_t ratio = 0; // 16.16 IRE per code step
    int32_t zeroCode = 0, range = 0, loIre = 0, hiIre = 0, loGrid = 0, hiGrid = 0, span = 0, steps = 0;
    int32_t offset = 0;
    int32_t plotHeight = 0; // Hp
    int32_t margin = 0;     // v
    int64_t gain = 0;       // I, 16.16 pixels per code step
    int32_t topLevel = 0;
};

// Works out the geometry of the record (after mode 3 has set its levels) for a scope area of width x
// height. False, with nothing to draw, when a division would be by zero or the record is beyond any
// meaningful range: an empty area or one beyond kMaxScopeExtent, equal white and black levels, a source width
// below 1, zero grid steps or trace width, a zero gain, or levels or set-up beyond +-2^20.
bool ComputeWaveformGeometry(const WFMonitorParams& params, int32_t width, int32_t height,
                             WaveformGeometry& g);

// Row (bitmap y) of a level: truncating (the trace) and rounded (envelope, bars and markers).
int32_t TraceRow(const WaveformGeometry& g, int32_t top, int64_t level);
int32_t RoundedRow(const WaveformGeometry& g, int32_t top, int64_t level);

// Draws the graticule and its labels through the dc (pen and font selected by the caller's steps).
void DrawWaveformGraticule(ScopeDc& dc, const WFMonitorParams& params, const ScopeRect& area,
                           const WaveformGeometry& g, int32_t textHeight);

// Draws the trace and overlays straight into the surface, every write inside clip. The trace is
// counted per column and level and deposited once per level met, which gives the same pixels as the
// deposits made sample by sample in the order the samples are visited; bySample takes that plain form
// (tests compare the two), as does a call whose counts find no memory.
void DrawWaveformTrace(WFMonitorParams& params, const ScopeRect& area, const WaveformGeometry& g,
                       const ScopeSurface& surface, const ScopeRect& clip, bool bySample = false);

// The whole call (bySample: the trace's plain form, as DrawWaveformTrace says).
void DrawWaveformMonitor(WFMonitorParams& params, bool bySample = false);

} // namespace pruvel
