// Platform error numbers as Toolbox error codes: one table row per platform error.
#include "foundation/toolbox/Errors.h"

#include "outside/win32/LastError.h"

namespace {

struct ErrorRow {
    uint16_t platform;
    OSErr toolbox;
};

constexpr ErrorRow kErrorRows[] = {
    {0, -32000},  // no error: the caller asked about a failure that left no number
    {2, -43},     // file not found
    {3, -43},     // path not found
    {8, -108},    // not enough memory
    {14, -108},   // out of memory
    {19, -44},    // write protected
    {32, -47},    // sharing violation
    {33, -54},    // lock violation
    {38, -39},    // end of file
    {39, -34},    // disk full on a handle
    {112, -34},   // disk full
    {52, -48},    // duplicate name
    {80, -48},    // file exists
    {183, -48},   // already exists
    {1001, -149}, // stack overflow
    {1117, -36},  // device input/output error
};

} // namespace

ELVAST_C OSErr EMUL_ConvertError(uint32_t platformError) {
    const auto low = static_cast<uint16_t>(platformError & 0xFFFFu);
    for (const ErrorRow& row : kErrorRows)
        if (row.platform == low) return row.toolbox;
    return static_cast<OSErr>(platformError);
}

ELVAST_C OSErr EMUL_GetLastError() {
    return EMUL_ConvertError(win32::GetLastError());
}
