// The outside logging library "pravel.dll": levels per category and a message log, entered into the
// kernel stand-in's module table so that callers load it by name and bind its six functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pravel {

inline constexpr const char kModuleName[] = "pravel.dll";

// The library's exports, with the calling convention of its callers. A category is a NUL-terminated
// name; levels are 0 (nothing logged) and up. Any thread.
extern "C" {
int32_t PravelInitialize(void* instance);
void PravelTerminate();
void PravelSetLevel(const char* category, int32_t level);
int32_t PravelGetLevel(const char* category); // 0 for a category never set
void PravelLogMessageA(const char* category, int32_t level, const char* text);
void PravelLogMessageW(const char* category, int32_t level, const char16_t* text);
}

// One message as the library received it (wide texts kept as their UTF-8 form).
struct Message {
    std::string category;
    int32_t level = 0;
    std::string text;
};

// Enters the library under kModuleName with all six exports, or without the ones named in `missing`
// (a library of an older version). Clears the levels, the log and the initialisation count.
void Install(const std::vector<std::string>& missing = {});
// Takes the library away: later loads of the name fail.
void Uninstall();
std::vector<Message> Messages();
// PravelInitialize calls not yet matched by PravelTerminate, and the instance given last.
int32_t Initialisations();
void* LastInstance();

} // namespace pravel
