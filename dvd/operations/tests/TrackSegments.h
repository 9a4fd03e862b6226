// Test helper of the track accessor tests: a segment record of a session-file stream.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/build/ESPlan.h"

namespace tracksegments {

// The segment of stream `id` of session file `sfName`: ES start, duration and VOB start in 27 MHz
// ticks, `bytes` data bytes.
inline ESSegment Segment(const std::string& sfName, uint32_t id, int64_t esStart, int64_t duration,
                         int64_t vobStart, uint64_t bytes = 0) {
    ESSegment segment;
    segment.SFRef = sfName;
    segment.StreamID = id;
    segment.startTime = esStart;
    segment.duration = duration;
    segment.VOBOffset = vobStart;
    segment.totalBytes = bytes;
    return segment;
}

} // namespace tracksegments
