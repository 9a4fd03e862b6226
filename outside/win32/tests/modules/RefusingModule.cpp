// A library that refuses its load while the environment variable REFUSING_MODULE_REFUSE is set, and
// counts the attach calls it gets. It links nothing of the stand-in: the routine is found by its name
// (win32::kProcessAttachRoutine) with the type the stand-in calls it by.
#include <cstdint>
#include <cstdlib>

namespace {
int32_t g_attaches = 0;
}

extern "C" __attribute__((visibility("default"))) int32_t win32_process_attach(void*) {
    ++g_attaches;
    return std::getenv("REFUSING_MODULE_REFUSE") != nullptr ? 0 : 1;
}

extern "C" __attribute__((visibility("default"))) int32_t RefusingModuleAttaches() {
    return g_attaches;
}
