// The selection tools.
#include "title/editing/tools/SelectionTools.h"

#include <algorithm>
#include <cmath>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

namespace {

// Turns presses and drags into object selections, text ranges and render order changes, all
// written to the LayoutRecState. Select::Route picks the tool; the range tools then keep an anchor
// and a focus text position, while the box tools collect object ids again on each drag. Tools that
// extend a selection read the existing one in Begin, before they write anything, so Begin must
// come before Drag. Where a new object selection or range is started, SyncToolWithSelection
// follows the write.
constexpr uint32_t kForward = 4;
constexpr uint32_t kBackward = 5;
constexpr uint32_t kWordUnit = 2;
constexpr uint32_t kRangeCursor = 50;

// The default scale, for hit tests made where no host is at hand to ask for the view's scale.
const ViewScale kUnitScale{};

// Sorting comes first because std::unique drops only neighbouring duplicates: {7, 3, 7} becomes
// {3, 7, 7} and then {3, 7}.
void SortUnique(std::vector<uint16_t>* ids) {
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
}

uint32_t VerticalFlag(LayoutRecState* state, uint16_t id) {
    return id != 0 && state->IsTextObject(id) && state->IsVerticalText(id) ? kCursorFlagVertical : 0;
}

// On false *out is left as it was, so the caller can try another object with the same variable.
bool TextPositionIn(LayoutRecState* state, uint16_t id, const Lumaret::PointerEvent* event,
                    ObjectTextPosition* out) {
    int32_t index = 0;
    if (id == 0 || !state->IsTextObject(id) || !state->HitTestText(id, Point{event->x, event->y}, &index))
        return false;
    *out = ObjectTextPosition{id, index};
    return true;
}

// Whether a selected text object belongs to the chain.
bool ChainIsSelected(LayoutRecState* state, uint32_t chain) {
    std::vector<uint32_t> chains;
    return chain != 0 && state->GetSelectedChains(&chains) &&
           std::find(chains.begin(), chains.end(), chain) != chains.end();
}

} // namespace

// A selected object is tried first, so text that is already selected keeps the press even when
// another object lies over it. If it is not text or its text is not hit, the layer's object gets
// its turn; an empty position means that neither worked.
ObjectTextPosition TextPositionAt(LayoutRecState* state, const Lumaret::PointerEvent* event) {
    ObjectTextPosition position;
    if (TextPositionIn(state, FindSelectedObjectAt(state, event->x, event->y, kUnitScale), event, &position))
        return position;
    if (TextPositionIn(state, FindLayerObjectAt(state, event->x, event->y, kUnitScale), event, &position))
        return position;
    return ObjectTextPosition{};
}

// Needs exactly one selected chain; with none or several the position is empty. Drags use this
// rather than TextPositionAt, so the focus cannot jump to text of another chain.
ObjectTextPosition TextPositionInSelectedChain(LayoutRecState* state, const Lumaret::PointerEvent* event) {
    std::vector<uint32_t> chains;
    ObjectTextPosition position;
    if (!state->GetSelectedChains(&chains) || chains.size() != 1) return ObjectTextPosition{};
    if (!state->HitTestChainPosition(chains.front(), Point{event->x, event->y}, &position))
        return ObjectTextPosition{};
    return position;
}

bool RouteCtrlToSelectMove(bool ctrl, ToolId* next) {
    if (!ctrl) return false;
    *next = kSelectMoveTool;
    return true;
}

// ---- Select ----

bool Select::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool*,
                   Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    const ViewScale scale = GetViewScale(host);
    const uint16_t a = FindSelectedObjectAt(state, event->x, event->y, scale);
    const uint16_t d = FindObjectAt(state, event->x, event->y, scale);
    // Ctrl turns text treatment off, so Ctrl with Shift toggles an object, or extends by a box on
    // an empty spot, even while text is being edited.
    const bool text = !*ctrl && (state->IsKind(1) || state->IsKind(2));
    if (*shift) {
        // With text treatment on, a press on a selected object or on text of a selected chain
        // extends the range. Text of any other chain falls through to the box.
        if ((a != 0 || d != 0) && !text)
            *next = kSelectToggleTool;
        else if (a != 0)
            *next = text ? kSelectExtendRangeTool : kSelectExtendBoxTool;
        else if (text && d != 0 && ChainIsSelected(state, state->GetChainOfObject(d)))
            *next = kSelectExtendRangeTool;
        else
            *next = kSelectExtendBoxTool;
        return true;
    }
    // Ctrl starts a box even over text. Otherwise the selected object decides before the one found
    // by the general search, so a selected object that is not text gives a box even if text
    // overlaps it.
    if (*ctrl)
        *next = kSelectBoxTool;
    else if (a != 0)
        *next = state->IsTextObject(a) ? kSelectRangeTool : kSelectBoxTool;
    else if (d != 0 && state->IsTextObject(d))
        *next = kSelectRangeTool;
    else
        *next = kSelectBoxTool;
    return true;
}

// ---- SelectRange ----

void SelectRange::Begin(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState* state) {
    // Ends the word mode left by an earlier double click, or a plain drag would go on extending by
    // whole words.
    unitMode_ = false;
    anchor_ = TextPositionAt(state, event);
    // Equal ends make an empty range, which the drag then opens.
    focus_ = anchor_;
    state->SetTextRange(anchor_, focus_);
    SyncToolWithSelection(state);
}

void SelectRange::Drag(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                       LayoutRecState* state) {
    focus_ = TextPositionInSelectedChain(state, event);
    // This may move anchor_ as well as focus_, so it must run before the range is written.
    if (unitMode_) ExtendRangeByUnits(state);
    state->SetTextRange(anchor_, focus_);
}

void SelectRange::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                      LayoutRecState*) {
    // A zero id tells GetCursor that no drag is under way; the range already written to the state
    // stays.
    anchor_.id = 0;
    focus_.id = 0;
}

void SelectRange::Hover(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost* host,
                        LayoutRecState* state) {
    const ViewScale scale = GetViewScale(host);
    uint16_t id = FindSelectedObjectAt(state, event->x, event->y, scale);
    if (id == 0) id = FindObjectAt(state, event->x, event->y, scale);
    SetHighlightedObject(state, id);
}

void SelectRange::DoubleClick(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                              LayoutRecState* state) {
    const ObjectTextPosition p = TextPositionAt(state, event);
    // Finds the word around the click by going back to its start and then forward from there. With
    // boundaries at 0, 4 and 7, a click at 5 gives 4 and 7. A click at 4 first gives 0 and 4, so
    // the focus equals the click, and the step below takes 4 to 7 instead.
    if (state->MoveTextPosition(p, &anchor_, kBackward, kWordUnit) &&
        state->MoveTextPosition(anchor_, &focus_, kForward, kWordUnit)) {
        if (focus_ == p) {
            // The click stood at the end of a word: take the word that follows it.
            state->MoveTextPosition(p, &focus_, kForward, kWordUnit);
            state->MoveTextPosition(focus_, &anchor_, kBackward, kWordUnit);
        }
        state->SetTextRange(anchor_, focus_);
    }
    // The word is stored apart because ExtendRangeByUnits overwrites anchor_ and focus_ on each
    // drag, and needs the original word every time.
    unitAnchor_ = anchor_;
    unitFocus_ = focus_;
    unitMode_ = true;
}

// Keeps the double-clicked word inside the range while the other end snaps to word boundaries.
// Positions are converted to chain offsets first, because a chain's text can run through several
// objects and their own indexes cannot be compared.
void SelectRange::ExtendRangeByUnits(LayoutRecState* state) {
    ChainTextPosition unitAnchor, unitFocus, focus;
    const bool converted = state->GetTextPosition(unitAnchor_, &unitAnchor) &&
                           state->GetTextPosition(unitFocus_, &unitFocus) &&
                           state->GetTextPosition(focus_, &focus);
    if (converted && unitAnchor.chain == unitFocus.chain && focus.chain == unitAnchor.chain) {
        // For a word from 4 to 7 and the pointer at 10, the anchor is 4 and the focus moves
        // forward from 10. With the pointer at 2, the focus becomes 7 and the anchor moves back
        // from 2, so anchor_ holds the lower end in both directions.
        if (focus.offset > unitAnchor.offset) {
            state->GetObjectTextPosition(unitAnchor, &anchor_);
            ObjectTextPosition end;
            state->GetObjectTextPosition(focus, &end);
            // If the move fails, the pointer's own position is used and the range still follows
            // it.
            if (!state->MoveTextPosition(end, &focus_, kForward, kWordUnit)) focus_ = end;
        } else {
            state->GetObjectTextPosition(unitFocus, &focus_);
            ObjectTextPosition start;
            state->GetObjectTextPosition(focus, &start);
            if (!state->MoveTextPosition(start, &anchor_, kBackward, kWordUnit)) anchor_ = start;
        }
        return;
    }
    // Not one chain: each end from an empty chain position, kept when it cannot be converted.
    state->GetObjectTextPosition(ChainTextPosition{}, &anchor_);
    ObjectTextPosition end = focus_;
    state->GetObjectTextPosition(ChainTextPosition{}, &end);
    if (!state->MoveTextPosition(end, &focus_, kForward, kWordUnit)) focus_ = end;
}

uint32_t SelectRange::GetCursor(const Lumaret::PointerEvent* event, bool, bool, bool,
                                Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // During a drag the anchor's object decides, so the cursor stays the same wherever the pointer
    // goes.
    if (anchor_.id != 0) return kRangeCursor | VerticalFlag(state, anchor_.id);
    const ViewScale scale = GetViewScale(host);
    uint16_t t = FindSelectedObjectAt(state, event->x, event->y, scale);
    uint32_t base = kRangeCursor;
    if (t == 0) {
        base = kCursorFlagOutside | kRangeCursor;
        t = FindObjectAt(state, event->x, event->y, scale);
    }
    return base | VerticalFlag(state, t);
}

// ---- SelectExtendRange ----

void SelectExtendRange::Begin(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                              LayoutRecState* state) {
    // The anchor of the existing range is kept and only the focus moves. Without a range both ids
    // become 0, which makes Drag do nothing.
    if (!state->GetTextRange(&anchor_, &focus_)) {
        anchor_.id = 0;
        focus_.id = 0;
        return;
    }
    focus_ = TextPositionInSelectedChain(state, event);
    state->SetTextRange(anchor_, focus_);
}

void SelectExtendRange::Drag(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                             LayoutRecState* state) {
    if (anchor_.id == 0 || focus_.id == 0) return;
    focus_ = TextPositionInSelectedChain(state, event);
    state->SetTextRange(anchor_, focus_);
}

uint32_t SelectExtendRange::GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                      Lumaret::InteractiveHost* host, LayoutRecState* state) {
    return SelectRange::GetCursor(event, ctrl, shift, alt, host, state) + kCursorFlagExtend;
}

// ---- SelectToggle ----

void SelectToggle::End(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost* host,
                       LayoutRecState* state) {
    // The toggle happens on release, at the release position, and uses the same search as Hover,
    // so the highlighted object is the one that changes.
    const uint16_t g = FindLayerObjectAt(state, event->x, event->y, GetViewScale(host));
    if (state->IsObjectSelected(g))
        state->DeselectObject(g);
    else
        state->AddObjectToSelection(g);
    SyncToolWithSelection(state);
}

void SelectToggle::Hover(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost* host,
                         LayoutRecState* state) {
    SetHighlightedObject(state, FindLayerObjectAt(state, event->x, event->y, GetViewScale(host)));
}

uint32_t SelectToggle::GetCursor(const Lumaret::PointerEvent* event, bool, bool, bool,
                                 Lumaret::InteractiveHost* host, LayoutRecState* state) {
    const uint16_t g = FindLayerObjectAt(state, event->x, event->y, GetViewScale(host));
    return g != 0 && state->IsObjectSelected(g) ? 820 : kCursorFlagOutside;
}

// ---- SelectBox ----

void SelectBox::CollectBoxObjects(LayoutRecState* state) {
    const DragRect rect = NormalizeDragRect();
    objects_.clear();
    state->GetObjectsInBox(state->GetCurrentLayer(), Lumaret::Box{rect.x, rect.y, rect.width, rect.height},
                           &objects_);
    // The object under the press point is added by itself, so a click without movement can select
    // it although the box has no size. It may also be in the box result, hence SortUnique.
    const uint16_t under = FindLayerObjectAt(state, anchorX_, anchorY_, kUnitScale);
    if (under != 0) objects_.push_back(under);
    SortUnique(&objects_);
}

void SelectBox::ApplyBand(LayoutRecState* state) {
    CollectBoxObjects(state);
    // The full list is handed over on each drag, so an object that a shrinking box has left is no
    // longer in it.
    state->SelectObjects(objects_);
    SyncToolWithSelection(state);
    const DragRect rect = NormalizeDragRect();
    state->SetRubberBand(Lumaret::Box{rect.x, rect.y, rect.width, rect.height});
}

void SelectBox::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                      Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The base class goes first because ApplyBand reads the anchor and drag rectangle it keeps.
    BoundingBox::Begin(event, ctrl, shift, alt, host, state);
    ApplyBand(state);
}

void SelectBox::Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BoundingBox::Drag(event, ctrl, shift, alt, host, state);
    ApplyBand(state);
}

void SelectBox::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                    LayoutRecState* state) {
    // An empty box replaces the band; the selection stays as the last Begin or Drag left it.
    state->SetRubberBand(Lumaret::Box{});
    objects_.clear();
}

uint32_t SelectBox::GetCursor(const Lumaret::PointerEvent*, bool, bool shift, bool, Lumaret::InteractiveHost*,
                              LayoutRecState*) {
    // 800 is 0x320, so Shift shows the same cursor number with the bit 0x100000 added.
    return shift ? 0x100320 : 800;
}

// ---- SelectExtendBox ----

void SelectExtendBox::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                            Lumaret::InteractiveHost* host, LayoutRecState* state) {
    atPress_.clear();
    // The copy must be taken before SelectBox::Begin, which already writes a new selection.
    state->CopySelectedObjects(&atPress_);
    SelectBox::Begin(event, ctrl, shift, alt, host, state);
}

void SelectExtendBox::CollectBoxObjects(LayoutRecState* state) {
    SelectBox::CollectBoxObjects(state);
    // Adding the selection from the press to each new box result keeps those objects selected
    // whatever the box covers.
    objects_.insert(objects_.end(), atPress_.begin(), atPress_.end());
    SortUnique(&objects_);
}

void SelectExtendBox::End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                          Lumaret::InteractiveHost* host, LayoutRecState* state) {
    atPress_.clear();
    SelectBox::End(event, ctrl, shift, alt, host, state);
}

// ---- ChangeZOrder ----

void ChangeZOrder::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool, bool, Lumaret::InteractiveHost*,
                         LayoutRecState*) {
    baseY_ = event->y;
    offset_ = 0;
    // Stored at the press, so letting go of Ctrl during the drag does not switch between groups
    // and single objects.
    ctrlAtPress_ = ctrl;
}

void ChangeZOrder::Drag(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState* state) {
    constexpr double kStep = 40.0;
    double a = (event->y - baseY_) + offset_;
    // Steps past the number of objects of the layer cannot change the order any more; a pointer far
    // off the layout takes that many at most instead of counting every 40 units of the way.
    std::vector<uint16_t> layer;
    state->GetObjectsInLayer(state->GetCurrentLayer(), &layer);
    const double most = double(layer.size()) + 1.0;
    if (a > kStep) {
        // Starting from 100 with the pointer at 225, a is 125 and ceil(3.125) - 1 gives 3 steps;
        // the base moves to 220 and 5 units are left over. A distance of exactly 40 takes no step.
        const double steps = std::min(std::ceil(a / kStep) - 1.0, most);
        for (double i = 0; i < steps; ++i) Step(state, true);
        // Moving the base by the steps taken keeps the same distance from counting again on the
        // next drag. Distance cut off by the limit stays and is taken up then.
        baseY_ += kStep * steps;
        a -= kStep * steps;
    }
    if (a < -kStep) {
        const double steps = std::min(std::ceil(-a / kStep) - 1.0, most);
        for (double i = 0; i < steps; ++i) Step(state, false);
        baseY_ -= kStep * steps;
    }
}

void ChangeZOrder::End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The release position counts as a last drag, so movement since the previous event is not
    // lost.
    Drag(event, ctrl, shift, alt, host, state);
}

void ChangeZOrder::Step(LayoutRecState* state, bool forward) const {
    if (ctrlAtPress_) {
        if (forward)
            state->MoveSelectedGroupsForward();
        else
            state->MoveSelectedGroupsBack();
    } else if (forward) {
        state->MoveSelectionForward();
    } else {
        state->MoveSelectionBack();
    }
}

bool ChangeZOrder::Route(const Lumaret::PointerEvent*, bool* ctrl, bool*, bool*, Lumaret::InteractiveHost*,
                         LayoutRecState*, ToolId* next) {
    return RouteCtrlToSelectMove(*ctrl, next);
}

uint32_t ChangeZOrder::GetCursor(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                                 LayoutRecState*) {
    return 110;
}

} // namespace Lumaret::Implementation
