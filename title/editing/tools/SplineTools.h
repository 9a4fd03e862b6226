// The tools that edit the single selected spline point by point: move a point, a handle or a point of
// the curve, insert and delete points, close and open the path, and free a point from its partner
// handle. Each gesture holds the object, the part and index hit at the press, the press point and the
// exact position of the part hit.
#pragma once

#include <cstdint>

#include "title/editing/tools/ToolHandler.h"

namespace Lumaret::Implementation {

// The selected object when exactly one is selected and it has control points; else 0.
uint16_t SelectedSplineObject(LayoutRecState* state);

// A hit of the selected spline; all zero when nothing was hit.
struct SplineHit {
    uint16_t object = 0;
    int32_t part = kPartNone;
    int32_t index = 0;
    double parameter = 0;
};
// The selected spline hit-tested at the point with the view's scale; a hit the selection filter
// refuses (a handle of a point that is not current, part 0 or 5) counts as none.
SplineHit ProbeSplineHit(const Lumaret::PointerEvent* event, Lumaret::InteractiveHost* host,
                         LayoutRecState* state);
// The same without the selection filter; a part whose index lies outside the object's points counts
// as none.
SplineHit HitTestSpline(uint16_t object, const Lumaret::PointerEvent* event, Lumaret::InteractiveHost* host,
                        LayoutRecState* state);

class BasicSpline : public virtual ToolHandler {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Cancel(LayoutRecState* state) override;
    void Reset();

    uint16_t HeldObject() const { return object_; }
    int32_t HeldPart() const { return part_; }
    int32_t HeldIndex() const { return index_; }

protected:
    BasicSpline() = default;
    ~BasicSpline() = default;

    uint16_t object_ = 0;
    int32_t part_ = 0;
    int32_t index_ = 0;
    double parameter_ = 0;
    double pressX_ = 0;
    double pressY_ = 0;
    double anchorX_ = 0;
    double anchorY_ = 0;
};

class MoveSplinePoint : public BasicSpline {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // A handle is set relative to its point; any other part follows the pointer from where it was.
    // Shift keeps the move to the eight directions in square pixels.
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

class InsertControlPoint : public MoveSplinePoint {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

private:
    uint8_t appendPending_ = 0;
    uint8_t prependPending_ = 0;
};

// The press only hit-tests; the point under the release is deleted.
class DeleteControlPoint : public virtual BasicSpline {
public:
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

class RestartSplineExtension : public MoveSplinePoint {
public:
    // A press that hit no part changes nothing.
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

class CloseSpline : public MoveSplinePoint {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

class OpenSpline : public BasicSpline {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

} // namespace Lumaret::Implementation
