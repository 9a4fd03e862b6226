// The logging library stand-in: its state is process-wide, behind one mutex.
#include "outside/pravel/Pravel.h"

#include "outside/win32/Modules.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

namespace pravel {

namespace {

// Keeps log levels, received messages and an initialisation count in memory, and registers its
// functions as a loadable module so that callers can bind them by name. The exported calls write
// this state, and tests read it through the plain functions at the end. Each of these functions
// takes the one mutex for its whole access. Install starts from a clean state.
std::mutex g_mutex;
std::map<std::string, int32_t> g_levels;
std::vector<Message> g_messages;
int32_t g_initialisations = 0;
void* g_instance = nullptr;

// Turns 16-bit units into UTF-8 one at a time, up to the terminating zero; null gives an empty
// string.
std::string Utf8(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        const uint32_t c = *text;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

extern "C" {

int32_t PravelInitialize(void* instance) {
    std::lock_guard guard(g_mutex);
    ++g_initialisations;
    g_instance = instance;
    return 0;
}

void PravelTerminate() {
    std::lock_guard guard(g_mutex);
    // The count stops at zero, so an extra terminate does not cancel a later initialisation.
    if (g_initialisations > 0) --g_initialisations;
}

void PravelSetLevel(const char* category, int32_t level) {
    std::lock_guard guard(g_mutex);
    // A null category shares the entry of the empty name.
    g_levels[category ? category : ""] = level;
}

int32_t PravelGetLevel(const char* category) {
    std::lock_guard guard(g_mutex);
    const auto found = g_levels.find(category ? category : "");
    return found == g_levels.end() ? 0 : found->second;
}

void PravelLogMessageA(const char* category, int32_t level, const char* text) {
    std::lock_guard guard(g_mutex);
    // Messages are kept whatever level is set for their category; the levels are only stored and
    // answered.
    g_messages.push_back({category ? category : "", level, text ? text : ""});
}

void PravelLogMessageW(const char* category, int32_t level, const char16_t* text) {
    std::lock_guard guard(g_mutex);
    g_messages.push_back({category ? category : "", level, Utf8(text)});
}

} // extern "C"

void Install(const std::vector<std::string>& missing) {
    {
        // The lock ends with this block, so it is not held while the module table is called.
        std::lock_guard guard(g_mutex);
        g_levels.clear();
        g_messages.clear();
        g_initialisations = 0;
        g_instance = nullptr;
    }
    const win32::ModuleExport all[] = {
        {0, "PravelInitialize", reinterpret_cast<void*>(&PravelInitialize)},
        {0, "PravelTerminate", reinterpret_cast<void*>(&PravelTerminate)},
        {0, "PravelSetLevel", reinterpret_cast<void*>(&PravelSetLevel)},
        {0, "PravelGetLevel", reinterpret_cast<void*>(&PravelGetLevel)},
        {0, "PravelLogMessageA", reinterpret_cast<void*>(&PravelLogMessageA)},
        {0, "PravelLogMessageW", reinterpret_cast<void*>(&PravelLogMessageW)},
    };
    std::vector<win32::ModuleExport> exports;
    // Leaves out the exports named in the list, so a caller's lookup of those names can be seen to
    // fail.
    std::copy_if(std::begin(all), std::end(all), std::back_inserter(exports),
                 [&](const win32::ModuleExport& row) {
                     return std::find(missing.begin(), missing.end(), row.name) == missing.end();
                 });
    win32::RegisterModule(kModuleName, exports.data(), exports.size());
}

void Uninstall() {
    // The levels, log and count are left as they are, so they can still be read afterwards.
    win32::UnregisterModule(kModuleName);
}

std::vector<Message> Messages() {
    std::lock_guard guard(g_mutex);
    // Returns a copy made under the lock, so later log calls do not change what the caller holds.
    return g_messages;
}

int32_t Initialisations() {
    std::lock_guard guard(g_mutex);
    return g_initialisations;
}

void* LastInstance() {
    std::lock_guard guard(g_mutex);
    return g_instance;
}

} // namespace pravel
