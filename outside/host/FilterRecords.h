// The editing host's video-filter interface: the filter record handed to a filter's entry, the entry's
// signature and its selectors, and the property-list kind by which the host finds video filters.
#pragma once

#include <cstdint>

#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"

namespace host {

// Kind 'VFlt' of a video filter's property list; its 'wx86' property names the entry.
inline constexpr uint32_t kVideoFilterKind = FourCC('V', 'F', 'l', 't');

// The fields of the host's filter record that filters read, in the record's order. The host's own
// 32-bit record is packed: the settings handle at offset 0, the buffers at 4 and 8 and the size flags
// at offset 35; here each is a field of its natural width.
struct VideoFilterRecord {
    MqHandle settings = nullptr;  // the clip's stored settings, null until the filter makes them
    Vrpix* source = nullptr;      // the frame to filter
    Vrpix* destination = nullptr; // receives the result
    uint16_t sizeFlags = 0;       // how the frame is sized against the picture (bits 0x0100-0x0800)
};
using VideoFilterHandle = VideoFilterRecord**;

// The entry: (selector, handle to the filter record) -> answer.
using VideoFilterEntry = int32_t (*)(int16_t selector, VideoFilterHandle record);

inline constexpr int16_t kFilterSelRender = 0;   // filter the source into the destination
inline constexpr int16_t kFilterSelSetup = 1;    // show the settings dialog
inline constexpr int16_t kFilterSelDefaults = 5; // make the stored settings without a dialog

} // namespace host
