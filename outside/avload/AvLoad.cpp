// Loading the outside media libraries on the first call of one of them, and the settings that wait for it.
#include "outside/avload/AvLoad.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr std::array<const char*, 5> kLibraries{AVLOAD_LIBRARIES};

[[noreturn]] void Fail(const char* what, const char* name, const char* why) {
    std::fprintf(stderr, "outside media libraries: %s %s: %s\n", what, name, why != nullptr ? why : "");
    std::abort();
}

// Opened under a static initialiser: once, whichever thread calls first.
const std::array<void*, kLibraries.size()>& Opened() {
    static const std::array<void*, kLibraries.size()> handles = [] {
        std::array<void*, kLibraries.size()> opened{};
        for (std::size_t i = 0; i < kLibraries.size(); ++i) {
            // Global and lazily bound, as the libraries linked at start-up were.
            opened[i] = dlopen(kLibraries[i], RTLD_LAZY | RTLD_GLOBAL);
            if (opened[i] == nullptr) Fail("cannot load", kLibraries[i], dlerror());
        }
        return opened;
    }();
    return handles;
}

struct Waiting {
    std::mutex mutex;
    bool settled = false; // the libraries are loaded and what waited has been taken to run
    std::vector<void (*)()> settings;
};

Waiting& TheWaiting() {
    static Waiting waiting;
    return waiting;
}

// Runs what waits for the libraries, outside the lock: a setting calls them, and so binds through here.
void Settle() {
    Waiting& waiting = TheWaiting();
    std::vector<void (*)()> run;
    {
        std::lock_guard lock(waiting.mutex);
        if (waiting.settled) return;
        waiting.settled = true;
        run.swap(waiting.settings);
    }
    for (void (*settle)() : run) settle();
}

} // namespace

extern "C" void* AvLoadBind(void** slot, const char* name) {
    const auto& libraries = Opened();
    Settle();
    void* address = nullptr;
    for (void* library : libraries) {
        address = dlsym(library, name);
        if (address != nullptr) break;
    }
    if (address == nullptr) Fail("no call", name, dlerror());
    __atomic_store_n(slot, address, __ATOMIC_RELEASE);
    return address;
}

bool AvLoadLoaded() {
    void* const library = dlopen(kLibraries[0], RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return false;
    dlclose(library);
    return true;
}

void AvLoadWhenLoaded(void (*settle)()) {
    Waiting& waiting = TheWaiting();
    {
        std::lock_guard lock(waiting.mutex);
        if (!waiting.settled && !AvLoadLoaded()) {
            if (std::find(waiting.settings.begin(), waiting.settings.end(), settle) == waiting.settings.end())
                waiting.settings.push_back(settle);
            return;
        }
    }
    settle();
}

void AvLoadForget(void (*settle)()) {
    Waiting& waiting = TheWaiting();
    std::lock_guard lock(waiting.mutex);
    waiting.settings.erase(std::remove(waiting.settings.begin(), waiting.settings.end(), settle),
                           waiting.settings.end());
}
