// Programming errors of the framework (a second DisableLocking, say): reported and counted, while the
// caller carries on with the object in a safe state.
#pragma once

#include <cstdint>

namespace Lumaret::Implementation {

// Sends the text to the debug log and counts the report. Never raises a breakpoint. Thread-safe.
void ReportInternalError(const char* what);
// The internal errors reported so far in this process.
uint32_t InternalErrorCount();

} // namespace Lumaret::Implementation
