// Pixel rows of every bitmap format read and written as 32-bit ARGB colours; used by the bitmap,
// graphics and cached-bitmap code of this folder only.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdiplus::detail {

// A view of pixel memory the caller keeps alive: the first row's address, the signed distance
// between rows, the format, and for indexed formats the colour table.
struct RasterView {
    uint8_t* scan0 = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    PixelFormat format = PixelFormatDontCare;
    const ARGB* palette = nullptr;
    int32_t paletteCount = 0;

    uint8_t* Row(int32_t y) const { return scan0 + std::ptrdiff_t(y) * stride; }
};

// Bytes of one row of `width` pixels rounded up to a multiple of 4; 0 when it would pass 2^31 - 1.
int32_t PaddedRowBytes(int32_t width, PixelFormat format);

// Reads `count` pixels of row y from column x as straight (not premultiplied) ARGB. Indexed
// pixels give their table entry (opaque black for an index past the table); formats without
// alpha read as opaque. The caller keeps x, y and count inside the view.
void ReadRow(const RasterView& view, int32_t x, int32_t y, int32_t count, ARGB* out);

// Opaque pixels of one row copied between byte layouts (blue, green, red first in memory): three
// bytes widened to four with alpha 255, four bytes with the fourth set to 255, four bytes narrowed to
// three. Source and target memory must not overlap.
void ExpandBgr24(const uint8_t* from, uint8_t* to, int32_t count);
void OpaqueBgrx32(const uint8_t* from, uint8_t* to, int32_t count);
void NarrowToBgr24(const uint8_t* from, uint8_t* to, int32_t count);

// Stores `count` straight ARGB colours into row y from column x, replacing what was there.
// Indexed pixels get the nearest table entry (least squared distance over red, green and blue,
// the first of equals); formats without alpha drop it.
void WriteRow(const RasterView& view, int32_t x, int32_t y, int32_t count, const ARGB* in);

// As WriteRow, but each colour is laid over the pixel by its alpha (source over): alpha 255
// replaces the pixel, alpha 0 leaves it.
void BlendRow(const RasterView& view, int32_t x, int32_t y, int32_t count, const ARGB* in);

// Index of a pixel of an indexed view, and storing one (the index is masked to the depth).
uint8_t ReadIndex(const RasterView& view, int32_t x, int32_t y);
void WriteIndex(const RasterView& view, int32_t x, int32_t y, uint8_t index);

// The colour `source` laid over `target` (both straight ARGB) by the source's alpha.
ARGB SourceOver(ARGB source, ARGB target);

// Nearest entry of a colour table by squared distance over red, green and blue; 0 for no table.
uint8_t NearestPaletteIndex(const ARGB* palette, int32_t count, ARGB colour);

// Whether image drawing may take its specialised paths (same-size copies and conversions,
// axis-aligned smooth scaling); on by default. Off, every draw runs the general resampler, which
// gives the same pixels: tests and benchmarks compare the two. Process-wide.
void SetDrawFastPaths(bool on);
bool DrawFastPaths();

// Whether the fast paths may use the processor's 256-bit vectors where it has them; on by default.
// Off, they take their 128-bit forms, which give the same pixels: tests compare the two. Process-wide.
void SetDrawWideVectors(bool on);

// Draws that the fixed-point separable resampler (the fast path of axis-aligned smooth scaling) made on
// the calling thread, counted from the thread's start: tests see by it which road a draw took.
int64_t FixedPointScalesOnThisThread();

// Premultiplies red, green and blue by alpha (rounded), and the inverse (0 for alpha 0).
ARGB Premultiply(ARGB colour);
ARGB Unpremultiply(ARGB colour);

// The part of the view a clip leaves to draw into (the whole view without a clip); of no width or
// height when the clip leaves nothing.
Rect ClipInside(const RasterView& view, bool clipped, const Rect& clip);

// Keeps the pixels of a view outside a clip rectangle as they are across one drawing call: the
// constructor saves them, the destructor puts them back. With no clip, or a clip that covers
// the view, it saves nothing. Nothing() tells the caller that the clip leaves no pixel to draw.
class ClipKeeper {
public:
    ClipKeeper(const RasterView& view, bool clipped, const Rect& clip);
    ClipKeeper(const ClipKeeper&) = delete;
    ClipKeeper& operator=(const ClipKeeper&) = delete;
    ~ClipKeeper();
    bool Nothing() const { return nothing_; }

private:
    void Walk(bool save);

    RasterView view_;
    int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // the clip inside the view
    bool active_ = false;
    bool nothing_ = false;
    std::vector<uint8_t> kept_;
};

} // namespace gdiplus::detail
