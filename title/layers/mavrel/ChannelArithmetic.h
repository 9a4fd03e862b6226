// Mavrel's channel arithmetic: channel with channel, with a constant, and with one byte plane of a
// Hesker layer; planes moved between layers and channels. The first argument changes in place. A
// ChannelAccess may stand in for any channel.
#pragma once

#include <cstdint>

struct CompositLayer;

namespace mavrel {

enum class ChannelOp { Add, Sub, Mult, Intersect, Xor };
// 0 for a null channel, else 1 (nothing changes when a data pointer is null).
int32_t CombineChannels(void* a, const void* b, ChannelOp op);
int32_t InvertChannel(void* channel);

enum class ValueOp { Max, Min, Mult };
int32_t CombineChannelValue(void* channel, int32_t value, ValueOp op);

// Layer planes: 0 blue, 1 green, 2 red, 3 alpha; another plane selects nothing. 0 for a null
// channel; else 1, also when the layer cannot be accessed (nothing changes then).
enum class LayerOp { Min, Max, Mult, Set };
int32_t CombineChannelLayer(CompositLayer* layer, const void* channel, int32_t plane, LayerOp op);
int32_t ChannelToLayer(CompositLayer* layer, const void* channel);
// Selector 0 to 3 a plane, 4 luminance weighted by alpha, 5 luminance; the channel beyond the
// overlap is cleared.
int32_t GetChannel(void* channel, CompositLayer* layer, int32_t selector);

} // namespace mavrel
