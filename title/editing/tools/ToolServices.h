// What every tool shares: the view's hit-test scale, the three hit tests of the tools (selected
// object, object, layer object), the highlighted object, the tool mode, the current tool and the rule
// by which the current tool follows the selection. All run under the locks their callers hold.
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/tools/InteractiveHost.h"
#include "title/editing/tools/ToolTable.h"

namespace Lumaret::Implementation {

class LayoutRecState;

// The host's hit-test scale; 1.0 for both without a host, when the host fails, and for a factor that
// is not a finite number above 0 (a host value of 0 or NaN would make every pick miss or hit).
struct ViewScale {
    double x = 1.0;
    double y = 1.0;
};
ViewScale GetViewScale(Lumaret::InteractiveHost* host);

// The selected object under the point, or 0.
uint16_t FindSelectedObjectAt(LayoutRecState* state, double x, double y, const ViewScale& scale);
// A selected object under the point when there is one, else an object of the current layer; or 0.
uint16_t FindObjectAt(LayoutRecState* state, double x, double y, const ViewScale& scale);
// The object of the current layer under the point regardless of the selection, or 0.
uint16_t FindLayerObjectAt(LayoutRecState* state, double x, double y, const ViewScale& scale);

// The selection's highlighted object: 0 for a selected object; observers hear only of a change.
void SetHighlightedObject(LayoutRecState* state, uint16_t id);

// The selection's tool mode (its caret mode: 0 objects, else text editing): 0 when the current tool creates
// nothing, else 1 when the routed tool creates nothing, else 2.
void SetToolMode(LayoutRecState* state, bool currentIsNotCreation, bool routedIsNotCreation);

// The creation tool of an object's kind; the fallback for other kinds.
ToolId ToolForObject(LayoutRecState* state, uint16_t id, ToolId fallback);
// The one creation tool all selected objects share; the fallback otherwise.
ToolId CommonToolForSelection(LayoutRecState* state, ToolId fallback);
// While a creation tool is current, makes the selection's common creation tool current.
void SyncToolWithSelection(LayoutRecState* state);
// The same for a current tool that creates nothing (on double-click).
void EnterToolForSelection(LayoutRecState* state);

// The "current tool" of the editor preferences ("CG Preferences"): its tool id, 0 when it cannot be
// read. SetCurrentTool selects the row of the id (row 0 for an id without one) and answers the id
// held before, 0 when it could not be read.
ToolId GetCurrentTool();
ToolId SetCurrentTool(ToolId id);

} // namespace Lumaret::Implementation
