// The exports of Gorvel, the library of ready-made DV frames that the DV player shows when it has
// nothing else: one 525-line (120,000 bytes) and one 625-line (144,000 bytes) frame of each picture.
#pragma once

#include <cstdint>

#define GORVEL_API extern "C" __attribute__((visibility("default")))

// Byte counts of one frame of each system.
inline constexpr uint32_t kGorvelFrameBytes525 = 120000;
inline constexpr uint32_t kGorvelFrameBytes625 = 144000;

// Nothing to set up or tear down; the player calls them at its start and end.
GORVEL_API void ExportedGorvel_Initialize();
GORVEL_API void ExportedGorvel_Terminate();

// Each copies its frame to the buffer, at most bufferBytes of it (nothing for a null buffer); the
// bytes after the frame are not touched. Nothing is reported to the caller.
GORVEL_API void ExportedGorvel_ReadPlayingOnHardwareDVFrameNTSC(void* buffer, uint32_t bufferBytes);
GORVEL_API void ExportedGorvel_ReadPlayingOnHardwareDVFramePAL(void* buffer, uint32_t bufferBytes);
GORVEL_API void ExportedGorvel_ReadBlackDVFrameNTSC(void* buffer, uint32_t bufferBytes);
GORVEL_API void ExportedGorvel_ReadBlackDVFramePAL(void* buffer, uint32_t bufferBytes);
GORVEL_API void ExportedGorvel_ReadNotYetRenderedDVFrameNTSC(void* buffer, uint32_t bufferBytes);
GORVEL_API void ExportedGorvel_ReadNotYetRenderedDVFramePAL(void* buffer, uint32_t bufferBytes);
GORVEL_API void ExportedGorvel_ReadColorBarsDVFrameNTSC(void* buffer, uint32_t bufferBytes);
GORVEL_API void ExportedGorvel_ReadColorBarsDVFramePAL(void* buffer, uint32_t bufferBytes);
