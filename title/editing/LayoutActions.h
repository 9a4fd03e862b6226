// The catalogue of named actions of an editing state: every action as a trigger key in a small tree of
// structures (a root whose 16 keys are the categories, one structure per category whose keys are the
// actions, and three parameter structures), the actions' identities (resource GUID and English name)
// published as descriptor metadata of the category structures, and the action classes themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/LayoutStateNavigation.h"
#include "title/framework/HeavyKeyAccessors.h"
#include "title/framework/KeyTables.h"
#include "title/framework/Structures.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

class LayoutStateSelection;
class LayoutStateEdit;
class TextAttributesState;

// ---- identities ----

// One action's identity: the GUID in the in-memory GUID layout, then the NUL-terminated English name.
struct ActionInfoRecord {
    Lumaret::Guid guid;
    char name[1024];
};
static_assert(sizeof(Lumaret::Guid) == 16);
static_assert(offsetof(ActionInfoRecord, name) == 16 && sizeof(ActionInfoRecord) == 1040);

// "resource guid" (30, offset 0) and "english name" (40, 1024 characters, offset 16).
extern const KeyTableRow ActionInfoKeys[2];

// Structure identifiers of the root, the categories (in root order) and the parameter structures.
inline constexpr int32_t kActionsRootType = 95536;
inline constexpr int32_t kActionCategoryCount = 16;
inline constexpr int32_t kActionCategoryTypes[kActionCategoryCount] = {
    95546, 95556, 95566, 95576, 95626, 95586, 95587, 95588,
    95589, 95596, 95606, 95616, 95646, 95656, 95666, 95676};
extern const char* const kActionCategoryKeys[kActionCategoryCount];
inline constexpr int32_t kCreateLogoType = 95617;
inline constexpr int32_t kInsertLogoType = 95618;
inline constexpr int32_t kEmbelishmentMovementType = 95636;

// One named action as the identity tables hold it: the structure whose key it is, the key, and its
// identity record.
struct ActionIdentity {
    int32_t structureType;
    const char* key;
    const ActionInfoRecord* record;
};
// The 327 identities in catalogue order (categories in root order; the parameter structures' triggers
// in place of their structure keys), built once from the naming rules; lives until process exit.
const std::vector<ActionIdentity>& ActionIdentities();
// The keys of one category or parameter structure that are actions, in key order.
std::vector<const char*> ActionKeysOf(int32_t structureType);
// The first action in catalogue order with that GUID (two actions share one); null when none.
const ActionIdentity* FindActionByGuid(const Lumaret::Guid& guid);

// Registers, once per process, the descriptors of the 15 action categories, of the three parameter
// structures and of "style manipulation" with the framework's structure manager. 0, or the first
// refusal (-40 without a manager); a later call answers the first call's result.
int32_t RegisterActionDescriptors();

// The GUID under "resource guid" of a read-only structure; zeros when it holds none.
Lumaret::Guid ReadResourceGuid(Lumaret::ReadOnlyStructure* structure);

// ---- the action base ----

// Every action: its trigger triple {InvokeAction, the action, IsActionAvailable} first among its fields.
struct Action {
    TriggerRecord trigger;

    Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    virtual void Perform() = 0;
    // The part that reads its parameters from the structure that holds the trigger.
    virtual void PerformWith(Lumaret::Structure* structure);
    virtual bool IsAvailable() = 0;
};

// Perform, then PerformWith, when object is not null.
void InvokeAction(Lumaret::Structure* structure, void* object);
// 1 for a null object; otherwise the object's IsAvailable.
uint8_t IsActionAvailable(void* object);

// ---- selection and navigation ----

// A perform function and an availability function over one part of the state: without a state never
// available and doing nothing; without an availability function always available.
template <class State> class FunctionAction : public Action {
public:
    using PerformFunction = void (*)(State* state);
    using AvailableFunction = bool (*)(State* state);
    void Set(State* state, PerformFunction perform, AvailableFunction available) {
        state_ = state;
        perform_ = perform;
        available_ = available;
    }
    void Perform() override {
        if (state_ != nullptr && perform_ != nullptr) perform_(state_);
    }
    bool IsAvailable() override { return state_ != nullptr && (available_ == nullptr || available_(state_)); }

private:
    State* state_ = nullptr;
    PerformFunction perform_ = nullptr;
    AvailableFunction available_ = nullptr;
};

// Over the selection.
class SelectAction : public FunctionAction<LayoutStateSelection> {};
// Over the editing operations.
class EditAction : public FunctionAction<LayoutStateEdit> {};

// A caret movement by direction (0 left, 1 right, 2 up, 3 down, 4 forward, 5 backward) and unit (0
// position, 1 character, 2 word, 3 line, 4 chain); the range collapses toward the movement.
class NavigateAction : public Action {
public:
    void Set(LayoutStateEdit* state, int32_t direction, int32_t unit, bool enterText);
    void Perform() override;
    bool IsAvailable() override;
    virtual void ApplyMove(const ObjectTextPosition& anchor, const ObjectTextPosition& end,
                           const ObjectTextPosition& moved);
    virtual ObjectTextPosition PickMovingEnd(const ObjectTextPosition& anchor, const ObjectTextPosition& end);

protected:
    LayoutStateEdit* state_ = nullptr;
    int32_t direction_ = 0;
    int32_t unit_ = 0;
    uint8_t enterText_ = 0;
};

// The same movement extending the range: the anchor stays.
class SelectNavigateAction : public NavigateAction {
public:
    void ApplyMove(const ObjectTextPosition& anchor, const ObjectTextPosition& end,
                   const ObjectTextPosition& moved) override;
};

// ---- align, distribute, nudge ----

using ObjectSetFunction = bool (*)(LayoutStateEdit* state, std::vector<uint16_t>* out);
using ReferenceFunction = Lumaret::Box (*)(LayoutStateEdit* state, const std::vector<uint16_t>& ids);
using ApplyFunction = void (*)(LayoutStateEdit* state, const Lumaret::Box& box,
                               const std::vector<uint16_t>& ids);
using DistributeFunction = void (*)(LayoutStateEdit* state, int32_t edge, std::vector<uint16_t>& ids);

// The box's coordinate for an edge code (0 left, 1 right, 2 horizontal centre, 3 top, 4 bottom, 5
// vertical centre); 0 for another code.
double EdgeCoordinate(const Lumaret::Box& box, int32_t edge);

class AlignAction : public Action {
public:
    void Set(LayoutStateEdit* state, ObjectSetFunction objects, ReferenceFunction reference,
             ApplyFunction apply);
    void Perform() override;
    bool IsAvailable() override;

protected:
    // The fewest listed objects with which the action is available.
    virtual size_t MinimumCount() const { return 2; }

    ObjectSetFunction objects_ = nullptr;
    ReferenceFunction reference_ = nullptr;
    ApplyFunction apply_ = nullptr;
    LayoutStateEdit* state_ = nullptr;
};

class AlignLayoutAction : public AlignAction {
protected:
    size_t MinimumCount() const override { return 1; }
};
class AlignTitleSafeAreaAction : public AlignLayoutAction {};
class AlignActionSafeAreaAction : public AlignLayoutAction {};

class DistributeAction : public Action {
public:
    void Set(LayoutStateEdit* state, ObjectSetFunction objects, DistributeFunction distribute, int32_t edge);
    void Perform() override;
    bool IsAvailable() override;

private:
    ObjectSetFunction objects_ = nullptr;
    DistributeFunction distribute_ = nullptr;
    int32_t edge_ = 0;
    LayoutStateEdit* state_ = nullptr;
};

// Where a value action's key path starts.
class BasicGetStructure {
public:
    // No reference for the caller; null when there is none.
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~BasicGetStructure() = default;
};

// The path starts at the editing state's property root.
class LayoutStateGetStructure : public virtual BasicGetStructure {
public:
    void SetState(GetLayoutStructureClass* state) { state_ = state; }
    Lumaret::Structure* GetStructure() override;

private:
    GetLayoutStructureClass* state_ = nullptr;
};

// Writes a real under a key at the end of a three-key path of structures.
template <class T> class SetAction : public Action, public virtual BasicGetStructure {
public:
    void SetPath(const char* first, const char* second, const char* third, const char* name, T value);
    void Perform() override;
    bool IsAvailable() override;

protected:
    // The structure at the end of the path with one reference for the caller; null when a key of the
    // path gives none.
    Lumaret::Structure* WalkPath();

    const char* path_[3] = {};
    const char* name_ = nullptr;
    T value_{};
};
extern template class SetAction<double>;

// Adds the value to the real instead of writing it.
class RealDeltaAction : public SetAction<double> {
public:
    void Perform() override;
};

class NudgeAction : public RealDeltaAction, public virtual LayoutStateGetStructure {
public:
    using LayoutStateGetStructure::GetStructure;
};

// ---- logos, embellishments, links ----

class NaturalLogoSizeAction : public Action {
public:
    void SetState(LayoutStateEdit* state) { state_ = state; }
    void Perform() override;
    bool IsAvailable() override;

protected:
    LayoutStateEdit* state_ = nullptr;
};

class NaturalLogoAspectAction : public NaturalLogoSizeAction {
public:
    void Perform() override;
};

// Parameters: "filename" (16-bit text, 2,048 units), "x", "y", "pixel aspect ratio".
class InsertGraphicLogoAction : public Action {
public:
    void SetState(LayoutStateEdit* state) { state_ = state; }
    void Perform() override {}
    void PerformWith(Lumaret::Structure* structure) override;
    bool IsAvailable() override { return true; }

    LayoutStateEdit* state_ = nullptr;
    char16_t filename[2048] = {};
    double x = 0;
    double y = 0;
    double pixelAspectRatio = 1.0;
};

// Parameters: "filename" (16-bit text, 2,048 units), "pixel aspect ratio".
class InsertTextLogoAction : public Action {
public:
    void SetState(LayoutStateEdit* state) { state_ = state; }
    void Perform() override {}
    void PerformWith(Lumaret::Structure* structure) override;
    bool IsAvailable() override;

    LayoutStateEdit* state_ = nullptr;
    char16_t filename[2048] = {};
    double pixelAspectRatio = 1.0;
};

// The memory of the "logo" category.
struct LogoActions {
    NaturalLogoSizeAction naturalSize;
    NaturalLogoAspectAction naturalAspect;
    Lumaret::Structure* insert = nullptr;
    Lumaret::Structure* create = nullptr;
    InsertGraphicLogoAction graphic;
    InsertTextLogoAction text;
};

// The memory of "style manipulation": a trigger of its own, the two indexes and the parameter structure.
struct EmbelishmentMovement {
    TriggerRecord trigger;
    int32_t source = 0;
    int32_t destination = 0;
    Lumaret::Structure* structure = nullptr;
};
// Reads "source embelishment" and "destination embelishment" and moves that embellishment in the
// selection's styles; nothing without both or when a read fails.
void MoveEmbelishmentTrigger(Lumaret::Structure* structure, void* state);

class LinkWithinObjects : public Action {
public:
    void SetStates(TextAttributesState* attributes, LayoutStateEdit* state);
    void Perform() override {}
    void PerformWith(Lumaret::Structure* structure) override;
    bool IsAvailable() override;

private:
    TextAttributesState* attributes_ = nullptr;
    LayoutStateEdit* state_ = nullptr;
};

// ---- the function tables of the categories (key order) ----

struct SelectRow {
    const char* key;
    SelectAction::PerformFunction perform;
    SelectAction::AvailableFunction available;
};
struct EditRow {
    const char* key;
    EditAction::PerformFunction perform;
    EditAction::AvailableFunction available;
};
extern const SelectRow kSelectActions[24];
extern const EditRow kDeleteActions[10];
extern const EditRow kRenderGroupActions[35];
extern const EditRow kSplineActions[2];
// The six object sets of the align and distribute categories, scope-major order.
extern const ObjectSetFunction kObjectSets[6];

} // namespace Lumaret::Implementation

// The catalogue over one editing state (which must outlive it).
class LayoutActionsImpl : public virtual Lumaret::Implementation::LayoutActions {
public:
    explicit LayoutActionsImpl(Lumaret::Implementation::LayoutRecState* state);
    LayoutActionsImpl(const LayoutActionsImpl&) = delete;
    LayoutActionsImpl& operator=(const LayoutActionsImpl&) = delete;
    // The root, the 16 categories, "create", "insert", then "embelishment movement", each released once.
    ~LayoutActionsImpl() override;

    Lumaret::Structure* GetActions() override { return root_; }

    // For tests: the 20 structures made (root, categories in root order, create, insert, embellishment).
    std::vector<Lumaret::Structure*> MadeStructures() const;

private:
    using KeyRows = std::vector<Lumaret::Implementation::KeyTableRow>;
    template <class T, size_t N> void Category(int32_t index, T (&objects)[N]);
    Lumaret::Structure* Make(void* start, void* end, const KeyRows& rows, int32_t type);

    Lumaret::Implementation::LayoutRecState* state_;
    Lumaret::Structure* categories_[Lumaret::Implementation::kActionCategoryCount] = {};
    Lumaret::Implementation::NudgeAction nudge_[20];
    Lumaret::Implementation::SelectAction select_[24];
    Lumaret::Implementation::EditAction delete_[10];
    Lumaret::Implementation::EditAction renderGroups_[35];
    Lumaret::Implementation::EditAction spline_[2];
    Lumaret::Implementation::AlignAction align_[36];
    Lumaret::Implementation::AlignLayoutAction alignLayout_[36];
    Lumaret::Implementation::AlignTitleSafeAreaAction alignTitleSafe_[36];
    Lumaret::Implementation::AlignActionSafeAreaAction alignActionSafe_[36];
    Lumaret::Implementation::DistributeAction distribute_[36];
    Lumaret::Implementation::DistributeAction distributeSpace_[12];
    Lumaret::Implementation::LogoActions logo_;
    Lumaret::Implementation::EmbelishmentMovement embelishment_;
    Lumaret::Implementation::NavigateAction navigate_[22];
    Lumaret::Implementation::SelectNavigateAction selectNavigate_[16];
    Lumaret::Implementation::LinkWithinObjects link_[1];
    Lumaret::Structure* root_ = nullptr;
    // The key tables the structures are made over (they outlive the structures).
    KeyRows rows_[Lumaret::Implementation::kActionCategoryCount + 4];
};

// A catalogue over the state, or null when there is no memory for one; the state owns the result.
Lumaret::Implementation::LayoutActions* CreateLayoutActions(Lumaret::Implementation::LayoutRecState* state);
