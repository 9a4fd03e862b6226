// Stand-in for the host library Marquel's program entry AppMain, which the application stub calls:
// it records the arguments it is given and answers a value that tests set.
#pragma once

#include <cstdint>
#include <string>

// Runs the host application: the program's module, the previous instance (always null), the
// command line after the program's name, and the show state of its first window. Answers the
// program's exit code.
extern "C" int32_t AppMain(void* instance, void* previousInstance, const char* commandLine,
                           int32_t showState);

namespace host {

// The arguments of the last AppMain call, and how many calls there were.
struct AppMainCall {
    void* instance = nullptr;
    void* previousInstance = nullptr;
    std::string commandLine; // empty for a null command line
    int32_t showState = 0;
    int32_t calls = 0;
};
AppMainCall LastAppMainCall();
// What AppMain answers from now on (0 at first); also forgets the calls recorded.
void SetAppMainResultForTesting(int32_t result);

} // namespace host
