// The rules by which Sarnel alone bends the export's working record to the encoder's input
// capabilities (frame size, channel layout), beside those it shares with Korvel (shared/InputRules.h).
// Each takes the capability's answer already read; none calls the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "encoder/shared/InputRules.h"
#include "outside/encoder-framework/Services.h"

namespace sarnel {

// The working record's fields and the rules both exporters share.
namespace working = encoder_shared::record;
using encoder_shared::AdaptChunk;
using encoder_shared::AdaptFrameRate;
using encoder_shared::AdaptInterleaving;
using encoder_shared::AdaptSampleRate;
using encoder_shared::AdaptSampleType;
using encoder_shared::ApplyAspectCode;
using encoder_shared::kAnyValue;
using encoder_shared::ListEntries;

// A channel problem whose message was already shown.
inline constexpr Tondrel::VResult kMessageShown = 0x40000001;

// A preferred (width, height) is taken; otherwise a size not among the pairs (width, height, ...)
// becomes the first pair. No pairs leave the size as it is.
void AdaptFrameSize(uint8_t* record, const uint32_t* preferred, const std::vector<uint32_t>& pairs);

// The channel mask of a layout: 4 mono, 3 stereo, 63 5.1; 0 for another layout.
uint32_t ChannelMaskOf(uint32_t layout);
// The channel layout against a preferred mask or the list of masks (4 mono, 3 stereo, 63 5.1). On
// kMessageShown, *message is the string to show (11007 an upmix, 11008 no usable mask); 0 else.
Tondrel::VResult AdaptChannelLayout(uint8_t* record, const uint32_t* preferred,
                                    const std::vector<uint32_t>& masks, int32_t* message);

} // namespace sarnel
