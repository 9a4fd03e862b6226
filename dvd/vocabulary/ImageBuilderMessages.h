// Message records of the image builder, formatters, recorders, media prompts and recording devices.
#pragma once

#include <cstdint>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace ImageBuilderMessages {
extern const TesmarMessage kImageBuilderMessages[30]; // 'DVer', 30 records
extern const TesmarMessage kRecorderMessages[19];     // 'DVer', 19 records
extern const TesmarMessage kMediaPrompts[15];         // 'DVer', 15 records
extern const TesmarMessage kRecordingDeviceErrors[8]; // 'DVer', 8 records

// The base of the recorder group's codes: each recorder record's code is this base minus its
// offset (offset 24 is -27224 "Cannot erase disk"). Built before the recorder group.
extern const int32_t kRecorderBaseCode;
} // namespace ImageBuilderMessages
