// Queries that only the deliverable's own tests call, built into Parvane when tests are built: they
// show what a fresh load of the library holds and let a test reach the recording module as the
// engine does.
#include <cstdint>

#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/geometry/Rectangles.h"
#include "dvd/platform/pixmaps/PreviewPreferences.h"
#include "dvd/vocabulary/KeyGroup.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

#define PARVANE_TEST_EXPORT extern "C" __attribute__((visibility("default")))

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
