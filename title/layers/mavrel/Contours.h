// Mavrel's contour tracer: closed sub-pixel outlines of a channel's region at or above a threshold,
// by a marching-squares walk with one ring of outside samples, read out as a 56-byte header and a
// point buffer with the vertical axis flipped.
#pragma once

#include <cstdint>

#include "title/layers/mavrel/ChannelRecords.h"

namespace mavrel {

struct Contour;

// Null when memory is short.
Contour* TraceContour(const ChannelAccess& window, double threshold);
Contour* TraceChannel(const void* channel, double threshold);
// 1 when the header (its size field at least 56) was filled and the buffer, if given, was large
// enough to be filled; 0 otherwise, and for a null or foreign contour. A short buffer stays untouched.
int32_t GetContourData(const Contour* contour, uint8_t* header, uint8_t* buffer, int32_t bufferSize);
// Anything without the contour's tag is ignored.
void DeleteContour(Contour* contour);

} // namespace mavrel
