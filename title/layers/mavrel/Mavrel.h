// The C interface of Mavrel, the channel and layer operations library: 8-bit channels and their
// access windows. A ChannelAccess may be passed, cast, wherever a Channel is read or written in place.
// Results: 1 success, 0 or null failure, unless a comment says otherwise.
#pragma once

#include "title/layers/mavrel/ChannelRecords.h"

struct CompositLayer;

extern "C" {

// Zeroed, stride = width; null for a size <= 0, a buffer past INT32_MAX bytes or short memory.
Channel* CreateChannel(int32_t width, int32_t height);
Channel* CreateSimilarChannel(Channel* channel);
// Over the caller's buffer, which stays the caller's.
Channel* CreateCompatibleChannel(int32_t width, int32_t height, void* pixels);
// A window of the parent (initially all of it); the parent must outlive it.
Channel* CreateClippedChannel(Channel* parent);
// 0 for no channel; the channel's address when it has no parent (unchanged); else the new data address.
intptr_t ClipChannel(Channel* channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A new channel of the size a single-layer access to the layer grants.
Channel* CreateSizedChannel(CompositLayer* layer);
void DeleteChannel(Channel* channel);
// Corners in either order, clipped to the channel; a null channel gives a 0 × 0 window.
void BeginChannelAccess(ChannelAccess* access, Channel* channel, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1);
void EndChannelAccess(ChannelAccess* access);
int32_t FillChannel(Channel* channel, int32_t value);
// Copies the overlap and clears the rest of the destination.
int32_t CopyChannel(Channel* destination, Channel* source);
int32_t CopyChannelRect(Channel* destination, Channel* source, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1);
// The source's (0, 0) lands on (dx, dy); nothing outside the overlap changes.
int32_t CopyChannelOffset(Channel* destination, Channel* source, int32_t dx, int32_t dy);
int32_t TileChannel(Channel* destination, Channel* source, int32_t x, int32_t y);

} // extern "C"
