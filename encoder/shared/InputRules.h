// The fixed rules by which both exporters bend the host's output record to the encoder's input
// capabilities: frame rate, pixel aspect, sample type, interleaving, sample rate and chunk. Each
// takes the capability's answer already read; none calls the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "outside/encoder-framework/Services.h"

namespace encoder_shared {

// Byte offsets of the fields of the output record (the host's packed record) the rules read and
// write.
namespace record {
inline constexpr size_t kExportVideo = 0;
inline constexpr size_t kExportAudio = 4;
inline constexpr size_t kVideoSubtype = 8;
inline constexpr size_t kAudioSubtype = 49;
inline constexpr size_t kWidth = 565;
inline constexpr size_t kHeight = 569;
inline constexpr size_t kRateValue = 573;
inline constexpr size_t kRateScale = 577;
inline constexpr size_t kFieldOrder = 585;
inline constexpr size_t kSampleRate = 589;
inline constexpr size_t kSampleType = 597;
inline constexpr size_t kLayout = 601;
inline constexpr size_t kChunk = 605;
inline constexpr size_t kInterleaved = 609;
inline constexpr size_t kAspectNumerator = 613;
inline constexpr size_t kAspectDenominator = 617;
} // namespace record

// Stands for any value in a size, a list or a chunk.
inline constexpr uint32_t kAnyValue = 0x40000000;

// A capability list: the entry count N, then N entries. Nothing when N exceeds the words given.
std::optional<std::vector<uint32_t>> ListEntries(const uint32_t* words, size_t wordCount);

// A preferred rate gives scale 1000 and value trunc(preferred x 1000 + 0.01). Otherwise a record
// rate outside lowest..highest (or one of scale 0) gives scale 1000 and value trunc(lowest x 1000).
void AdaptFrameRate(uint8_t* record, const float* preferred, float lowest, float highest);
// MPEG-2 aspect codes 1 to 4 (1:1, 4:3, 16:9, 2.21:1 as display ratio a:b) set the pixel aspect to
// (height x a, width x b); other codes leave it.
void ApplyAspectCode(uint8_t* record, uint32_t code);
// Sample size: a preferred 16, 8, 2 or 1 gives type 5, 4, 3 or 1; else the type stays when its flag
// is set, or becomes the widest flagged type. kVErrNotFound with none of the flags 1, 2, 8, 16.
Tondrel::VResult AdaptSampleType(uint8_t* record, const uint32_t* preferred, uint32_t flags);
// Preferred 1 interleaved, 2 planes; else flag bit 0 interleaved, bit 1 planes, else unchanged.
void AdaptInterleaving(uint8_t* record, const uint32_t* preferred, uint32_t flags);
// A preferred rate is taken; else a rate not in the list becomes its last entry. An empty list
// keeps the record's rate.
void AdaptSampleRate(uint8_t* record, const uint32_t* preferred, const std::vector<uint32_t>& rates);
// A chunk other than 0 and kAnyValue goes into the record.
void AdaptChunk(uint8_t* record, uint32_t chunk);

} // namespace encoder_shared
