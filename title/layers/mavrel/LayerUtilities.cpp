// Mavrel's layer utilities over the Hesker deliverable's interface.
#include "title/layers/mavrel/LayerUtilities.h"

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/ChannelArithmetic.h"
#include "title/layers/mavrel/Channels.h"
#include "title/layers/mavrel/SoleAccess.h"

#include <cstring>

namespace mavrel {

// Answers sizes and works on whole layers through SoleAccess objects on the stack, each tested for
// its grant before its record is used. FillLayer and TileLayer reach pixels through
// GetAccessAddress, while DuplicateLayer and ResizeLayerWithKey build on the smaller functions. A
// null layer or a refused access leaves GetLayerWidthAndHeight's outputs unwritten, so callers
// preset them.
void GetLayerWidthAndHeight(CompositLayer* layer, int32_t* width, int32_t* height) {
    if (layer == nullptr) return;
    const SoleAccess access(layer);
    if (!access.granted) return;
    if (width != nullptr) *width = access.record.width;
    if (height != nullptr) *height = access.record.height;
}

// Read from absRect with no access begun, so no grant is needed.
int32_t GetLayerWidth(const CompositLayer* layer) {
    return layer == nullptr ? 0 : layer->absRect.right - layer->absRect.left;
}

int32_t GetLayerHeight(const CompositLayer* layer) {
    return layer == nullptr ? 0 : layer->absRect.bottom - layer->absRect.top;
}

// Widening to ptrdiff_t before multiplying keeps large offsets from overflowing 32 bits.
uint8_t* GetAccessAddress(const CompositLayerAccess* access, int32_t x, int32_t y) {
    if (access == nullptr || x < 0 || x >= access->width || y < 0 || y >= access->height) return nullptr;
    return access->firstA + ptrdiff_t(y) * access->strideA + ptrdiff_t(x) * 4;
}

CompositLayer* CreateSimilarLayer(CompositLayer* layer) {
    if (layer == nullptr) return nullptr;
    const SoleAccess access(layer);
    return access.granted ? CreateLayer(access.record.width, access.record.height, 1) : nullptr;
}

CompositLayer* DuplicateLayer(CompositLayer* layer) {
    CompositLayer* copy = CreateSimilarLayer(layer);
    if (copy != nullptr) CopyLayer(copy, layer);
    return copy;
}

int32_t FillLayer(CompositLayer* layer, uint32_t colour) {
    if (layer == nullptr) return 0;
    const SoleAccess access(layer);
    if (!access.granted) return 1;
    for (int32_t y = 0; y < access.record.height; ++y)
        for (int32_t x = 0; x < access.record.width; ++x)
            std::memcpy(GetAccessAddress(&access.record, x, y), &colour, 4);
    return 1;
}

void TileLayer(CompositLayer* destination, CompositLayer* source, int32_t x, int32_t y) {
    if (destination == nullptr || source == nullptr) return;
    const SoleAccess from(source);
    const SoleAccess to(destination);
    if (!from.granted || !to.granted) return;
    const int32_t sw = from.record.width;
    const int32_t sh = from.record.height;
    // An empty source would make the remainders below divide by zero.
    if (sw <= 0 || sh <= 0 || to.record.width <= 0 || to.record.height <= 0) return;
    // Brings the offset into 0 to sw - 1: x = -3 with sw = 10 gives -3, then 7.
    const int64_t ox = ((int64_t(x) % sw) + sw) % sw;
    const int64_t oy = ((int64_t(y) % sh) + sh) % sh;
    // i - ox is at least 1 - sw, so adding sw once is enough: with ox = 7 and sw = 10, i = 0 reads
    // source column 3 and i = 7 reads column 0.
    for (int32_t j = 0; j < to.record.height; ++j)
        for (int32_t i = 0; i < to.record.width; ++i)
            std::memcpy(
                GetAccessAddress(&to.record, i, j),
                GetAccessAddress(&from.record, int32_t((i - ox + sw) % sw), int32_t((j - oy + sh) % sh)), 4);
}

int32_t ResizeLayerWithKey(CompositLayer* destination, CompositLayer* source, const Channel* key) {
    if (destination == nullptr || source == nullptr || key == nullptr) return 0;
    // A refused access leaves -1 behind; each width is written together with its height, so
    // testing the widths covers both.
    int32_t ws = -1, hs = -1, wd = -1, hd = -1;
    GetLayerWidthAndHeight(source, &ws, &hs);
    GetLayerWidthAndHeight(destination, &wd, &hd);
    if (ws < 0 || wd < 0 || key->width != ws || key->height != hs) return 0;
    CompositLayer* t1 = CreateLayer(ws, hs, 1);
    Channel* c1 = CreateChannel(ws, hs);
    CompositLayer* t2 = CreateLayer(wd, hd, 1);
    Channel* c2 = CreateChannel(wd, hd);
    // Stops at the first failure. The resized key is saved from t2's alpha into c2; t1 is then
    // reused for the source with its alpha multiplied by the key. The destination's alpha is set
    // last, because the resize before it would overwrite it.
    const bool done =
        t1 != nullptr && c1 != nullptr && t2 != nullptr && c2 != nullptr && GetChannel(c1, source, 3) != 0 &&
        CombineChannelLayer(t1, key, 3, LayerOp::Set) != 0 && ResizeLayer(t2, t1) != 0 &&
        GetChannel(c2, t2, 3) != 0 && CombineChannels(c1, key, ChannelOp::Mult) != 0 &&
        CopyLayer(t1, source) != 0 && CombineChannelLayer(t1, c1, 3, LayerOp::Set) != 0 &&
        ResizeLayer(destination, t1) != 0 && CombineChannelLayer(destination, c2, 3, LayerOp::Set) != 0;
    // Reached on success and failure alike, since the chain above has no early return.
    DeleteChannel(c2);
    DeleteLayer(t2);
    DeleteChannel(c1);
    DeleteLayer(t1);
    return done ? 1 : 0;
}

} // namespace mavrel
