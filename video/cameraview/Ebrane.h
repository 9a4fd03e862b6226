// Ebrane, the camera-view video filter of the editing host: its one exported entry.
#pragma once

#include <cstdint>

#include "outside/host/FilterRecords.h"

#define EBRANE_API extern "C" __attribute__((visibility("default")))

// Selector 0 renders the record's destination frame (answer 0); 5 makes or refreshes the stored
// settings without a dialog (answer 1, or 0 when no block could be made); 1 shows the settings dialog
// (answer 0 after OK, 1 after Cancel, -1 when the dialog cannot be shown); any other selector does
// nothing and answers 0.
EBRANE_API int32_t xFilter(int16_t selector, host::VideoFilterHandle record);
