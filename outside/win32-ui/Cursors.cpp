// Headless cursors: planes kept in memory, module cursor resources and animated cursor files parsed
// with every size checked against the data.
#include "outside/win32-ui/Cursors.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace win32 {
namespace {

// Builds cursor images in memory and hands out their addresses as handles. Images made from planes
// or animated data pass through Keep into one table and stay there until DestroyCursor deletes
// them. Module cursors are parsed on first request into a second table, which owns them and which
// DestroyCursor leaves alone. One mutex guards both tables, and a handle passed in is looked up
// there before its image is read. The display counter stands apart as an atomic.
struct CursorTables {
    std::mutex lock;
    std::set<const CursorImage*> made; // owned: CreateCursor and friends
    std::map<std::pair<HInstance, uintptr_t>, std::unique_ptr<CursorImage>> module; // kept for the process
};

CursorTables& Cursors() {
    static CursorTables tables;
    return tables;
}

std::atomic<int32_t> g_displayCount{0};

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Ownership moves from the unique_ptr to the raw pointer in the made table, so from here on only
// DestroyCursor frees the image.
HCursor Keep(std::unique_ptr<CursorImage> image) {
    CursorTables& t = Cursors();
    std::lock_guard<std::mutex> guard(t.lock);
    const CursorImage* kept = image.release();
    t.made.insert(kept);
    return kept;
}

// Parses the animated cursor form; the frames and size of its header, or nothing.
std::unique_ptr<CursorImage> ParseAnimated(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "ACON", 4) != 0)
        return nullptr;
    // The RIFF size field leaves out the 8 bytes of id and size before it, so a field of 100 means
    // the data ends at 108. Bytes beyond that end are ignored.
    const size_t riffEnd = size_t(Le32(bytes + 4)) + 8;
    if (riffEnd > size) return nullptr;
    bool header = false;
    uint32_t frames = 0;
    uint32_t icons = 0;
    int32_t width = 0, height = 0;
    size_t at = 12;
    while (at + 8 <= riffEnd) {
        const uint8_t* chunk = bytes + at;
        const size_t length = Le32(chunk + 4);
        // The loop condition has shown that 8 header bytes fit, so this subtraction cannot wrap
        // below zero.
        if (length > riffEnd - at - 8) return nullptr;
        if (std::memcmp(chunk, "anih", 4) == 0) {
            if (length < 36 || Le32(chunk + 8) != 36) return nullptr;
            header = true;
            frames = Le32(chunk + 12);
            width = static_cast<int32_t>(Le32(chunk + 20));
            height = static_cast<int32_t>(Le32(chunk + 24));
        } else if (std::memcmp(chunk, "LIST", 4) == 0 && length >= 4 &&
                   std::memcmp(chunk + 8, "fram", 4) == 0) {
            // The list's contents start after its id, size and 4-byte type, hence 12 bytes in.
            size_t inner = at + 12;
            const size_t listEnd = at + 8 + length;
            while (inner + 8 <= listEnd) {
                const size_t iconLength = Le32(bytes + inner + 4);
                if (iconLength > listEnd - inner - 8) return nullptr;
                if (std::memcmp(bytes + inner, "icon", 4) == 0) ++icons;
                // Odd data is followed by one pad byte that its length leaves out: a length of 5
                // advances 8 + 5 + 1 = 14.
                inner += 8 + iconLength + (iconLength & 1);
            }
        }
        at += 8 + length + (length & 1);
    }
    // Checked after the walk, so header and frame list may come in either order. More icons than
    // declared frames are accepted, fewer are not.
    if (!header || frames == 0 || icons < frames) return nullptr;
    auto image = std::make_unique<CursorImage>();
    image->width = width > 0 ? width : 32;
    image->height = height > 0 ? height : 32;
    image->frames = frames;
    return image;
}

} // namespace

HCursor CreateCursor(HInstance, int32_t xHotSpot, int32_t yHotSpot, int32_t width, int32_t height,
                     const void* andPlane, const void* xorPlane) {
    if (width <= 0 || height <= 0 || andPlane == nullptr || xorPlane == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // Rows round up to whole 16-bit words: a width of 17 takes 2 words, so 4 bytes a row. Each
    // caller's plane must hold this many bytes, since all are copied.
    const size_t bytes = size_t((width + 15) / 16) * 2 * size_t(height);
    auto image = std::make_unique<CursorImage>();
    image->xHotSpot = xHotSpot;
    image->yHotSpot = yHotSpot;
    image->width = width;
    image->height = height;
    const auto* andBytes = static_cast<const uint8_t*>(andPlane);
    const auto* xorBytes = static_cast<const uint8_t*>(xorPlane);
    image->andPlane.assign(andBytes, andBytes + bytes);
    image->xorPlane.assign(xorBytes, xorBytes + bytes);
    return Keep(std::move(image));
}

bool DestroyCursor(HCursor cursor) {
    CursorTables& t = Cursors();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto* image = static_cast<const CursorImage*>(cursor);
    // The handle is matched by address alone, so an unknown or already destroyed one is refused
    // without being read. Erasing under the lock lets only one of two concurrent calls reach the
    // delete.
    if (t.made.erase(image) == 0) return false;
    delete image;
    return true;
}

HCursor LoadCursorFromFileA(const char* path) {
    const Handle file = CreateFileA(path, kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
    if (file == kInvalidHandleValue) return nullptr;
    const uint32_t size = GetFileSize(file, nullptr);
    std::vector<uint8_t> bytes(size);
    uint32_t read = 0;
    // An empty file skips the read and is then refused by the parser, which needs at least 12
    // bytes.
    const bool ok = size == 0 || ReadFile(file, bytes.data(), size, &read, nullptr);
    CloseHandle(file);
    // A short read counts as bad data, so a partly filled buffer is not parsed.
    auto image = ok && read == size ? ParseAnimated(bytes.data(), bytes.size()) : nullptr;
    if (image == nullptr) {
        SetLastError(kErrorInvalidData);
        return nullptr;
    }
    return Keep(std::move(image));
}

HCursor CreateIconFromResourceEx(const uint8_t* bytes, uint32_t size, bool, uint32_t version, int32_t,
                                 int32_t, uint32_t) {
    // The requested size and flags play no part; the image takes its size from the animated
    // header.
    auto image = version == 0x30000 ? ParseAnimated(bytes, size) : nullptr;
    if (image == nullptr) {
        SetLastError(kErrorInvalidData);
        return nullptr;
    }
    return Keep(std::move(image));
}

HCursor LoadModuleCursor(HInstance instance, uintptr_t name) {
    CursorTables& t = Cursors();
    {
        // The lock covers only the lookup and is free again while the resource is read and parsed.
        std::lock_guard<std::mutex> guard(t.lock);
        const auto found = t.module.find({instance, name});
        if (found != t.module.end()) return found->second.get();
    }
    const HRSRC resource = FindResourceA(instance, reinterpret_cast<const char*>(name), MakeIntResourceA(1));
    // Failures are not stored, so a later call for the same name searches again.
    if (resource == nullptr) return nullptr;
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
    const size_t size = SizeofResource(instance, resource);
    constexpr size_t kHeader = 4 + 40 + 8; // hot spot, DIB header, two colours
    // The DIB header starts after the 4-byte hot spot. Its first field must be its own size, 40,
    // and the field 14 bytes in must give 1 bit per pixel.
    if (data == nullptr || size < kHeader || Le32(data + 4) != 40 || Le16(data + 4 + 14) != 1) return nullptr;
    const int32_t width = static_cast<int32_t>(Le32(data + 8));
    // The DIB height counts both planes, so 64 stands for a cursor 32 pixels high.
    const int32_t height = static_cast<int32_t>(Le32(data + 12)) / 2;
    // These bounds also keep the size sums below small and the row counts positive.
    if (width <= 0 || width > 256 || height <= 0 || height > 256) return nullptr;
    const size_t dibRow = size_t((width + 31) / 32) * 4;
    if (size < kHeader + 2 * dibRow * size_t(height)) return nullptr;
    auto image = std::make_unique<CursorImage>();
    image->xHotSpot = Le16(data);
    image->yHotSpot = Le16(data + 2);
    image->width = width;
    image->height = height;
    // DIB rows are padded to 4 bytes but stored rows to 2: at a width of 16 the source advances 4
    // bytes a row and only 2 are copied.
    const size_t row = size_t((width + 15) / 16) * 2;
    image->andPlane.assign(row * size_t(height), 0);
    image->xorPlane.assign(row * size_t(height), 0);
    const uint8_t* xorRows = data + kHeader;
    const uint8_t* andRows = xorRows + dibRow * size_t(height);
    for (int32_t y = 0; y < height; ++y) {
        // Flips the image: with height 32 and 4-byte rows, y = 0 reads from offset 124, the last
        // row stored.
        const size_t from = size_t(height - 1 - y) * dibRow; // bottom row first
        std::memcpy(&image->xorPlane[size_t(y) * row], xorRows + from, row);
        std::memcpy(&image->andPlane[size_t(y) * row], andRows + from, row);
    }
    std::lock_guard<std::mutex> guard(t.lock);
    std::unique_ptr<CursorImage>& kept = t.module[{instance, name}];
    // Another thread may have stored the same cursor in the meantime. The first one stays and this
    // copy is dropped, so handles already given out remain valid.
    if (kept == nullptr) kept = std::move(image);
    return kept.get();
}

bool CursorImageForTesting(HCursor cursor, CursorImage* image) {
    CursorTables& t = Cursors();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto* found = static_cast<const CursorImage*>(cursor);
    bool known = t.made.count(found) != 0;
    // Module cursors are keyed by instance and name, so finding one by address means walking the
    // whole table.
    for (const auto& entry : t.module) known = known || entry.second.get() == found;
    if (!known || image == nullptr) return false;
    *image = *found;
    return true;
}

size_t LiveCursorsForTesting() {
    CursorTables& t = Cursors();
    std::lock_guard<std::mutex> guard(t.lock);
    // Module cursors are not counted, as callers do not own them.
    return t.made.size();
}

int32_t ShowCursor(bool show) {
    // The prefix operators on the atomic answer this call's own new count, even when threads
    // change it at once.
    return show ? ++g_displayCount : --g_displayCount;
}

} // namespace win32
