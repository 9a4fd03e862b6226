// The stand-in's audio conversion filter ("ACM Wrapper"): takes the audio a source delivers (compressed
// packets) and gives 16-bit or 8-bit PCM at the rate and channel count of the type its output connects
// with, through the audio decoder it shares with the audio compression manager (outside/vfw).
#pragma once

#include "outside/dshow/Graph.h"

namespace dshow {

// {6A08CF80-0E18-11CF-A24D-0020AFD79767}
inline constexpr GUID kClsidACMWrapper{
    0x6A08CF80, 0x0E18, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

HRESULT CreateAcmWrapper(const GUID& iid, void** object);
// Puts the wrapper into the class table.
void RegisterAcmWrapper();

} // namespace dshow
