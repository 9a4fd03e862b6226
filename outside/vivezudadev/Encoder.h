// The settings work of the encoder library stand-in behind the ordinals of "mpgvout.dll": legal
// defaults per format and television standard, the speed/quality store and the settings check.
#pragma once

#include <cstdint>

#include "outside/vivezudadev/EncoderLibrary.h"

namespace vivezudadev {

// Ordinal 2. Clears the whole block, then writes this stand-in's defaults for the video type (0-4;
// another value is kept in the record and gets the MPEG-2 values) at NTSC (pal 0) or PAL.
void FillDefaults(uint8_t* record, uint32_t videoType, uint32_t pal);
// Ordinal 3.
void StorePerformance(uint8_t* record, uint32_t online, uint32_t level);
// Ordinal 17: 0, a warning code below kCheckErrorBase, or the first error found (from it). A null
// record is an error. The callback is not called by the checks.
uint32_t CheckSettings(const uint8_t* record);

// Codes of the check.
inline constexpr uint32_t kCheckMGreaterThanN = 0x10001; // warning: fewer P than B pictures
inline constexpr uint32_t kCheckNullRecord = 0x20001;
inline constexpr uint32_t kCheckVideoType = 0x20002;
inline constexpr uint32_t kCheckFrameSize = 0x20003;
inline constexpr uint32_t kCheckFrameRate = 0x20004;
inline constexpr uint32_t kCheckVbv = 0x20005;
inline constexpr uint32_t kCheckGop = 0x20006;
inline constexpr uint32_t kCheckBitrate = 0x20007;

} // namespace vivezudadev
