// Message records of the menu compiler, drawing surfaces, device byte stream and disc-image folder entries.
#pragma once

#include <cstdint>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace MenuCompilerMessages {
extern const TesmarMessage kMenuCompilerMessages[7]; // 'DVer', 7 records
extern const TesmarMessage kSurfaceMessages[4];      // 'TMer', 4 records
extern const TesmarMessage kDeviceStreamMessages[2]; // 'DVer', 2 records
extern const TesmarMessage kFolderEntryMessages[5];  // 'DVer', 5 records
} // namespace MenuCompilerMessages
