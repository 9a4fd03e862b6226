// The QuickTime importer Kobrane: its selectors over the QuickTime wrapper Yolvin, dispatched from the
// entry.
#pragma once

#include "outside/host/HostRecords.h"

#include <cstdint>

namespace kobrane {

// The video compression type of an open file, none until the file is described.
inline constexpr uint32_t kNoCompression = 0xFFFFFFFFu;

// What the importer keeps of an open file.
struct QtImportPrivate {
    uint32_t videoCompression = kNoCompression;
};

// Answers the selector; exceptions are the entry's to catch.
int32_t Dispatch(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second);
// The module's resource file, entered once.
int16_t OwnResFile();

} // namespace kobrane
