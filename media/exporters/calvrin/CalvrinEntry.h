// The QuickTime exporter deliverable Calvrin: the selectors of its one entry.
#pragma once

#include <cstdint>

#include "outside/host/HostRecords.h"

namespace calvrin {

// The answer of a selector that did what it was asked.
inline constexpr int32_t kDone = 0;
// The uncompressed sound format and the image compressors' component type.
inline constexpr uint32_t kRawSound = host::FourCC('R', 'A', 'W', ' ');
inline constexpr uint32_t kImageCompressor = host::FourCC('i', 'm', 'c', 'o');

// The module's own resource file (the host enters it when it loads the plug-in).
int16_t OwnResFile();

// Selector 0 start-up, 1 shut-down, 2 the indexed video compressor, 3 the indexed sound format, 4 (5),
// 6 and 7 the video and sound compressors' settings, 8 the compile; 9 for every other selector.
int32_t Dispatch(int32_t selector, const host::HostStandardParams* parms, void* first, void* second);

// The compile of the record (932 bytes): the answer.
int32_t CompileMovie(const host::HostStandardParams* parms, const uint8_t* record);

} // namespace calvrin
