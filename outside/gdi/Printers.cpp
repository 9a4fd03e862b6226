// Printers of the GDI stand-in: the installed printers and the printer dcs open on them, under one lock.
#include "outside/gdi/Printers.h"

#include "outside/win32/AsciiCase.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gdi {
namespace {

// Holds the printers registered for tests and a map from open printer dcs to the printer each was
// created on. CreatePrinterDc finds a printer by driver and device name and binds a new memory dc
// to it; Escape and PrinterCaps then answer from that printer's stored tables. Printers are shared
// and immutable, so an open dc keeps its definition after the list is cleared or the printer
// replaced.
struct PrinterTable {
    std::mutex mutex;
    std::vector<std::shared_ptr<const PrinterForTesting>> printers;
    std::unordered_map<HDC, std::shared_ptr<const PrinterForTesting>> dcs;
};

PrinterTable& Printers() {
    static PrinterTable table;
    return table;
}

bool SameName(const std::string& name, const char* text) {
    return text != nullptr && win32::detail::EqualAsciiNoCase(name, text);
}

// Hands out a shared reference, so callers can read the printer after the lock is released.
std::shared_ptr<const PrinterForTesting> PrinterOf(HDC dc) {
    PrinterTable& table = Printers();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.dcs.find(dc);
    return found == table.dcs.end() ? nullptr : found->second;
}

} // namespace

void AddPrinterForTesting(const PrinterForTesting& printer) {
    PrinterTable& table = Printers();
    std::lock_guard<std::mutex> lock(table.mutex);
    // A printer with the same driver and device is replaced, so a name pair matches at most one
    // entry.
    std::erase_if(table.printers, [&](const auto& known) {
        return win32::detail::EqualAsciiNoCase(known->driver, printer.driver) &&
               win32::detail::EqualAsciiNoCase(known->device, printer.device);
    });
    table.printers.push_back(std::make_shared<const PrinterForTesting>(printer));
}

void RemovePrintersForTesting() {
    PrinterTable& table = Printers();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.printers.clear();
}

int32_t Escape(HDC dc, int32_t escape, int32_t, const void*, void* output) {
    const std::shared_ptr<const PrinterForTesting> printer = PrinterOf(dc);
    if (!printer) return 0;
    auto reply = printer->escapes.find(escape);
    if (reply == printer->escapes.end()) return 0;
    // The output is written only for a result of at least 1 and must then have room for two
    // int32_t, x first.
    if (reply->second.result >= 1 && output != nullptr) {
        const int32_t point[2] = {reply->second.x, reply->second.y};
        std::memcpy(output, point, sizeof point);
    }
    return reply->second.result;
}

HDC detail::CreatePrinterDc(const char* driver, const char* device) {
    std::shared_ptr<const PrinterForTesting> printer;
    {
        // The lock covers only the search and is released before the dc is created, then taken
        // again to record it.
        PrinterTable& table = Printers();
        std::lock_guard<std::mutex> lock(table.mutex);
        for (const auto& known : table.printers)
            if (SameName(known->driver, driver) && SameName(known->device, device)) printer = known;
    }
    if (!printer) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    PrinterTable& table = Printers();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.dcs[dc] = std::move(printer);
    return dc;
}

bool detail::PrinterCaps(HDC dc, int32_t index, int32_t& value) {
    const std::shared_ptr<const PrinterForTesting> printer = PrinterOf(dc);
    if (!printer) return false;
    auto found = printer->caps.find(index);
    // An index the printer does not list gives 0 and still succeeds; false means only that the dc
    // is not a printer dc.
    value = found == printer->caps.end() ? 0 : found->second;
    return true;
}

void detail::ForgetPrinterDc(HDC dc) {
    PrinterTable& table = Printers();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Erasing a dc that is not in the map does nothing, so this may be called for an ordinary dc.
    table.dcs.erase(dc);
}

} // namespace gdi
