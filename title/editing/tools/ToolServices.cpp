// The services every tool shares.
#include "title/editing/tools/ToolServices.h"

#include <cmath>
#include <vector>

#include "title/editing/LayoutRecState.h"
#include "title/framework/EditorPreferences.h"
#include "title/framework/Enumerations.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

namespace {

// Finds objects under a point, maps a selection to the creation tool that fits it, and reads and
// writes the current tool kept in the preferences. A pick starts from the view scale, which
// becomes the tolerance handed to the state's hit tests. Following the selection compares the
// current tool with the one the selected objects share and writes the preference only when they
// differ. Nothing here takes a lock or keeps data between calls: the selection lives in the state,
// the current tool in the preferences.
bool UsableFactor(double factor) {
    return std::isfinite(factor) && factor > 0.0;
}

Point ToleranceOf(const ViewScale& scale) {
    return Point{scale.x, scale.y};
}

} // namespace

// The two axes are judged apart, so a record with factors 0 and 0.5 gives x = 1.0 and y = 0.5.
ViewScale GetViewScale(Lumaret::InteractiveHost* host) {
    ViewScale scale;
    if (host == nullptr) return scale;
    Lumaret::HitTestTransform record;
    if (static_cast<Lumaret::HostView*>(host)->GetHitTestTransform(&record) != 0) return scale;
    if (UsableFactor(record.scaleX)) scale.x = record.scaleX;
    if (UsableFactor(record.scaleY)) scale.y = record.scaleY;
    return scale;
}

// An empty selection, or one that cannot be copied, answers 0 before any hit test runs. The test
// is limited to the copied ids and the current layer.
uint16_t FindSelectedObjectAt(LayoutRecState* state, double x, double y, const ViewScale& scale) {
    std::vector<uint16_t> selected;
    if (!state->CopySelectedObjects(&selected) || selected.empty()) return 0;
    return state->HitTestListedObject(Point{x, y}, state->GetCurrentLayer(), ToleranceOf(scale), selected);
}

uint16_t FindObjectAt(LayoutRecState* state, double x, double y, const ViewScale& scale) {
    return state->HitTestSelectionOrLayer(Point{x, y}, ToleranceOf(scale));
}

uint16_t FindLayerObjectAt(LayoutRecState* state, double x, double y, const ViewScale& scale) {
    return state->HitTestLayerObject(Point{x, y}, state->GetCurrentLayer(), ToleranceOf(scale));
}

void SetHighlightedObject(LayoutRecState* state, uint16_t id) {
    state->SetHighlight(id);
}

// The current tool is asked first, so the routed one counts only while a creation tool is current:
// current 110 with routed 200 gives 1, current 110 with routed 110 gives 2, and current 200 gives
// 0 whatever was routed.
void SetToolMode(LayoutRecState* state, bool currentIsNotCreation, bool routedIsNotCreation) {
    state->SetCaretMode(currentIsNotCreation ? 0 : routedIsNotCreation ? 1 : 2);
}

// The results are tool ids of ToolTable.h written as plain numbers, so an id changed there has to
// be changed here too.
ToolId ToolForObject(LayoutRecState* state, uint16_t id, ToolId fallback) {
    switch (state->GetObjectKind(id)) {
    case 1:
        return 110;
    case 2:
        return 114;
    case 3:
        return 115;
    case 4:
        return 116;
    case 5:
        return 112;
    case 6:
        return 111;
    case 7:
        return 113;
    case 12:
        return 130;
    case 13:
        return state->IsVerticalText(id) ? 104 : 100;
    case 14:
        return state->IsVerticalText(id) ? 107 : 102;
    case 16:
    case 17:
        return 121;
    case 18:
        return 120;
    // These two are object kinds, not the tool ids 100 and 200.
    case 100:
    case 200:
        return state->IsVerticalText(id) ? 106 : 103;
    default:
        return fallback;
    }
}

// The first object sets the tool and the first mismatch ends the search: kinds 1 and 2 give 110
// and 114, hence the fallback. A kind without a tool counts as the fallback itself, so mixing it
// with others also ends in the fallback.
ToolId CommonToolForSelection(LayoutRecState* state, ToolId fallback) {
    std::vector<uint16_t> selected;
    if (!state->CopySelectedObjects(&selected) || selected.empty()) return fallback;
    const ToolId first = ToolForObject(state, selected.front(), fallback);
    for (size_t i = 1; i < selected.size(); ++i)
        if (ToolForObject(state, selected[i], fallback) != first) return fallback;
    return first;
}

namespace {

// The current tool serves as its own fallback, so an empty or mixed selection yields no change and
// no write. With 110 current and only kind 2 objects selected, the common tool is 114 and becomes
// current, provided `creation` is true.
void FollowSelection(LayoutRecState* state, bool creation) {
    const ToolId current = GetCurrentTool();
    if (IsCreationToolId(current) != creation) return;
    const ToolId common = CommonToolForSelection(state, current);
    if (common != current) SetCurrentTool(common);
}

} // namespace

void SyncToolWithSelection(LayoutRecState* state) {
    FollowSelection(state, true);
}

void EnterToolForSelection(LayoutRecState* state) {
    FollowSelection(state, false);
}

ToolId GetCurrentTool() {
    Lumaret::Structure* const preferences = GetPreferencesBall();
    if (preferences == nullptr) return 0;
    Lumaret::ReadOnlyStructure* editor = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(preferences)
                ->GetStructure("CG Preferences", &editor) != 0 ||
        editor == nullptr)
        return 0;
    // Stays 0, the answer for an unreadable preference, unless GetInteger fills it in.
    int32_t tool = 0;
    static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(editor)->GetInteger("current tool", &tool);
    editor->Release();
    return tool;
}

ToolId SetCurrentTool(ToolId id) {
    Lumaret::Structure* const preferences = GetPreferencesBall();
    if (preferences == nullptr) return 0;
    Lumaret::Structure* editor = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(preferences)
                ->GetStructure("CG Preferences", &editor) != 0 ||
        editor == nullptr)
        return 0;
    int32_t before = 0;
    Lumaret::Enumeration* tools = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(editor)->GetEnumeration("current tool",
                                                                                       &tools) == 0 &&
        tools != nullptr) {
        // The old id is read before SetIndex moves the selection; afterwards it would be the new
        // one. SetIndex takes a row of the enumeration, not a tool id, hence the conversion.
        static_cast<Lumaret::Access::Read::BasicTypes*>(tools)->GetInteger(&before);
        static_cast<Lumaret::EnumerationIndex*>(tools)->SetIndex(ToolTableRowOf(id));
        tools->Release();
    }
    editor->Release();
    return before;
}

} // namespace Lumaret::Implementation
