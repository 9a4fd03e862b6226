// The layout properties editor over the document's effect type and growth direction.
#include "title/editing/editors/LayoutPropertiesEditor.h"

#include <cstddef>
#include <iterator>
#include <new>

namespace Lumaret::Implementation {

namespace {

// Ties a layout's effect type and growth direction to two enumeration keys of one editor
// structure. Refresh copies the document's values into the value record, and Commit applies the
// changes recorded there to values read afresh from the document. The constructor builds the
// enumerations and the structure over fields of that same record, so the three share state and
// hang on one ball. Refresh and Commit touch the record only once their EditorWriteLock is held.
const KeyTableEntry kLayoutPropertiesKeys[] = {
    {"layout type", ValueType::kEnumeration, 0, 0, offsetof(LayoutPropertiesRecord, typeEnumeration), -1},
    {"layout direction", ValueType::kEnumeration, 0, 0,
     offsetof(LayoutPropertiesRecord, directionEnumeration), -1},
};

} // namespace

// The order of the functions must follow the fields of the struct. An editor copies the table when
// it is constructed, so a caller's own table need not outlive the constructor call.
const LayoutPropertiesDocument kLayoutPropertiesDocument = {LDGetEffectType, LDSetEffectType,
                                                            LDGetGrowthDirection, LDSetGrowthDirection};

LayoutPropertiesEditorImpl::LayoutPropertiesEditorImpl(Lumaret::TransactionSafety* context,
                                                       ReportBacker* parent,
                                                       const LayoutPropertiesDocument& document)
    : document_(document) {
    // A constructor cannot report failure, so an early return leaves the remaining pointers at the
    // null their declarations give them. Refresh and Commit then answer false because the lock is
    // not held.
    ball_ = CreateEditorBall(context, parent, "layout properties");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<LayoutPropertiesRecord>(ball_);
    if (record_ == nullptr) return;
    record_->modified = false;
    ResetChangeRecord(&record_->directionChange);
    ResetChangeRecord(&record_->typeChange);
    record_->directionValue = 0;
    record_->typeValue = 0;
    // The enumeration is given the addresses of its value, the shared modified flag and its change
    // record, so the record must stay in place as long as the enumeration is in use.
    record_->directionEnumeration =
        CreateEditorEnumeration(ball_, kLayoutDirectionEnumeration, &record_->directionValue,
                                &record_->modified, &record_->directionChange);
    record_->typeEnumeration = CreateEditorEnumeration(ball_, kLayoutTypeEnumeration, &record_->typeValue,
                                                       &record_->modified, &record_->typeChange);
    // The names here must match the names in the key table, since they pair a key with its change
    // record.
    const ChangeRecordMap records{{"layout direction", &record_->directionChange},
                                  {"layout type", &record_->typeChange}};
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kLayoutPropertiesKeys),
                                       std::end(kLayoutPropertiesKeys), kLayoutPropertiesStructureType,
                                       &record_->modified, records);
}

LayoutPropertiesEditorImpl::~LayoutPropertiesEditorImpl() {
    ReleaseEditorBall(ball_);
}

bool LayoutPropertiesEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    // Clearing the flag and both change records drops any edit that was not committed before this
    // refresh.
    record_->modified = false;
    ResetChangeRecord(&record_->directionChange);
    ResetChangeRecord(&record_->typeChange);
    const int32_t type = document_.getEffectType(layout);
    const int32_t direction = document_.getGrowthDirection(layout);
    // A still has no direction: its key stays Untouched until the type changes and the editor is refreshed.
    if (type != 0) MergeCommonInt(&record_->directionChange, &record_->directionValue, direction);
    MergeCommonInt(&record_->typeChange, &record_->typeValue, type);
    return true;
}

bool LayoutPropertiesEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    if (!record_->modified) return true;
    // The current values are the starting point, so a key without a change goes back as it was.
    // With direction 3 and type 1 in the document and only the type changed to 2, the calls below
    // write 3 and then 2.
    auto direction = static_cast<uint32_t>(document_.getGrowthDirection(layout));
    auto type = static_cast<uint32_t>(document_.getEffectType(layout));
    const bool directionChanged = ApplyChangeUnsigned(record_->directionChange, &direction,
                                                      static_cast<uint32_t>(record_->directionValue));
    // Both results are computed before they are combined; putting the call inside the || would
    // skip the type whenever the direction had changed.
    const bool typeChanged =
        ApplyChangeUnsigned(record_->typeChange, &type, static_cast<uint32_t>(record_->typeValue));
    if (directionChanged || typeChanged) {
        // Both are written, the direction first, even when only one changed.
        document_.setGrowthDirection(layout, static_cast<int32_t>(direction));
        document_.setEffectType(layout, static_cast<int16_t>(type));
    }
    return true;
}

Lumaret::Structure* LayoutPropertiesEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

LayoutPropertiesEditor* CreateLayoutPropertiesEditor(Lumaret::TransactionSafety* context,
                                                     ReportBacker* parent) {
    return new (std::nothrow) LayoutPropertiesEditorImpl(context, parent);
}

} // namespace Lumaret::Implementation
