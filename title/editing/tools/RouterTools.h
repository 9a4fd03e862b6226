// The two routing tools: "Select-Move" (UberTool, the editor's default tool) turns the place of a press
// and the modifiers into the handle, move, duplicate, rotate, render-order or selection tools;
// EditBezier does the same for a press on a selected spline, routing to the spline tools.
#pragma once

#include "title/editing/tools/ToolHandler.h"

namespace Lumaret::Implementation {

class UberTool : public ToolHandler {
public:
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
};

class EditBezier : public ToolHandler {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Hover(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
};

} // namespace Lumaret::Implementation
