// The cursor cache of 70 entries and the conversion of 'CURS' resources into Win32 cursor planes.
#include "foundation/toolbox/Cursors.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32-ui/Cursors.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"

#include <algorithm>
#include <cstring>
#include <string>

// Turns a cursor ID into a handle whose data is a Win32 cursor and keeps that handle in a table of
// 70, so a second request for the ID gets the same handle. MacGetCursor searches the table first,
// then takes a system cursor, the animated cursor, a converted 'CURS' resource or a Win32 cursor
// resource, and stores what it made. MacSetCursor needs just the first bytes of that data.
// ForgetCursor has to run when a cached handle passes to another owner, or the table would hand it
// out again; ShutdownCursors empties the table.
int32_t gAnimCursor = 1;
Point gCursorPos = {0, 0};

namespace {

constexpr int kCacheEntries = 70;
constexpr int16_t kAnimatedCursor = 1029;
constexpr uint16_t kAnimatedResource = 1030;
constexpr OSType kCursorType = 0x43555253; // 'CURS'
constexpr size_t kCursBytes = 68;          // image and mask of 16 rows, hot spot v and h
constexpr size_t kLongestFolder = 199;
constexpr size_t kPlaneBytes = 128; // 32 rows of 4 bytes

struct CacheEntry {
    // The cursor ID plus one, as 16 bits. An entry is free when its handle is null, whatever the
    // key.
    uint16_t key = 0;
    Handle handle = nullptr;
};

CacheEntry g_cache[kCacheEntries];
std::string g_animatedFolder;
// Both planes are kept between conversions once made, and serve only a system cursor size of 32 by
// 32.
Ptr g_andPlane = nullptr;
Ptr g_xorPlane = nullptr;

win32::HCursor CursorOf(Handle handle) {
    win32::HCursor cursor = nullptr;
    std::memcpy(&cursor, *handle, sizeof cursor);
    return cursor;
}

// Column 0 is the top bit of a row's first byte: column 10 lies in byte 1 and is shifted right by
// 5.
bool Bit(const uint8_t* plane, size_t rowBytes, int row, int column) {
    return (plane[size_t(row) * rowBytes + size_t(column / 8)] >> (7 - column % 8)) & 1;
}

void SetBit(uint8_t* plane, size_t rowBytes, int row, int column, bool on) {
    uint8_t& byte = plane[size_t(row) * rowBytes + size_t(column / 8)];
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (column % 8));
    byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

// Converts the resource's data in place and makes the Win32 cursor; null when the planes cannot be
// had or the cursor cannot be made.
win32::HCursor ConvertCurs(Handle resource) {
    auto* data = reinterpret_cast<uint8_t*>(*resource);
    const int32_t width = win32::GetSystemMetrics(win32::kSmCxCursor);
    const int32_t height = win32::GetSystemMetrics(win32::kSmCyCursor);
    uint8_t* andPlane = data;
    uint8_t* xorPlane = data + 32;
    size_t rowBytes = 2;
    // The 16 by 16 picture goes into the top left corner of a 32 by 32 cursor. The AND plane
    // starts as all ones and the XOR plane as zeros, so the pixels outside leave the screen as it
    // is; each conversion rewrites the corner alone.
    if (width == 32 && height == 32) {
        if (g_andPlane == nullptr) {
            g_andPlane = NewPtr(kPlaneBytes);
            if (g_andPlane != nullptr) std::memset(g_andPlane, 0xFF, kPlaneBytes);
        }
        if (g_xorPlane == nullptr) {
            g_xorPlane = NewPtrClear(kPlaneBytes);
        }
        if (g_andPlane == nullptr || g_xorPlane == nullptr) return nullptr;
        andPlane = reinterpret_cast<uint8_t*>(g_andPlane);
        xorPlane = reinterpret_cast<uint8_t*>(g_xorPlane);
        rowBytes = 4;
    }
    // Exchanges the two bytes of each 16-bit row so that the left eight pixels come first: a row
    // stored as 00 80 becomes 80 00, and Bit finds column 0 set.
    for (size_t at = 0; at < 64; at += 2) std::swap(data[at], data[at + 1]);
    const uint8_t* image = data;
    const uint8_t* mask = data + 32;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) {
            // Both source bits are read before either plane bit is written: in the 16 x 16 case the
            // planes are the source rows themselves.
            const bool d = Bit(image, 2, row, column);
            const bool m = Bit(mask, 2, row, column);
            // Mask and image both set give AND 0 and XOR 0, black; the mask alone gives 0 and 1,
            // white. Both clear give 1 and 0, which keeps the screen, and the image alone gives 1
            // and 1, which inverts it.
            SetBit(andPlane, rowBytes, row, column, !m);
            SetBit(xorPlane, rowBytes, row, column, d != m);
        }
    // The hot spot is stored v first with the low byte leading, while CreateCursor takes the
    // horizontal place first.
    const int16_t v = static_cast<int16_t>(data[64] | data[65] << 8);
    const int16_t h = static_cast<int16_t>(data[66] | data[67] << 8);
    return win32::CreateCursor(hExeInst, h, v, width, height, andPlane, xorPlane);
}

win32::HCursor AnimatedCursor() {
    char module[260] = {};
    const uint32_t length = win32::GetModuleFileNameA(hExeInst, module, sizeof module);
    std::string path(module, std::min<size_t>(length, sizeof module));
    const size_t slash = path.rfind('\\');
    // The backslash is kept because the folder name is appended directly. A module name without
    // one leaves a relative path.
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (g_animatedFolder.empty()) g_animatedFolder = "Required";
    path += g_animatedFolder + "\\render.ANI";
    win32::HCursor cursor = win32::LoadCursorFromFileA(path.c_str());
    if (cursor != nullptr) return cursor;
    const win32::HRSRC resource =
        win32::FindResourceA(hResInst, win32::MakeIntResourceA(kAnimatedResource), "ANICURSOR");
    if (resource == nullptr) return nullptr;
    const auto* bytes =
        static_cast<const uint8_t*>(win32::LockResource(win32::LoadResource(hResInst, resource)));
    return win32::CreateIconFromResourceEx(bytes, win32::SizeofResource(hResInst, resource), false, 0x30000,
                                           0, 0, win32::kLrDefaultColor);
}

} // namespace

Handle MacGetCursor(int16_t cursorID) {
    // The key doubles as the resource ID below, so cursor 200 is looked up as resource 201. ID -1
    // gives key 0, which free entries hold too; the handle test in the loop turns that match into
    // a miss.
    const uint16_t key = static_cast<uint16_t>(cursorID + 1);
    for (const CacheEntry& entry : g_cache)
        if (entry.key == key) {
            if (entry.handle != nullptr) return entry.handle;
            break;
        }
    win32::HCursor cursor = nullptr;
    if (cursorID >= 1 && cursorID <= 4) {
        const uintptr_t system = cursorID == 1   ? win32::kIdcIBeam
                                 : cursorID == 4 ? win32::kIdcWait
                                                 : win32::kIdcCross;
        cursor = win32::LoadCursorA(nullptr, system);
        if (cursor == nullptr) return nullptr;
    } else if (cursorID == kAnimatedCursor) {
        // With gAnimCursor at 0, or no animation to load, cursor resource 1030 is used instead.
        if (gAnimCursor != 0) cursor = AnimatedCursor();
        if (cursor == nullptr) cursor = win32::LoadCursorA(hResInst, key);
    } else {
        Handle resource = GetResource(kCursorType, static_cast<int16_t>(key));
        if (resource != nullptr && *resource != nullptr) {
            // Data too short for its 16 rows and hot spot is never read past: no cursor.
            if (static_cast<size_t>(GetHandleSize(resource)) < kCursBytes) return nullptr;
            cursor = ConvertCurs(resource);
            if (cursor == nullptr) return resource;
        } else {
            cursor = win32::LoadCursorA(hResInst, key);
        }
    }
    if (cursor == nullptr) return nullptr;
    Handle handle = NewHandle(sizeof cursor);
    if (handle == nullptr) return nullptr;
    std::memcpy(*handle, &cursor, sizeof cursor);
    // Takes the first free slot, which may be a gap left by ForgetCursor.
    for (CacheEntry& entry : g_cache)
        if (entry.handle == nullptr) {
            entry = CacheEntry{key, handle};
            return handle;
        }
    // With all 70 slots in use, the cursor in slot 0 is destroyed, the others move down one and
    // the new entry takes slot 69.
    win32::DestroyCursor(CursorOf(g_cache[0].handle));
    std::move(g_cache + 1, g_cache + kCacheEntries, g_cache);
    g_cache[kCacheEntries - 1] = CacheEntry{key, handle};
    return handle;
}

Handle GetCCursor(int16_t cursorID) {
    return MacGetCursor(cursorID);
}

void MacSetCursor(const void* cursor) {
    if (cursor == nullptr) return;
    win32::HCursor wanted = nullptr;
    std::memcpy(&wanted, cursor, sizeof wanted);
    if (wanted != nullptr && wanted != win32::GetCursor()) win32::SetCursor(wanted);
}

void InitCursor() {
    MacSetCursor(qd.arrow);
}

void HideCursor() {
    // Win32 counts these calls, so each hide needs its own _ShowCursor before the cursor appears
    // again.
    win32::ShowCursor(false);
}

void _ShowCursor() {
    win32::ShowCursor(true);
}

void EMUL_SetAnimatedCursorDirectory(const char* folder) {
    // A handle already cached for ID 1029 stays in use, so the folder counts only for a later
    // load.
    g_animatedFolder = folder != nullptr ? std::string(folder).substr(0, kLongestFolder) : std::string();
}

void elvast::toolbox::ForgetCursor(Handle cursor) {
    for (CacheEntry& entry : g_cache)
        if (entry.handle == cursor) entry = CacheEntry{};
}

void elvast::toolbox::ShutdownCursors() {
    for (CacheEntry& entry : g_cache) {
        if (entry.handle != nullptr) {
            // The cursor is read out of the handle's data, so it is destroyed before the handle is
            // disposed.
            win32::DestroyCursor(CursorOf(entry.handle));
            DisposeHandle(entry.handle);
        }
        entry = CacheEntry{};
    }
}
