// The selection tools: Select decides at each press which selection behaviour applies and routes to
// it (text range, extension of the range, toggling one object, rubber band, rubber band added to the
// selection); ChangeZOrder steps the selection through the stacking order while dragged vertically.
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/LayoutStateNavigation.h"
#include "title/editing/tools/ToolHandler.h"

namespace Lumaret::Implementation {

// The text position under the event: in the selected object under it, else in the layer's object
// under it (both picked at scale 1.0); object id 0 when neither is a text object with a hit.
ObjectTextPosition TextPositionAt(LayoutRecState* state, const Lumaret::PointerEvent* event);
// The position nearest the event in the one text chain the selection covers; object id 0 otherwise.
ObjectTextPosition TextPositionInSelectedChain(LayoutRecState* state, const Lumaret::PointerEvent* event);

class Select : public virtual ToolHandler {
public:
    // Always true, with the id of the behaviour that takes the press.
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
};

class SelectRange : public ToolHandler {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Hover(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

protected:
    // Both ends of the range grown to whole units around the new focus.
    void ExtendRangeByUnits(LayoutRecState* state);

    ObjectTextPosition anchor_; // object id 0: no range drag in progress
    ObjectTextPosition focus_;
    ObjectTextPosition unitAnchor_;
    ObjectTextPosition unitFocus_;
    bool unitMode_ = false;
};

class SelectExtendRange : public SelectRange {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

// Toggles the layer object under the pointer at release.
class SelectToggle : public ToolHandler {
public:
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Hover(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;
};

// The rubber band: the objects of the current layer inside the dragged rectangle become the selection.
class SelectBox : public BoundingBox {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

    // The ids the band selects, sorted ascending, each once.
    virtual void CollectBoxObjects(LayoutRecState* state);

protected:
    void ApplyBand(LayoutRecState* state);

    std::vector<uint16_t> objects_;
};

// The rubber band added to what was selected at the press.
class SelectExtendBox : public SelectBox {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void CollectBoxObjects(LayoutRecState* state) override;

private:
    std::vector<uint16_t> atPress_;
};

// Steps the selection through the stacking order, one step per 40 layout units of vertical drag. The
// press and the routing are here; the steps wait for the editing state's stacking-order operations.
class ChangeZOrder : public ToolHandler {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // One step forward for every 40 units down from the last step, one back for every 40 up.
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

private:
    void Step(LayoutRecState* state, bool forward) const;

    double baseY_ = 0;
    double offset_ = 0;
    bool ctrlAtPress_ = false;
};

// A press with Ctrl goes to "Select-Move" instead (id 500 and true); otherwise the tool keeps it.
bool RouteCtrlToSelectMove(bool ctrl, ToolId* next);

} // namespace Lumaret::Implementation
