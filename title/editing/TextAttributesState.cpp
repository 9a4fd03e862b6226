// The editor set: the editors, their group structures, the commit pass and the refreshes.
#include "title/editing/TextAttributesState.h"

#include <cstddef>
#include <iterator>
#include <new>
#include <utility>

#include "title/editing/editors/BackgroundEditor.h"
#include "title/editing/editors/LayoutPropertiesEditor.h"
#include "title/editing/editors/StyleEditor.h"
#include "title/editing/editors/StyleStructures.h"
#include "title/editing/editors/TypeEditors.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

namespace {

inline constexpr int32_t kTextAttributesType = 65546;
inline constexpr int32_t kGraphicsAttributesType = 65556;
inline constexpr int32_t kTextAndGraphicsAttributesType = 65576;
inline constexpr int32_t kDefaultAttributesType = 67886;

constexpr KeyTableEntry GroupKey(const char* name, size_t index) {
    return {name, ValueType::kStructure, 0, 0, static_cast<uintptr_t>(index * sizeof(Lumaret::Structure*)), -1};
}

// The keys of the groups whose editors exist, in the groups' order.
const KeyTableEntry kTextAttributesKeys[] = {GroupKey("text specification", 0)};
const KeyTableEntry kTextAndGraphicsKeys[] = {GroupKey("style data", 0), GroupKey("placement", 1)};
const KeyTableEntry kDefaultAttributesKeys[] = {GroupKey("style data", 0), GroupKey("text specification", 1)};

template <size_t N, size_t K>
Lumaret::Structure* MakeGroup(Lumaret::TransactionSafety* locks, Lumaret::ReferenceCount* count,
                              Lumaret::Structure* (&record)[N], const KeyTableEntry (&keys)[K], int32_t type) {
    static_assert(N == K, "one structure per key");
    return UA_Details::ChildUniversalKeyAccessor::Create(locks, count, record, record + N, std::begin(keys),
                                                         std::end(keys), type, nullptr, nullptr);
}

template <class T> void DeleteMember(T*& member) {
    delete std::exchange(member, nullptr);
}

} // namespace

TextAttributesState::TextAttributesState() : layoutProvider_(this) {}

TextAttributesState::~TextAttributesState() {
    DestroyEditors();
}

LDLayout TextAttributesState::StateLayout::CurrentLayout() {
    return state_->EditedLayout();
}

LDLayout TextAttributesState::EditedLayout() {
    return GetLayoutRec();
}

void TextAttributesState::Suspend() {
    HoldFirst();
    HoldSecond();
}

void TextAttributesState::Resume() {
    ReleaseFirst();
    ReleaseSecond();
}

bool TextAttributesState::CreateEditors() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return false;
    if (created_ != 0) return true;
    auto* const context = static_cast<Lumaret::TransactionSafety*>(this);
    auto* const parent = static_cast<ReportBacker*>(this);
    auto* const count = static_cast<Lumaret::ReferenceCount*>(this);
    Suspend();
    DeleteMember(styleStructures_);
    DeleteMember(typeSpecStructures_);
    DeleteMember(placementStructures_);
    styleStructures_ = new (std::nothrow) StyleStructures(context, parent);
    typeSpecStructures_ = new (std::nothrow) TypeSpecStructures(context, parent);
    placementStructures_ = new (std::nothrow) PlacementStructures(context, parent);
    if (multiPlacement_ == nullptr) multiPlacement_ = CreateMultiPlacement(context, parent);
    if (layoutProperties_ == nullptr) layoutProperties_ = CreateLayoutPropertiesEditor(context, parent);
    if (defaultStyle_ == nullptr) {
        defaultStyle_ = CreateStyleEditor(context, parent);
        if (defaultStyle_ != nullptr) defaultStyle_->EditDefaultStyle();
    }
    if (defaultTextSpec_ == nullptr) {
        defaultTextSpec_ = CreateTextSpecHeavy(context, parent);
        if (defaultTextSpec_ != nullptr) defaultTextSpec_->UseLayoutDefault();
    }

    textAttributesKeys_[0] = typeSpecStructures_ != nullptr ? typeSpecStructures_->GetStructure() : nullptr;
    textAndGraphicsKeys_[0] = styleStructures_ != nullptr ? styleStructures_->GetStructure() : nullptr;
    textAndGraphicsKeys_[1] = placementStructures_ != nullptr ? placementStructures_->GetStructure() : nullptr;
    defaultAttributesKeys_[0] = defaultStyle_ != nullptr ? defaultStyle_->GetStructure() : nullptr;
    defaultAttributesKeys_[1] = defaultTextSpec_ != nullptr ? defaultTextSpec_->GetStructure() : nullptr;

    structures_[kTextAttributes] =
        MakeGroup(context, count, textAttributesKeys_, kTextAttributesKeys, kTextAttributesType);
    structures_[kDefaultAttributes] =
        MakeGroup(context, count, defaultAttributesKeys_, kDefaultAttributesKeys, kDefaultAttributesType);
    structures_[kMultipleObjectPosition] = multiPlacement_ != nullptr ? multiPlacement_->GetStructure() : nullptr;
    structures_[kLayoutProperties] = layoutProperties_ != nullptr ? layoutProperties_->GetStructure() : nullptr;
    structures_[kTextAndGraphicsAttributes] =
        MakeGroup(context, count, textAndGraphicsKeys_, kTextAndGraphicsKeys, kTextAndGraphicsAttributesType);

    deferRefreshId_ = AddSelectionObserver(&TextAttributesState::DeferRefresh, this);

    if (structures_[kBackground] == nullptr) {
        if (background_ == nullptr) background_ = CreateBackgroundEditor(context, parent);
        structures_[kBackground] = background_ != nullptr ? background_->GetStructure() : nullptr;
    }
    Resume();

    // The groups whose editors do not exist yet are shown as structures without keys.
    const int32_t types[kAttributeCount] = {kTextAttributesType, kGraphicsAttributesType,
                                            kTextAndGraphicsAttributesType, -1, -1, -1, -1, -1,
                                            kDefaultAttributesType};
    for (int32_t i = 0; i < kAttributeCount; ++i) {
        if (structures_[i] != nullptr) continue;
        placeholders_[i] = UA_Details::ChildUniversalKeyAccessor::Create(
            context, count, &placeholderRecord_, &placeholderRecord_ + 1, nullptr, nullptr, types[i], nullptr,
            nullptr);
        if (placeholders_[i] == nullptr) return false;
        structures_[i] = placeholders_[i];
    }
    created_ = 1;
    return true;
}

Lumaret::Structure* TextAttributesState::GetAttributeStructure(Attribute attribute) const {
    return attribute >= 0 && attribute < kAttributeCount ? structures_[attribute] : nullptr;
}

void TextAttributesState::DeferRefresh(LayoutStateSelection*, void* user) {
    auto* const state = static_cast<TextAttributesState*>(user);
    if (state != nullptr) state->deferredRefresh_ = 1;
}

void TextAttributesState::ReportChangedPath(std::initializer_list<const char*> names) {
    ObservationMaster* const master = GetObservationMaster();
    if (master == nullptr || names.size() == 0) return;
    NamePath path;
    for (const char* name : names) path.push_back(reinterpret_cast<uintptr_t>(name));
    master->MarkChanged(path);
}

void TextAttributesState::ReportAllGroupsChanged() {
    ReportChangedPath({"actions"});
    ReportChangedPath({"text and graphics attributes", "render group"});
    ReportChangedPath({"text and graphics attributes", "logo data"});
    ReportChangedPath({"text and graphics attributes", "placement"});
    ReportChangedPath({"text attributes", "text object properties"});
    ReportChangedPath({"text attributes", "per line attributes"});
    ReportChangedPath({"text attributes", "text chain attributes"});
    ReportChangedPath({"text attributes", "selection"});
    ReportChangedPath({"text attributes", "per character attributes"});
    ReportChangedPath({"graphics attributes", "graphic properties"});
    ReportChangedPath({"default attributes"});
    ReportChangedPath({"multiple object position"});
    ReportChangedPath({"layout properties"});
    ReportChangedPath({"control point attributes"});
}

void TextAttributesState::ReportTextStyleChanged() {
    ReportChangedPath({"text and graphics attributes", "style data"});
    ReportChangedPath({"text attributes", "text specification"});
}

void TextAttributesState::ReportStyleDataChanged() {
    ReportChangedPath({"text and graphics attributes", "style data"});
}

void TextAttributesState::RetargetEditors() {
    std::vector<uint16_t> objects;
    CopySelectedObjects(&objects);
    if (placementStructures_ != nullptr) {
        placementStructures_->ClearObjects();
        for (const uint16_t id : objects) placementStructures_->AddObject(id);
        placementStructures_->PushObjects();
    }
    if (multiPlacement_ != nullptr) multiPlacement_->SetObjects(objects.data(), objects.data() + objects.size());
    if (styleStructures_ != nullptr) styleStructures_->ClearTargets();
    if (typeSpecStructures_ != nullptr) typeSpecStructures_->ClearRuns();
}

void TextAttributesState::CommitEditors() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || commitInProgress_ != 0) return;
    commitInProgress_ = 1;
    const LDLayout layout = EditedLayout();
    const bool link = linkWithinObjects_ != 0;
    if (layout != nullptr) {
        if (styleStructures_ != nullptr) styleStructures_->Commit(layout, link);
        if (background_ != nullptr) background_->Commit(layout);
        if (multiPlacement_ != nullptr) multiPlacement_->Commit(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Commit(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Commit(layout, link);
        if (placementStructures_ != nullptr) placementStructures_->Commit(layout);
        if (defaultStyle_ != nullptr) defaultStyle_->Commit(layout);
        if (defaultTextSpec_ != nullptr) defaultTextSpec_->Commit(layout);
    }
    linkWithinObjects_ = 0;
    commitInProgress_ = 0;
}

void TextAttributesState::MarkLinkWithinObjects() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    SetFirst();
    SetSecond();
    linkWithinObjects_ = 1;
}

void TextAttributesState::RefreshAllEditors() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    Suspend();
    RetargetEditors();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) {
        if (styleStructures_ != nullptr) styleStructures_->Refresh(layout);
        if (multiPlacement_ != nullptr) multiPlacement_->Refresh(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Refresh(layout);
        if (styleStructures_ != nullptr) styleStructures_->Refresh(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Refresh(layout);
        if (placementStructures_ != nullptr) placementStructures_->Invalidate(&layoutProvider_);
        if (defaultStyle_ != nullptr) defaultStyle_->Refresh(layout);
        if (defaultTextSpec_ != nullptr) defaultTextSpec_->Refresh(layout);
    }
    RefreshTabs();
    RefreshActionAreas();
    RefreshBackground();
    Resume();
    ReportAllGroupsChanged();
    ReportTextStyleChanged();
}

void TextAttributesState::OnSelectionChanged(const uint16_t* first, const uint16_t* end) {
    if (first != end) RefreshAfterSelectionChange();
}

void TextAttributesState::RefreshAfterSelectionChange() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || deferredRefresh_ != 0) return;
    Suspend();
    RetargetEditors();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr && styleStructures_ != nullptr) styleStructures_->Refresh(layout);
    RefreshTabs();
    if (layout != nullptr) {
        if (multiPlacement_ != nullptr) multiPlacement_->Refresh(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Refresh(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Refresh(layout);
        if (placementStructures_ != nullptr) placementStructures_->Invalidate(&layoutProvider_);
        if (defaultStyle_ != nullptr) defaultStyle_->Refresh(layout);
        if (defaultTextSpec_ != nullptr) defaultTextSpec_->Refresh(layout);
    }
    Resume();
    ReportAllGroupsChanged();
}

void TextAttributesState::RunDeferredRefresh() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || deferredRefresh_ == 0) return;
    Suspend();
    deferredRefresh_ = 0;
    RetargetEditors();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) {
        if (multiPlacement_ != nullptr) multiPlacement_->Refresh(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Refresh(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Refresh(layout);
        if (styleStructures_ != nullptr) styleStructures_->Refresh(layout);
        if (placementStructures_ != nullptr) placementStructures_->Invalidate(&layoutProvider_);
    }
    Resume();
    ReportAllGroupsChanged();
}

void TextAttributesState::RefreshBackground() {
    if (background_ == nullptr) return;
    Suspend();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) background_->Refresh(layout, GetObservationMaster());
    Resume();
    ReportChangedPath({"background"});
}

void TextAttributesState::RefreshBackgroundIfCurrent(uint32_t shaderId) {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    if (background_ != nullptr && background_->GetShaderId() == shaderId) RefreshBackground();
}

void TextAttributesState::RefreshActionAreas() {
    // The action areas editor is not among the editors yet: only its path is reported.
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (lock.IsLocked()) ReportChangedPath({"action areas"});
}

void TextAttributesState::RefreshTextSpecification(const std::vector<uint32_t>&) {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || typeSpecStructures_ == nullptr) return;
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) typeSpecStructures_->Refresh(layout);
    ReportChangedPath({"text attributes", "text specification"});
}

void TextAttributesState::RefreshStyleData(const std::vector<uint32_t>& ids) {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || styleStructures_ == nullptr || !styleStructures_->UsesAnyStyle(ids)) return;
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) styleStructures_->Refresh(layout);
    ReportChangedPath({"text and graphics attributes", "style data"});
}

void TextAttributesState::RefreshTabs() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    Suspend();
    ReportChangedPath({"text attributes", "text object properties", "tabs"});
    Resume();
}

void TextAttributesState::DestroyEditors() {
    if (deferRefreshId_ != 0) RemoveSelectionObserver(std::exchange(deferRefreshId_, 0));
    DeleteMember(styleStructures_);
    DeleteMember(background_);
    DeleteMember(multiPlacement_);
    DeleteMember(layoutProperties_);
    DeleteMember(typeSpecStructures_);
    DeleteMember(placementStructures_);
    DeleteMember(defaultStyle_);
    DeleteMember(defaultTextSpec_);
    // The groups are the state's own; the other structures belong to their editors.
    for (int32_t i : {kTextAttributes, kTextAndGraphicsAttributes, kDefaultAttributes})
        if (structures_[i] != placeholders_[i]) ReleaseReference(structures_[i]);
    for (Lumaret::Structure*& placeholder : placeholders_) ReleaseReference(std::exchange(placeholder, nullptr));
    for (Lumaret::Structure*& structure : structures_) structure = nullptr;
    created_ = 0;
}

} // namespace Lumaret::Implementation
