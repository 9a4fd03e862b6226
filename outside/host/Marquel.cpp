// The recording AppMain of the host library stand-in, and the functions of its module "Marquel.dll".
#include "outside/host/Marquel.h"

#include "outside/host/Ivrane.h"
#include "outside/win32/Modules.h"

#include <iterator>
#include <mutex>
#include <set>

namespace host {

namespace {

// Keeps two separate groups of state, each under its own mutex: the AppMain record with its
// answer, and what the module's exports answer and record. Tests set answers and read records
// through the public functions, while the program or a plug-in drives the other side through
// AppMain or the exports. EnterHostLibrary has to run before the exports can be found by module
// name.
std::mutex g_appMainMutex;
AppMainCall g_lastCall;
int32_t g_appMainResult = 0;

std::mutex g_libraryMutex;
void* g_mainWindow = nullptr;
std::set<std::string> g_traceCategories;
std::vector<std::string> g_traces;
int32_t g_assertAnswer = 1;
std::vector<std::pair<std::string, std::string>> g_asserts;
constexpr char kHostLibrary[] = "Marquel.dll";

// Class data crosses the export boundary as an integer and is kept as a pointer. This pair only
// converts, and does not take the library mutex.
intptr_t LibraryGetClassData(uint32_t key) {
    return reinterpret_cast<intptr_t>(GetClassData(key));
}
void LibrarySetClassData(uint32_t key, intptr_t value) {
    SetClassData(key, reinterpret_cast<void*>(value));
}
void* LibraryGetMainWnd() {
    std::lock_guard guard(g_libraryMutex);
    return g_mainWindow;
}
uint8_t LibraryTraceEnabled(const char* category, int32_t /*volume*/) {
    std::lock_guard guard(g_libraryMutex);
    // Categories match by exact, case-sensitive name, and the volume plays no part in the answer.
    return category != nullptr && g_traceCategories.count(category) != 0 ? 1 : 0;
}
void LibraryTrace(const char* message) {
    std::lock_guard guard(g_libraryMutex);
    // Messages are recorded whether or not a category is enabled; asking ZKLTraceEnabled first is
    // up to the caller.
    g_traces.emplace_back(message != nullptr ? message : "");
}
int32_t LibraryDisplayAssert(const char* title, const char* text) {
    std::lock_guard guard(g_libraryMutex);
    g_asserts.emplace_back(title != nullptr ? title : "", text != nullptr ? text : "");
    return g_assertAnswer;
}

} // namespace

bool EnterHostLibrary() {
    // The addresses are stored untyped, so the compiler cannot check them against the types
    // callers bind. Changing a signature above means changing those callers as well.
    const win32::ModuleExport exports[] = {
        {0, "GetClassData", reinterpret_cast<void*>(&LibraryGetClassData)},
        {0, "SetClassData", reinterpret_cast<void*>(&LibrarySetClassData)},
        {0, "GetMainWnd", reinterpret_cast<void*>(&LibraryGetMainWnd)},
        {0, "ZKLTraceEnabled", reinterpret_cast<void*>(&LibraryTraceEnabled)},
        {0, "ZKLTrace", reinterpret_cast<void*>(&LibraryTrace)},
        {0, "ZKLDisplayAssert", reinterpret_cast<void*>(&LibraryDisplayAssert)},
    };
    return win32::RegisterModule(kHostLibrary, exports, std::size(exports));
}

void LeaveHostLibrary() {
    // Only the module entry goes; traces, assertions and settings stay until they are cleared.
    win32::UnregisterModule(kHostLibrary);
}

void SetHostMainWindow(void* window) {
    std::lock_guard guard(g_libraryMutex);
    g_mainWindow = window;
}

void EnableHostTraces(const std::string& category, bool enabled) {
    std::lock_guard guard(g_libraryMutex);
    if (enabled)
        g_traceCategories.insert(category);
    else
        g_traceCategories.erase(category);
}

std::vector<std::string> HostTraces() {
    std::lock_guard guard(g_libraryMutex);
    // The answer is a copy made under the lock, so later traces do not alter it.
    return g_traces;
}

void SetHostAssertAnswer(int32_t answer) {
    std::lock_guard guard(g_libraryMutex);
    g_assertAnswer = answer;
}

std::vector<std::pair<std::string, std::string>> HostAsserts() {
    std::lock_guard guard(g_libraryMutex);
    return g_asserts;
}

// The main window and the class data are left as they are; the trace categories are emptied, so
// tracing must be enabled again afterwards.
void ClearHostLibraryRecords() {
    std::lock_guard guard(g_libraryMutex);
    g_traces.clear();
    g_asserts.clear();
    g_traceCategories.clear();
    g_assertAnswer = 1;
}

AppMainCall LastAppMainCall() {
    std::lock_guard guard(g_appMainMutex);
    return g_lastCall;
}

void SetAppMainResultForTesting(int32_t result) {
    std::lock_guard guard(g_appMainMutex);
    g_appMainResult = result;
    g_lastCall = AppMainCall{};
}

} // namespace host

extern "C" int32_t AppMain(void* instance, void* previousInstance, const char* commandLine,
                           int32_t showState) {
    std::lock_guard guard(host::g_appMainMutex);
    // The count is read first because the next statement replaces the whole record: after two
    // calls, the third stores 3.
    const int32_t calls = host::g_lastCall.calls + 1;
    host::g_lastCall = {instance, previousInstance, commandLine ? commandLine : "", showState, calls};
    return host::g_appMainResult;
}
