// Resizing layers: ResizeLayer over the renderer's copy with scaling, ResizeLayerCorrect and the
// scanline exports over Ulvane's area scaler with its ties-to-even final rounding.
#include "title/layers/hesker/Resize.h"

#include "host/nostrel/Nostrel.h"
#include "title/layers/hesker/CompositRecords.h"
#include "title/layers/hesker/LayerOps.h"
#include "title/layers/hesker/Layers.h"
#include "title/layers/ulvane/AreaScaler.h"

#include <atomic>

namespace hesker {

namespace {

// Both sides are given this one format, so the renderer is asked to scale and not to change the
// pixel layout.
constexpr uint32_t kFormatBgra = 0x62677261; // 'bgra'

// Atomic, so that the routine can be replaced on one thread while another is inside ResizeLayer.
// It is never null, since SetCopyScaleRoutine stores the renderer's own routine in place of null.
std::atomic<CopyScaleRoutine> resizeCopyRoutine{&ExportedIR_CopyScaleConvert};

// The absolute rectangle lies inside its root's buffer (and is not inverted).
bool InsideRoot(const CompositLayer& layer) {
    // The right and bottom edges are exclusive: in a root of 100 × 50, {90, 0, 100, 50} passes and
    // {90, 0, 101, 50} does not. Equal edges pass too, so an empty rectangle counts as inside.
    const CompositRect& r = layer.absRect;
    const CompositLayer* root = layer.root;
    return root != nullptr && layer.pixels != nullptr && r.left >= 0 && r.top >= 0 && r.left <= r.right &&
           r.top <= r.bottom && r.right <= root->width && r.bottom <= root->height;
}

ulvane::AreaScaler* AsScaler(void* scaler) {
    return static_cast<ulvane::AreaScaler*>(scaler);
}

} // namespace

void SetCopyScaleRoutine(CopyScaleRoutine routine) {
    resizeCopyRoutine.store(routine != nullptr ? routine : &ExportedIR_CopyScaleConvert);
}

int32_t ResizeLayer(CompositLayer* destination, CompositLayer* source) {
    if (destination == nullptr || source == nullptr || !InsideRoot(*destination) || !InsideRoot(*source))
        return 1;
    // The absolute rectangles are passed whole, not cut to what the ancestors leave visible. They
    // are offsets from `pixels`, which a clipped layer takes over from its parent.
    const CompositRect& s = source->absRect;
    const CompositRect& d = destination->absRect;
    // The renderer's status is not used: the caller is told 1 whatever it answers.
    (void)resizeCopyRoutine.load()(source->pixels, source->stride, kFormatBgra, s.left, s.top, s.right,
                                   s.bottom, destination->pixels, destination->stride, kFormatBgra, d.left,
                                   d.top, d.right, d.bottom, 0);
    return 1;
}

int32_t ResizeLayerCorrect(CompositLayer* destination, CompositLayer* source) {
    if (destination == nullptr || source == nullptr) return 0;
    if (destination->root != nullptr && destination->root == source->root) {
        // Within one buffer the rows would overlap: resize into a temporary layer first.
        CompositLayerAccess access;
        // A failed begin may already have raised the root's count or made a temporary clipped
        // layer, so the end is called on failure too.
        if (BeginLayerAccess(&access, destination, nullptr) == 0) {
            EndLayerAccess(&access);
            return 0;
        }
        // Sized to the visible part of the destination. The access stays open across the copy,
        // which keeps the root's count above zero until the pixels are in place.
        CompositLayer* temporary = CreateLayer(access.width, access.height, 1);
        if (temporary == nullptr) {
            EndLayerAccess(&access);
            return 0;
        }
        // The temporary layer is a root of its own, so source and destination no longer share a
        // buffer. This branch scales with the renderer's routine, not the area scaler.
        ResizeLayer(temporary, source);
        CopyLayer(destination, temporary);
        DeleteLayer(temporary);
        EndLayerAccess(&access);
        return 1;
    }
    CompositLayerAccess from;
    if (BeginLayerAccess(&from, source, nullptr) == 0) {
        EndLayerAccess(&from);
        return 0;
    }
    CompositLayerAccess to;
    if (BeginLayerAccess(&to, destination, nullptr) == 0) {
        EndLayerAccess(&to);
        EndLayerAccess(&from);
        return 0;
    }
    // Both accesses succeeded, so all four sizes are above zero: an empty visible rectangle makes
    // the begin answer 0.
    ulvane::AreaScaler* scaler =
        ulvane::CreateScaler(from.width, from.height, to.width, to.height, ulvane::FinalRounding::TiesToEven);
    if (scaler == nullptr) {
        EndLayerAccess(&to);
        EndLayerAccess(&from);
        return 0;
    }
    // The first way of feeding rows: each source row is read in place. The source row never moves
    // past the access's last row, so the scaler reads nothing outside it.
    const uint8_t* sourceRow = from.firstA;
    uint8_t* destinationRow = to.firstA;
    int32_t sourceIndex = 0;
    int32_t destinationIndex = 0;
    // One pass can advance the source, the destination or both. Until `produced` is set, the same
    // destination row is handed in again.
    while (destinationIndex < to.height) {
        ulvane::ScaleRow(reinterpret_cast<uint32_t*>(destinationRow),
                         reinterpret_cast<const uint32_t*>(sourceRow), scaler);
        bool moved = false;
        // With three source rows the index stops at 2; if the scaler still wants a row, it is
        // given the last one again.
        if (scaler->wantsRow != 0 && sourceIndex + 1 < from.height) {
            sourceRow += from.strideA;
            ++sourceIndex;
            moved = true;
        }
        if (scaler->produced != 0) {
            destinationRow += to.strideA;
            ++destinationIndex;
            moved = true;
        }
        // With neither pointer moved, the next pass would repeat the same call, so the loop ends
        // here rather than risk running forever.
        if (!moved) break;
    }
    ulvane::DestroyScaler(scaler);
    EndLayerAccess(&to);
    EndLayerAccess(&from);
    return 1;
}

void* BeginScaleScanline(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                         int32_t destinationHeight) {
    // The caller owns the scaler and releases it with EndScaleScanline.
    return ulvane::CreateScaler(sourceWidth, sourceHeight, destinationWidth, destinationHeight,
                                ulvane::FinalRounding::TiesToEven);
}

int32_t OffsetScaleScanline(void* scaler, int32_t x, int32_t y, int32_t width) {
    return ulvane::SetScalerWindow(AsScaler(scaler), x, y, width) ? 1 : 0;
}

uint32_t* GetBufferScaleScanline(void* scaler) {
    return ulvane::ScalerInputRow(AsScaler(scaler));
}

int32_t ScaleScanline(uint32_t* destination, const uint32_t* source, void* scaler) {
    return ulvane::ScaleRow(destination, source, AsScaler(scaler)) ? 1 : 0;
}

int32_t EndScaleScanline(void* scaler) {
    return ulvane::DestroyScaler(AsScaler(scaler)) ? 1 : 0;
}

int32_t ConvertRectangleScaleScanline(void* scaler, CompositRect* rect) {
    if (scaler == nullptr) return 0;
    // Without a rectangle there is nothing to map, and the answer only tells that a scaler was
    // given.
    if (rect == nullptr) return 1;
    // The scaler works on origin and size, the caller on edges: {10, 20, 40, 60} goes in as x 10,
    // y 20, width 30, height 40. If the mapping fails, the caller's rectangle is left as it was.
    LayerRect mapped{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    if (!ulvane::MapScalerRect(AsScaler(scaler), &mapped)) return 0;
    *rect = {mapped.x, mapped.y, mapped.x + mapped.width, mapped.y + mapped.height};
    return 1;
}

} // namespace hesker
