// Enumerations that the disc-image script's accessors are typed with, declared with their 32-bit storage.
//
// Each is stored as a 32-bit integer and its accessors accept any value: the imager and the output
// targets give the values their meaning; a stored number is read back unchanged.
#pragma once

#include <cstdint>

namespace Image {
enum as_inclusions : uint32_t; // how the authoring script is put on the disc (0: not at all)
enum edit_on_disk : uint32_t;  // 0: off; other values: gather the volume already on the disc
enum device_state : uint32_t;  // readiness of a device as the output targets last saw it
enum media_state : uint32_t;   // condition of the medium as the output targets last saw it
enum testOptions : uint32_t;   // 0 real writing, 1 test writing only, 2 test pass then real writing
enum target_types : uint32_t;  // how the imager drives a device (0: not a recording device)
} // namespace Image

namespace block_device {
enum targetMedia : uint32_t; // kind of medium in a device (0: none or unknown)
} // namespace block_device
