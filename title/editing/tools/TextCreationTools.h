// The tools that make new text objects: plain text objects that start at a point, text boxes and
// blocks that take a dragged rectangle, the vertical forms of each, and text along a new spline. After
// creation the caret stands at the start of the new object, so that typed text goes into it.
#pragma once

#include <cstdint>

#include "title/editing/tools/CreationTools.h"
#include "title/editing/tools/SplineDrawingTools.h"

namespace Lumaret::Implementation {

// Ctrl to Select-Move; without Alt a press on existing text goes to "Select", which edits it.
bool RouteTextCreation(const Lumaret::PointerEvent* event, bool* ctrl, bool* alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next);
// Both sides strictly above 5 layout units.
bool IsTextSizeLargeEnough(double left, double top, double width, double height);
// The caret at the start of the object; nothing for id 0.
void PlaceCaretAtStart(uint16_t id, LayoutRecState* state);
// Vertical text first, then the caret.
void MakeVerticalAndPlaceCaret(uint16_t id, LayoutRecState* state);

// A box of any dragged size; a click makes nothing.
class NewTextBox : public virtual NewGraphicObject {
public:
    // The object made is selected with the caret at its start.
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    int32_t CreationKind() override;
    int32_t CreationCursor() override;
    void OnObjectCreated(uint16_t id, LayoutRecState* state) override;
};

class NewVerticalTextBox : public virtual NewTextBox {
public:
    int32_t CreationCursor() override;
    void OnObjectCreated(uint16_t id, LayoutRecState* state) override;
};

// A box for a drag larger than 5 x 5; a click makes a plain text object at the release point.
class NewTextObject : public virtual NewTextBox {
public:
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    int32_t CreationCursor() override;
    bool IsLargeEnough(double left, double top, double width, double height) override;
};

class NewVerticalTextObject : public virtual NewTextObject {
public:
    int32_t CreationCursor() override;
    void OnObjectCreated(uint16_t id, LayoutRecState* state) override;
};

// A box for a drag larger than 5 x 5; otherwise a text block at the dragged rectangle's top-left.
class NewTextBlock : public virtual NewTextObject {
public:
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    int32_t CreationCursor() override;
};

class NewVerticalTextBlock : public virtual NewTextBlock {
public:
    int32_t CreationCursor() override;
    void OnObjectCreated(uint16_t id, LayoutRecState* state) override;
};

// Text set along a new spline drawn as "New Bezier" draws one.
class NewBezierTextObject : public NewBezierObject {
public:
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    int32_t SplineKind() override;
    uint32_t SplineCursor() override;
};

class NewVerticalBezierTextObject : public NewBezierTextObject {
public:
    void OnSplineCreated(uint16_t id, LayoutRecState* state) override;
    uint32_t SplineCursor() override;
};

} // namespace Lumaret::Implementation
