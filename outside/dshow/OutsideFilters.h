// Private interfaces of outside decoder filters that the engine calls.
#pragma once

#include "outside/dshow/Graph.h"

#include <cstdint>

namespace dshow {

// The Moradel MPEG audio decoder's control. Only Configure's result matters to the engine: the
// decoder is usable in the engine's graphs when Configure(0) succeeds.
struct IMoradelAudioDecoderControl : IUnknown {
    virtual HRESULT GetVersion(uint32_t* version) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Configure(int32_t mode) = 0;

protected:
    ~IMoradelAudioDecoderControl() = default;
};
inline constexpr GUID kIidIMoradelAudioDecoderControl{
    0x70B2D603, 0x515F, 0x471D, {0x9E, 0xBF, 0x10, 0x09, 0x0E, 0x1E, 0x1E, 0x55}};

} // namespace dshow
