// The editor's preferences tree: its style records with their defaults, the intersections of grouped
// styles, the editor and root structures, and its one-time build and end.
#include "title/framework/EditorPreferences.h"

#include <cstddef>
#include <iterator>
#include <new>
#include <utility>

#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

namespace {

// A packed colour from its 8-bit red, green, blue and alpha.
constexpr uint32_t Packed(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}

void Paint(AdornmentStyle& style, uint32_t colour, bool on, bool blinking) {
    ColourFromPacked(colour, &style.colour);
    style.on = on ? 1 : 0;
    style.blinking = blinking ? 1 : 0;
}

void Paint(OutlinedAdornmentStyle& style, uint32_t colour, uint32_t inner, uint32_t outer, bool on,
           bool blinking) {
    ColourFromPacked(colour, &style.colour);
    ColourFromPacked(inner, &style.innerColour);
    ColourFromPacked(outer, &style.outerColour);
    style.on = on ? 1 : 0;
    style.blinking = blinking ? 1 : 0;
}

constexpr KeyTableRow kSplineHandleKeys[] = {
    {"line", ValueType::kStructure, 0, 0,
     offsetof(SplineHandleStyle, line) + offsetof(AdornmentStyle, structure), -1},
    {"extension", ValueType::kStructure, 0, 0,
     offsetof(SplineHandleStyle, extension) + offsetof(OutlinedAdornmentStyle, structure), -1},
};

constexpr std::uintptr_t HandlePlace(std::size_t handle) {
    return handle + offsetof(SplineHandleStyle, structure);
}

constexpr KeyTableRow kSplineControlsKeys[] = {
    {"current forward", ValueType::kStructure, 0, 0,
     HandlePlace(offsetof(SplineControlsStyle, currentForward)), -1},
    {"current backward", ValueType::kStructure, 0, 0,
     HandlePlace(offsetof(SplineControlsStyle, currentBackward)), -1},
    {"next backward", ValueType::kStructure, 0, 0, HandlePlace(offsetof(SplineControlsStyle, nextBackward)),
     -1},
    {"previous forward", ValueType::kStructure, 0, 0,
     HandlePlace(offsetof(SplineControlsStyle, previousForward)), -1},
};

#define LUMARET_STYLE_KEY(name, field, kind)                                                                 \
    {                                                                                                        \
        name, ValueType::kStructure, 0, 0,                                                                   \
            offsetof(AdornmentPreferences, field) + offsetof(kind, structure), -1                            \
    }

constexpr KeyTableRow kAdornmentKeys[] = {
    LUMARET_STYLE_KEY("text insert cursor", textInsertCursor, AdornmentStyle),
    LUMARET_STYLE_KEY("baseline", baseline, AdornmentStyle),
    LUMARET_STYLE_KEY("text selection range", textSelectionRange, AdornmentStyle),
    LUMARET_STYLE_KEY("vertical tabs", verticalTabs, AdornmentStyle),
    LUMARET_STYLE_KEY("horizontal tabs", horizontalTabs, AdornmentStyle),
    LUMARET_STYLE_KEY("safe title area", safeTitleArea, OutlinedAdornmentStyle),
    LUMARET_STYLE_KEY("safe action area", safeActionArea, OutlinedAdornmentStyle),
    LUMARET_STYLE_KEY("selection region", selectionRegion, OutlinedAdornmentStyle),
    LUMARET_STYLE_KEY("spline control points", splineControlPoints, OutlinedAdornmentStyle),
    LUMARET_STYLE_KEY("selected spline control point", selectedSplineControlPoint, OutlinedAdornmentStyle),
    LUMARET_STYLE_KEY("grab handles", grabHandles, OutlinedAdornmentStyle),
    LUMARET_STYLE_KEY("spline controls", splineControls, SplineControlsStyle),
    LUMARET_STYLE_KEY("unselected text", unselectedText, AdornmentStyle),
    LUMARET_STYLE_KEY("unselected graphic", unselectedGraphic, AdornmentStyle),
    LUMARET_STYLE_KEY("unselected object", unselectedObject, StructureIntersectionHandle),
    LUMARET_STYLE_KEY("text spline", textSpline, AdornmentStyle),
    LUMARET_STYLE_KEY("graphic spline", graphicSpline, AdornmentStyle),
    LUMARET_STYLE_KEY("current spline", currentSpline, StructureIntersectionHandle),
    LUMARET_STYLE_KEY("empty text object", emptyTextObject, AdornmentStyle),
    LUMARET_STYLE_KEY("empty graphic object", emptyGraphicObject, AdornmentStyle),
    LUMARET_STYLE_KEY("empty object", emptyObject, StructureIntersectionHandle),
    LUMARET_STYLE_KEY("selected chain", selectedChain, AdornmentStyle),
    LUMARET_STYLE_KEY("selected chain previous object", selectedChainPreviousObject, AdornmentStyle),
    LUMARET_STYLE_KEY("selected chain next object", selectedChainNextObject, AdornmentStyle),
    LUMARET_STYLE_KEY("text selection box", textSelectionBox, AdornmentStyle),
    LUMARET_STYLE_KEY("graphic selection box", graphicSelectionBox, AdornmentStyle),
    LUMARET_STYLE_KEY("editable text selection box", editableTextSelectionBox, AdornmentStyle),
    LUMARET_STYLE_KEY("selection box", selectionBox, StructureIntersectionHandle),
    LUMARET_STYLE_KEY("highlighted text", highlightedText, AdornmentStyle),
    LUMARET_STYLE_KEY("highlighted graphic", highlightedGraphic, AdornmentStyle),
    LUMARET_STYLE_KEY("highlighted object", highlightedObject, StructureIntersectionHandle),
    LUMARET_STYLE_KEY("multiselect box", multiselectBox, AdornmentStyle),
    LUMARET_STYLE_KEY("text overflow indicator", textOverflowIndicator, AdornmentStyle),
};

#undef LUMARET_STYLE_KEY

constexpr KeyTableRow kEditorKeys[] = {
    {"current tool", ValueType::kEnumeration, 0, 0, offsetof(EditorPreferences, currentToolEnumeration), -1},
    {"adornments", ValueType::kStructure, 0, 0, offsetof(EditorPreferences, adornmentsStructure), -1},
};

constexpr KeyTableRow kRootKeys[] = {
    {"CG Preferences", ValueType::kStructure, 0, 0,
     offsetof(PreferencesRoot, editor) + offsetof(EditorPreferences, structure), -1},
};

// A structure over the record with the owner's locks and a count of its own, its children linked.
template <class Record>
Lumaret::Structure* Universal(Lumaret::TransactionSafety* owner, Record* record, const KeyTableRow* first,
                              const KeyTableRow* last) {
    WrappedStructure* const structure = UA_Details::UniversalKeyAccessor::Create(
        owner, record, RecordEnd(record), first, last, -1, nullptr, nullptr);
    if (structure != nullptr) structure->LinkChildren();
    return structure;
}

void DeleteAdornments(void* data) {
    delete static_cast<AdornmentPreferences*>(data);
}

// Schedules the master's delivery after a write bracket; never sees a change of its own.
bool RootChecked(void* data) {
    auto* const root = static_cast<PreferencesRoot*>(data);
    if (root->observationMaster != nullptr && root->structure != nullptr)
        root->observationMaster->ScheduleDelivery(static_cast<Lumaret::ReadOnlyStructure*>(root->structure));
    return false;
}

} // namespace

bool SplineHandleStyle::Initialise(SuperReferenceBall* ball) {
    if (!line.Initialise(ball) || !extension.Initialise(ball)) return false;
    structure = CreateBallChild(ball, this, RecordEnd(this), std::begin(kSplineHandleKeys),
                                std::end(kSplineHandleKeys), kSplineHandleStyleType);
    return structure != nullptr;
}

bool SplineControlsStyle::Initialise(SuperReferenceBall* ball) {
    for (SplineHandleStyle* handle : {&currentForward, &currentBackward, &nextBackward, &previousForward}) {
        if (!handle->Initialise(ball)) return false;
        Paint(handle->line, Packed(255, 255, 255, 126), true, false);
        const uint32_t extension = Packed(255, 255, 255, 207);
        Paint(handle->extension, extension, extension, extension, true, false);
    }
    structure = CreateBallChild(ball, this, RecordEnd(this), std::begin(kSplineControlsKeys),
                                std::end(kSplineControlsKeys), kSplineControlsStyleType);
    return structure != nullptr;
}

bool AdornmentPreferences::Initialise(SuperReferenceBall* ball) {
    struct Plain {
        AdornmentStyle* style;
        uint32_t colour;
        bool on, blinking;
    };
    struct Outlined {
        OutlinedAdornmentStyle* style;
        uint32_t colour, inner, outer;
        bool on, blinking;
    };
    const Plain first[] = {
        {&textInsertCursor, Packed(255, 255, 255, 222), true, true},
        {&baseline, Packed(255, 255, 255, 176), true, false},
        {&textSelectionRange, Packed(255, 255, 255, 80), true, false},
        {&verticalTabs, Packed(255, 255, 102, 178), false, false},
        {&horizontalTabs, Packed(255, 255, 102, 178), false, false},
    };
    const Outlined outlined[] = {
        {&safeTitleArea, Packed(0, 0, 0, 0), Packed(112, 255, 112, 126), Packed(0, 0, 0, 0), false, false},
        {&safeActionArea, Packed(0, 0, 0, 0), Packed(112, 112, 255, 126), Packed(0, 0, 0, 0), false, false},
        {&selectionRegion, Packed(255, 255, 255, 8), Packed(62, 49, 49, 96), Packed(0, 0, 0, 0), true, false},
        {&splineControlPoints, Packed(255, 255, 255, 32), Packed(0, 0, 0, 255), Packed(255, 255, 255, 96),
         true, false},
        {&selectedSplineControlPoint, Packed(255, 255, 255, 255), Packed(0, 0, 0, 255),
         Packed(255, 255, 255, 96), true, false},
        {&grabHandles, Packed(255, 255, 255, 153), Packed(255, 255, 255, 153), Packed(255, 255, 255, 153),
         true, false},
    };
    const Plain later[] = {
        {&unselectedText, Packed(255, 255, 0, 62), false, false},
        {&unselectedGraphic, Packed(255, 255, 0, 62), false, false},
        {&textSpline, Packed(255, 255, 255, 176), true, false},
        {&graphicSpline, Packed(255, 255, 255, 176), true, false},
        {&emptyTextObject, Packed(255, 238, 238, 112), true, false},
        {&emptyGraphicObject, Packed(255, 238, 238, 112), true, false},
        {&selectedChain, Packed(112, 112, 208, 48), false, false},
        {&selectedChainPreviousObject, Packed(112, 112, 208, 48), false, false},
        {&selectedChainNextObject, Packed(112, 112, 208, 48), false, false},
        {&textSelectionBox, Packed(255, 255, 255, 176), true, false},
        {&graphicSelectionBox, Packed(255, 255, 255, 176), true, false},
        {&editableTextSelectionBox, Packed(255, 255, 255, 144), true, false},
        {&highlightedText, Packed(255, 238, 238, 121), true, false},
        {&highlightedGraphic, Packed(255, 238, 238, 121), true, false},
        {&multiselectBox, Packed(240, 240, 255, 167), true, false},
        {&textOverflowIndicator, Packed(231, 225, 225, 255), true, false},
    };
    auto build = [ball](const Plain& row) {
        if (!row.style->Initialise(ball)) return false;
        Paint(*row.style, row.colour, row.on, row.blinking);
        return true;
    };
    for (const Plain& row : first)
        if (!build(row)) return false;
    for (const Outlined& row : outlined) {
        if (!row.style->Initialise(ball)) return false;
        Paint(*row.style, row.colour, row.inner, row.outer, row.on, row.blinking);
    }
    if (!splineControls.Initialise(ball)) return false;
    // The later styles in table order, each intersection once the styles it joins exist.
    struct Join {
        StructureIntersectionHandle* handle;
        const AdornmentStyle* last;
        AdornmentStyle* members[3];
    };
    const Join joins[] = {
        {&unselectedObject, &unselectedGraphic, {&unselectedText, &unselectedGraphic, nullptr}},
        {&currentSpline, &graphicSpline, {&textSpline, &graphicSpline, nullptr}},
        {&emptyObject, &emptyGraphicObject, {&emptyTextObject, &emptyGraphicObject, nullptr}},
        {&selectionBox,
         &editableTextSelectionBox,
         {&textSelectionBox, &graphicSelectionBox, &editableTextSelectionBox}},
        {&highlightedObject, &highlightedGraphic, {&highlightedText, &highlightedGraphic, nullptr}},
    };
    for (const Plain& row : later) {
        if (!build(row)) return false;
        for (const Join& join : joins) {
            if (join.last != row.style) continue;
            *join.handle = StructureIntersectionHandle(
                ball, kAdornmentStyleType, join.members[0] != nullptr ? join.members[0]->structure : nullptr,
                join.members[1] != nullptr ? join.members[1]->structure : nullptr,
                join.members[2] != nullptr ? join.members[2]->structure : nullptr);
            if (join.handle->structure == nullptr) return false;
        }
    }
    structure = CreateBallChild(ball, this, RecordEnd(this), std::begin(kAdornmentKeys),
                                std::end(kAdornmentKeys), kAdornmentPreferencesType);
    return structure != nullptr;
}

bool EditorPreferences::Initialise(TransactionSafety_base<MutexThreadSafe>* context) {
    currentTool = 103;
    currentToolEnumeration =
        EnumerationImpl<int32_t>::Create(static_cast<Lumaret::ThreadSafety*>(context), kToolEnumeration, 7,
                                         &currentTool, nullptr, nullptr, nullptr);
    ball = new (std::nothrow) SuperReferenceBall(context, nullptr, "Preferences Ball");
    if (currentToolEnumeration == nullptr || ball == nullptr) return false;
    adornments = new (std::nothrow) AdornmentPreferences;
    if (adornments == nullptr) return false;
    ball->AddDestroyCallback(adornments, DeleteAdornments);
    if (!adornments->Initialise(ball)) return false;
    adornmentsStructure = adornments->structure;
    structure = Universal(context, this, std::begin(kEditorKeys), std::end(kEditorKeys));
    return structure != nullptr;
}

void EditorPreferences::Release() {
    ReleaseReference(std::exchange(currentToolEnumeration, nullptr));
    ReleaseReference(std::exchange(structure, nullptr));
    adornmentsStructure = nullptr;
    adornments = nullptr;
    if (SuperReferenceBall* const held = std::exchange(ball, nullptr)) held->CountFace()->Release();
}

bool PreferencesRoot::Initialise(TransactionSafety_base<MutexThreadSafe>* transactionContext) {
    context = transactionContext;
    if (!editor.Initialise(transactionContext)) return false;
    {
        WriteLock lock(static_cast<Lumaret::ThreadSafety*>(transactionContext));
        structure = Universal(transactionContext, this, std::begin(kRootKeys), std::end(kRootKeys));
    }
    if (structure == nullptr) return false;
    // The master over the root structure's report link, locking after the context (owner first).
    observationMaster = CreateObservationMaster(dynamic_cast<ReportBacker*>(structure),
                                                static_cast<Lumaret::ThreadSafety*>(transactionContext));
    if (observationMaster == nullptr) return false;
    changeCheck =
        static_cast<Lumaret::TransactionNotification*>(transactionContext)->AddChangeCheck(RootChecked, this);
    return true;
}

void PreferencesRoot::Release() {
    ReleaseReference(std::exchange(structure, nullptr));
    if (context != nullptr && changeCheck != 0)
        static_cast<Lumaret::TransactionNotification*>(context)->RemoveChangeCheck(changeCheck);
    changeCheck = 0;
    // No delivery is queued any more: the deferred task worker, started after the preferences were
    // built, has been stopped and joined before them.
    delete std::exchange(observationMaster, nullptr);
    editor.Release();
}

namespace {

// The root as a process-lifetime object: built by its constructor (a function-local static, so once),
// given back by its destructor at process exit, before the context it locks.
class PreferencesRootHolder {
public:
    explicit PreferencesRootHolder(TransactionSafety_base<MutexThreadSafe>* context) {
        built_ = root_.Initialise(context);
        if (!built_) root_.Release();
    }
    PreferencesRootHolder(const PreferencesRootHolder&) = delete;
    PreferencesRootHolder& operator=(const PreferencesRootHolder&) = delete;
    ~PreferencesRootHolder() { root_.Release(); }
    PreferencesRoot* Root() { return built_ ? &root_ : nullptr; }

private:
    PreferencesRoot root_;
    bool built_ = false;
};

} // namespace

PreferencesRoot* GetPreferencesRoot() {
    static TransactionSafety_base<MutexThreadSafe> context;
    static PreferencesRootHolder root(&context);
    return root.Root();
}

} // namespace Lumaret::Implementation

Lumaret::Structure* GetPreferencesBall() {
    Lumaret::Implementation::PreferencesRoot* const root = Lumaret::Implementation::GetPreferencesRoot();
    return root != nullptr ? root->structure : nullptr;
}
