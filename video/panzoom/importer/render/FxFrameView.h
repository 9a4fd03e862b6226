// Frame views: the host's frame or a still image described to the bitmap library in the library's own
// record, followed by what the view owns (a system bitmap, a pixel buffer of the global library).
#pragma once

#include "outside/gdi/Gdi.h"
#include "video/bitmap/bmp_image.h"
#include "video/panzoom/global/image/FxsBuffer.h"

namespace panzoom {

// The bitmap library reads only the record at the front; every view the importer builds has 32-bit
// pixels (format 1: bytes blue, green, red, alpha) and no palette.
struct CFxFrameView : bmp_image {
    gdi::HBITMAP bitmapHandle;
    FXSBuffer ownedBuffer;

    // No bitmap, no pixels (the caller then fills the record); nothing is freed.
    void Clear();
    // Frees what the view owns: its buffer through the global library, its system bitmap.
    void Release();
};

// A view whose pixel block (from the process heap) it owns: the block is freed when another is set
// and when the holder goes, and the view released with it.
class CFxImageHolder {
public:
    CFxImageHolder();
    ~CFxImageHolder();
    CFxImageHolder(const CFxImageHolder&) = delete;
    CFxImageHolder& operator=(const CFxImageHolder&) = delete;

    // Takes a block of std::malloc as the view's pixels, freeing the one held before.
    void SetPixels(uint8_t* block);

    CFxFrameView view;
};

// The bitmap library's format of 32-bit pixels (bytes blue, green, red, alpha).
inline constexpr int32_t kViewFormat = 1;

// A view of a buffer's pixels in place (32 bits per pixel, format 1, the buffer's bytes per pixel),
// owning nothing; field flags 0 progressive, 2 the even rows, 3 the odd rows.
CFxFrameView FrameViewOf(const FXSBuffer& buffer, int32_t fieldFlags);

} // namespace panzoom
