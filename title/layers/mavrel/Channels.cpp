// Mavrel's channels: the records, access windows and the plain copies, fill and tile.
#include "title/layers/mavrel/Channels.h"

#include "title/layers/hesker/Hesker.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace mavrel {

// Makes, windows and frees channels, and fills, copies and tiles their pixels. Operations that
// accept either record type first reduce it to a Plane, whose Row turns a line number into an
// address by the stride. Copies limited to a rectangle or moved by an offset open an access window
// on each side, work on the size both windows share, and reset the windows. Windows and wrapped
// buffers point into memory they do not own, so that memory must outlive them.
bool ReadPlane(const void* channel, Plane* plane) {
    if (channel == nullptr) return false;
    // Field by field from the shared leading layout, so either record type may stand behind it.
    const auto* bytes = static_cast<const unsigned char*>(channel);
    std::memcpy(&plane->data, bytes + offsetof(Channel, data), sizeof plane->data);
    std::memcpy(&plane->width, bytes + offsetof(Channel, width), 4);
    std::memcpy(&plane->height, bytes + offsetof(Channel, height), 4);
    std::memcpy(&plane->stride, bytes + offsetof(Channel, stride), 4);
    // True says only that the record exists; data may still be null, and callers that touch pixels
    // test it themselves.
    return true;
}

Channel* CreateChannel(int32_t width, int32_t height) {
    // The product is taken in 64 bits so that it cannot wrap before the comparison: 50000 × 50000
    // is 2,500,000,000 and is refused.
    if (width <= 0 || height <= 0 || int64_t(width) * height > std::numeric_limits<int32_t>::max())
        return nullptr;
    auto* channel = new (std::nothrow) Channel{};
    if (channel == nullptr) return nullptr;
    // The trailing parentheses zero the buffer, so a new channel starts all 0.
    channel->data = new (std::nothrow) uint8_t[size_t(width) * size_t(height)]();
    if (channel->data == nullptr) {
        delete channel;
        return nullptr;
    }
    channel->width = width;
    channel->height = height;
    channel->stride = width;
    channel->ownsData = 1;
    return channel;
}

// Takes over the size alone: the pixels start at 0, and the stride is the width even if the model
// is a window with a longer stride.
Channel* CreateSimilarChannel(const Channel* channel) {
    return channel == nullptr ? nullptr : CreateChannel(channel->width, channel->height);
}

// Wraps the caller's buffer without copying it. Rows must follow each other without gaps, since
// the stride is set to width, and DeleteChannel leaves the buffer to the caller.
Channel* CreateCompatibleChannel(int32_t width, int32_t height, uint8_t* pixels) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* channel = new (std::nothrow) Channel{};
    if (channel == nullptr) return nullptr;
    *channel = {pixels, width, height, width, nullptr, 0};
    return channel;
}

// The window first covers the whole parent; ClipChannel narrows it later. The parent must stay
// alive, as each clip reads its size and data again.
Channel* CreateClippedChannel(Channel* parent) {
    if (parent == nullptr) return nullptr;
    auto* channel = new (std::nothrow) Channel{};
    if (channel == nullptr) return nullptr;
    *channel = {parent->data, parent->width, parent->height, parent->stride, parent, 0};
    return channel;
}

intptr_t ClipChannel(Channel* channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (channel == nullptr) return 0;
    const Channel* parent = channel->parent;
    if (parent == nullptr) return reinterpret_cast<intptr_t>(channel);
    // Corners may come in either order. They are in the parent's coordinates, not the current
    // window's, so a new clip replaces the last one and can widen the window again.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::clamp(x1, 0, parent->width);
    y1 = std::clamp(y1, 0, parent->height);
    // With a parent 100 wide, 90 to 120 leaves a width of 10. A start past the right edge makes
    // the difference negative, which becomes 0.
    channel->width = std::max(0, x1 - x0);
    channel->height = std::max(0, y1 - y0);
    // Rows of the window lie as far apart as the parent's, so the parent's stride is kept whatever
    // the window's width.
    channel->data = parent->data + ptrdiff_t(parent->stride) * y0 + x0;
    channel->stride = parent->stride;
    return reinterpret_cast<intptr_t>(channel->data);
}

Channel* CreateSizedChannel(CompositLayer* layer) {
    if (layer == nullptr) return nullptr;
    CompositLayerAccess access;
    Channel* channel = nullptr;
    // The size comes from the layer access, and the layer's pixels are not copied. EndLayerAccess
    // follows even when the access fails.
    if (BeginLayerAccess(&access, layer, nullptr) != 0) channel = CreateChannel(access.width, access.height);
    EndLayerAccess(&access);
    return channel;
}

void DeleteChannel(Channel* channel) {
    if (channel == nullptr) return;
    // Windows and wrapped buffers have ownsData 0 and lose only their record. Deleting an owner
    // frees the pixels under its windows too, so they must not be used afterwards.
    if (channel->ownsData != 0) delete[] channel->data;
    delete channel;
}

void BeginChannelAccess(ChannelAccess* access, const void* channel, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1) {
    if (access == nullptr) return;
    Plane plane;
    if (!ReadPlane(channel, &plane)) {
        // Only the sizes are set for a null channel; the other fields keep whatever the caller had
        // in them.
        access->width = 0;
        access->height = 0;
        return;
    }
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Each corner is clipped on one side only, so a rectangle past the edge ends up reversed: 120
    // to 150 on a width of 100 becomes 120 to 100, and the width below comes out as 0.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, plane.width);
    y1 = std::min(y1, plane.height);
    access->width = std::max(0, x1 - x0);
    access->height = std::max(0, y1 - y0);
    // An empty window keeps the channel's first byte: nothing is ever read through it.
    access->first = access->width > 0 && access->height > 0 ? plane.Row(y0) + x0 : plane.data;
    access->stride = plane.stride;
    access->left = x0;
    access->top = y0;
    access->right = x1;
    access->bottom = y1;
}

void EndChannelAccess(ChannelAccess* access) {
    // Clears the record and nothing more: writes through the window went straight to the channel,
    // so there is nothing to copy back or release.
    if (access != nullptr) *access = {};
}

int32_t FillChannel(void* channel, int32_t value) {
    Plane plane;
    if (!ReadPlane(channel, &plane) || plane.data == nullptr) return 0;
    if (plane.width <= 0 || plane.height <= 0) return 1;
    const auto byte = uint8_t(value & 0xFF);
    // One memset is possible only when rows touch. In a window with a longer stride it would also
    // overwrite the bytes between the rows, so those are filled row by row.
    if (plane.width == plane.stride) {
        std::memset(plane.data, byte, size_t(plane.width) * size_t(plane.height));
    } else {
        for (int32_t y = 0; y < plane.height; ++y) std::memset(plane.Row(y), byte, size_t(plane.width));
    }
    return 1;
}

namespace {

// Copies the first h rows of w bytes and clears each destination row's rest (those rows are left as
// they are when `copyRows` is false), then clears the rows after, within the destination's
// width × height.
void CopyAndClear(const Plane& to, const Plane& from, int32_t w, int32_t h, bool copyRows) {
    for (int32_t y = 0; y < to.height; ++y) {
        if (y < h && !copyRows) continue;
        uint8_t* row = to.Row(y);
        const int32_t copied = y < h ? w : 0;
        // memmove, because both planes may be windows on the same pixels and a row can overlap its
        // source.
        if (copied > 0) std::memmove(row, from.Row(y), size_t(copied));
        if (to.width > copied) std::memset(row + copied, 0, size_t(to.width - copied));
    }
}

// Both records present with their pixels.
bool ReadPixelPlanes(const void* destination, const void* source, Plane* to, Plane* from) {
    return ReadPlane(destination, to) && ReadPlane(source, from) && to->data != nullptr &&
           from->data != nullptr;
}

Plane PlaneOf(const ChannelAccess& access) {
    return {access.first, access.width, access.height, access.stride};
}

} // namespace

int32_t CopyChannel(void* destination, const void* source) {
    Plane to;
    Plane from;
    if (!ReadPixelPlanes(destination, source, &to, &from)) return 0;
    const int32_t w = std::min(to.width, from.width);
    const int32_t h = std::min(to.height, from.height);
    // A negative size would turn into a huge size_t in the copy. Zero goes on, and the destination
    // is then cleared.
    if (w < 0 || h < 0) return 0;
    // A source of 4 × 3 in a destination of 6 × 5 fills four bytes and clears two in rows 0 to 2,
    // and clears rows 3 and 4 whole.
    CopyAndClear(to, from, w, h, true);
    return 1;
}

int32_t CopyChannelRect(void* destination, const void* source, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1) {
    Plane to;
    Plane from;
    if (!ReadPixelPlanes(destination, source, &to, &from)) return 0;
    ChannelAccess a;
    ChannelAccess b;
    // The same rectangle is clipped against each side separately, so the windows can differ in
    // size. Destination pixels outside its window are not touched.
    BeginChannelAccess(&a, destination, x0, y0, x1, y1);
    BeginChannelAccess(&b, source, x0, y0, x1, y1);
    const int32_t w = std::min(a.width, b.width);
    const int32_t h = std::min(a.height, b.height);
    // If the shared width is 0 but the height is not, the first h rows stay as they are and only
    // the rows after them are cleared.
    CopyAndClear(PlaneOf(a), PlaneOf(b), w, h, w != 0 && h != 0);
    EndChannelAccess(&b);
    EndChannelAccess(&a);
    return 1;
}

namespace {

// One axis of an offset copy: the windows' starts and the destination window's end; false when the
// source lands wholly outside.
bool OffsetAxis(int32_t d, int32_t destinationSize, int32_t sourceSize, int32_t* destinationStart,
                int32_t* sourceStart, int32_t* destinationEnd, int32_t* sourceEnd) {
    // For d = -3, a destination of 10 and a source of 8, source 3 to 8 goes to destination 0 to 5.
    // The negation cannot overflow, because the lowest int32_t plus any source size is still
    // negative and has returned by then.
    if (d < 0) {
        if (int64_t(d) + sourceSize <= 0) return false;
        *destinationStart = 0;
        *sourceStart = -d;
    } else {
        // For d = 4 with the same sizes, source 0 to 6 goes to destination 4 to 10. The ends are
        // computed in 64 bits since d is the caller's and may be extreme.
        if (d >= destinationSize) return false;
        *destinationStart = d;
        *sourceStart = 0;
    }
    *destinationEnd = int32_t(std::min<int64_t>(destinationSize, int64_t(d) + sourceSize));
    *sourceEnd = int32_t(std::min<int64_t>(sourceSize, int64_t(destinationSize) - d));
    return true;
}

} // namespace

int32_t CopyChannelOffset(void* destination, const void* source, int32_t dx, int32_t dy) {
    Plane to;
    Plane from;
    if (!ReadPixelPlanes(destination, source, &to, &from)) return 0;
    int32_t dx0, sx0, dx1, sx1, dy0, sy0, dy1, sy1;
    // Both axes must overlap, otherwise the answer is 0 and nothing is written.
    if (!OffsetAxis(dx, to.width, from.width, &dx0, &sx0, &dx1, &sx1) ||
        !OffsetAxis(dy, to.height, from.height, &dy0, &sy0, &dy1, &sy1))
        return 0;
    ChannelAccess a;
    ChannelAccess b;
    BeginChannelAccess(&a, destination, dx0, dy0, dx1, dy1);
    BeginChannelAccess(&b, source, sx0, sy0, sx1, sy1);
    const int32_t w = std::min(a.width, b.width);
    const int32_t h = std::min(a.height, b.height);
    // Only the overlap is written; unlike the other two copies, this one does not clear the rest
    // of the destination.
    for (int32_t y = 0; y < h && w > 0; ++y) std::memmove(PlaneOf(a).Row(y), PlaneOf(b).Row(y), size_t(w));
    EndChannelAccess(&b);
    EndChannelAccess(&a);
    return 1;
}

int32_t TileChannel(void* destination, const void* source, int32_t x, int32_t y) {
    Plane to;
    Plane from;
    if (!ReadPixelPlanes(destination, source, &to, &from) || to.width <= 0 || to.height <= 0 ||
        from.width <= 0 || from.height <= 0)
        return 0;
    // The remainder of a negative number is negative or 0 in C++, so the size is added and the
    // remainder taken again: x = -3 with a width of 8 gives 5.
    const int32_t ox = int32_t(((int64_t(x) % from.width) + from.width) % from.width);
    const int32_t oy = int32_t(((int64_t(y) % from.height) + from.height) % from.height);
    for (int32_t j = 0; j < to.height; ++j) {
        // Source row 0 lands on row oy and repeats from there. Adding the height keeps the
        // dividend from going negative: oy = 5, a height of 8 and j = 0 read row 3. Columns work
        // the same way.
        const uint8_t* in = from.Row(int32_t((int64_t(j) - oy + from.height) % from.height));
        uint8_t* out = to.Row(j);
        for (int32_t i = 0; i < to.width; ++i) out[i] = in[(int64_t(i) - ox + from.width) % from.width];
    }
    return 1;
}

} // namespace mavrel
