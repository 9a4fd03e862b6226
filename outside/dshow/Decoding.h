// Class factories of the stand-in's media source and video decoders (internal to it).
#pragma once

#include "outside/dshow/Graph.h"

namespace dshow {

HRESULT CreateMediaSource(const GUID& iid, void** object);
HRESULT CreateAsfReader(const GUID& iid, void** object);
HRESULT CreateVideoDecoder(const GUID& iid, void** object);
HRESULT CreateDvVideoDecoder(const GUID& iid, void** object);
// The decoder class for a compressed video type; null for any other type.
const GUID* DecoderClassFor(const MediaType& type);

} // namespace dshow
