// Icons of the user-interface stand-in: the system's shared icons and copies of them at a size of
// their own, with their sizes kept (nothing is drawn).
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/win32-ui/Windows.h"

namespace win32 {

inline constexpr uint32_t kImageBitmap = 0;
inline constexpr uint32_t kImageIcon = 1;
inline constexpr uint32_t kLrCreateDibSection = 0x00002000;
inline constexpr uint32_t kLrShared = 0x00008000;
inline constexpr uintptr_t kOicInformation = 32516; // the system's information icon
// The system icons' numbers run from the application icon to the shield (information among them).
inline constexpr uintptr_t kOicFirst = 32512;
inline constexpr uintptr_t kOicLast = 32518;

// A system icon (instance null, kImageIcon, kLrShared, a number kOicFirst to kOicLast): one shared
// handle per icon and size, never destroyed. Or, with kImageBitmap and kLrCreateDibSection, the bitmap
// resource `name` of the instance as a device-independent section (a gdi::HBITMAP the caller deletes;
// sizes not used). 0 for anything else. LoadIconA(null, number) gives the same icon at 32 x 32.
HIcon LoadImageA(HInstance instance, uintptr_t name, uint32_t type, int32_t width, int32_t height,
                 uint32_t flags);
// A new icon of its own, a copy of icon at width x height (0: the icon's own size); 0 for a
// handle that is no icon or a type other than kImageIcon.
HIcon CopyImage(HIcon icon, uint32_t type, int32_t width, int32_t height, uint32_t flags);
// Frees a copy; a shared icon stays (true). False for a handle that is no icon.
bool DestroyIcon(HIcon icon);

// ---- For tests: the icon's size (false for no icon), and the number of copies alive.
bool IconSize(HIcon icon, int32_t* width, int32_t* height);
size_t OwnIconCount();

} // namespace win32
