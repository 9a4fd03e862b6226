// Queries that only the deliverable's own tests call, built into Parvane when tests are built: they
// show what a fresh load of the library holds and let a test reach the recording module as the
// engine does.
#include <cstdint>

#include "dvd/api/ExportSupport.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/geometry/Rectangles.h"
#include "dvd/platform/pixmaps/PreviewPreferences.h"
#include "dvd/platform/system/Clock.h"
#include "dvd/vocabulary/KeyGroup.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

#define PARVANE_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The engine's sleeps while counted: how many and how long, none of them waited.
uint32_t gHookSleeps = 0;
uint64_t gHookSleptMs = 0;
void CountHookSleep(uint32_t milliseconds) {
    ++gHookSleeps;
    gHookSleptMs += milliseconds;
}
void SkipHookPause(uint32_t) {}

} // namespace

// Number of key groups whose prototype slot holds an editor.
PARVANE_TEST_EXPORT int32_t ParvaneTestFilledPrototypeSlots() {
    int32_t filled = 0;
    for (const KeyGroupEntry* entry = AllKeyGroupsBegin(); entry != AllKeyGroupsEnd(); ++entry) {
        if (entry->group->prototype != nullptr && entry->group->prototype->Get() != nullptr) ++filled;
    }
    return filled;
}

// Installs the preview preferences' prototypes, as engine start-up does.
PARVANE_TEST_EXPORT void ParvaneTestRegisterPrototypes() {
    GrenwickPrefs::RegisterPreviewPreferencePrototypes();
}

// The default frame rectangle's edges: left, top, right, bottom.
PARVANE_TEST_EXPORT void ParvaneTestGetDefaultFrame(int32_t edges[4]) {
    const PixelRect frame = GetDefaultFrameRect();
    edges[0] = frame.left;
    edges[1] = frame.top;
    edges[2] = frame.left + frame.width;
    edges[3] = frame.top + frame.height;
}

PARVANE_TEST_EXPORT void ParvaneTestSetDefaultFrame(int32_t left, int32_t top, int32_t right,
                                                    int32_t bottom) {
    SetDefaultFrameRect(PixelRect::FromEdges(left, top, right, bottom));
}

// Entries of the recording module's device list, reached through COM by class id as the engine reaches
// it; -1 when the module's classes cannot be created. Forgets the module's objects afterwards.
PARVANE_TEST_EXPORT int32_t ParvaneTestRecorderDeviceCount() {
    int32_t count = -1;
    try {
        block_device::OstrelDeviceManager manager;
        count = manager.DeviceCount();
    } catch (...) {
        count = -1;
    }
    block_device::OstrelDeviceManager::Reset();
    return count;
}

// On: the engine's sleeps are counted (from 0) and return at once, and the recorder's own retry
// sleeps and pauses are skipped. Off: real sleeps again.
PARVANE_TEST_EXPORT void ParvaneTestCountSleeps(int32_t on) {
    gHookSleeps = 0;
    gHookSleptMs = 0;
    SetSleepFunction(on ? &CountHookSleep : nullptr);
    mt_fuji_recorder::SetSleepFunction(on ? &SkipHookPause : nullptr);
    mt_fuji_recorder::SetPauseFunction(on ? &SkipHookPause : nullptr);
}

// The engine's sleeps counted since ParvaneTestCountSleeps, and their milliseconds in all.
PARVANE_TEST_EXPORT uint32_t ParvaneTestSleeps() {
    return gHookSleeps;
}
PARVANE_TEST_EXPORT uint64_t ParvaneTestSleptMilliseconds() {
    return gHookSleptMs;
}

// Back to the recorder state of a fresh load: no selection, nothing counted, no module objects kept.
PARVANE_TEST_EXPORT void ParvaneTestForgetRecorders() {
    ExportSupport::ForgetRecorderSelection();
    block_device::OstrelDeviceManager::Reset();
}
