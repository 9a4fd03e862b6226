// The services Sarnel gives the encoder framework: host texts and the kept preset bytes, memory
// through the host, and hints about the current job's output record.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace sarnel {

// Byte 52 of the record the settings suite's item 5 gives holds the host's text of Host slot 1.
inline constexpr int32_t kSettingsItemHostRecord = 5;
inline constexpr size_t kHostRecordTextOffset = 52;

// The framework's services callback. "Tonvel Host Service": slots 1 and 3 to 9; "Tonvel Memory
// Service": slots 0 to 2 (host memory); "Tonvel Hint Service": slots 1 to 5 and 7 to 10; "Tonvel
// Advance Hint Service": slot 0. Names are compared with their NUL; other slots and names are left
// alone. Every function reads the job current when it is called: without one the hints answer
// kVErrNoProject and slot 8 kVErrEncoderLibrary. Answers 0 (kVErrNullPointer for a null name or
// table).
Tondrel::VResult ProvideService(const char* name, uint32_t zero, void* table);

} // namespace sarnel
