// Shell execution stand-in: a request to open a document is recorded and answered as done, never
// carried out (no program is started).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

inline constexpr int32_t kSwShowNormal = 1;

// Records the request and answers the next queued answer, else 42 (above 32: success). Null texts are
// recorded as empty. Any thread.
intptr_t ShellExecuteA(uint32_t owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int32_t show);

// ---- Record, for tests.

struct ShellExecuteCall {
    uint32_t owner = 0;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int32_t show = 0;
};
// The answer of a later request (a value of 32 or less is a failure), in order.
void QueueShellExecuteAnswer(intptr_t answer);
// Every request since the last reset (which also drops queued answers), oldest first.
std::vector<ShellExecuteCall> ShellExecuteCalls();
void ResetShellExecuteCalls();

} // namespace win32
