// The "delete", "render groups" and "spline" actions: the objects each one picks, handed to the editing
// operations of the state.
#include "title/editing/ActionConditions.h"
#include "title/editing/LayoutActions.h"
#include "title/editing/LayoutStateEdit.h"

namespace Lumaret::Implementation {

namespace {

using EditObjectSet = bool (*)(LayoutStateEdit* state, std::vector<uint16_t>* out);

// The set functions share one signature so that they can serve as template arguments below and as
// entries of kObjectSets. The list is emptied first, so ids left from an earlier use never mix
// with the new ones. The query's own result is passed on, and callers here do nothing on false.
bool SetOfSelection(LayoutStateEdit* state, std::vector<uint16_t>* out) {
    out->clear();
    return state->CopySelectedObjects(out);
}
bool SetOfSelectedText(LayoutStateEdit* state, std::vector<uint16_t>* out) {
    out->clear();
    return state->GetSelectedTextObjects(out);
}
bool SetOfSelectedGraphics(LayoutStateEdit* state, std::vector<uint16_t>* out) {
    out->clear();
    return state->GetSelectedGraphicObjects(out);
}
// The three "all" sets reach no further than the current layer; objects of other layers are not
// collected. The layer is asked for at the moment of the call, so the same action follows a change
// of layer.
bool SetOfAllObjects(LayoutStateEdit* state, std::vector<uint16_t>* out) {
    out->clear();
    return state->GetObjectsInLayer(state->GetCurrentLayer(), out);
}
bool SetOfAllText(LayoutStateEdit* state, std::vector<uint16_t>* out) {
    out->clear();
    return state->GetTextObjectsInLayer(state->GetCurrentLayer(), out);
}
bool SetOfAllGraphics(LayoutStateEdit* state, std::vector<uint16_t>* out) {
    out->clear();
    return state->GetGraphicObjectsInLayer(state->GetCurrentLayer(), out);
}

// The ids are collected completely before the first deletion, so removing objects cannot disturb
// the query that finds them. When the set function answers false, nothing is deleted.
template <EditObjectSet Set> void DeleteEach(LayoutStateEdit* state) {
    std::vector<uint16_t> ids;
    if (!Set(state, &ids)) return;
    for (const uint16_t id : ids) state->DeleteObject(id);
}

// A selected text range loses its text; otherwise the selected objects go.
void DeleteSelectionOrRange(LayoutStateEdit* state) {
    // Kind 2 is the text range case, handled by a single call on the state. With any other kind
    // the action falls through to whole objects, the same path as the "selected objects" row.
    if (state->IsKind(2))
        state->DeleteNextCharacter();
    else
        DeleteEach<&SetOfSelection>(state);
}

// The id and index are copied into locals before the selection moves, because afterwards the state
// would name another point. The selection steps to the previous point while the old one still
// exists, and the deletion then uses the saved values. Without a selected point nothing changes.
void DeleteSelectedControlPoint(LayoutStateEdit* state) {
    uint16_t id = 0;
    int32_t index = 0;
    if (!state->GetSelectedControlPoint(&id, &index)) return;
    SelectPreviousControlPoint(state);
    state->DeleteControlPoint(id, index);
}

// A plain function around the member, since the action tables hold pointers to functions that take
// the state.
void KeepOnlySelected(LayoutStateEdit* state) {
    state->KeepOnlySelectedObjects();
}

// Turns a member operation into the plain function a table row needs. The operation is a template
// argument, so each one gets its own instantiation and a row carries no extra data. Its bool is
// dropped, as performing an action reports nothing back.
template <bool (LayoutStateEdit::*Operation)()> void OnSelection(LayoutStateEdit* state) {
    (void)(state->*Operation)();
}
// Unlike DeleteEach, this hands over the whole list in one call, so the operation sees the objects
// together and not one after the other. A false from the set function skips the operation; a true
// with an empty list still runs it.
template <EditObjectSet Set, bool (LayoutStateEdit::*Operation)(const std::vector<uint16_t>&)>
void OnObjects(LayoutStateEdit* state) {
    std::vector<uint16_t> ids;
    if (Set(state, &ids)) (void)(state->*Operation)(ids);
}

// The wrappers from here to EditControlPoint give the shared conditions the signature that the
// availability column of the tables takes.
bool EditAnything(LayoutStateEdit* state) {
    return AnythingSelected(state);
}
bool EditTextSelected(LayoutStateEdit* state) {
    return TextSelected(state);
}
bool EditGraphicsSelected(LayoutStateEdit* state) {
    return GraphicsSelected(state);
}
bool EditObjectsExist(LayoutStateEdit* state) {
    return ObjectsExist(state);
}
bool EditTextExist(LayoutStateEdit* state) {
    return TextExist(state);
}
bool EditGraphicsExist(LayoutStateEdit* state) {
    return GraphicsExist(state);
}
bool EditRange(LayoutStateEdit* state) {
    return RangeWithTwoEnds(state);
}
bool EditControlPoint(LayoutStateEdit* state) {
    return HasControlPoint(state);
}

// The id 0 stands for no single selected object, so it is tested before the spline question is put
// to the state. The member belongs to LayoutStateNavigation and is called through the editing
// state.
template <bool (LayoutStateNavigation::*Is)(uint16_t)> bool SingleSpline(LayoutStateEdit* state) {
    const uint16_t id = state->GetSingleSelectedObject();
    return id != 0 && (state->*Is)(id);
}
// The selection is read again when the action runs, independent of the earlier availability test,
// and id 0 leaves the state untouched.
template <bool (LayoutStateEdit::*Operation)(uint16_t)> void OnSingle(LayoutStateEdit* state) {
    if (const uint16_t id = state->GetSingleSelectedObject(); id != 0) (void)(state->*Operation)(id);
}

// The four steps over one object set.
#define LUMARET_MOVE_ROWS(scope, set, available)                                                             \
    {"move " scope " forward", &OnObjects<set, &LayoutStateEdit::MoveObjectsForward>, available},            \
        {"move " scope " back", &OnObjects<set, &LayoutStateEdit::MoveObjectsBack>, available},              \
        {"move " scope " to front", &OnObjects<set, &LayoutStateEdit::MoveObjectsToFront>, available}, {     \
        "move " scope " to back", &OnObjects<set, &LayoutStateEdit::MoveObjectsToBack>, available            \
    }
#define LUMARET_GROUP_ROWS(scope, set, available)                                                            \
    {"group " scope " to front", &OnObjects<set, &LayoutStateEdit::GroupObjectsToFront>, available}, {       \
        "group " scope " to back", &OnObjects<set, &LayoutStateEdit::GroupObjectsToBack>, available          \
    }

} // namespace

// LayoutActionsImpl copies row i into the i-th delete object, which is published under the i-th
// key of its category. Moving a row therefore changes what a key does.
const EditRow kDeleteActions[10] = {
    {"selection", &DeleteSelectionOrRange, &EditAnything},
    {"selected objects", &DeleteEach<&SetOfSelection>, &EditAnything},
    {"selected text objects", &DeleteEach<&SetOfSelectedText>, &EditTextSelected},
    {"selected graphic objects", &DeleteEach<&SetOfSelectedGraphics>, &EditGraphicsSelected},
    {"selected text range", &DeleteSelectionOrRange, &EditRange},
    {"all objects", &DeleteEach<&SetOfAllObjects>, &EditObjectsExist},
    {"all text objects", &DeleteEach<&SetOfAllText>, &EditTextExist},
    {"all graphic objects", &DeleteEach<&SetOfAllGraphics>, &EditGraphicsExist},
    {"selected control point", &DeleteSelectedControlPoint, &EditControlPoint},
    {"empty objects", &KeepOnlySelected, &EditObjectsExist},
};

// The count is 8 rows written out, 4 uses of the four-step macro (16), 5 uses of the two-row macro
// (10) and the last row, together 35. The constructor's loop uses the same number, and rows are
// matched to objects by position, so a new row needs both adjusted.
const EditRow kRenderGroupActions[35] = {
    {"move selection forward", &OnSelection<&LayoutStateEdit::MoveSelectionForward>, &EditAnything},
    {"move selection back", &OnSelection<&LayoutStateEdit::MoveSelectionBack>, &EditAnything},
    {"move selection to front", &OnSelection<&LayoutStateEdit::MoveSelectionToFront>, &EditAnything},
    {"move selection to back", &OnSelection<&LayoutStateEdit::MoveSelectionToBack>, &EditAnything},
    {"move selected groups forward", &OnSelection<&LayoutStateEdit::MoveSelectedGroupsForward>,
     &EditAnything},
    {"move selected groups back", &OnSelection<&LayoutStateEdit::MoveSelectedGroupsBack>, &EditAnything},
    {"move selected groups to front", &OnSelection<&LayoutStateEdit::MoveSelectedGroupsToFront>,
     &EditAnything},
    {"move selected groups to back", &OnSelection<&LayoutStateEdit::MoveSelectedGroupsToBack>, &EditAnything},
    LUMARET_MOVE_ROWS("selected text", &SetOfSelectedText, &EditTextSelected),
    LUMARET_MOVE_ROWS("selected graphics", &SetOfSelectedGraphics, &EditGraphicsSelected),
    LUMARET_MOVE_ROWS("all text", &SetOfAllText, &EditTextExist),
    LUMARET_MOVE_ROWS("all graphics", &SetOfAllGraphics, &EditGraphicsExist),
    LUMARET_GROUP_ROWS("selection", &SetOfSelection, &EditAnything),
    LUMARET_GROUP_ROWS("selected text", &SetOfSelectedText, &EditTextSelected),
    LUMARET_GROUP_ROWS("selected graphics", &SetOfSelectedGraphics, &EditGraphicsSelected),
    LUMARET_GROUP_ROWS("all text", &SetOfAllText, &EditTextExist),
    LUMARET_GROUP_ROWS("all graphics", &SetOfAllGraphics, &EditGraphicsExist),
    {"group all objects", &OnObjects<&SetOfAllObjects, &LayoutStateEdit::GroupObjectsToBack>,
     &EditObjectsExist},
};

#undef LUMARET_MOVE_ROWS
#undef LUMARET_GROUP_ROWS

// Each row is available for the opposite state: opening asks for a closed spline, closing for an
// open one.
const EditRow kSplineActions[2] = {
    {"open spline", &OnSingle<&LayoutStateEdit::OpenSpline>,
     &SingleSpline<&LayoutStateNavigation::IsClosedSpline>},
    {"close spline", &OnSingle<&LayoutStateEdit::CloseSpline>,
     &SingleSpline<&LayoutStateNavigation::IsOpenSpline>},
};

// The six scopes of the align and distribute families.
const ObjectSetFunction kObjectSets[6] = {&SetOfSelection,  &SetOfSelectedText, &SetOfSelectedGraphics,
                                          &SetOfAllObjects, &SetOfAllText,      &SetOfAllGraphics};

} // namespace Lumaret::Implementation
