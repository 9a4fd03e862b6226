// Mavrel's channel arithmetic and the exchange of byte planes between channels and layers.
#include "title/layers/mavrel/ChannelArithmetic.h"

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Channels.h"

#include <algorithm>
#include <cstring>

namespace mavrel {

namespace {

// Changes channels and Hesker layers byte by byte, in place. The functions take a Plane from the
// channel record through ReadPlane, then either walk the rows themselves or hand a lambda to
// ForOverlap, which opens the layer, calls the lambda for the pixels both sides share and closes
// the layer again. Outside the overlap the target keeps its bytes, except that an intersection and
// a plane extraction clear the channel there. Products of two channel bytes truncate: 200 × 100 /
// 255 gives 78.
uint8_t Combined(uint8_t a, uint8_t b, ChannelOp op) {
    switch (op) {
    case ChannelOp::Add:
        return uint8_t(std::min(255, a + b));
    case ChannelOp::Sub:
        return a > b ? uint8_t(a - b) : 0;
    case ChannelOp::Mult:
    case ChannelOp::Intersect:
        return uint8_t(a * b / 255);
    case ChannelOp::Xor:
        return uint8_t(a ^ b);
    }
    return a;
}

// Calls visit(channel byte, layer pixel address) over the overlap of the layer's visible rectangle
// and the channel; answers the overlap (0 × 0 when the layer cannot be accessed) and whether the
// layer was accessed.
template <typename Visit>
bool ForOverlap(CompositLayer* layer, const Plane& channel, int32_t* width, int32_t* height, Visit visit) {
    CompositLayerAccess access;
    *width = 0;
    *height = 0;
    // The order of the tests matters: firstA is looked at only after BeginLayerAccess has answered
    // non-zero. On failure both sizes stay 0, and EndLayerAccess still runs, so begin and end are
    // paired on either path.
    const bool accessed =
        BeginLayerAccess(&access, layer, nullptr) != 0 && channel.data != nullptr && access.firstA != nullptr;
    if (accessed) {
        *width = std::max(0, std::min(access.width, channel.width));
        *height = std::max(0, std::min(access.height, channel.height));
        for (int32_t y = 0; y < *height; ++y) {
            uint8_t* bytes = channel.Row(y);
            uint8_t* pixels = access.firstA + ptrdiff_t(y) * access.strideA;
            for (int32_t x = 0; x < *width; ++x) visit(bytes + x, pixels + 4 * x);
        }
    }
    EndLayerAccess(&access);
    return accessed;
}

} // namespace

int32_t CombineChannels(void* a, const void* b, ChannelOp op) {
    Plane to;
    Plane from;
    if (!ReadPlane(a, &to) || !ReadPlane(b, &from)) return 0;
    // An empty b does not stop here, because an intersection with it still has to clear a.
    if (to.data == nullptr || from.data == nullptr || to.height <= 0) return 1;
    const int32_t w = std::max(0, std::min(to.width, from.width));
    const int32_t h = std::max(0, std::min(to.height, from.height));
    for (int32_t y = 0; y < to.height; ++y) {
        uint8_t* row = to.Row(y);
        // Rows of a below b get 0, so an intersection clears them whole. With a 10 wide and b 6
        // wide, a shared row combines 6 bytes and an intersection clears the other 4.
        const int32_t visited = y < h ? w : 0;
        if (visited > 0) {
            const uint8_t* other = from.Row(y);
            for (int32_t x = 0; x < visited; ++x) row[x] = Combined(row[x], other[x], op);
        }
        // An intersection keeps nothing of a outside the overlap.
        if (op == ChannelOp::Intersect && to.width > visited)
            std::memset(row + visited, 0, size_t(to.width - visited));
    }
    return 1;
}

int32_t InvertChannel(void* channel) {
    Plane plane;
    if (!ReadPlane(channel, &plane)) return 0;
    if (plane.data == nullptr) return 1;
    for (int32_t y = 0; y < plane.height; ++y) {
        uint8_t* row = plane.Row(y);
        for (int32_t x = 0; x < plane.width; ++x) row[x] = uint8_t(255 - row[x]);
    }
    return 1;
}

int32_t CombineChannelValue(void* channel, int32_t value, ValueOp op) {
    Plane plane;
    if (!ReadPlane(channel, &plane)) return 0;
    if (plane.data == nullptr) return 1;
    // Only the low byte counts: 256 acts as 0 and -1 as 255.
    const auto v = uint8_t(value & 0xFF);
    for (int32_t y = 0; y < plane.height; ++y) {
        uint8_t* row = plane.Row(y);
        for (int32_t x = 0; x < plane.width; ++x)
            row[x] = op == ValueOp::Max   ? std::max(row[x], v)
                     : op == ValueOp::Min ? std::min(row[x], v)
                                          : uint8_t(row[x] * v / 255);
    }
    return 1;
}

int32_t CombineChannelLayer(CompositLayer* layer, const void* channel, int32_t plane, LayerOp op) {
    Plane bytes;
    if (!ReadPlane(channel, &bytes)) return 0;
    // Checked before the layer is opened, since plane indexes straight into the four bytes of a
    // pixel.
    if (plane < 0 || plane > 3) return 1;
    int32_t w;
    int32_t h;
    ForOverlap(layer, bytes, &w, &h, [plane, op](uint8_t* c, uint8_t* pixel) {
        uint8_t& l = pixel[plane];
        // Mult shifts by 8, so it divides by 256 where the channel products divide by 255: 255 ×
        // 255 gives 254.
        l = op == LayerOp::Min    ? std::min(l, *c)
            : op == LayerOp::Max  ? std::max(l, *c)
            : op == LayerOp::Mult ? uint8_t((l * *c) >> 8)
                                  : *c;
    });
    return 1;
}

int32_t ChannelToLayer(CompositLayer* layer, const void* channel) {
    Plane bytes;
    if (!ReadPlane(channel, &bytes)) return 0;
    int32_t w;
    int32_t h;
    ForOverlap(layer, bytes, &w, &h, [](uint8_t* c, uint8_t* pixel) {
        // The channel byte goes to blue, green and red alike, which makes an opaque grey.
        pixel[0] = pixel[1] = pixel[2] = *c;
        pixel[3] = 255;
    });
    return 1;
}

int32_t GetChannel(void* channel, CompositLayer* layer, int32_t selector) {
    Plane bytes;
    if (!ReadPlane(channel, &bytes)) return 0;
    int32_t w;
    int32_t h;
    const bool accessed = ForOverlap(layer, bytes, &w, &h, [selector](uint8_t* c, uint8_t* pixel) {
        // The weights add up to 255, so dividing by 255 brings white back to exactly 255. Selector
        // 4 divides once more for alpha: white at alpha 128 gives 128. Its largest product, 65025
        // × 255, still fits 32 bits.
        const int32_t luminance = 77 * pixel[2] + 149 * pixel[1] + 29 * pixel[0];
        if (selector >= 0 && selector <= 3)
            *c = pixel[selector];
        else if (selector == 4)
            *c = uint8_t(std::min(255, luminance * pixel[3] / 255 / 255));
        else if (selector == 5)
            *c = uint8_t(std::min(255, luminance / 255));
    });
    // Without this return the 0 × 0 overlap would make the loop below clear the whole channel.
    if (!accessed) return 1;
    for (int32_t y = 0; y < bytes.height; ++y) {
        const int32_t kept = y < h ? w : 0;
        if (bytes.width > kept) std::memset(bytes.Row(y) + kept, 0, size_t(bytes.width - kept));
    }
    return 1;
}

} // namespace mavrel
