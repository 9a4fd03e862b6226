// Message records of the media stream objects and their session files.
#pragma once

#include <cstdint>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace StreamSessionMessages {
extern const TesmarMessage kStreamSessionMessages[47]; // 'DVer', 47 records
} // namespace StreamSessionMessages
