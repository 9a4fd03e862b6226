// Loading the outside media libraries on the first call of one of them, and the settings that wait for it.
#include "outside/avload/AvLoad.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <type_traits>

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

// What waits for the libraries. Constant-initialised and trivially destroyed (no heap, no destructor
// run at exit), so that a library that waits may take its setting back from its own destructor at any
// point of the process's exit or of its unloading.
struct Waiting {
    static constexpr std::size_t kCapacity = 16;
    std::mutex mutex;
    bool settled = false; // the libraries are loaded and what waited has been taken to run
    std::size_t count = 0;
    std::array<void (*)(), kCapacity> settings{};
};
static_assert(std::is_trivially_destructible_v<Waiting>);

constinit Waiting g_waiting;

Waiting& TheWaiting() {
    return g_waiting;
}

// Runs what waits for the libraries, outside the lock: a setting calls them, and so binds through here.
void Settle() {
    Waiting& waiting = TheWaiting();
    std::array<void (*)(), Waiting::kCapacity> run{};
    std::size_t count = 0;
    {
        std::lock_guard lock(waiting.mutex);
        if (waiting.settled) return;
        waiting.settled = true;
        run = waiting.settings;
        count = waiting.count;
        waiting.count = 0;
    }
    for (std::size_t i = 0; i < count; ++i) run[i]();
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
            void (** const end)() = waiting.settings.data() + waiting.count;
            if (std::find(waiting.settings.data(), end, settle) != end) return;
            // Beyond the room kept, a setting runs now (loading the libraries): it is never lost.
            if (waiting.count < Waiting::kCapacity) {
                waiting.settings[waiting.count++] = settle;
                return;
            }
        }
    }
    settle();
}

void AvLoadForget(void (*settle)()) {
    Waiting& waiting = TheWaiting();
    std::lock_guard lock(waiting.mutex);
    void (** const begin)() = waiting.settings.data();
    waiting.count = std::size_t(std::remove(begin, begin + waiting.count, settle) - begin);
}
