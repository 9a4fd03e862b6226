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
    if (list == nullptr) return;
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
