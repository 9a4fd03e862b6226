// The selection's fields that the mouse tools write for the adornments besides the caret mode: the
// tool-mode flag and the rubber band.
#include <cmath>

#include "title/editing/LayoutStateSelection.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

// Each accessor holds the navigation layout's lock for its own duration, and when the lock is not
// obtained a setter does nothing and a getter returns 0, false or a default box. The setters mark
// the selection changed only when the value differs.
void LayoutStateSelection::SetToolModeFlag(bool flag) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || flag == toolModeFlag_) return;
    toolModeFlag_ = flag;
    changed_ = 1;
}

int32_t LayoutStateSelection::GetCaretMode() {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() ? caretMode_ : 0;
}

bool LayoutStateSelection::GetToolModeFlag() {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() && toolModeFlag_;
}

void LayoutStateSelection::SetRubberBand(const Lumaret::Box& band) {
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return;
    // The negated comparison makes a NaN difference count as a move. Comparing with the stored
    // band lets slow drift through: a shift of 0.0000005 is ignored, but three of them together
    // are stored.
    const auto moved = [](double a, double b) { return !(std::fabs(a - b) < 1e-6); };
    if (!moved(band.x, rubberBand_.x) && !moved(band.y, rubberBand_.y) &&
        !moved(band.width, rubberBand_.width) && !moved(band.height, rubberBand_.height))
        return;
    rubberBand_ = band;
    changed_ = 1;
}

Lumaret::Box LayoutStateSelection::GetRubberBand() {
    const ReadLock lock(GetNavigationLayout());
    return lock.IsLocked() ? rubberBand_ : Lumaret::Box{};
}

} // namespace Lumaret::Implementation
