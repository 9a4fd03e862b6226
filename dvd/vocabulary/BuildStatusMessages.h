// Build phase texts, volume planning messages and the DVD formatter's preferences path.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace BuildStatusMessages {
extern const TesmarMessage kVolumePlanningMessages[9]; // 'DVer', 9 records

// The default texts of the build phases 0 to 19; phase n is 'HLer' code -800 - n.
inline constexpr int32_t kBuildPhaseCount = 20;
extern const char* const kBuildPhaseTexts[kBuildPhaseCount];

// The record of build phase `phase` ('HLer', -800 - phase, the table's text as fall-back). A phase
// outside 0 to 19 raises KV_X 'DVer' -19024.
TesmarMessage BuildPhaseMessage(int32_t phase);

// Path of the DVD formatter's preferences below the maker's preferences folder; nothing reads it.
extern const std::string kFormatterPreferencesPath;
} // namespace BuildStatusMessages
