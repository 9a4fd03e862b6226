// What Korvel's tests tell the stand-in engine: its recorders and the failures and progress its
// exports answer with. Shared by the stand-in and the tests, which find the control exports by name.
#pragma once

#include <cstdint>

// One recorder of the stand-in engine; the texts are NUL-terminated and may be longer than the
// buffers Korvel gives (the engine then fills them).
struct FakeRecorder {
    int32_t canBurnDVD = 1;
    int32_t hasTestMode = 1;
    int32_t deviceState = 5;
    int32_t mediaState = 12;
    int32_t mediaType = 3;
    int32_t blank = 1;
    int32_t formattable = 0;
    int32_t erasable = 0;
    uint64_t capacity = 2295104; // 2048-byte sectors of a 4.7 GB disc
    char driveLetter[300] = "E:";
    char vendor[300] = "QORVEL";
    char product[300] = "DVD-R SIM";
};

// Control exports (C names): FakeEngineReset(initResult) empties the log, the recorders and every
// script; FakeEngineSetRecorders(recorders, count); FakeEngineFail(export, code, text): every later
// call of that export fails with the code and leaves the text as the last error;
// FakeEngineProgress(export, fractions, count): the fractions that export reports (it stops at the
// first answer that cancels); FakeEngineSetStreams(first, count): the media record the next imports
// fill; FakeEngineLog(): the calls so far, one a line; FakeEngineHoldEnumeration(hold): while held,
// DR_CountDevices waits (a reset releases it); FakeEngineEnumerationWaiting(): 1 while a count waits.
using FakeEngineSetRecordersFn = void (*)(const FakeRecorder* recorders, int32_t count);
using FakeEngineFailFn = void (*)(const char* name, int32_t code, const char* text);
using FakeEngineProgressFn = void (*)(const char* name, const float* fractions, int32_t count);
using FakeEngineSetStreamsFn = void (*)(uint32_t first, uint32_t count);
using FakeEngineHoldEnumerationFn = void (*)(int32_t hold);
using FakeEngineEnumerationWaitingFn = int32_t (*)();
