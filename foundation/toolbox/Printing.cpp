// The Printing Manager's printer dc and default print record, and the debugger calls.
#include "foundation/toolbox/Printing.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Palettes.h"
#include "outside/gdi/Printers.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Profile.h"

#include <cstring>
#include <string>

namespace {

gdi::HDC g_printer = nullptr;

// One device length in points of 1/72 inch at dpi dots per inch, rounded half up.
int16_t PointsOf(int32_t length, int32_t dpi) {
    return int16_t((int64_t{length} * 72 + dpi / 2) / dpi);
}

// A printable length in millimetres as 1/120 inch, truncated.
int16_t TwelfthsOf(int32_t millimetres) {
    return int16_t(millimetres * 120 * 0.03937007874015748);
}

void FillDefaults(TPrint& record) {
    record.iPrVersion = 1;
    record.prInfo.iVRes = 72;
    record.prInfo.iHRes = 72;
    record.prInfo.rPage = Rect{0, 0, 720, 576};
    record.rPaper = Rect{0, 0, 792, 612};
    record.prStl.wDev = 0x100;
    record.prStl.iPageV = 1200;
    record.prStl.iPageH = 960;
}

// The reply of an escape answering a point, or the fallback when the printer answers less than 1.
void EscapePoint(int32_t escape, int32_t& x, int32_t& y) {
    int32_t point[2] = {};
    if (gdi::Escape(g_printer, escape, 0, nullptr, point) >= 1) {
        x = point[0];
        y = point[1];
    }
}

} // namespace

ELVAST_C void PrOpen() {
    if (g_printer != nullptr) return;
    char entry[256];
    win32::GetProfileStringA("windows", "device", "", entry, sizeof entry);
    // "printer name,driver,port": the port is everything after the second comma.
    const std::string text = entry;
    const size_t first = text.find(',');
    const size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos) return;
    const std::string name = text.substr(0, first);
    const std::string driver = text.substr(first + 1, second - first - 1);
    const std::string port = text.substr(second + 1);
    g_printer = gdi::CreateDCA(driver.c_str(), name.c_str(), port.c_str(), nullptr);
}

ELVAST_C void PrClose() {
    if (g_printer == nullptr) return;
    gdi::DeleteDC(g_printer);
    g_printer = nullptr;
}

ELVAST_C void PrintDefault(THPrint handle) {
    if (handle == nullptr || *handle == nullptr) return;
    TPrint& record = **handle;
    const int32_t dpiX = g_printer != nullptr ? gdi::GetDeviceCaps(g_printer, gdi::kLogPixelsX) : 0;
    const int32_t dpiY = g_printer != nullptr ? gdi::GetDeviceCaps(g_printer, gdi::kLogPixelsY) : 0;
    // A printer answering no resolution would divide by zero below: its record keeps the defaults.
    if (g_printer == nullptr || dpiX < 1 || dpiY < 1) {
        FillDefaults(record);
        return;
    }
    record.iPrVersion = int16_t(gdi::GetDeviceCaps(g_printer, gdi::kDriverVersion));
    record.prInfo.iVRes = 72;
    record.prInfo.iHRes = 72;
    record.prStl.wDev = 0x300;
    const int32_t width = gdi::GetDeviceCaps(g_printer, gdi::kHorzRes);
    const int32_t height = gdi::GetDeviceCaps(g_printer, gdi::kVertRes);
    int32_t physicalWidth = width, physicalHeight = height;
    EscapePoint(gdi::kGetPhysPageSize, physicalWidth, physicalHeight);
    int32_t offsetX = 0, offsetY = 0;
    EscapePoint(gdi::kGetPrintingOffset, offsetX, offsetY);
    record.prInfo.rPage = Rect{0, 0, PointsOf(height, dpiY), PointsOf(width, dpiX)};
    const int16_t paperLeft = int16_t(-PointsOf(offsetX, dpiX));
    const int16_t paperTop = int16_t(-PointsOf(offsetY, dpiY));
    record.rPaper = Rect{paperTop, paperLeft, int16_t(paperTop + PointsOf(physicalHeight, dpiY)),
                         int16_t(paperLeft + PointsOf(physicalWidth, dpiX))};
    record.prStl.iPageV = TwelfthsOf(gdi::GetDeviceCaps(g_printer, gdi::kVertSize));
    record.prStl.iPageH = TwelfthsOf(gdi::GetDeviceCaps(g_printer, gdi::kHorzSize));
}

ELVAST_C void DebugStr(const uint8_t* text) {
    char line[257];
    const size_t length = text != nullptr ? text[0] : 0;
    if (length > 0) std::memcpy(line, text + 1, length);
    line[length] = '\n';
    line[length + 1] = 0;
    win32::OutputDebugStringA(line);
}

ELVAST_C void Debugger() {
    if (win32::IsDebuggerPresent()) win32::DebugBreak();
}
