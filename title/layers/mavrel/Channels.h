// Mavrel's channels: creation, clipping and deletion, access windows, and the plain copy, fill and
// tile operations. Where an operation takes "a channel" it reads only the four leading fields, so a
// ChannelAccess passed in its place works alike.
#pragma once

#include "title/layers/mavrel/ChannelRecords.h"

struct CompositLayer;

namespace mavrel {

// The four fields every channel operation reads, taken from a Channel or a ChannelAccess.
struct Plane {
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* Row(int32_t y) const { return data + ptrdiff_t(y) * stride; }
};
// Null for a null record.
bool ReadPlane(const void* channel, Plane* plane);

// Null when a size is <= 0, the buffer would pass INT32_MAX bytes, or memory is short.
Channel* CreateChannel(int32_t width, int32_t height);
Channel* CreateSimilarChannel(const Channel* channel);
Channel* CreateCompatibleChannel(int32_t width, int32_t height, uint8_t* pixels);
Channel* CreateClippedChannel(Channel* parent);
// 0 for no channel; the channel's address when it has no parent; else the new data address.
intptr_t ClipChannel(Channel* channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
Channel* CreateSizedChannel(CompositLayer* layer);
void DeleteChannel(Channel* channel);

void BeginChannelAccess(ChannelAccess* access, const void* channel, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1);
void EndChannelAccess(ChannelAccess* access);

int32_t FillChannel(void* channel, int32_t value);
int32_t CopyChannel(void* destination, const void* source);
int32_t CopyChannelRect(void* destination, const void* source, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1);
int32_t CopyChannelOffset(void* destination, const void* source, int32_t dx, int32_t dy);
int32_t TileChannel(void* destination, const void* source, int32_t x, int32_t y);

} // namespace mavrel
