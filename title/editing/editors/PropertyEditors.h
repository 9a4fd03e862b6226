// What every property editor shares: the editor ball that locks with the editing state, reports up its
// chain and owns the editor's structure, enumerations and value record; the key table and the map of
// change records handed to the structure; and the steps that build them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "title/editing/editors/ChangeRecords.h"
#include "title/framework/KeyTables.h"
#include "title/framework/ReferenceBalls.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniKeyAccess.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

// One key of an editor's value record: name, type code, text capacity, 0, value offset, written-flag
// offset (-1: none).
using KeyTableEntry = KeyTableRow;

// Key name to the key's change record in the value record, in the framework's order of names.
using ChangeRecordMap = KeyModificationMap;

// The ball of an editor (context: the editing state's transaction safety; parent: its report link),
// with the one reference the editor holds; null when there is no memory for it.
SuperReferenceBall* CreateEditorBall(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                     const char* name);

// A value record: zeroed memory that the ball frees when it ends (its destroy callback is a plain free).
// Null when there is no memory.
template <class Record> Record* CreateValueRecord(SuperReferenceBall* ball) {
    static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>,
                  "a value record is plain memory");
    void* const memory = std::calloc(1, sizeof(Record));
    if (memory == nullptr) return nullptr;
    Record* const record = new (memory) Record;
    ball->AddDestroyCallback(memory, std::free);
    return record;
}

// A name-keyed enumeration of the identifier over the editor's value, its modified flag and the key's
// change record (null: none), held by the ball; null when the identifier is -1 or it cannot be set up.
Lumaret::Enumeration* CreateEditorEnumeration(SuperReferenceBall* ball, int32_t identifier, int32_t* value,
                                              bool* modified, ChangeRecord* record);

// The editor's structure over [recordStart, recordEnd) with the key table and the structure type: locked
// and counted with the ball, reporting through it, its child structures linked, consulting the change
// records, held by the ball. Null when it cannot be made.
Lumaret::Structure* CreateEditorStructure(SuperReferenceBall* ball, void* recordStart, void* recordEnd,
                                          const KeyTableEntry* first, const KeyTableEntry* last,
                                          int32_t structureType, bool* modified,
                                          const ChangeRecordMap& records);

// The ball's write lock around an editor's Refresh or Commit: taken only when there is a layout to work
// on and a ball; held when it was granted and the editor has its value record.
class EditorWriteLock {
public:
    EditorWriteLock(SuperReferenceBall* ball, const void* layout, const void* record);
    EditorWriteLock(const EditorWriteLock&) = delete;
    EditorWriteLock& operator=(const EditorWriteLock&) = delete;
    bool Held() const { return held_; }

private:
    WriteLock lock_;
    const bool held_;
};

// The editor's structure, read under the ball's read lock; null without a ball.
Lumaret::Structure* ReadEditorStructure(SuperReferenceBall* ball, Lumaret::Structure* const& structure);

// Gives back the editor's reference of its ball (null skipped): its structure, enumerations and record
// end with it.
void ReleaseEditorBall(SuperReferenceBall* ball);

} // namespace Lumaret::Implementation
