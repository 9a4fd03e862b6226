// Class factories of the stand-in's media source and video decoders (internal to it).
#pragma once

#include "outside/dshow/Graph.h"

#include <string>
#include <vector>

namespace dshow {

HRESULT CreateMediaSource(const GUID& iid, void** object);
// A source of a recording: the video pin's type carries the MPEG-2 video format (the plain video
// format when tagged), and a failing read posts the read-failure event with the error.
HRESULT CreateRecordingSource(const GUID& clsid, bool tagged, const GUID& iid, void** object);
HRESULT CreateAsfReader(const GUID& iid, void** object);
HRESULT CreateVideoDecoder(const GUID& iid, void** object);
HRESULT CreateDvVideoDecoder(const GUID& iid, void** object);
// A timeline's group as the timeline source plays it: clips of host files, times in 100-ns units.
struct TimelineClip {
    std::string host;
    int64_t start = 0;
    int64_t stop = 0;
};
struct TimelineGroup {
    Guid majorType;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TimelineClip> clips;
};
// A source with an output per group (the first video and the first audio group).
HRESULT CreateTimelineSource(const std::vector<TimelineGroup>& groups, IBaseFilter** filter);

// The decoder class for a compressed video type; null for any other type.
const GUID* DecoderClassFor(const MediaType& type);

} // namespace dshow
