// Printers of the GDI stand-in: printer dcs of CreateDCA for the printers tests describe, their device
// capabilities and the escapes they answer. No page is ever printed.
#pragma once

#include "outside/gdi/Gdi.h"

#include <cstdint>
#include <map>
#include <string>

namespace gdi {

// Device-capability index a printer answers beyond the screen's (GetDeviceCaps; the sizes and
// resolutions of Gdi.h are a printer's printable area there).
inline constexpr int32_t kDriverVersion = 0;

// Escapes of Escape.
inline constexpr int32_t kGetPrintingOffset = 13; // output: a Point, device pixels
inline constexpr int32_t kGetPhysPageSize = 12;   // output: a Point, device pixels

// What a printer answers: the escape's result, and the point (two 32-bit values, x then y) written to
// the output when the result is 1 or more.
struct EscapeReply {
    int32_t result = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// A printer: CreateDCA(driver, device, ...) with these names (ASCII letter case ignored) opens a dc on it,
// which GetDeviceCaps answers from `caps` (indices absent there answer 0) and Escape from `escapes`
// (absent escapes answer 0, not supported). The dc is a memory dc with the stock bitmap; delete it with
// DeleteDC.
struct PrinterForTesting {
    std::string driver;
    std::string device;
    std::map<int32_t, int32_t> caps;
    std::map<int32_t, EscapeReply> escapes;
};

// Installs the printer (replacing one of the same driver and device names); process-wide, for tests.
// RemovePrintersForTesting forgets them all (dcs already open keep answering).
void AddPrinterForTesting(const PrinterForTesting& printer);
void RemovePrintersForTesting();

// The escape of a printer dc: its reply's result, the point written to output (when not null) for a
// result of 1 or more. 0 for another dc or an escape the printer does not answer; the input is not read.
int32_t Escape(HDC dc, int32_t escape, int32_t inputSize, const void* input, void* output);

namespace detail {

// A dc on the installed printer of these names, or null (no last error set) when there is none.
HDC CreatePrinterDc(const char* driver, const char* device);
// The printer's capability for a printer dc (true), false for another dc.
bool PrinterCaps(HDC dc, int32_t index, int32_t& value);
// Forgets a dc being deleted.
void ForgetPrinterDc(HDC dc);

} // namespace detail

} // namespace gdi
