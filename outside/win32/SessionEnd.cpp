// The recorded session-end and sound requests, under one lock.
#include "outside/win32/SessionEnd.h"

#include <cstring>
#include <mutex>

namespace win32 {
namespace {

std::mutex gMutex;
std::vector<uint32_t> gExits;
std::vector<PlaySoundCall> gSounds;

uint32_t Le32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

bool ExitWindowsEx(uint32_t flags, uint32_t) {
    std::lock_guard lock(gMutex);
    gExits.push_back(flags);
    return true;
}

std::vector<uint32_t> ExitWindowsCalls() {
    std::lock_guard lock(gMutex);
    return gExits;
}

bool PlaySoundA(const void* sound, void*, uint32_t flags) {
    if (sound == nullptr) return false;
    PlaySoundCall call;
    call.flags = flags;
    if ((flags & kSndMemory) != 0) {
        const auto* bytes = static_cast<const uint8_t*>(sound);
        if (std::memcmp(bytes, "RIFF", 4) == 0) {
            const uint64_t length = 8 + uint64_t(Le32(bytes + 4));
            call.image.assign(bytes, bytes + length);
        }
    } else {
        call.fileName = static_cast<const char*>(sound);
    }
    std::lock_guard lock(gMutex);
    gSounds.push_back(std::move(call));
    return true;
}

std::vector<PlaySoundCall> PlaySoundCalls() {
    std::lock_guard lock(gMutex);
    return gSounds;
}

void ResetSessionEndForTesting() {
    std::lock_guard lock(gMutex);
    gExits.clear();
    gSounds.clear();
}

} // namespace win32
