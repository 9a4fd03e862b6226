// The tool manager: routing, capture and the pointer operations.
#include "title/editing/tools/ToolManager.h"

#include <cmath>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

namespace {

// Carries each pointer event to one tool and keeps it there for the whole gesture. A press is
// routed from the current tool, each tool keeping it or naming another, and the tool reached is
// captured; drags and the release then go straight to it until ReleaseCapture. The capture also
// holds a transaction lock across those calls, while the write lock is taken anew by each pointer
// operation, which gives up if it is not obtained. Hovering routes the same way without capturing.
bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

} // namespace

// Positions and details closer than 1e-6 count as equal: x of 10 and 10.0000005 match, 10 and
// 10.00001 do not. Modifiers must match exactly, so pressing Shift without moving makes a new
// event.
bool SameEvent(const Lumaret::PointerEvent& a, bool ctrlA, bool shiftA, bool altA,
               const Lumaret::PointerEvent& b, bool ctrlB, bool shiftB, bool altB) {
    return ctrlA == ctrlB && shiftA == shiftB && altA == altB && Near(a.x, b.x) && Near(a.y, b.y) &&
           Near(a.detail[0], b.detail[0]) && Near(a.detail[1], b.detail[1]) &&
           Near(a.detail[2], b.detail[2]) && a.detailCode == b.detailCode;
}

ToolManager::ToolManager(LayoutRecState* state) : state_(state) {
    BuildToolMap();
}

ToolManager::~ToolManager() {
    const WriteLock lock(Lock());
    // A gesture still open is cancelled while the write lock is held, and its transaction lock is
    // dropped before the write lock goes.
    if (captured_ != nullptr) captured_->Cancel(state_);
    ReleaseCapture();
}

// The tools that exist; an id of the table without a tool here ends routing with no tool.
void ToolManager::BuildToolMap() {
    // The map holds the addresses of this manager's own members; it owns nothing and is valid only
    // as long as they are.
    tools_ = {
        {kSelectTool, &select_},
        {kSelectRangeTool, &selectRange_},
        {kSelectBoxTool, &selectBox_},
        {kSelectToggleTool, &selectToggle_},
        {kSelectExtendRangeTool, &selectExtendRange_},
        {kSelectExtendBoxTool, &selectExtendBox_},
        {kMoveTool, &moveTool_},
        {kRotateTool, &rotate_},
        {kChangeZOrderTool, &changeZOrder_},
        {kDuplicateMoveTool, &duplicateMove_},
        {kMoveControlPointTool, &moveControlPoint_},
        {kRotateObjectTool, &rotateObject_},
        {kEditBezierTool, &editBezier_},
        {kSelectMoveTool, &uberTool_},
        {kNewRectangleTool, &newRectangle_},
        {kNewCCRectangleTool, &newCCRectangle_},
        {kNewRCRectangleTool, &newRCRectangle_},
        {kNewRoundRectangleTool, &newRoundRectangle_},
        {kNewEllipseTool, &newEllipse_},
        {kNewArcTool, &newArc_},
        {kNewWedgeTool, &newWedge_},
        {kNewLogoTool, &newLogo_},
        {kMoveSplinePointTool, &moveSplinePoint_},
        {kDeleteControlPointTool, &deleteControlPoint_},
        {kInsertControlPointTool, &insertControlPoint_},
        {kCloseSplineTool, &closeSpline_},
        {kOpenSplineTool, &openSpline_},
        {kRestartSplineExtensionTool, &restartSplineExtension_},
        {kStartSplineExtensionTool, &startSplineExtension_},
        {kAppendBezierTool, &appendBezier_},
        {kPrependBezierTool, &prependBezier_},
        {kNewLineTool, &newLine_},
        {kNewBezierTool, &newBezier_},
        {kNewBezierLineTool, &newBezierLine_},
        {kNewTextObjectTool, &newTextObject_},
        {kNewTextBoxTool, &newTextBox_},
        {kNewBezierTextTool, &newBezierText_},
        {kNewTextBlockTool, &newTextBlock_},
        {kNewVerticalTextObjectTool, &newVerticalTextObject_},
        {kNewVerticalTextBoxTool, &newVerticalTextBox_},
        {kNewVerticalTextBlockTool, &newVerticalTextBlock_},
        {kNewVerticalBezierTextTool, &newVerticalBezierText_},
    };
}

ToolHandler* ToolManager::SetToolForTesting(ToolId id, ToolHandler* tool) {
    // The earlier tool is returned so that a second call can put it back. A null tool removes the
    // id, and routing that reaches it then ends with no tool.
    ToolHandler* const before = FindTool(id);
    if (tool != nullptr)
        tools_[id] = tool;
    else
        tools_.erase(id);
    return before;
}

Lumaret::ThreadSafety* ToolManager::Lock() const {
    return static_cast<Lumaret::ThreadSafety*>(state_);
}

ToolHandler* ToolManager::FindTool(ToolId id) const {
    const auto it = tools_.find(id);
    return it != tools_.end() ? it->second : nullptr;
}

ToolHandler* ToolManager::RouteEvent(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                                     Lumaret::InteractiveHost* host, ToolId start, ToolId* id) {
    *id = start;
    // Each tool reads the modifiers as the one before left them and may replace *id. A text tool
    // pressed on existing text writes kSelectTool, and the select tool is asked next. Nothing
    // limits the number of steps, so tools must not send the same event round in a circle.
    for (ToolHandler* tool = FindTool(*id); tool != nullptr; tool = FindTool(*id))
        if (!tool->Route(event, ctrl, shift, alt, host, state_, id)) break;
    // Looked up again by id, so the result is null when the last id has no tool; *id still names
    // it then.
    return FindTool(*id);
}

bool ToolManager::CtrlForCaptured(bool ctrl) const {
    // Ctrl is dropped when a creation tool is current but the captured tool is not one. With a
    // text box tool current, Ctrl may be what sent the press to another tool, and it should not
    // change that tool's drag as well.
    return ctrl && !(!IsCreationToolId(capturedId_) && IsCreationToolId(GetCurrentTool()));
}

ToolHandler* ToolManager::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                                Lumaret::InteractiveHost* host, ToolId* id) {
    // A running gesture is not routed again: a further press or double click goes to the tool that
    // holds it, wherever the pointer is.
    if (captured_ != nullptr) {
        *ctrl = CtrlForCaptured(*ctrl);
        *id = capturedId_;
        return captured_;
    }
    return RouteEvent(event, ctrl, shift, alt, host, GetCurrentTool(), id);
}

void ToolManager::SetModeFor(ToolId routed) {
    // The first flag comes from the tool chosen, the second from the one the event reached. A
    // rectangle tool whose press lands on the select tool gives false, then true.
    SetToolMode(state_, !IsCreationToolId(GetCurrentTool()), !IsCreationToolId(routed));
    state_->SetToolModeFlag(true);
}

void ToolManager::Capture(ToolId id, ToolHandler* tool) {
    // The first capture wins; a second press before the release changes neither the tool nor the
    // transaction.
    if (captured_ != nullptr) return;
    captured_ = tool;
    capturedId_ = id;
    SetModeFor(id);
    // Kept in a member because it must outlive this call: it spans the gesture until
    // ReleaseCapture, unlike the write locks of the single operations.
    if (lock_ == nullptr)
        lock_ = std::make_unique<TransactionLock>(static_cast<Lumaret::TransactionSafety*>(state_));
}

bool ToolManager::RouteAndCapture(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                                  Lumaret::InteractiveHost* host) {
    ToolId id = 0;
    if (ToolHandler* tool = Route(event, ctrl, shift, alt, host, &id)) Capture(id, tool);
    // True also when an earlier press made the capture, not only when this call did.
    return captured_ != nullptr;
}

void ToolManager::ReleaseCapture() {
    captured_ = nullptr;
    lock_.reset();
}

void ToolManager::MouseDown(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                            Lumaret::InteractiveHost* host) {
    const WriteLock lock(Lock());
    if (!lock.IsLocked()) return;
    if (RouteAndCapture(event, &ctrl, &shift, &alt, host)) {
        captured_->Begin(event, ctrl, shift, alt, host, state_);
        // Remembered so that Drag can drop a repeat. A click without movement or modifier change
        // thus gives the tool Begin and End with no Drag between.
        last_ = {*event, ctrl, shift, alt};
    }
    SetHighlightedObject(state_, 0);
}

void ToolManager::Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host) {
    // Takes no lock itself; MouseDrag, MouseUp and MouseHover call it with the write lock held.
    if (captured_ == nullptr) return;
    const LastEvent copy{*event, ctrl, shift, alt};
    if (SameEvent(copy.event, copy.ctrl, copy.shift, copy.alt, last_.event, last_.ctrl, last_.shift,
                  last_.alt))
        return;
    captured_->Drag(event, CtrlForCaptured(ctrl), shift, alt, host, state_);
    last_ = copy;
}

void ToolManager::MouseDrag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                            Lumaret::InteractiveHost* host) {
    const WriteLock lock(Lock());
    if (!lock.IsLocked()) return;
    Drag(event, ctrl, shift, alt, host);
}

void ToolManager::MouseUp(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                          Lumaret::InteractiveHost* host) {
    const WriteLock lock(Lock());
    if (!lock.IsLocked()) return;
    // The release position is delivered as a drag first, so the tool follows the pointer to its
    // end even if the host sent no drag for that point.
    Drag(event, ctrl, shift, alt, host);
    if (captured_ == nullptr) return;
    captured_->End(event, CtrlForCaptured(ctrl), shift, alt, host, state_);
    // Must come after End, which still runs inside the gesture's transaction.
    ReleaseCapture();
}

void ToolManager::DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                              Lumaret::InteractiveHost* host) {
    const WriteLock lock(Lock());
    if (!lock.IsLocked()) return;
    // The capture is not released here; the next MouseUp ends the gesture, or Cancel drops it.
    if (RouteAndCapture(event, &ctrl, &shift, &alt, host))
        captured_->DoubleClick(event, ctrl, shift, alt, host, state_);
}

void ToolManager::ShowCursor(ToolHandler* tool, const Lumaret::PointerEvent* event, bool ctrl, bool shift,
                             bool alt, Lumaret::InteractiveHost* host) {
    if (host == nullptr) return;
    const uint32_t code = tool->GetCursor(event, ctrl, shift, alt, host, state_);
    static_cast<Lumaret::HostCursor*>(host)->SetCursorCode(code);
    static_cast<Lumaret::HostCursor*>(host)->ApplyCursor();
}

void ToolManager::MouseHover(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                             Lumaret::InteractiveHost* host) {
    const WriteLock lock(Lock());
    if (!lock.IsLocked()) return;
    if (captured_ != nullptr) {
        // With a tool captured, a hover counts as a drag, and the cursor is that tool's, not that
        // of whatever lies below.
        Drag(event, ctrl, shift, alt, host);
        if (captured_ != nullptr) ShowCursor(captured_, event, CtrlForCaptured(ctrl), shift, alt, host);
        return;
    }
    ToolId id = 0;
    ToolHandler* tool = RouteEvent(event, &ctrl, &shift, &alt, host, GetCurrentTool(), &id);
    // Set before the null check, so the mode follows the routed id even when no tool exists for
    // it.
    SetModeFor(id);
    if (tool == nullptr) return;
    tool->Hover(event, ctrl, shift, alt, host, state_);
    ShowCursor(tool, event, ctrl, shift, alt, host);
}

void ToolManager::ClickAtPoint(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                               Lumaret::InteractiveHost* host) {
    const WriteLock lock(Lock());
    if (!lock.IsLocked()) return;
    if (captured_ == nullptr) {
        ToolId id = 0;
        // Routing starts at kMoveTool whatever tool is current. The three calls make a whole
        // gesture at one point with nothing captured, so the repeat test in Drag does not swallow
        // the middle one. During a captured gesture only the highlight is cleared.
        if (ToolHandler* tool = RouteEvent(event, &ctrl, &shift, &alt, host, kMoveTool, &id)) {
            tool->Begin(event, ctrl, shift, alt, host, state_);
            tool->Drag(event, ctrl, shift, alt, host, state_);
            tool->End(event, ctrl, shift, alt, host, state_);
        }
    }
    SetHighlightedObject(state_, 0);
}

void ToolManager::Cancel() {
    const WriteLock lock(Lock());
    if (!lock.IsLocked()) return;
    // With a gesture running, only the gesture is given up and the current tool stays; it takes
    // another call to leave the tool.
    if (captured_ != nullptr) {
        captured_->Cancel(state_);
        ReleaseCapture();
        return;
    }
    const ToolId current = GetCurrentTool();
    if (IsCreationToolId(current)) {
        SyncToolWithSelection(state_);
        // The selection gets the first say in which tool follows a creation tool. If that leaves
        // the tool unchanged, Select-Move is set, so the creation tool does not stay current.
        if (GetCurrentTool() == current) SetCurrentTool(kSelectMoveTool);
    } else {
        SetCurrentTool(kSelectMoveTool);
    }
}

} // namespace Lumaret::Implementation
