// Message records of the authoring operations and actions, and the import texts declared with them.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace AuthoringMessages {
extern const TesmarMessage kAuthoringErrors[52];     // 'DVer', 52 records
extern const TesmarMessage kPaletteMessages[3];      // 'DVer', 3 records
extern const TesmarMessage kMenuLinkStyleErrors[25]; // 'DVer', 25 records
extern const TesmarMessage kMenuBuildMessages[2];    // 'DVer', 2 records
extern const TesmarMessage kMediaImportMessages[6];  // 'DVer', 6 records

// Import texts declared with these groups; nothing reads them.
extern const std::string kVerboseImportLogName; // "VerboseImport.Log"
extern const std::string kImportKindNames[9];   // decoder and format kinds, in table order
} // namespace AuthoringMessages
