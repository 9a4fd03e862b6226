// The tools that draw new splines and extend existing ones point by point: a press places a point and
// the drag that follows pulls out its handle; after the first point the tool switches to appending; a
// press on the first point of an open spline closes it.
#pragma once

#include <cstdint>

#include "title/editing/tools/SplineTools.h"

namespace Lumaret::Implementation {

// Continues a spline from a point pressed with "Restart Extension": an end point of an open path
// appends or prepends from there, any other point has its forward handle pulled.
class StartSplineExtension : public MoveSplinePoint {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // The point bent is left at continuity G1; a pending extension makes its tool current.
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

protected:
    uint8_t appendPending_ = 0;
    uint8_t prependPending_ = 0;
};

// Each press appends a point to the selected spline (with Shift on one of the eight directions from
// the last point) and pulls its forward handle.
class AppendBezier : public StartSplineExtension {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

// Each press puts a new first point before the selected spline and pulls its backward handle.
class PrependBezier : public AppendBezier {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

// A straight line by one press-drag-release.
class NewLineObject : public MoveSplinePoint {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

// A new spline of the tool's kind with its first point at the press; "Append Control Point" is
// current after the release.
class NewBezierObject : public StartSplineExtension {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

    virtual void OnSplineCreated(uint16_t id, LayoutRecState* state);
    virtual int32_t SplineKind();
    virtual uint32_t SplineCursor();
};

class NewBezierLineObject : public NewBezierObject {
public:
    int32_t SplineKind() override;
    uint32_t SplineCursor() override;
};

// The routing of the line and spline drawing tools: Ctrl to Select-Move, Alt on a part of the
// selected spline to "Restart Extension", a press on any object with control points to its editing.
bool RouteSplineDrawing(const Lumaret::PointerEvent* event, bool* ctrl, bool* alt,
                        Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next);

} // namespace Lumaret::Implementation
