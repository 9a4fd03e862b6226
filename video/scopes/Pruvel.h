// The exports of the test-instrument library Pruvel, as its callers declare them: a waveform monitor
// and a vectorscope of a 32-bit picture, drawn into a rectangle of the caller's 32-bit bottom-up DIB
// section. Each takes one parameter record; the caller owns the record, the rectangle, the source
// pixels and the bitmap. Both answer 0 in every case, write no pixel outside the rectangle (cut to the
// bitmap) and read no source pixel outside sourceHeight rows of sourceRowBytes from `source`.
// The records keep the field order of the library's 32-bit records, with pointer-sized handles and
// pointers in natural alignment.
#pragma once

#include <cstdint>

namespace gdi {
struct BitmapObject;
}

#define PRUVEL_API extern "C" __attribute__((visibility("default")))

// A rectangle by its edges (right and bottom outside), y downward.
struct ScopeRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Waveform monitor flags.
inline constexpr uint32_t kWfmTrace = 0x001;           // trace and overlays
inline constexpr uint32_t kWfmComposite = 0x002;       // -30 to 130 IRE scale and chroma envelope
inline constexpr uint32_t kWfmColourTrace = 0x004;     // the trace in the source pixel's colour
inline constexpr uint32_t kWfmExtremes = 0x008;        // minimum and maximum bars
inline constexpr uint32_t kWfmProbe = 0x010;           // probe marker
inline constexpr uint32_t kWfmFieldSplit = 0x020;      // even and odd lines in two panels
inline constexpr uint32_t kWfmOddRight = 0x040;        // with field split: odd lines on the right
inline constexpr uint32_t kWfmSkipTransparent = 0x080; // skip source pixels of alpha 0
inline constexpr uint32_t kWfmArgbBytes = 0x100;       // source bytes alpha, red, green, blue
inline constexpr uint32_t kWfmAyuv = 0x200;            // source bytes Cr, Cb, Y, alpha

struct WFMonitorParams {
    gdi::BitmapObject* bitmap = nullptr;
    const ScopeRect* scopeRect = nullptr;
    const uint32_t* source = nullptr;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t sourceRowBytes = 0;
    uint32_t flags = 0;
    int32_t mode = 1;           // 1 luma, 2 luma with Cb and Cr, 3 red, green and blue parade
    int32_t graticuleStyle = 1; // 1 IRE, else volts
    int32_t penWidth = 1;
    int32_t lineCount = 0; // 0 every line, -1 singleLine only, n about n lines
    int32_t singleLine = 0;
    int32_t whiteLevel = 235; // written 255 in mode 3
    int32_t blackLevel = 16;  // written 0 in mode 3
    int32_t setup = 0;        // IRE, or 200 for 7.5; written 0 in mode 3
    int32_t unused60 = 0;
    int32_t background = 0; // 0 black, else a dimmed copy of what is there
    int32_t probeX = 0;     // written with the probe
    int32_t probeY = 0;     // written with the probe
};

// Vectorscope flags.
inline constexpr uint32_t kVecPlot = 0x01;      // plot the samples
inline constexpr uint32_t kVecCleared = 0x02;   // cleared on entry
inline constexpr uint32_t kVecMarker = 0x04;    // marker at the last sample
inline constexpr uint32_t kVecDots = 0x08;      // plus-shaped dots in the source colour
inline constexpr uint32_t kVecArgbBytes = 0x10; // source bytes alpha, red, green, blue
inline constexpr uint32_t kVecAyuv = 0x20;      // source bytes Cr, Cb, Y, alpha

struct VectorscopeParams {
    gdi::BitmapObject* bitmap = nullptr;
    const ScopeRect* scopeRect = nullptr;
    const uint32_t* source = nullptr;
    int32_t sourceWidth = 0;  // low 16 bits, signed
    int32_t sourceHeight = 0; // low 16 bits, signed
    int32_t sourceRowBytes = 0;
    uint32_t flags = 0;
    int32_t unused28 = 0;
    int32_t unused32 = 0;
    int32_t unused36 = 0;
    int32_t lineCount = 0;
    int32_t singleLine = 0;
    int32_t whiteLevel = 235;
    int32_t blackLevel = 16;
    int32_t unused56 = 0;
    // 0: both axes scaled alike from the levels, with the label "Target = 100%"; bars then lie at their
    // plain Cb/Cr angles, 3 to 10 degrees off the target boxes, which mark the composite (U, V) vectors
    // of 75 % bars, so no bar lands in its box. Any other value: fixed by the height, the axes in the
    // composite proportion, 75 % bars in their boxes.
    int32_t scale = 0;
    int32_t unused64 = 0;
    int32_t background = 0;
};

PRUVEL_API int32_t BRTIWFMonitor(WFMonitorParams* params);
PRUVEL_API int32_t BRTIVectorscope(VectorscopeParams* params);
