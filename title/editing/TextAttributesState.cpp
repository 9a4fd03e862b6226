// The attribute editors' structures and refreshes. Until the property editors exist the nine
// structures hold no keys and there are no editors: each refresh reports the property path it
// concerns, so that the views of that path hear of the change.
#include "title/editing/TextAttributesState.h"

#include <utility>

#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

bool TextAttributesState::BuildStructures() {
    auto* const locks = static_cast<Lumaret::TransactionSafety*>(this);
    auto* const count = static_cast<Lumaret::ReferenceCount*>(this);
    for (Lumaret::Structure*& structure : structures_) {
        if (structure != nullptr) continue;
        // A structure without keys over the flag byte (the record must not be empty).
        structure = UA_Details::ChildUniversalKeyAccessor::Create(
            locks, count, &refreshing_, &refreshing_ + 1, nullptr, nullptr, -1, nullptr, nullptr);
        if (structure == nullptr) return false;
    }
    return true;
}

Lumaret::Structure* TextAttributesState::GetAttributeStructure(Attribute attribute) const {
    return attribute >= 0 && attribute < kAttributeCount ? structures_[attribute] : nullptr;
}

void TextAttributesState::ReportChangedPath(std::initializer_list<const char*> names) {
    ObservationMaster* const master = GetObservationMaster();
    if (master == nullptr) return;
    NamePath path;
    for (const char* name : names) path.push_back(reinterpret_cast<uintptr_t>(name));
    master->MarkChanged(path);
}

void TextAttributesState::Rebuild() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    RefreshAll();
}

void TextAttributesState::RefreshAll() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || refreshing_ != 0) return;
    refreshing_ = 1;
    linkRequested_ = 0; // passed to the editors that take it (none yet), then cleared
    refreshing_ = 0;
}

void TextAttributesState::ObjectsChanged(const uint16_t*, const uint16_t*) {}

void TextAttributesState::Refresh() {}

void TextAttributesState::ListsChanged() {
    ReportChangedPath({"text attributes", "text object properties", "tabs"});
}

void TextAttributesState::BackgroundShaderChanged(uint32_t) {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (lock.IsLocked()) ReportChangedPath({"background"});
}

void TextAttributesState::SettingsChanged() {
    ReportChangedPath({"action areas"});
}

void TextAttributesState::TextDescriptionsChanged(const std::vector<uint32_t>&) {
    ReportChangedPath({"text attributes", "text specification"});
}

void TextAttributesState::StylesChanged(const std::vector<uint32_t>&) {
    ReportStyleDataChanged();
}

void TextAttributesState::ReportStyleDataChanged() {
    ReportChangedPath({"text and graphics attributes", "style data"});
}

void TextAttributesState::RequestLinkedRefresh() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    SetFirst();
    SetSecond();
    linkRequested_ = 1;
}

void TextAttributesState::DestroyAttributes() {
    for (Lumaret::ReferenceCount*& editor : editors_) ReleaseReference(std::exchange(editor, nullptr));
    for (Lumaret::Structure*& structure : structures_) ReleaseReference(std::exchange(structure, nullptr));
    editorRecords_.clear();
    linkedEditorRecords_.clear();
}

} // namespace Lumaret::Implementation
