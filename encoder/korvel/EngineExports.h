// The DVD engine's exports that Korvel calls, found by name in the engine library on first use. The
// engine's C header declares the start, name, end and last-error exports; the others are bound here
// through pointer types of their own shape and never declared as functions.
#pragma once

#include <cstdint>

#include "dvd/api/DravelAPI.h"

namespace korvel {

// Korvel's progress functions: the fraction done and the pointer-sized user value Korvel gave the
// call; a non-zero low byte cancels the engine's work.
using EngineProgress = int32_t (*)(float fraction, uintptr_t userValue);

// The engine's 24-byte media record (session-file entry name, first stream index, stream count),
// and the 20-byte stream reference passed by value (the name and one stream index).
struct EngineMediaRecord {
    char name[16];
    uint32_t firstStream;
    uint32_t streamCount;
};
static_assert(sizeof(EngineMediaRecord) == 24);
struct EngineStreamRef {
    char name[16];
    uint32_t stream;
};
static_assert(sizeof(EngineStreamRef) == 20);

// A project is the engine's handle cell; Korvel never looks inside.
using EngineProject = void*;

namespace engine {
using NewDR = EngineProject (*)(DR_String* name, DR_String* folder, int32_t ntsc, int32_t projectType);
using DisposeProject = void (*)(EngineProject project);
using EmptyTemporaryDir = int32_t (*)(EngineProject project);
using AddMediaFile = int32_t (*)(EngineProject project, DR_String* path, EngineMediaRecord* record,
                                 EngineProgress progress, uintptr_t userValue);
using CreateMovie = int32_t (*)(EngineProject project, EngineStreamRef stream, char* movieName,
                                EngineProgress progress, uintptr_t userValue);
using GetMovieDuration = double (*)(EngineProject project, const char* movie);
using SetChapterPoints = int32_t (*)(EngineProject project, const char* movie, const double* times,
                                     uint32_t count);
using SetFirstPlay = int32_t (*)(EngineProject project, const char* target);
using AddAudio = int32_t (*)(EngineProject project, EngineStreamRef stream, const char* movie, int32_t track);
using SetMovieEndAction = int32_t (*)(EngineProject project, const char* movie, const char* target);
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
