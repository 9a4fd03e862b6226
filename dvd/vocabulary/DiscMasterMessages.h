// Message records of the disc master (DDP) support and the image script banner.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace DiscMasterMessages {
extern const TesmarMessage kDiscMasterMessages[32]; // 'DVer', 32 records

// The application identifier stored in the parameters of every new volume, as 8-bit text; it is
// converted to 16-bit text where it is stored.
extern const std::string kImageScriptBanner; // "Tesmar ImageScript (NoRev)"
} // namespace DiscMasterMessages
