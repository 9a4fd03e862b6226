// The interface every interactive tool of the layout editor implements, and the drag rectangle that
// the tools spanning an area share. Tools live as members of the tool manager and are never deleted
// through this interface.
#pragma once

#include <cstdint>

#include "title/editing/tools/InteractiveHost.h"
#include "title/editing/tools/ToolTable.h"

namespace Lumaret::Implementation {

class LayoutRecState;

// Every operation receives the host's event (layout units), the three modifiers, the host (may be
// null) and the editing state; all run under the tool manager's write lock on the state.
class ToolHandler {
public:
    ToolHandler(const ToolHandler&) = delete;
    ToolHandler& operator=(const ToolHandler&) = delete;

    virtual void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state);
    virtual void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                      Lumaret::InteractiveHost* host, LayoutRecState* state);
    virtual void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state);
    // By default clears the highlighted object.
    virtual void Hover(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state);
    virtual void Cancel(LayoutRecState* state);
    virtual void DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                             Lumaret::InteractiveHost* host, LayoutRecState* state);
    // True: routing goes on with the id written to *next. The modifiers may be cleared for the tools
    // that follow. By default false: the press stays with this tool.
    virtual bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next);
    // A cursor code of the tool table; 10 by default.
    virtual uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                               Lumaret::InteractiveHost* host, LayoutRecState* state);

protected:
    ToolHandler() = default;
    ~ToolHandler() = default;
};

// The anchor and current point of a tool that spans an area: Begin sets both, Drag the current one.
class BoundingBox : public virtual ToolHandler {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;

    DragRect NormalizeDragRect() const;

protected:
    BoundingBox() = default;
    ~BoundingBox() = default;

    double anchorX_ = 0;
    double anchorY_ = 0;
    double currentX_ = 0;
    double currentY_ = 0;
};

} // namespace Lumaret::Implementation
