// Start and stop of the 2-D graphics stand-in: a counted session token per start.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>

namespace gdiplus {

// What a caller asks of a start. Only version 1 exists; the other fields are accepted and have no
// effect here (there is no background thread and no outside codec).
struct GdiplusStartupInput {
    uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    bool SuppressBackgroundThread = false;
    bool SuppressExternalCodecs = false;
};

// Starts a session: *token receives a new non-zero token. InvalidParameter for a null token or
// input, or a version other than 1. The output record is not used here and may be null. Drawing
// does not depend on a session in this stand-in; the count lets callers check their pairing.
Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output);
// Ends the session of the token; an unknown or already ended token does nothing.
void GdiplusShutdown(uintptr_t token);
// Sessions started and not yet ended, over the whole process.
int32_t GdiplusSessionCount();

// Enters the library into the kernel stand-in's module table as "gdiplus.dll" (exports GdiplusStartup
// and GdiplusShutdown), so that callers that look for it by name find it; LeaveGdiplusModule takes it out.
// No module is entered until a host (or a test) enters it.
bool EnterGdiplusModule();
void LeaveGdiplusModule();

} // namespace gdiplus
