// Instance names of the preferred MPEG splitter and decoder filters, and the messages of choosing them.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace DecoderFilterNames {
extern const TesmarMessage kDecoderChoiceMessages[2]; // 'DVer', 2 records

// The 16-bit names under which the engine adds its own splitter and decoder instances to a filter
// graph, in the order they are made: Ligos splitter, audio, video (make 1); Tesmar video and three
// audio variants (make 2); Quorlind video, audio, splitter (makes 3, and 2 for the splitter); the
// system MPEG-2 splitter (make 4); the ViveZudadev splitter, audio, video (make 6). A name only
// labels the instance; it need not match any registered filter name.
inline constexpr int kFilterNameCount = 14;
extern const std::u16string kFilterNames[kFilterNameCount];
} // namespace DecoderFilterNames
