// Ending the session and playing sounds, as recorders: ExitWindowsEx logs nobody off and shuts
// nothing down, PlaySound plays nothing; tests read what was asked, with the sound bytes given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

inline constexpr uint32_t kEwxLogoff = 0x00000000;
inline constexpr uint32_t kEwxShutdown = 0x00000001;
inline constexpr uint32_t kEwxForce = 0x00000004;
// Records the request; true.
bool ExitWindowsEx(uint32_t flags, uint32_t reason);
std::vector<uint32_t> ExitWindowsCalls();

inline constexpr uint32_t kSndAsync = 0x0001;
inline constexpr uint32_t kSndNoDefault = 0x0002;
inline constexpr uint32_t kSndMemory = 0x0004;
inline constexpr uint32_t kSndNoWait = 0x2000;
inline constexpr uint32_t kSndFilename = 0x00020000;
// Records the request: with kSndMemory the sound is the RIFF image at sound (its length from the
// RIFF header: 8 + the size field, at least 8 bytes are read; an image that does not start with
// "RIFF" is recorded empty), with kSndFilename the file name. True for a sound, false for null.
bool PlaySoundA(const void* sound, void* module, uint32_t flags);
struct PlaySoundCall {
    uint32_t flags = 0;
    std::string fileName;       // kSndFilename
    std::vector<uint8_t> image; // kSndMemory
};
std::vector<PlaySoundCall> PlaySoundCalls();
void ResetSessionEndForTesting();

} // namespace win32
