// The catalogue of named actions: the action base with its trigger triple, and the tree of structures
// made over the action objects of one editing state.
#include "title/editing/LayoutActions.h"

#include <iterator>
#include <new>
#include <utility>

#include "title/editing/LayoutRecState.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

// The trigger keeps the address of this object, so an action has to stay where it was built for as
// long as a structure can fire it. The member arrays of LayoutActionsImpl provide that.
Action::Action() : trigger{&InvokeAction, this, &IsActionAvailable} {}

// Called after Perform with the structure the trigger came through; the base has no use for it.
void Action::PerformWith(Lumaret::Structure*) {}

void InvokeAction(Lumaret::Structure* structure, void* object) {
    if (object == nullptr) return;
    // The cast is exact because the constructor stored an Action pointer. A trigger that carries
    // another object must not use this function.
    auto* const action = static_cast<Action*>(object);
    action->Perform();
    action->PerformWith(structure);
}

// A null object counts as available, although InvokeAction then does nothing.
uint8_t IsActionAvailable(void* object) {
    return object == nullptr || static_cast<Action*>(object)->IsAvailable() ? 1 : 0;
}

namespace {

// The embellishment movement's triple answers available always.
uint8_t AlwaysAvailable(void*) {
    return 1;
}

// The distance in bytes from the start of a block to one of its fields. With elements of 64 bytes
// and the trigger at byte 8, the trigger of element 2 is at 136.
template <class T> std::uintptr_t FieldOffset(const void* start, const T* field) {
    return std::uintptr_t(reinterpret_cast<const char*>(field) - static_cast<const char*>(start));
}

// The row holds an offset and no address, so it has a meaning only together with the start pointer
// given to Make.
KeyTableRow ActionKeyRow(const char* key, int32_t type, std::uintptr_t place, int32_t parameter = 0) {
    return {key, type, parameter, 0, place, -1};
}

// The nudges' steps, in key order: the amount within each direction, direction-major.
constexpr double kNudgeSteps[] = {0.5, 1, 2, 5, 10};

// The direction, unit and enter-text flag of each navigate key, in key order.
struct NavigateCodes {
    int32_t direction;
    int32_t unit;
    bool enterText;
};
// Directions 0 to 3 have units 0 to 2; directions 5 and 4 also have units 3 and 4, the entries
// with the enter-text flag. Each of the six directions has one entry with unit 0, which the
// select-navigate loop leaves out.
constexpr NavigateCodes kNavigateCodes[22] = {
    {0, 0, false}, {0, 1, false}, {0, 2, false}, {1, 0, false}, {1, 1, false}, {1, 2, false},
    {2, 0, false}, {2, 1, false}, {2, 2, false}, {3, 0, false}, {3, 1, false}, {3, 2, false},
    {5, 0, false}, {5, 1, false}, {5, 2, false}, {5, 3, true},  {5, 4, true},  {4, 0, false},
    {4, 1, false}, {4, 2, false}, {4, 3, true},  {4, 4, true},
};

} // namespace

// Defined with the align actions.
Lumaret::Box SelectionBoundsReference(LayoutStateEdit* state, const std::vector<uint16_t>& ids);
Lumaret::Box ContentBoxReference(LayoutStateEdit* state, const std::vector<uint16_t>& ids);
Lumaret::Box SafeTitleReference(LayoutStateEdit* state, const std::vector<uint16_t>& ids);
Lumaret::Box SafeActionReference(LayoutStateEdit* state, const std::vector<uint16_t>& ids);
extern const ApplyFunction kAlignEach[6];
extern const ApplyFunction kMoveBlock[6];
void DistributeEdges(LayoutStateEdit* state, int32_t edge, std::vector<uint16_t>& ids);
void DistributeGapsOf(LayoutStateEdit* state, int32_t edge, std::vector<uint16_t>& ids);

} // namespace Lumaret::Implementation

LayoutActionsImpl::LayoutActionsImpl(Lumaret::Implementation::LayoutRecState* state) : state_(state) {
    using namespace Lumaret::Implementation;
    auto* const edit = static_cast<LayoutStateEdit*>(state);
    auto* const selection = static_cast<LayoutStateSelection*>(state);

    // The objects, over the parts of the state each category works on.
    for (int i = 0; i < 20; ++i) {
        nudge_[i].SetState(state);
        // Five steps for each of four directions; directions 0 and 2 are negative, 0 and 1 work on
        // x, 2 and 3 on y. For i = 13 the direction is 2 and the step is kNudgeSteps[3], so the
        // nudge is -5 on y.
        const int direction = i / 5;
        const double step = kNudgeSteps[i % 5] * (direction == 0 || direction == 2 ? -1 : 1);
        nudge_[i].SetPath("text and graphics attributes", "placement", "position", direction < 2 ? "x" : "y",
                          step);
    }
    for (int i = 0; i < 24; ++i)
        select_[i].Set(selection, kSelectActions[i].perform, kSelectActions[i].available);
    for (int i = 0; i < 10; ++i) delete_[i].Set(edit, kDeleteActions[i].perform, kDeleteActions[i].available);
    for (int i = 0; i < 35; ++i)
        renderGroups_[i].Set(edit, kRenderGroupActions[i].perform, kRenderGroupActions[i].available);
    for (int i = 0; i < 2; ++i) spline_[i].Set(edit, kSplineActions[i].perform, kSplineActions[i].available);
    for (int p = 0; p < 36; ++p) {
        // The index p is read as scope and edge: p = 20 gives scope 3, all objects, and edge 2.
        // This order has to match the key order of the category types. The first family takes its
        // functions from kAlignEach, the three after it from kMoveBlock.
        align_[p].Set(edit, kObjectSets[p / 6], &SelectionBoundsReference, kAlignEach[p % 6]);
        alignLayout_[p].Set(edit, kObjectSets[p / 6], &ContentBoxReference, kMoveBlock[p % 6]);
        alignTitleSafe_[p].Set(edit, kObjectSets[p / 6], &SafeTitleReference, kMoveBlock[p % 6]);
        alignActionSafe_[p].Set(edit, kObjectSets[p / 6], &SafeActionReference, kMoveBlock[p % 6]);
        distribute_[p].Set(edit, kObjectSets[p / 6], &DistributeEdges, p % 6);
    }
    for (int p = 0; p < 12; ++p)
        distributeSpace_[p].Set(edit, kObjectSets[p / 2], &DistributeGapsOf, p % 2 == 0 ? 2 : 5);
    logo_.naturalSize.SetState(edit);
    logo_.naturalAspect.SetState(edit);
    logo_.graphic.SetState(edit);
    logo_.text.SetState(edit);
    // This trigger carries the editing state and not an Action, so it needs functions of its own;
    // InvokeAction and IsActionAvailable would cast the pointer to the wrong type.
    embelishment_.trigger = {&MoveEmbelishmentTrigger, edit, &AlwaysAvailable};
    for (int i = 0; i < 22; ++i)
        navigate_[i].Set(edit, kNavigateCodes[i].direction, kNavigateCodes[i].unit,
                         kNavigateCodes[i].enterText);
    for (int i = 0, s = 0; i < 22; ++i) {
        // The second counter closes the gaps: entry 0 is skipped, 1 and 2 go to places 0 and 1, 3
        // is skipped, and 4 goes to place 2. Of the 22 codes 16 remain.
        if (kNavigateCodes[i].unit == 0) continue;
        selectNavigate_[s++].Set(edit, kNavigateCodes[i].direction, kNavigateCodes[i].unit,
                                 kNavigateCodes[i].enterText);
    }
    link_[0].SetStates(dynamic_cast<TextAttributesState*>(state), edit);

    // The embellishment movement's parameter structure.
    {
        // The row lists below the category count belong to the categories. The four after them
        // serve, in order, the graphic logo, the text logo, the embellishment movement and the
        // root.
        KeyRows& rows = rows_[kActionCategoryCount + 2];
        rows = {ActionKeyRow("move", Lumaret::ValueType::kTrigger,
                             FieldOffset(&embelishment_, &embelishment_.trigger)),
                ActionKeyRow("source embelishment", Lumaret::ValueType::kInteger,
                             FieldOffset(&embelishment_, &embelishment_.source)),
                ActionKeyRow("destination embelishment", Lumaret::ValueType::kInteger,
                             FieldOffset(&embelishment_, &embelishment_.destination))};
        // This structure is made before category 12, whose row refers to this field, because Make
        // links the children as soon as a structure exists. The logo structures come before
        // category 11 for the same reason.
        embelishment_.structure = Make(&embelishment_, &embelishment_ + 1, rows, kEmbelishmentMovementType);
    }
    // The logo block's parameter structures, "create" first.
    {
        InsertGraphicLogoAction& graphic = logo_.graphic;
        KeyRows& rows = rows_[kActionCategoryCount];
        rows = {ActionKeyRow("create graphic logo", Lumaret::ValueType::kTrigger,
                             FieldOffset(&graphic, &graphic.trigger)),
                ActionKeyRow("filename", Lumaret::ValueType::kWString,
                             FieldOffset(&graphic, graphic.filename), 2048),
                ActionKeyRow("x", Lumaret::ValueType::kReal, FieldOffset(&graphic, &graphic.x)),
                ActionKeyRow("y", Lumaret::ValueType::kReal, FieldOffset(&graphic, &graphic.y)),
                ActionKeyRow("pixel aspect ratio", Lumaret::ValueType::kReal,
                             FieldOffset(&graphic, &graphic.pixelAspectRatio))};
        logo_.create = Make(&graphic, &graphic + 1, rows, kCreateLogoType);
    }
    {
        InsertTextLogoAction& text = logo_.text;
        KeyRows& rows = rows_[kActionCategoryCount + 1];
        rows = {
            ActionKeyRow("insert text logo", Lumaret::ValueType::kTrigger, FieldOffset(&text, &text.trigger)),
            ActionKeyRow("filename", Lumaret::ValueType::kWString, FieldOffset(&text, text.filename), 2048),
            ActionKeyRow("pixel aspect ratio", Lumaret::ValueType::kReal,
                         FieldOffset(&text, &text.pixelAspectRatio))};
        logo_.insert = Make(&text, &text + 1, rows, kInsertLogoType);
    }
    // The categories in root order, then the root over them.
    Category(0, nudge_);
    Category(1, select_);
    Category(2, delete_);
    Category(3, renderGroups_);
    Category(4, spline_);
    Category(5, align_);
    Category(6, alignLayout_);
    Category(7, alignTitleSafe_);
    Category(8, alignActionSafe_);
    Category(9, distribute_);
    Category(10, distributeSpace_);
    {
        // Category 11 is built by hand because it mixes two triggers with two child structures,
        // which Category cannot express. The first two keys come from the key list, the other two
        // are written out.
        const std::vector<const char*> keys = ActionKeysOf(kActionCategoryTypes[11]);
        KeyRows& rows = rows_[11];
        rows = {ActionKeyRow(keys[0], Lumaret::ValueType::kTrigger,
                             FieldOffset(&logo_, &logo_.naturalSize.trigger)),
                ActionKeyRow(keys[1], Lumaret::ValueType::kTrigger,
                             FieldOffset(&logo_, &logo_.naturalAspect.trigger)),
                ActionKeyRow("insert", Lumaret::ValueType::kStructure, FieldOffset(&logo_, &logo_.insert)),
                ActionKeyRow("create", Lumaret::ValueType::kStructure, FieldOffset(&logo_, &logo_.create))};
        categories_[11] = Make(&logo_, &logo_ + 1, rows, kActionCategoryTypes[11]);
    }
    rows_[12] = {ActionKeyRow("embelishment movement", Lumaret::ValueType::kStructure,
                              FieldOffset(&embelishment_, &embelishment_.structure))};
    categories_[12] = Make(&embelishment_, &embelishment_ + 1, rows_[12], kActionCategoryTypes[12]);
    Category(13, navigate_);
    Category(14, selectNavigate_);
    Category(15, link_);
    // The root comes last: its rows point at the entries of categories_, and these must be filled
    // before the root is linked.
    KeyRows& rootRows = rows_[kActionCategoryCount + 3];
    for (int i = 0; i < kActionCategoryCount; ++i)
        rootRows.push_back(ActionKeyRow(kActionCategoryKeys[i], Lumaret::ValueType::kStructure,
                                        FieldOffset(categories_, &categories_[i])));
    root_ = Make(categories_, categories_ + kActionCategoryCount, rootRows, kActionsRootType);
}

// Builds a category from an array of action objects by pairing object i with key i of the
// category's type. The index chooses the type, the row list and the place in categories_ together,
// so all three tables must agree on the order.
template <class T, size_t N> void LayoutActionsImpl::Category(int32_t index, T (&objects)[N]) {
    using namespace Lumaret::Implementation;
    const std::vector<const char*> keys = ActionKeysOf(kActionCategoryTypes[index]);
    KeyRows& rows = rows_[index];
    rows.clear();
    // The shorter of the two lists ends the pairing; an object beyond the last key gets no row and
    // cannot be reached through the structure.
    for (size_t i = 0; i < N && i < keys.size(); ++i)
        rows.push_back(
            ActionKeyRow(keys[i], Lumaret::ValueType::kTrigger, FieldOffset(objects, &objects[i].trigger)));
    categories_[index] = Make(objects, objects + N, rows, kActionCategoryTypes[index]);
}

Lumaret::Structure* LayoutActionsImpl::Make(void* start, void* end, const KeyRows& rows, int32_t type) {
    using namespace Lumaret::Implementation;
    // Each structure locks the editing state and counts with it.
    WrappedStructure* const made = UA_Details::ChildUniversalKeyAccessor::Create(
        static_cast<Lumaret::TransactionSafety*>(state_), static_cast<Lumaret::ReferenceCount*>(state_),
        start, end, rows.data(), rows.data() + rows.size(), type, nullptr, nullptr);
    // Create may give null. The null is then returned and stored in the place of the structure.
    if (made != nullptr) made->LinkChildren();
    return made;
}

LayoutActionsImpl::~LayoutActionsImpl() {
    // The root goes first, then the categories and then the structures inside them, so parents are
    // released before their children. Each field is set to null before its reference is given up.
    Lumaret::ReleaseReference(std::exchange(root_, nullptr));
    for (Lumaret::Structure*& category : categories_)
        Lumaret::ReleaseReference(std::exchange(category, nullptr));
    Lumaret::ReleaseReference(std::exchange(logo_.create, nullptr));
    Lumaret::ReleaseReference(std::exchange(logo_.insert, nullptr));
    Lumaret::ReleaseReference(std::exchange(embelishment_.structure, nullptr));
}

// The order is the root, the categories, then create, insert and the embellishment movement. The
// pointers are copied without adding a reference, and an entry is null where Make gave none.
std::vector<Lumaret::Structure*> LayoutActionsImpl::MadeStructures() const {
    std::vector<Lumaret::Structure*> made{root_};
    made.insert(made.end(), std::begin(categories_), std::end(categories_));
    made.push_back(logo_.create);
    made.push_back(logo_.insert);
    made.push_back(embelishment_.structure);
    return made;
}

Lumaret::Implementation::LayoutActions* CreateLayoutActions(Lumaret::Implementation::LayoutRecState* state) {
    if (state == nullptr) return nullptr;
    try {
        // The nothrow form covers the memory of the object itself and gives null. The vectors
        // filled in the constructor can still throw, which is why the try block is needed as well.
        return new (std::nothrow) LayoutActionsImpl(state);
    } catch (...) {
        // A key table without memory: no catalogue.
        return nullptr;
    }
}
