// The records of Mavrel's interface: the 8-bit channel and the channel access record (a clipped
// window on a channel). Both begin with the same four fields, so either is accepted where a channel is
// read.
#pragma once

#include <cstddef>
#include <cstdint>

// A single-plane image of one byte per pixel; pixel (x, y) at data + y × stride + x.
struct Channel {
    uint8_t* data;
    int32_t width;
    int32_t height;
    int32_t stride;   // equals width for a channel that owns its pixels
    Channel* parent;  // the channel this one is a window of; null otherwise
    int32_t ownsData; // 1 when DeleteChannel frees data
};

// A caller's window on a channel; the rectangle is in the channel's coordinates (right and bottom
// exclusive).
struct ChannelAccess {
    uint8_t* first;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

static_assert(offsetof(Channel, data) == offsetof(ChannelAccess, first));
static_assert(offsetof(Channel, width) == offsetof(ChannelAccess, width));
static_assert(offsetof(Channel, height) == offsetof(ChannelAccess, height));
static_assert(offsetof(Channel, stride) == offsetof(ChannelAccess, stride));
