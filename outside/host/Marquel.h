// Stand-in for the host library Marquel: its program entry AppMain, which the application stub calls
// (it records the arguments it is given and answers a value that tests set), and the functions plug-ins
// bind by name from the module "Marquel.dll": class data, the main window, traces and assertion displays.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// Enters "Marquel.dll" into the kernel stand-in's module table with its exports GetClassData and
// SetClassData (the host's class data, Ivrane.h), GetMainWnd, ZKLTraceEnabled, ZKLTrace and
// ZKLDisplayAssert; LeaveHostLibrary takes it out again.
bool EnterHostLibrary();
void LeaveHostLibrary();
// The main window GetMainWnd answers (null at first).
void SetHostMainWindow(void* window);
// Traces: categories ZKLTraceEnabled answers 1 for (none at first), and the messages ZKLTrace was
// given, in order.
void EnableHostTraces(const std::string& category, bool enabled);
std::vector<std::string> HostTraces();
// Assertion displays: what ZKLDisplayAssert answers (1 at first), and the title and text of each call.
void SetHostAssertAnswer(int32_t answer);
std::vector<std::pair<std::string, std::string>> HostAsserts();
void ClearHostLibraryRecords();

} // namespace host
