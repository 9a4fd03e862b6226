// The tool interface's defaults and the drag rectangle.
#include "title/editing/tools/ToolHandler.h"

#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

// Gives tools their inherited behaviour: the gesture calls do nothing and a press stays where it
// is, so a tool overrides only what it needs. The second half records the two corners of an area
// drag, from which NormalizeDragRect builds the rectangle on demand; Begin must run before it is
// asked.
void ToolHandler::Begin(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState*) {}
void ToolHandler::Drag(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                       LayoutRecState*) {}
void ToolHandler::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                      LayoutRecState*) {}
void ToolHandler::Hover(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState* state) {
    SetHighlightedObject(state, 0);
}
void ToolHandler::Cancel(LayoutRecState*) {}
void ToolHandler::DoubleClick(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                              LayoutRecState*) {}
bool ToolHandler::Route(const Lumaret::PointerEvent*, bool*, bool*, bool*, Lumaret::InteractiveHost*,
                        LayoutRecState*, ToolId*) {
    return false;
}
uint32_t ToolHandler::GetCursor(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                                LayoutRecState*) {
    return kCursorDefault;
}

void BoundingBox::Begin(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState*) {
    // Both corners start at the press, so a click without a drag spans an empty rectangle and no
    // corner of the previous gesture survives.
    anchorX_ = currentX_ = event->x;
    anchorY_ = currentY_ = event->y;
}

void BoundingBox::Drag(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                       LayoutRecState*) {
    currentX_ = event->x;
    currentY_ = event->y;
}

DragRect BoundingBox::NormalizeDragRect() const {
    // The qualified name is needed: inside the class the plain name finds this member, which takes
    // no arguments and hides the free function.
    return Lumaret::Implementation::NormalizeDragRect(anchorX_, anchorY_, currentX_, currentY_);
}

} // namespace Lumaret::Implementation
