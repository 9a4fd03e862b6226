// What the codec serves the encoder library: the resource callback through which the library asks
// for its memory and message functions, and the report of a failed library call to the framework's
// Error Manager Service.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace gildane {

// The library's resource callback: writes the name and a line feed to the debug output and answers
// the function of that name ("malloc", "free", "err_printf", "wrn_printf", "inf_printf",
// "prg_printf", compared exactly); any other name writes "NotInitialized: <name>" and a line feed
// there and answers null. Nothing reaches the host's standard output. Memory comes from the plug-in's Memory
// Service. The message functions format into a buffer of 1024 bytes, cutting longer messages, and discard the
// text.
void* EncoderResourceCallback(const char* name);

// The function types the callback hands out.
using LibraryAllocate = void* (*)(uint32_t size);
using LibraryFree = void (*)(void* block);
using LibraryMessage = void (*)(const char* format, ...);
// Answers the number of characters kept in the buffer (at most 1023).
using LibraryProgress = int (*)(void* unused, const char* format, ...);

// Reports the narrow message (ANSI code page) with status and severity 2 to the services' Error
// Manager when both are given; answers status.
Tondrel::VResult ReportLibraryError(Tondrel::VResult status, const char* message,
                                    Tondrel::IVServicesManager* services);

} // namespace gildane
