// The DVD engine's exports that Korvel calls, found by name in the engine library on first use. Those
// the engine's C header declares are bound through their declared types; the others through pointer
// types of their own shape, never declared as functions.
#pragma once

#include <cstdint>

#include "dvd/api/DravelAPI.h"

namespace korvel {

// Korvel's progress functions: the fraction done and the pointer-sized user value Korvel gave the
// call; a non-zero low byte cancels the engine's work.
using EngineProgress = int32_t (*)(float fraction, uintptr_t userValue);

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
using DirectBuildToDisc = int32_t (*)(EngineProject project, DR_String* label, EngineProgress progress,
                                      uintptr_t userValue);
using CountDevices = int32_t (*)(int32_t* count);
using SelectDevice = int32_t (*)(int32_t index);
using NoArguments = void (*)();
using DeviceName = int32_t (*)(DR_String* vendor, DR_String* product, DR_String* version);
using Flag = bool (*)();
using GetDriveLetter = int32_t (*)(char* buffer);
using Number = int32_t (*)();
using DiscCapacity = uint64_t (*)();
using SetFlag = void (*)(bool flag);
using SetNumber = void (*)(uint32_t value);
} // namespace engine

// The engine export of that name and type, null when the library or the export is missing.
void* EngineExportAddress(const char* name);
template <typename Function> Function EngineExport(const char* name) {
    return reinterpret_cast<Function>(EngineExportAddress(name));
}

} // namespace korvel
