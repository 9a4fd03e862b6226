// The tool manager: one object of every tool, the map from tool id to tool, routing of each press to
// one tool, and the capture of that tool with the state's exclusive transaction lock from press to
// release or Cancel. Every operation takes the state's write lock and does nothing when it is refused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "title/editing/tools/CreationTools.h"
#include "title/editing/tools/MoveTools.h"
#include "title/editing/tools/RouterTools.h"
#include "title/editing/tools/SelectionTools.h"
#include "title/editing/tools/SplineDrawingTools.h"
#include "title/editing/tools/SplineTools.h"
#include "title/editing/tools/TextCreationTools.h"
#include "title/editing/tools/ToolHandler.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

class ToolManager {
public:
    explicit ToolManager(LayoutRecState* state);
    ToolManager(const ToolManager&) = delete;
    ToolManager& operator=(const ToolManager&) = delete;
    // A gesture still captured is cancelled (its tool frees what it holds) and its lock given back.
    virtual ~ToolManager();

    virtual void ClickAtPoint(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                              Lumaret::InteractiveHost* host);
    virtual void MouseDown(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                           Lumaret::InteractiveHost* host);
    virtual void MouseDrag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                           Lumaret::InteractiveHost* host);
    virtual void MouseUp(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                         Lumaret::InteractiveHost* host);
    virtual void DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                             Lumaret::InteractiveHost* host);
    virtual void MouseHover(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                            Lumaret::InteractiveHost* host);
    virtual void Cancel();

    // The tool of an id; null for an id without one.
    ToolHandler* FindTool(ToolId id) const;
    // Routing from `start`: the final tool (null when the map has none) and its id; the modifiers may
    // come back cleared.
    ToolHandler* RouteEvent(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                            Lumaret::InteractiveHost* host, ToolId start, ToolId* id);

    // For tests: puts a tool of the caller's under an id (null removes it); answers the one it replaces.
    ToolHandler* SetToolForTesting(ToolId id, ToolHandler* tool);

    bool IsCapturing() const { return captured_ != nullptr; }
    ToolId CapturedId() const { return capturedId_; }
    size_t ToolCount() const { return tools_.size(); }

private:
    struct LastEvent {
        Lumaret::PointerEvent event;
        bool ctrl = false;
        bool shift = false;
        bool alt = false;
    };

    void BuildToolMap();
    ToolHandler* Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                       Lumaret::InteractiveHost* host, ToolId* id);
    void Capture(ToolId id, ToolHandler* tool);
    // Routes a press and captures its tool (a press during a gesture stays with the captured one);
    // true when a tool is captured afterwards.
    bool RouteAndCapture(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                         Lumaret::InteractiveHost* host);
    void ReleaseCapture();
    // Ctrl as a selection tool routed from a current creation tool sees it: false.
    bool CtrlForCaptured(bool ctrl) const;
    void SetModeFor(ToolId routed);
    void Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
              Lumaret::InteractiveHost* host);
    void ShowCursor(ToolHandler* tool, const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                    Lumaret::InteractiveHost* host);
    Lumaret::ThreadSafety* Lock() const;

    Select select_;
    SelectRange selectRange_;
    SelectBox selectBox_;
    SelectToggle selectToggle_;
    SelectExtendRange selectExtendRange_;
    SelectExtendBox selectExtendBox_;
    MoveTool moveTool_;
    Rotate rotate_;
    ChangeZOrder changeZOrder_;
    DuplicateMove duplicateMove_;
    MoveControlPoint moveControlPoint_;
    RotateObject rotateObject_;
    EditBezier editBezier_;
    UberTool uberTool_;
    NewRectangle newRectangle_;
    NewCCRectangle newCCRectangle_;
    NewRCRectangle newRCRectangle_;
    NewRoundRectangle newRoundRectangle_;
    NewEllipse newEllipse_;
    NewArc newArc_;
    NewWedge newWedge_;
    NewLogo newLogo_;
    MoveSplinePoint moveSplinePoint_;
    DeleteControlPoint deleteControlPoint_;
    InsertControlPoint insertControlPoint_;
    CloseSpline closeSpline_;
    OpenSpline openSpline_;
    RestartSplineExtension restartSplineExtension_;
    StartSplineExtension startSplineExtension_;
    AppendBezier appendBezier_;
    PrependBezier prependBezier_;
    NewLineObject newLine_;
    NewBezierObject newBezier_;
    NewBezierLineObject newBezierLine_;
    NewTextObject newTextObject_;
    NewTextBox newTextBox_;
    NewBezierTextObject newBezierText_;
    NewTextBlock newTextBlock_;
    NewVerticalTextObject newVerticalTextObject_;
    NewVerticalTextBox newVerticalTextBox_;
    NewVerticalTextBlock newVerticalTextBlock_;
    NewVerticalBezierTextObject newVerticalBezierText_;
    std::map<ToolId, ToolHandler*> tools_;
    ToolHandler* captured_ = nullptr;
    std::unique_ptr<TransactionLock> lock_; // the gesture's exclusive lock
    ToolId capturedId_ = 0;
    LayoutRecState* state_;
    LastEvent last_;
};

// Whether two events count as the same for a drag: the modifiers equal, the five doubles each within
// 1e-6 and the integer equal.
bool SameEvent(const Lumaret::PointerEvent& a, bool ctrlA, bool shiftA, bool altA,
               const Lumaret::PointerEvent& b, bool ctrlB, bool shiftB, bool altB);

} // namespace Lumaret::Implementation
