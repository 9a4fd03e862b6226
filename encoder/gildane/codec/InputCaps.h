// What input the codec accepts, as the framework asks before it pushes frames: inputs, colour
// spaces, frame rates and frame size by the current settings tree, and the yes/no capabilities.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {
class IVPropertyCollection;
}

namespace gildane {

// The colour spaces the codec takes: 32 | 128 | 2048 | 8192.
inline constexpr uint32_t kAcceptedColourSpaces = 10400;

// (code, output or null, output size, preferred value or null, its size or null) with the codec's
// capability flags: the size is always stored, the output only into a buffer; *preferredSize is 0
// unless a preferred value (4 bytes) is stored. kVErrNullPointer without a size; an unknown code
// answers kVCapabilityUnknown with the size untouched; the frame size answers the failure of
// reading the Video Type (key 406) from tree.
Tondrel::VResult AnswerInputCaps(Tondrel::IVPropertyCollection* tree, uint32_t capabilities, uint32_t code,
                                 void* buffer, uint32_t* size, void* preferred, uint32_t* preferredSize);

} // namespace gildane
