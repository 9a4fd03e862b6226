// Message records with which the media checks reject what a DVD, VCD or SVCD cannot carry.
#pragma once

#include <cstdint>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace MediaComplianceMessages {
extern const TesmarMessage kComplianceMessages[39]; // 'DVer', 39 records
} // namespace MediaComplianceMessages
