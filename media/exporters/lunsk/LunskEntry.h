// The AVI exporter deliverable Lunsk: the selectors of its one entry, over the exporter's listing,
// settings and compile code.
#pragma once

#include <cstdint>

namespace host {
struct HostStandardParams;
}

namespace lunsk {

// The module's own resource file (the host enters it when it loads the plug-in).
int16_t OwnResFile();

// Selector 0 start-up, 1 shut-down, 2 the indexed video compressor, 6 a compressor's settings, 12 the
// indexed audio format, 13 the compile with suites; 9 for every other selector.
int32_t Dispatch(int32_t selector, const host::HostStandardParams* parms, void* first, void* second);

} // namespace lunsk
