// Progress texts of the imager, shown one at a time as a build's status text.
#pragma once

#include <cstdint>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace ImagerProgressMessages {
extern const TesmarMessage kImagerProgressMessages[65]; // 'HLer', 65 records
} // namespace ImagerProgressMessages
