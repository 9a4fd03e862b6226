// The DVD engine's exports that Korvel calls, found by name in the engine library on first use and
// bound through the types the engine's C header declares, so that a change of the header shows here.
#pragma once

#include <cstdint>
#include <type_traits>

#include "dvd/api/DravelAPI.h"

namespace korvel {

// Korvel's progress functions: the fraction done and the pointer-sized user value Korvel gave the
// call; a non-zero low byte cancels the engine's work.
using EngineProgress = DR_ProgressCallback;

// The engine's media record (entry name, first stream index, stream count) and the stream reference
// passed by value (the name and one stream index), as the engine's header declares them.
using EngineMediaRecord = DR_MediaFileInfo;
using EngineStreamRef = DR_MediaStream;

// A project is the engine's handle cell; Korvel never looks inside.
using EngineProject = DR_Project;

namespace engine {
using NewDR = decltype(&DR_NewDR);
using DisposeProject = decltype(&DR_DisposeProject);
using EmptyTemporaryDir = decltype(&DR_EmptyTemporaryDir);
using AddMediaFile = decltype(&DR_AddMediaFile);
using CreateMovie = decltype(&DR_CreateMovie);
using GetMovieDuration = decltype(&DR_GetMovieDuration);
using SetChapterPoints = decltype(&DR_SetChapterPoints);
using SetFirstPlay = decltype(&DR_SetFirstPlay);
using AddAudio = decltype(&DR_AddAudio);
using SetMovieEndAction = decltype(&DR_SetMovieEndAction);
using DirectBuildToDisc = decltype(&DR_DirectBuildToDisc);
using CountDevices = decltype(&DR_CountDevices);
using SelectDevice = decltype(&DR_SelectDevice);
using NoArguments = decltype(&DR_UnSelectDevice);
using DeviceName = decltype(&DR_DeviceName);
using Flag = decltype(&DR_DeviceHasTestMode);
using GetDriveLetter = decltype(&DR_GetDriveLetter);
using Number = decltype(&DR_GetDeviceState);
using DiscCapacity = decltype(&DR_GetDiscCapacity);
using SetFlag = decltype(&DR_SetMediaInTest);
using SetNumber = decltype(&DR_SetDeviceSpeed);
// The flag and number shapes serve every export of that shape.
static_assert(std::is_same_v<Flag, decltype(&DR_IsMediaBlank)> &&
              std::is_same_v<Flag, decltype(&DR_IsMediaErasable)> &&
              std::is_same_v<Flag, decltype(&DR_IsMediaFormattable)>);
static_assert(std::is_same_v<Number, decltype(&DR_GetMediaState)> &&
              std::is_same_v<Number, decltype(&DR_GetMediaType)>);
static_assert(std::is_same_v<SetFlag, decltype(&DR_SetToEjectMedia)> &&
              std::is_same_v<SetNumber, decltype(&DR_SetNumOfDiscCopies)>);
static_assert(std::is_same_v<bool (*)(int32_t), decltype(&DR_IsDVDDevice)>);
} // namespace engine

// The engine export of that name and type, null when the library or the export is missing.
void* EngineExportAddress(const char* name);
template <typename Function> Function EngineExport(const char* name) {
    return reinterpret_cast<Function>(EngineExportAddress(name));
}

} // namespace korvel
