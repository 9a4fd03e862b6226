// A stand-in engine library for Korvel's tests: exports the engine's start, name and end functions,
// logs each call in order, and lets the tests read the log and choose the start result.
#include <cstdint>
#include <cstring>
#include <string>

#include "dvd/api/DravelAPI.h"

#define FAKE_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_log;
int32_t g_initResult = 0;

} // namespace

FAKE_ENGINE_EXPORT int32_t DR_Initialize(void) {
    g_log += "DR_Initialize\n";
    return g_initResult;
}

FAKE_ENGINE_EXPORT void DR_Deinitialize(void) {
    g_log += "DR_Deinitialize\n";
}

FAKE_ENGINE_EXPORT void DR_SetApplicationName(DR_String name) {
    g_log += "DR_SetApplicationName " +
             (name.kind == 0 && name.data != nullptr
                  ? std::string(static_cast<const char*>(name.data), name.length)
                  : std::string("?")) +
             "\n";
}

FAKE_ENGINE_EXPORT void DR_GetLastErrorMessage(DR_String* message) {
    static const char kText[] = "engine start refused";
    g_log += "DR_GetLastErrorMessage\n";
    if (message == nullptr || message->data == nullptr || message->length == 0) return;
    const size_t copy = std::min<size_t>(message->length - 1, sizeof kText - 1);
    std::memcpy(message->data, kText, copy);
    static_cast<char*>(message->data)[copy] = '\0';
    message->length = uint32_t(sizeof kText - 1);
}

// The calls so far, one a line; the log is emptied by the next reset.
FAKE_ENGINE_EXPORT const char* FakeEngineLog(void) {
    return g_log.c_str();
}

FAKE_ENGINE_EXPORT void FakeEngineReset(int32_t initResult) {
    g_log.clear();
    g_initResult = initResult;
}
