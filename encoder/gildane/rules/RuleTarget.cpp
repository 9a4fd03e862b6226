// Target properties of the dependency rules: lookup with position, the copy of mode 2, the state
// actions and list rebuilding.
#include "encoder/gildane/rules/RuleTarget.h"

#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Finds one property by key for a dependency rule and lets the rule change it through a single
// handle. The constructor chooses the object to work on, the tree's own property or, in mode 2, a
// clone, and finds out its kind; the state and list methods then act on that object alone. In mode
// 2 a rule ends with Record, which hands the tree's property, the changed clone and the position
// to the change list.
constexpr uint32_t kStateMask = 13;

// The codec's own kind behind a property of the tree, or null for another kind. The tree holds
// only the codec's property classes, so the interface pointer is the object.
template <typename Kind, typename Interface> Kind* KindOf(IVProperty* property, const _VGUID& iid) {
    // QueryInterface adds a reference that is given back at once, so the pointer is borrowed and
    // lasts only as long as the target holds work_.
    void* out = nullptr;
    if (property->QueryInterface(iid, &out) != kVOk || out == nullptr) return nullptr;
    auto* kind = static_cast<Kind*>(static_cast<Interface*>(out));
    kind->Release();
    return kind;
}

} // namespace

RuleTarget::RuleTarget(const RuleRun& run, uint32_t key) : run_(run) {
    if (run.root == nullptr || run.root->FindByKeyAt(key, &tree_, &position_) != kVOk || tree_ == nullptr) {
        tree_ = nullptr;
        return;
    }
    if (run.mode == 2) {
        if (tree_->Clone(&work_) != kVOk || work_ == nullptr) {
            work_ = nullptr;
            return;
        }
    } else {
        work_ = tree_;
        // Here work_ and tree_ are one object; the second reference lets the destructor release
        // both without asking for the mode.
        work_->AddRef();
    }
    if ((list_ = KindOf<CListProperty, IVListProperty>(work_, kIID_IVListProperty)) != nullptr)
        core_ = list_->Core();
    else if ((enum_ = KindOf<CEnumProperty, IVEnumProperty>(work_, kIID_IVEnumProperty)) != nullptr)
        core_ = enum_->Core();
    else if ((integer_ = KindOf<CIntegerProperty, IVIntegerProperty>(work_, kIID_IVIntegerProperty)) !=
             nullptr)
        core_ = integer_->Core();
    else if ((real_ = KindOf<CRealProperty, IVRealProperty>(work_, kIID_IVRealProperty)) != nullptr)
        core_ = real_->Core();
    else if ((boolean_ = KindOf<CBooleanProperty, IVBooleanProperty>(work_, kIID_IVBooleanProperty)) !=
             nullptr)
        core_ = boolean_->Core();
}

RuleTarget::~RuleTarget() {
    if (work_ != nullptr) work_->Release();
    if (tree_ != nullptr) tree_->Release();
}

uint32_t RuleTarget::State() const {
    uint32_t flags = 0;
    if (core_ != nullptr) core_->GetFlags(&flags);
    return flags & kStateMask;
}

void RuleTarget::SetState(uint32_t state) {
    if (core_ == nullptr) return;
    uint32_t flags = 0;
    core_->GetFlags(&flags);
    // Flags 25 (state 9) set to state 8 become 16 | 8 = 24: bit 16 lies outside the mask and
    // survives.
    if ((flags & kStateMask) != state) core_->SetFlags((flags & ~kStateMask) | state);
}

uint32_t RuleTarget::Show() {
    // Read before SetState overwrites it, since the kind depends on the old state.
    const uint32_t kind = State() == kStateShown ? kChangeValue : kChangeShown;
    SetState(kStateShown);
    return kind;
}

uint32_t RuleTarget::ShowFixed() {
    SetState(kStateFixed);
    return kChangeValue;
}

uint32_t RuleTarget::Hide(uint32_t alreadyHidden) {
    // The caller decides through alreadyHidden what gets recorded; kChangeNone keeps an unchanged
    // property out of the list.
    if (State() == kStateHidden) return alreadyHidden;
    SetState(kStateHidden);
    return kChangeHidden;
}

void RuleTarget::Rebuild(std::initializer_list<RuleItem> items, uint32_t value) {
    Rebuild(items.begin(), uint32_t(items.size()), value);
}

void RuleTarget::Rebuild(const RuleItem* items, uint32_t count, uint32_t value) {
    if (list_ == nullptr) return;
    list_->Clear();
    for (uint32_t i = 0; i < count; ++i) {
        const char* text = run_.strings != nullptr ? run_.strings->GetString(items[i].text) : nullptr;
        // Short memory leaves the item out; the rule goes on with what the list holds.
        (void)list_->AddItem(text != nullptr ? text : "", items[i].value);
    }
    (void)list_->StoreValue(value);
}

uint32_t RuleTarget::ListCount() const {
    uint32_t count = 0;
    if (list_ != nullptr) list_->GetCount(&count);
    return count;
}

uint32_t RuleTarget::SelectedValue() const {
    uint32_t value = 0;
    // At most one of the two pointers is set, because the constructor stops at the first kind that
    // matches.
    if (list_ != nullptr) (void)list_->GetSelectedValue(&value);
    if (enum_ != nullptr) (void)enum_->GetSelectedValue(&value);
    return value;
}

void RuleTarget::Record(uint32_t kind) {
    // In mode 0 the tree's property was changed in place, so there is no copy to hand over.
    if (run_.mode != 2 || kind == kChangeNone || core_ == nullptr || run_.changes == nullptr) return;
    (void)run_.changes->Add(position_, tree_, work_, kind);
}

} // namespace gildane
