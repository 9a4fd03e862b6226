// Host memory over the heap, and indexed strings read from the 'STR#' resources of module tables.
#include "outside/host/Ivrane.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "outside/host/HostRecords.h"
#include "outside/win32/Resources.h"

namespace host {

namespace {

std::atomic<uint32_t> g_livePointers{0};
std::mutex g_resFileMutex;
std::vector<void*> g_resFiles; // number n is g_resFiles[n - 1]
int16_t g_currentResFile = 0;
constexpr uint16_t kStringListMapId = 1000;

// A list that the module declares in its 'STR#' 1000 instead of holding it: a 16-bit zero, a
// 16-bit count, then count pairs (list number, block), all little-endian; text n of list L is
// string-table entry block x 100 + n, in the ANSI code page. Nothing for an undeclared list or a
// declaration cut short.
void MappedIndString(uint8_t* text, void* module, int16_t listId, int16_t index) {
    const win32::HRSRC map = win32::FindResourceA(module, win32::MakeIntResourceA(kStringListMapId), "STR#");
    if (map == nullptr) return;
    const auto* at = static_cast<const uint8_t*>(win32::LoadResource(module, map));
    const uint32_t size = win32::SizeofResource(module, map);
    const auto u16 = [at](uint32_t offset) { return uint16_t(at[offset] | at[offset + 1] << 8); };
    if (size < 4 || u16(0) != 0) return;
    const uint32_t count = u16(2);
    for (uint32_t i = 0; i < count && 8 + 4 * i <= size; ++i) {
        if (u16(4 + 4 * i) != uint16_t(listId)) continue;
        char narrow[256];
        const int32_t length = win32::LoadStringA(module, uint32_t(u16(6 + 4 * i)) * 100 + uint32_t(index),
                                                  narrow, int32_t(sizeof narrow));
        text[0] = uint8_t(length);
        std::memcpy(text + 1, narrow, size_t(length));
        return;
    }
}

} // namespace

void* MqNewPtr(int32_t size) {
    if (size < 0) return nullptr;
    void* pointer = std::calloc(1, size == 0 ? 1 : size_t(size));
    if (pointer != nullptr) ++g_livePointers;
    return pointer;
}

void MqDisposePtr(void* pointer) {
    if (pointer == nullptr) return;
    --g_livePointers;
    std::free(pointer);
}

uint32_t LiveHostPointers() {
    return g_livePointers.load();
}

int16_t EnterResFile(void* module) {
    std::lock_guard lock(g_resFileMutex);
    for (size_t i = 0; i < g_resFiles.size(); ++i) {
        if (g_resFiles[i] == module) return int16_t(i + 1);
    }
    if (g_resFiles.size() >= 0x7FFF) return 0;
    g_resFiles.push_back(module);
    return int16_t(g_resFiles.size());
}

int16_t CurResFile() {
    std::lock_guard lock(g_resFileMutex);
    return g_currentResFile;
}

void UseResFile(int16_t file) {
    std::lock_guard lock(g_resFileMutex);
    if (file >= 0 && size_t(file) <= g_resFiles.size()) g_currentResFile = file;
}

void GetIndString(uint8_t* text, int16_t listId, int16_t index) {
    if (text == nullptr) return;
    text[0] = 0;
    void* module = nullptr;
    {
        std::lock_guard lock(g_resFileMutex);
        if (g_currentResFile == 0) return;
        module = g_resFiles[size_t(g_currentResFile - 1)];
    }
    if (index < 1 || listId < 0) return;
    const win32::HRSRC list = win32::FindResourceA(module, win32::MakeIntResourceA(uint16_t(listId)), "STR#");
    if (list == nullptr) {
        MappedIndString(text, module, listId, index);
        return;
    }
    const auto* at = static_cast<const uint8_t*>(win32::LoadResource(module, list));
    const uint8_t* end = at + win32::SizeofResource(module, list);
    // A big-endian count, then texts of a length byte each.
    if (end - at < 2) return;
    const int count = at[0] << 8 | at[1];
    at += 2;
    if (index > count) return;
    for (int i = 1; i <= index; ++i) {
        if (at >= end || end - at - 1 < at[0]) return;
        if (i == index) {
            std::memcpy(text, at, size_t(at[0]) + 1);
            return;
        }
        at += size_t(at[0]) + 1;
    }
}

} // namespace host
