// The tools that change the geometry of the selected objects by dragging: MoveTool moves them,
// DuplicateMove moves copies, Rotate turns them about a common pivot, RotateObject is Rotate started
// from a rotation handle, MoveControlPoint drags a resize or rotation handle of the selection's box.
// Their routing, cursors and the reading half of their presses are here; the geometry writes of a drag
// wait for the editing state's object geometry operations (see each class).
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/NavigationGeometry.h"
#include "title/editing/tools/ToolHandler.h"

namespace Lumaret::Implementation {

// The vector turned to the nearest multiple of 45 degrees in square pixels (x divided by the
// layout's screen aspect), its length kept.
Point SnapVectorToOctant(LayoutRecState* state, double dx, double dy);

class MoveTool : public virtual ToolHandler {
public:
    struct MoveRecord {
        Point position; // at the press
        uint16_t id;
    };

    // Selects the object under the press when it was not selected, places the caret of a lone text
    // object, and records the positions of the selected objects.
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // Every recorded object at its press position plus the drag's offset.
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Hover(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // Stays over an object; otherwise on to Select (0).
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

    // The offset a drag to the event applies to every record (snapped with shift).
    Point DragOffset(LayoutRecState* state, const Lumaret::PointerEvent* event, bool shift) const;
    const std::vector<MoveRecord>& Records() const { return records_; }

protected:
    std::vector<MoveRecord> records_;
    Point press_;
};

class DuplicateMove : public MoveTool {
public:
    // Selects the object under the press when it was not selected, duplicates the selection and
    // records the copies.
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

protected:
    bool duplicated_ = false;
};

class Rotate : public virtual ToolHandler {
public:
    struct RotationRecord {
        Point position;
        Point centre;
        double angle; // degrees
        uint16_t id;
    };

    // Records every selected object whose position, angle and centre can be read, the base angle
    // and the pivot.
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // Turns every record by the drag's turn about the pivot (angles kept in [0, 360)); a turn within
    // 1e-6 of the last one applied changes nothing.
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

    // The turn (degrees) a drag to the event gives, snapped with shift.
    double TurnFor(LayoutRecState* state, const Lumaret::PointerEvent* event, bool shift) const;
    double BaseAngle() const { return baseAngle_; }
    Point Pivot() const { return pivot_; }
    const std::vector<RotationRecord>& Records() const { return records_; }

protected:
    Point start_;
    Point current_;
    Point pivot_;
    double baseAngle_ = 0;
    double lastTurn_ = 0;
    std::vector<RotationRecord> records_;
};

class RotateObject : public Rotate {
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
    std::vector<uint16_t> objects_;
    int32_t handle_ = 0;
};

class MoveControlPoint : public virtual ToolHandler {
public:
    MoveControlPoint() = default;
    MoveControlPoint(const MoveControlPoint&) = delete;
    MoveControlPoint& operator=(const MoveControlPoint&) = delete;
    ~MoveControlPoint();

    // Takes the geometry of the selection (or of its one object) and the exact handle position, then
    // drags at once, so that a press without movement applies the handle where it stands.
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Cancel(LayoutRecState* state) override;
    // A resize handle keeps the press; a rotation handle goes to 311; anything else to 200.
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

private:
    void FreeSnapshots(LayoutRecState* state);

    std::vector<uint16_t> objects_;
    int32_t handle_ = 0;
    restrel::SelectionGeometry* selectionSnapshot_ = nullptr;
    restrel::ObjectGeometry* objectSnapshot_ = nullptr;
    Point press_;
    Point handlePoint_;
};

} // namespace Lumaret::Implementation
