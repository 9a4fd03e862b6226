// The render target of one frame: the host's frame view, the bitmap library's weight bitmap of the
// frame's size, the mapping of the image polygon and the antialiasing of its edges; and the colour
// helper that turns red, green and blue into luma and colour differences.
#pragma once

#include "video/bitmap/PolygonMap.h"
#include "video/panzoom/importer/render/FxFrameView.h"

#include <cstdint>

namespace panzoom {

// Options: bit 1 field rendering.
inline constexpr uint32_t kTargetFields = 2;

class CFxRenderTarget {
public:
    // No bitmaps, no flags, no size (the caller clears both views first).
    void Init();
    // Binds the bitmap library and makes the weight bitmap (twice the height for a field); false only
    // when the library is not available. formatSelector has no effect.
    bool Setup(uint16_t width, uint16_t height, uint32_t formatSelector, uint32_t options);
    // The host's view; field selector 1 makes the mapping draw the odd rows.
    void SetTarget(const CFxFrameView& host, uint32_t fieldSelector);
    // Maps the image through the vertices into the view; an image of another format than the
    // view's draws nothing.
    void MapImage(map_vertex* vertices, int32_t count, const CFxFrameView& image);
    // Antialiases the polygon edges of the vertices in the view.
    void AntialiasEdges(const map_vertex* vertices, int32_t count, bool closed, uint32_t edgeOptions);
    // Nothing to complete with the options the importer uses.
    void Finish();
    // Releases the bitmaps and both views.
    void Teardown();

    CFxFrameView view{};
    CFxFrameView spareView{};
    bmp_image* weights = nullptr;
    uint32_t options = 0;
    uint32_t bitmapFlags = 0;
    uint16_t size[2] = {0, 0};

private:
    void ReleaseBitmaps();
};

struct FxYuv {
    float y, u, v;
};
// Red, green, blue from 0 to 1 as luma and colour differences from 0 to 1 (single precision), in the
// range of the global library's YUY2 conversions (PixConvert.h): BT.601 luma at full range (black 0,
// white 1) and colour differences at BT.601's studio ratio to luma, 224 / 219 of the full-range scale,
// centred on 128 / 255; each result is limited to 0 to 1.
FxYuv RgbToYuv(float red, float green, float blue);

} // namespace panzoom
