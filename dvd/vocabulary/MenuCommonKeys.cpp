// The node name, geometry constants, default frame rectangle and messages shared by the menu schemas.
#include "dvd/vocabulary/MenuCommonKeys.h"

#include <mutex>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

PixelSize::PixelSize(int32_t w, int32_t h) : width(ClampNonNegative(w)), height(ClampNonNegative(h)) {}

namespace {
// Guards the default frame rectangle: the menu compositor replaces it from its own thread while
// editors read it, and a rectangle is four words that must not be seen half replaced.
std::mutex gDefaultFrameLock;
} // namespace

// clang-format off

namespace MenuCore::MenuCoreCommonKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MenuCoreCommon");
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace MenuCore::MenuCoreCommonKeys

namespace {
PixelRect gDefaultFrameRect = PixelRect::FromEdges(0, 0, 720, 480);
} // namespace

const PixelSize MenuHandleSize(6, 6);
const PixelSize MenuEdgeHandleMinSize(28, 28);
const PixelSize MenuCornerHandleMinSize(18, 18);
const PixelSize MenuItemMinSize(6, 6);

namespace MenuCore {
const TesmarMessage kMenuItemLocked(-38000, kDomainDVD, "Menu Item Locked");
const TesmarMessage kUnimplemented(-19010, kDomainDVD, "Unimplemented");
const TesmarMessage kInternalSoftwareError(-19024, kDomainDVD, "Internal Software Error");
const TesmarMessage kTooManyButtons(-38001, kDomainDVD, "Too many buttons");
} // namespace MenuCore

// clang-format on

PixelRect GetDefaultFrameRect() {
    const std::lock_guard<std::mutex> lock(gDefaultFrameLock);
    return gDefaultFrameRect;
}

void SetDefaultFrameRect(const PixelRect& rect) {
    if (&rect == &gDefaultFrameRect) return;
    const PixelRect copy = rect;
    const std::lock_guard<std::mutex> lock(gDefaultFrameLock);
    gDefaultFrameRect = copy;
}
