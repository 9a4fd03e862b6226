// The editor ball and the structure and enumerations every editor builds on its value record.
#include "title/editing/editors/PropertyEditors.h"

#include "title/framework/EnumerationValues.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

SuperReferenceBall* CreateEditorBall(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                     const char* name) {
    return new (std::nothrow) SuperReferenceBall(context, parent, name, 1);
}

// The ball must not be null. The enumeration works on the address of the record's state field, so
// the record has to stay in place as long as the enumeration is in use.
Lumaret::Enumeration* CreateEditorEnumeration(SuperReferenceBall* ball, int32_t identifier, int32_t* value,
                                              bool* modified, ChangeRecord* record) {
    Lumaret::Enumeration* const enumeration = EnumerationImpl<const char*>::Create(
        static_cast<Lumaret::ThreadSafety*>(ball), identifier, 0, nullptr, value, modified,
        record != nullptr ? &record->state : nullptr);
    // The structure made over the record links the enumeration into its report chain.
    if (enumeration != nullptr) ball->AddReference(enumeration);
    return enumeration;
}

Lumaret::Structure* CreateEditorStructure(SuperReferenceBall* ball, void* recordStart, void* recordEnd,
                                          const KeyTableEntry* first, const KeyTableEntry* last,
                                          int32_t structureType, bool* modified,
                                          const ChangeRecordMap& records) {
    static_assert(sizeof(bool) == 1, "the modified flag is one byte");
    WrappedStructure* const structure = UA_Details::ChildUniversalKeyAccessor::Create(
        ball->SafetyFace(), ball->CountFace(), recordStart, recordEnd, first, last, structureType, nullptr,
        reinterpret_cast<uint8_t*>(modified));
    // Leaves before anything is linked or added, so a failure changes nothing in the ball.
    if (structure == nullptr) return nullptr;
    structure->SetParent(ball, 0);
    structure->LinkChildren();
    structure->SetModifications(records);
    ball->AddReference(static_cast<Lumaret::ReferenceCount*>(structure));
    return structure;
}

// The lock depends on layout and ball, Held() also on the record: with a layout and a ball but no
// record the lock is taken, yet Held() is false. lock_ is declared before held_ and so is
// initialised first, which held_ relies on.
EditorWriteLock::EditorWriteLock(SuperReferenceBall* ball, const void* layout, const void* record)
    : lock_(layout != nullptr ? static_cast<Lumaret::ThreadSafety*>(ball) : nullptr),
      held_(lock_.IsLocked() && record != nullptr) {}

// The pointer comes in by reference so that it is read from the editor's field after the lock is
// taken; passed by value, it would be read before.
Lumaret::Structure* ReadEditorStructure(SuperReferenceBall* ball, Lumaret::Structure* const& structure) {
    if (ball == nullptr) return nullptr;
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(ball));
    return structure;
}

void ReleaseEditorBall(SuperReferenceBall* ball) {
    if (ball != nullptr) static_cast<Lumaret::ReferenceCount*>(ball)->Release();
}

} // namespace Lumaret::Implementation
