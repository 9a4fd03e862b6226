// The layer queries of the navigation that the tools use: an object's kind and its neighbours in the
// layer's stacking order.
#include "title/editing/LayoutStateNavigation.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

// Text is asked about first and graphics second; 0 means no layout or neither of the two.
int32_t LayoutStateNavigation::GetObjectKind(uint16_t id) {
    const NavigationReading reading(GetNavigationLayout());
    if (reading.Handle() == nullptr) return 0;
    int32_t type = -1;
    if (LDGetEnclosingObjectType(reading.Handle(), id, &type) != 0) {
        // The type is the index: 0 gives 13, 1 gives 100, 2 gives 200 and 3 gives 14. A type
        // outside the table goes on to the graphic question.
        static constexpr int32_t kTextKinds[] = {13, 100, 200, 14};
        if (type >= 0 && type <= 3) return kTextKinds[type];
    }
    restrel::GraphicPrimitiveData record{12, 1, 0};
    if (LDGetGraphicPrimitive(reading.Handle(), id, &record) == 0) return 0;
    // Primitive 17 is reported as 16, so callers cannot tell these two apart.
    return record.primitive == 17 ? 16 : int32_t(record.primitive);
}

// With no next object the given id comes back, so a caller sees the end when the result equals its
// argument, not by a 0.
uint16_t LayoutStateNavigation::GetNextObjectInLayer(uint16_t id) {
    const NavigationReading reading(GetNavigationLayout());
    uint16_t next = 0;
    return reading.Handle() != nullptr && LDGetNextObjectInLayer(reading.Handle(), id, &next) != 0 ? next
                                                                                                   : id;
}

uint16_t LayoutStateNavigation::GetPreviousObjectInLayer(uint16_t id) {
    const NavigationReading reading(GetNavigationLayout());
    uint16_t previous = 0;
    return reading.Handle() != nullptr && LDGetPreviousObjectInLayer(reading.Handle(), id, &previous) != 0
               ? previous
               : id;
}

} // namespace Lumaret::Implementation
