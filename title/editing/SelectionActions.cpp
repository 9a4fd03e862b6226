// The "select", "navigate" and "select navigate" actions: what they select and where they move the
// caret, over the selection of the current layer and the state's navigation queries.
#include <algorithm>
#include <iterator>

#include "title/editing/ActionConditions.h"
#include "title/editing/LayoutActions.h"
#include "title/editing/LayoutStateEdit.h"

namespace Lumaret::Implementation {

namespace {

// Records whether any object is visited, stopping at the first.
template <bool (LayoutStateNavigation::*Walk)(int32_t, restrel::ObjectIdCallback*)>
bool AnyIn(LayoutStateSelection* state) {
    // A walk that returns false counts as nothing found, even if the visitor had already been
    // called.
    ExistenceVisitor visitor;
    return (state->*Walk)(state->GetCurrentLayer(), &visitor) && visitor.Found();
}

using ListQuery = bool (LayoutStateNavigation::*)(int32_t, std::vector<uint16_t>*);

// Clears the list first, so after a failed query the callers never see ids left from an earlier
// one. The layer is read at the moment of the call, so the result belongs to whichever layer is
// current then.
bool LayerList(LayoutStateSelection* state, ListQuery query, std::vector<uint16_t>* ids) {
    ids->clear();
    return (state->*query)(state->GetCurrentLayer(), ids);
}

// Replaces the selection with the ids the query lists. When the query fails the selection is left
// alone, which also holds for AddLayer and DeselectLayer. The query is a template argument, so
// each instance has the plain one-parameter signature the rows of kSelectActions store.
template <ListQuery Query> void SelectLayer(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    if (LayerList(state, Query, &ids)) state->SelectObjects(ids);
}
template <ListQuery Query> void AddLayer(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    if (LayerList(state, Query, &ids)) state->AddObjectsToSelection(ids);
}
// Takes the listed ids out of the selection without asking which of them are selected. With the
// query for the layer's objects this serves as the "none" action.
template <ListQuery Query> void DeselectLayer(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    if (LayerList(state, Query, &ids)) state->DeselectObjects(ids);
}

void SelectDefault(LayoutStateSelection* state) {
    state->SelectObject(state->GetLayerFirstObject(state->GetCurrentLayer()));
}

void InvertSelection(LayoutStateSelection* state) {
    // The old selection must be copied before SelectLayer replaces it. With objects 1, 2 and 3 in
    // the layer and 2 selected, the layer is selected whole and 2 is then taken out, leaving 1 and
    // 3.
    std::vector<uint16_t> kept;
    if (!state->CopySelectedObjects(&kept)) return;
    SelectLayer<&LayoutStateNavigation::GetObjectsInLayer>(state);
    state->DeselectObjects(kept);
}

// The layer's objects of one kind that are not among the kept ones selected, then the kept objects of the
// other kind added back.
void InvertKind(LayoutStateSelection* state, bool text) {
    // Both kinds are read before anything is selected, because SelectObjects below replaces the
    // selection they come from. A failure in one of the three queries returns with the selection
    // unchanged.
    std::vector<uint16_t> keptText, keptGraphics, layer;
    if (!state->GetSelectedTextObjects(&keptText) || !state->GetSelectedGraphicObjects(&keptGraphics)) return;
    if (!LayerList(state,
                   text ? &LayoutStateNavigation::GetTextObjectsInLayer
                        : &LayoutStateNavigation::GetGraphicObjectsInLayer,
                   &layer))
        return;
    std::vector<uint16_t>& kept = text ? keptText : keptGraphics;
    // set_difference requires both inputs in ascending order, and the queries are not relied on
    // for that. A text layer of 5, 2, 9 with 9 kept sorts to 2, 5, 9 against 9 and gives 2, 5.
    std::sort(layer.begin(), layer.end());
    std::sort(kept.begin(), kept.end());
    std::vector<uint16_t> inverted;
    std::set_difference(layer.begin(), layer.end(), kept.begin(), kept.end(), std::back_inserter(inverted));
    state->SelectObjects(inverted);
    // SelectObjects has just dropped the other kind, so its ids are added back here. They took no
    // part in the difference and need no sorting.
    state->AddObjectsToSelection(text ? keptGraphics : keptText);
}
void InvertText(LayoutStateSelection* state) {
    InvertKind(state, true);
}
void InvertGraphics(LayoutStateSelection* state) {
    InvertKind(state, false);
}

void EditableText(LayoutStateSelection* state) {
    // Id 0 means there is no single selected object, and then nothing changes. Otherwise the caret
    // goes to index 0 of that object.
    if (const uint16_t id = state->GetSingleSelectedObject(); id != 0) state->SetCaret(id, 0);
}

// Leaves text editing by selecting as objects the same ids the selection reports now. They are
// copied out first, so the call does not read from the selection it is replacing.
void NotEditableText(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    if (state->CopySelectedObjects(&ids)) state->SelectObjects(ids);
}

void CurrentWord(LayoutStateSelection* state) {
    ObjectTextPosition caret, start, end;
    if (!state->GetCaret(&caret)) return;
    // The start is found from the caret and the end from that start, not from the caret, so a
    // caret in the middle of a word still yields the word's full extent. If a move fails, the
    // selection stays as it was, since SetTextRange comes last.
    if (!state->MoveTextPosition(caret, &start, 5, 2) || !state->MoveTextPosition(start, &end, 4, 2)) return;
    if (end == caret) {
        // The caret stood at the end of the word the two moves found: take the word after it.
        if (!state->MoveTextPosition(caret, &end, 4, 2) || !state->MoveTextPosition(end, &start, 5, 2))
            return;
    }
    state->SetTextRange(start, end);
}

// Selects from index 0 to the text end of the single selected object, so the range spans that
// object's whole text. A graphic object, or no single object, is ignored.
void CurrentLine(LayoutStateSelection* state) {
    const uint16_t id = state->GetSingleSelectedObject();
    if (id == 0 || !state->IsTextObject(id)) return;
    state->SetTextRange({id, 0}, {id, state->GetTextEnd(id)});
}

void CurrentChain(LayoutStateSelection* state) {
    std::vector<uint32_t> chains;
    // With no chain or several there is no single range to set, so the selection is kept. OneChain
    // makes the same test for the action's availability.
    if (!state->GetSelectedChains(&chains) || chains.size() != 1) return;
    ObjectTextPosition start, end;
    // The chain's offset 0 is first turned into an object and index, because MoveTextPosition and
    // SetTextRange work on object positions. The end is then found by moving from that start.
    if (state->GetObjectTextPosition({chains[0], 0}, &start) && state->MoveTextPosition(start, &end, 4, 4))
        state->SetTextRange(start, end);
}

void SwapAnchor(LayoutStateSelection* state) {
    ObjectTextPosition anchor, end;
    // Passing the two ends in reverse order makes the old end the anchor, which changes the end a
    // later navigation moves. A range with equal ends has nothing to swap.
    if (state->GetTextRange(&anchor, &end) && !(anchor == end)) state->SetTextRange(end, anchor);
}

void NextControlPoint(LayoutStateSelection* state) {
    uint16_t id = 0;
    int32_t index = 0;
    if (!state->GetSelectedControlPoint(&id, &index)) return;
    ++index;
    // Wraps past the last point: with 4 points, index 3 becomes 4 and then 0. A count of 0 also
    // ends at index 0.
    if (index >= state->GetControlPointCount(id)) index = 0;
    state->SelectControlPoint(id, index);
}

// The object after the last selected one in the layer's grouped order, wrapping to the bottom one.
class SelectNextVisitor final : public restrel::ObjectIdCallback {
public:
    // The ids must be sorted ascending, because Visit searches them by bisection. StepObject sorts
    // them before handing them over.
    explicit SelectNextVisitor(std::vector<uint16_t> ids) : ids_(std::move(ids)) {}
    virtual ~SelectNextVisitor() = default;
    uint8_t Visit(uint16_t id) override {
        // The first visited id is remembered as the fallback for wrapping. In the order 7, 3, 9
        // with 9 selected, 7 is noted here, 9 uses up the list at the end of the walk, and 7 stays
        // chosen.
        if (chosen_ == 0) chosen_ = id;
        if (!ids_.empty()) {
            // Selected ids are struck off as they are met, so the list becomes empty exactly at
            // the last selected object in walk order. In the order 7, 3, 9 with 3 selected,
            // visiting 3 empties it and the next visit chooses 9. Returning 1 asks the walk to go
            // on, 0 to end.
            if (const auto found = std::lower_bound(ids_.begin(), ids_.end(), id);
                found != ids_.end() && *found == id)
                ids_.erase(found);
            return 1;
        }
        chosen_ = id;
        stop_ = 1;
        return 0;
    }
    uint16_t Chosen() const { return chosen_; }

private:
    std::vector<uint16_t> ids_;
    uint16_t chosen_ = 0;
    uint8_t stop_ = 0;
};

// The object below the lowest selected one, wrapping to the top one.
class SelectPreviousVisitor final : public restrel::ObjectIdCallback {
public:
    // These ids must be sorted too, since Visit uses binary_search on them.
    explicit SelectPreviousVisitor(std::vector<uint16_t> ids) : ids_(std::move(ids)) {}
    virtual ~SelectPreviousVisitor() = default;
    uint8_t Visit(uint16_t id) override {
        if (std::binary_search(ids_.begin(), ids_.end(), id)) {
            // The first selected object met ends the walk if something came before it, and chosen_
            // then holds its direct predecessor. In the order 7, 3, 9 with 3 and 9 selected, 7 is
            // chosen and the visit to 3 stops.
            if (chosen_ != 0) {
                stop_ = 1;
                return 0;
            }
            // The lowest object is itself selected, so there is nothing below it. Emptying the
            // list stops further matches, and each later visit overwrites chosen_ until the top
            // object remains: with 7 selected in 7, 3, 9 the result is 9.
            ids_.clear();
            return 1;
        }
        chosen_ = id;
        return stop_ == 0 ? 1 : 0;
    }
    uint16_t Chosen() const { return chosen_; }

private:
    std::vector<uint16_t> ids_;
    uint16_t chosen_ = 0;
    uint8_t stop_ = 0;
};

// Runs one of the two visitors over the layer's grouped order and selects what it chose. Stepping
// from an empty selection takes the default object instead, since there is no place to step from.
template <class Visitor> void StepObject(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    if (!state->CopySelectedObjects(&ids)) return;
    if (ids.empty()) {
        SelectDefault(state);
        return;
    }
    // The grouped walk gives the stacking order while the visitors need the ids in numeric order
    // for searching, so only this copy is sorted.
    std::sort(ids.begin(), ids.end());
    Visitor visitor(std::move(ids));
    if (state->ForEachGroupedObject(state->GetCurrentLayer(), &visitor) && visitor.Chosen() != 0)
        state->SelectObject(visitor.Chosen());
}

// The grouped list runs from bottom to top, so its front is the bottom object and its back the top
// one. If the list fails or is empty, the layer's first object is used for both.
template <bool Top> void EndObject(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    const int32_t layer = state->GetCurrentLayer();
    uint16_t id = 0;
    if (state->GetGroupedObjects(layer, &ids) && !ids.empty())
        id = Top ? ids.back() : ids.front();
    else
        id = state->GetLayerFirstObject(layer);
    state->SelectObject(id);
}

bool CaretOrLone(LayoutStateSelection* state) {
    return HasCaret(state) || LoneTextObject(state);
}

} // namespace

bool ObjectsExist(LayoutStateSelection* state) {
    return AnyIn<&LayoutStateNavigation::ForEachObjectInLayer>(state);
}
bool TextExist(LayoutStateSelection* state) {
    return AnyIn<&LayoutStateNavigation::ForEachTextObjectInLayer>(state);
}
bool GraphicsExist(LayoutStateSelection* state) {
    return AnyIn<&LayoutStateNavigation::ForEachGraphicObjectInLayer>(state);
}
// This and the conditions below change nothing in the selection; they decide whether a row of
// kSelectActions is offered.
bool AnythingSelected(LayoutStateSelection* state) {
    return state->GetKind() != 0;
}
bool TextSelected(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    return state->GetSelectedTextObjects(&ids) && !ids.empty();
}
bool GraphicsSelected(LayoutStateSelection* state) {
    std::vector<uint16_t> ids;
    return state->GetSelectedGraphicObjects(&ids) && !ids.empty();
}
// Kinds 1 and 2 both count as text editing, while HasCaret accepts kind 1 alone.
bool TextEditing(LayoutStateSelection* state) {
    return state->IsKind(1) || state->IsKind(2);
}
bool HasCaret(LayoutStateSelection* state) {
    return state->IsKind(1);
}
bool LoneTextObject(LayoutStateSelection* state) {
    // Text that is already being edited does not count as a lone object, nor does any selection
    // while the caret mode is 0.
    if (state->IsKind(1) || state->IsKind(2) || state->GetCaretMode() == 0) return false;
    const uint16_t id = state->GetSingleSelectedObject();
    return id != 0 && state->IsTextObject(id);
}
bool RangeWithTwoEnds(LayoutStateSelection* state) {
    ObjectTextPosition anchor, end;
    // Same test as in SwapAnchor, so the action is offered only when there are two different ends
    // to exchange.
    return state->GetTextRange(&anchor, &end) && !(anchor == end);
}
bool OneChain(LayoutStateSelection* state) {
    std::vector<uint32_t> chains;
    return state->GetSelectedChains(&chains) && chains.size() == 1;
}
bool HasControlPoint(LayoutStateSelection* state) {
    uint16_t id = 0;
    int32_t index = 0;
    return state->GetSelectedControlPoint(&id, &index);
}

void SelectPreviousControlPoint(LayoutStateSelection* state) {
    uint16_t id = 0;
    int32_t index = 0;
    if (!state->GetSelectedControlPoint(&id, &index)) return;
    --index;
    // Wraps below the first point: with 4 points, index 0 becomes -1 and then 3. With a count of 0
    // the result is still -1, which the next line raises to 0.
    if (index < 0) index = state->GetControlPointCount(id) - 1;
    if (index < 0) index = 0;
    state->SelectControlPoint(id, index);
}

// Each row holds the action's name, the function that performs it and the condition under which it
// is available. The array size is fixed: a row added without raising 24 does not compile, and a
// row removed without lowering it leaves a zeroed entry at the end.
const SelectRow kSelectActions[24] = {
    {"all", &SelectLayer<&LayoutStateNavigation::GetObjectsInLayer>, &ObjectsExist},
    {"all text", &SelectLayer<&LayoutStateNavigation::GetTextObjectsInLayer>, &TextExist},
    {"add all text", &AddLayer<&LayoutStateNavigation::GetTextObjectsInLayer>, &TextExist},
    {"all graphics", &SelectLayer<&LayoutStateNavigation::GetGraphicObjectsInLayer>, &GraphicsExist},
    {"add all graphics", &AddLayer<&LayoutStateNavigation::GetGraphicObjectsInLayer>, &GraphicsExist},
    {"default object", &SelectDefault, &ObjectsExist},
    {"none", &DeselectLayer<&LayoutStateNavigation::GetObjectsInLayer>, &AnythingSelected},
    {"deselect all text", &DeselectLayer<&LayoutStateNavigation::GetTextObjectsInLayer>, &TextSelected},
    {"deselect all graphics", &DeselectLayer<&LayoutStateNavigation::GetGraphicObjectsInLayer>,
     &GraphicsSelected},
    {"invert selection", &InvertSelection, &AnythingSelected},
    {"invert text selection", &InvertText, &TextSelected},
    {"invert graphic selection", &InvertGraphics, &GraphicsSelected},
    {"editable text", &EditableText, &LoneTextObject},
    {"not editable text", &NotEditableText, &TextEditing},
    {"select current word", &CurrentWord, &HasCaret},
    {"select current line", &CurrentLine, &CaretOrLone},
    {"select current chain", &CurrentChain, &OneChain},
    {"swap text range anchor", &SwapAnchor, &RangeWithTwoEnds},
    {"select next control point", &NextControlPoint, &HasControlPoint},
    {"select previous control point", &SelectPreviousControlPoint, &HasControlPoint},
    {"select next object", &StepObject<SelectNextVisitor>, &ObjectsExist},
    {"select previous object", &StepObject<SelectPreviousVisitor>, &ObjectsExist},
    {"select bottom object", &EndObject<false>, &ObjectsExist},
    {"select top object", &EndObject<true>, &ObjectsExist},
};

// Only stores the request. The state is used later by IsAvailable and Perform, so it must still
// exist then; a null state makes both do nothing.
void NavigateAction::Set(LayoutStateEdit* state, int32_t direction, int32_t unit, bool enterText) {
    state_ = state;
    direction_ = direction;
    unit_ = unit;
    enterText_ = enterText ? 1 : 0;
}

void NavigateAction::Perform() {
    if (state_ == nullptr) return;
    // This must come before GetTextRange: a lone selected text object has to be entered for text
    // editing before there is a range to read and move.
    if (enterText_ != 0) state_->EnterLoneTextObject();
    ObjectTextPosition anchor, end, moved;
    if (!state_->GetTextRange(&anchor, &end)) return;
    // Which end moves and what the move does to the selection are left to PickMovingEnd and
    // ApplyMove. SelectNavigateAction supplies its own ApplyMove to extend the range instead of
    // moving the caret.
    const ObjectTextPosition moving = PickMovingEnd(anchor, end);
    if (!state_->MoveTextPosition(moving, &moved, uint32_t(direction_), uint32_t(unit_))) return;
    ApplyMove(anchor, end, moved);
}

bool NavigateAction::IsAvailable() {
    if (state_ == nullptr) return false;
    if (TextEditing(state_)) return true;
    // A lone text object is enough only when Perform would enter it first.
    return enterText_ != 0 && LoneTextObject(state_);
}

ObjectTextPosition NavigateAction::PickMovingEnd(const ObjectTextPosition&, const ObjectTextPosition& end) {
    return end;
}

void NavigateAction::ApplyMove(const ObjectTextPosition& anchor, const ObjectTextPosition& end,
                               const ObjectTextPosition& moved) {
    // Equal ends are a plain caret, which simply goes to the moved position. A real range is
    // collapsed to one of its two ends instead, and the moved position serves only to tell the
    // direction.
    if (anchor == end) {
        state_->SetTextRange(moved, moved);
        return;
    }
    // Object positions cannot be ordered across linked objects, so the three are converted to
    // chain offsets. If one conversion fails the selection is left as it is.
    ChainTextPosition a, e, m;
    if (!state_->GetTextPosition(anchor, &a) || !state_->GetTextPosition(end, &e) ||
        !state_->GetTextPosition(moved, &m))
        return;
    // The differences are signed 64-bit, so an end before the anchor gives a negative distance.
    // With the anchor at 10 and the end at 20, a move to 19 gives 10 and 9 and collapses to 10; a
    // move to 21 gives 10 and 11 and collapses to 20; a move to 5 changes the sign and collapses
    // to 10.
    const int64_t d1 = int64_t(e.offset) - a.offset;
    const int64_t d2 = int64_t(m.offset) - a.offset;
    // A move back toward the anchor (or past it) collapses there; otherwise at the old end.
    const bool toAnchor = (d1 < 0) != (d2 < 0) || (d2 < 0 ? -d2 : d2) < (d1 < 0 ? -d1 : d1);
    const ObjectTextPosition caret = toAnchor ? anchor : end;
    state_->SetTextRange(caret, caret);
}

void SelectNavigateAction::ApplyMove(const ObjectTextPosition& anchor, const ObjectTextPosition&,
                                     const ObjectTextPosition& moved) {
    // The anchor stays fixed and only the other end follows the move, so repeated moves grow or
    // shrink the same range, also across the anchor.
    state_->SetTextRange(anchor, moved);
}

} // namespace Lumaret::Implementation
