// The icon table under one lock: shared system icons by number and size, and the copies.
#include "outside/win32-ui/Icons.h"

#include "outside/gdi/Gdi.h"

#include <map>
#include <mutex>
#include <tuple>

namespace win32 {

namespace {

// Hands out icon handles from a counter and keeps only each icon's size and whether it is shared.
// A second map leads from icon number and size to the shared handle, so repeated loads give the
// same one, while each copy gets a new handle. Both maps and the counter are used under one lock.
// Destroying removes copies only, which keeps the handles in the second map valid.
struct IconRecord {
    int32_t width = 0;
    int32_t height = 0;
    bool shared = false;
};

struct IconTable {
    std::mutex lock;
    std::map<HIcon, IconRecord> icons;
    std::map<std::tuple<uintptr_t, int32_t, int32_t>, HIcon> system;
    HIcon next = 0x7100;
};

IconTable& Icons() {
    static IconTable table;
    return table;
}

} // namespace

HIcon LoadImageA(HInstance instance, uintptr_t name, uint32_t type, int32_t width, int32_t height,
                 uint32_t flags) {
    // A bitmap section comes straight from gdi and is never entered in the icon table.
    if (type == kImageBitmap && (flags & kLrCreateDibSection) != 0)
        return reinterpret_cast<HIcon>(gdi::LoadBitmapSection(instance, reinterpret_cast<const char*>(name)));
    if (instance != nullptr || type != kImageIcon || (flags & kLrShared) == 0 || name < kOicFirst ||
        name > kOicLast)
        return 0;
    // Settled before the lookup, so requests for 0 x 0 and 32 x 32 share one handle.
    const int32_t w = width > 0 ? width : 32;
    const int32_t h = height > 0 ? height : 32;
    IconTable& t = Icons();
    std::lock_guard<std::mutex> hold(t.lock);
    // The lookup inserts a 0 handle for a new key, and the reference lets the branch below fill
    // that entry in place.
    HIcon& icon = t.system[{name, w, h}];
    if (icon == 0) {
        icon = t.next++;
        t.icons[icon] = IconRecord{w, h, true};
    }
    return icon;
}

HIcon CopyImage(HIcon icon, uint32_t type, int32_t width, int32_t height, uint32_t) {
    if (type != kImageIcon) return 0;
    IconTable& t = Icons();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto found = t.icons.find(icon);
    if (found == t.icons.end()) return 0;
    // Each side falls back on its own: a 32 x 32 icon copied at 16 x 0 becomes 16 x 32. The copy
    // is unshared even when its source is shared.
    const IconRecord copy{width > 0 ? width : found->second.width, height > 0 ? height : found->second.height,
                          false};
    const HIcon made = t.next++;
    t.icons[made] = copy;
    return made;
}

bool DestroyIcon(HIcon icon) {
    IconTable& t = Icons();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto found = t.icons.find(icon);
    if (found == t.icons.end()) return false;
    if (!found->second.shared) t.icons.erase(found);
    return true;
}

bool IconSize(HIcon icon, int32_t* width, int32_t* height) {
    IconTable& t = Icons();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto found = t.icons.find(icon);
    if (found == t.icons.end()) return false;
    if (width) *width = found->second.width;
    if (height) *height = found->second.height;
    return true;
}

size_t OwnIconCount() {
    IconTable& t = Icons();
    std::lock_guard<std::mutex> hold(t.lock);
    size_t count = 0;
    for (const auto& [handle, record] : t.icons) count += record.shared ? 0 : 1;
    return count;
}

} // namespace win32
