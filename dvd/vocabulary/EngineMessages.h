// Message records of projects, imports, media kinds, subtitles, slideshows, decoders and transcoding
// progress.
#pragma once

#include <cstdint>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace EngineMessages {
extern const TesmarMessage kTranscodingProgress[3];    // 'HLer', 3 records
extern const TesmarMessage kProjectErrors[15];         // 'DVer', 15 records
extern const TesmarMessage kMediaKindNames[32];        // 'DVer', 32 records
extern const TesmarMessage kImportProgressPrefixes[5]; // 'DVer', 5 records
extern const TesmarMessage kSubtitleErrors[6];         // 'DVer', 6 records
extern const TesmarMessage kSlideshowErrors[14];       // 'DVer', 14 records
extern const TesmarMessage kDecoderErrors[12];         // 'DVer', 12 records
} // namespace EngineMessages
