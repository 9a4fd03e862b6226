// Brushes of the GDI stand-in: the brush table and each dc's selected brush.
#include "outside/gdi/Brushes.h"

#include "outside/gdi/DcTable.h"
#include "outside/gdi/Fail.h"
#include "outside/win32/LastError.h"

#include <mutex>
#include <unordered_map>

namespace gdi {
namespace {

constexpr uintptr_t kStockWhiteBrushId = 0x20000;

struct Brush {
    BrushDescription description;
};

// Brushes by id and the selected brush of dcs by their handle's id. Ids count up and are never
// reused; entries of deleted dcs are dropped when they are met.
struct BrushTable {
    std::mutex mutex;
    uintptr_t next = kStockWhiteBrushId + 1;
    std::unordered_map<uintptr_t, Brush> brushes;
    std::unordered_map<uintptr_t, uintptr_t> selected;

    BrushTable() {
        Brush white;
        white.description.colour = 0x00FFFFFF;
        brushes.emplace(kStockWhiteBrushId, white);
    }

    // Whether a live dc has the brush selected (forgetting dcs that are gone). Holds the lock.
    bool SelectedAnywhere(uintptr_t brush) {
        for (auto it = selected.begin(); it != selected.end();) {
            if (!detail::IsMemoryDc(reinterpret_cast<HDC>(it->first))) {
                it = selected.erase(it);
                continue;
            }
            if (it->second == brush) return true;
            ++it;
        }
        return false;
    }
};

BrushTable& Brushes() {
    static BrushTable table;
    return table;
}

HBRUSH Handle(uintptr_t id) {
    return reinterpret_cast<HBRUSH>(id);
}

} // namespace

HBRUSH CreateBrushIndirect(const LogBrush* brush) {
    if (!brush || (brush->style != kBsSolid && brush->style != kBsNull && brush->style != kBsPattern) ||
        (brush->style == kBsPattern && !brush->pattern))
        return Fail<HBRUSH>(win32::kErrorInvalidParameter, nullptr);
    Brush made;
    made.description.style = brush->style;
    made.description.colour = brush->colour & 0x00FFFFFFu;
    if (brush->style == kBsPattern) {
        BitmapDescription bitmap;
        if (GetObjectA(brush->pattern, sizeof bitmap, &bitmap) == 0)
            return Fail<HBRUSH>(win32::kErrorInvalidHandle, nullptr);
        const uint32_t wordRow = uint32_t((bitmap.width * bitmap.bitsPixel + 15) / 16 * 2);
        uint8_t rows[8 * 64] = {};
        if (wordRow <= 64) GetBitmapBits(brush->pattern, wordRow * 8, rows);
        for (int32_t y = 0; y < 8; ++y) made.description.rows[y] = rows[size_t(y) * wordRow];
    }
    if (CreationRefused()) return nullptr;
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = table.next++;
    table.brushes.emplace(id, made);
    return Handle(id);
}

HBRUSH CreateSolidBrush(uint32_t colour) {
    LogBrush brush;
    brush.colour = colour;
    return CreateBrushIndirect(&brush);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    LogBrush brush;
    brush.style = kBsPattern;
    brush.pattern = bitmap;
    return CreateBrushIndirect(&brush);
}

HBRUSH GetStockWhiteBrush() {
    return Handle(kStockWhiteBrushId);
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = reinterpret_cast<uintptr_t>(brush);
    if (!detail::IsMemoryDc(dc) || table.brushes.find(id) == table.brushes.end())
        return Fail<HBRUSH>(win32::kErrorInvalidHandle, nullptr);
    auto [slot, made] = table.selected.try_emplace(reinterpret_cast<uintptr_t>(dc), kStockWhiteBrushId);
    (void)made;
    const uintptr_t previous = slot->second;
    slot->second = id;
    return Handle(previous);
}

bool DeleteObject(HBRUSH brush) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = reinterpret_cast<uintptr_t>(brush);
    auto found = table.brushes.find(id);
    if (found == table.brushes.end()) return Fail(win32::kErrorInvalidHandle, false);
    if (id == kStockWhiteBrushId) return true;
    if (table.SelectedAnywhere(id)) return Fail(win32::kErrorInvalidParameter, false);
    table.brushes.erase(found);
    return true;
}

bool DescribeBrush(HBRUSH brush, BrushDescription* description) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.brushes.find(reinterpret_cast<uintptr_t>(brush));
    if (found == table.brushes.end() || !description) return Fail(win32::kErrorInvalidHandle, false);
    *description = found->second.description;
    return true;
}

HBRUSH SelectedBrush(HDC dc) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!detail::IsMemoryDc(dc)) return Fail<HBRUSH>(win32::kErrorInvalidHandle, nullptr);
    auto found = table.selected.find(reinterpret_cast<uintptr_t>(dc));
    return Handle(found == table.selected.end() ? kStockWhiteBrushId : found->second);
}

} // namespace gdi
