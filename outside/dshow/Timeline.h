// Timelines of the graph stand-in (internal): the timeline object, the render engine and the reading
// of timeline files.
#pragma once

#include "outside/dshow/Graph.h"

#include <string>

namespace dshow {

HRESULT CreateTimeline(const GUID& iid, void** object);
HRESULT CreateRenderEngine(const GUID& iid, void** object);
// Fills the timeline from a timeline file (Windows path).
HRESULT ReadTimelineFile(IUnknown* timeline, const char16_t* file);

} // namespace dshow
