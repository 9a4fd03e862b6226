// The tools that draw a new graphic object by dragging a rectangle: the object is created once the
// dragged rectangle is large enough, at the press point, and its grab handle 14 then follows the
// pointer by the document's own handle rules.
#pragma once

#include <cstdint>

#include "title/editing/tools/ToolHandler.h"

namespace restrel {
struct ObjectGeometry;
}

namespace Lumaret::Implementation {

class NewGraphicObject : public BoundingBox {
public:
    void Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    void End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
             Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // The object already created stays in the document, selected as its creation left it.
    void Cancel(LayoutRecState* state) override;
    void DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) override;
    // Ctrl hands the press to Select-Move.
    bool Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) override;
    uint32_t GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) override;

    // The document kind the tool creates and its cursor's base code.
    virtual int32_t CreationKind() = 0;
    virtual int32_t CreationCursor() = 0;
    // By default: neither side below 1e-6.
    virtual bool IsLargeEnough(double left, double top, double width, double height);
    virtual void OnObjectCreated(uint16_t id, LayoutRecState* state);

    uint16_t CreatedObject() const { return created_; }

protected:
    NewGraphicObject() = default;
    ~NewGraphicObject() = default;

    void FreeSnapshot();

    uint16_t created_ = 0;
    int32_t draggedHandle_ = 14;
    restrel::ObjectGeometry* snapshot_ = nullptr;
    double handleStartX_ = 0;
    double handleStartY_ = 0;
};

#define LUMARET_GRAPHIC_TOOL(Name, Kind, Cursor)                                                             \
    class Name : public NewGraphicObject {                                                                   \
    public:                                                                                                  \
        int32_t CreationKind() override { return Kind; }                                                     \
        int32_t CreationCursor() override { return Cursor; }                                                 \
    };
LUMARET_GRAPHIC_TOOL(NewRectangle, 1, 2)
LUMARET_GRAPHIC_TOOL(NewCCRectangle, 6, 3)
LUMARET_GRAPHIC_TOOL(NewRCRectangle, 5, 4)
LUMARET_GRAPHIC_TOOL(NewRoundRectangle, 7, 5)
LUMARET_GRAPHIC_TOOL(NewEllipse, 2, 6)
LUMARET_GRAPHIC_TOOL(NewArc, 3, 7)
LUMARET_GRAPHIC_TOOL(NewWedge, 4, 8)
#undef LUMARET_GRAPHIC_TOOL

// The logo frame tool reaches its base virtually, as the text creation tools do.
class NewLogo : public virtual NewGraphicObject {
public:
    int32_t CreationKind() override { return 12; }
    int32_t CreationCursor() override { return 9; }
};

} // namespace Lumaret::Implementation
