// The application stub's program entry, which hands the program's start-up to the host library.
#pragma once

#include <cstdint>

namespace stub {

// The show state a program started normally gets.
inline constexpr int32_t kShowNormal = 1;

// Calls the host library's AppMain with the four values in the same order and answers its result,
// the program's exit code.
int32_t ProgramEntry(void* instance, void* previousInstance, const char* commandLine, int32_t showState);

} // namespace stub
