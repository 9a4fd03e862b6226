// The tab editor over one tab stop of a document chain.
#include "title/editing/editors/TabEditor.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>

#include "base/ByteOrder.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Presents one tab stop as a keyed structure backed by a value record. Refresh loads the stop from
// the document, edits through the structure set the record's modified byte, and Commit writes back
// only when that byte is set and the document holds something else. SetTab and SetOffset supply
// the index and the shift that both calls use, so they come first. A detached editor refuses both
// calls.
const KeyTableEntry kTabKeys[] = {
    {"location", ValueType::kReal, 0, 0, offsetof(TabRecord, location), offsetof(TabRecord, modified)},
    {"justification", ValueType::kEnumeration, 0, 0, offsetof(TabRecord, justificationEnumeration), -1},
};

} // namespace

// Fields go out one by one because the struct may be padded before its double, while the
// document's layout has the position directly at byte 4. The buffer must hold kTabStopRecordSize
// bytes.
void PackTabStop(const TabStopRecord& stop, uint8_t* bytes) {
    byteorder::PutLE32(bytes, static_cast<uint32_t>(stop.present));
    byteorder::PutLE64(bytes + 4, std::bit_cast<uint64_t>(stop.position));
    byteorder::PutLE32(bytes + 12, static_cast<uint32_t>(stop.justification));
}

TabStopRecord UnpackTabStop(const uint8_t* bytes) {
    TabStopRecord stop;
    stop.present = static_cast<int32_t>(byteorder::GetLE32(bytes));
    stop.position = std::bit_cast<double>(byteorder::GetLE64(bytes + 4));
    stop.justification = static_cast<int32_t>(byteorder::GetLE32(bytes + 12));
    return stop;
}

TabEditorImpl::TabEditorImpl(SuperReferenceBall* parentBall, Lumaret::TransactionSafety* context) {
    ball_ = CreateEditorBall(context, parentBall, "tab editor ball");
    if (ball_ == nullptr) return;
    TabRecord* const record = CreateValueRecord<TabRecord>(ball_);
    if (record == nullptr) return;
    *record = TabRecord{0.0, 0, false, nullptr, nullptr, 1, 0, false, 0.0};
    record->justificationEnumeration = CreateEditorEnumeration(
        ball_, kTabJustificationEnumeration, &record->justification, &record->modified, nullptr);
    // No modified flag of its own: the written flag of "location" is the record's modified byte.
    record->structure = CreateEditorStructure(ball_, record, RecordEnd(record), std::begin(kTabKeys),
                                              std::end(kTabKeys), kTabStopStructureType, nullptr, {});
    // Set last, so a constructor that stops early leaves record_ null, which the other methods
    // test for.
    record_ = record;
}

TabEditorImpl::~TabEditorImpl() {
    ReleaseEditorBall(ball_);
}

bool TabEditorImpl::Refresh(LDLayout layout, int32_t chain) {
    if (layout == nullptr || ball_ == nullptr) return false;
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (!lock.IsLocked() || record_ == nullptr || record_->detached) return false;
    uint8_t bytes[kTabStopRecordSize];
    PackTabStop(TabStopRecord{}, bytes);
    const bool read = LDGetChainTab(layout, chain, static_cast<uint32_t>(record_->tabIndex), bytes) != 0;
    if (read) {
        const TabStopRecord stop = UnpackTabStop(bytes);
        // The shown location is the document position plus the offset: 72 with offset 18 shows 90,
        // and Commit turns 90 back into 72. A failed read leaves the record as it was.
        record_->location = stop.position + record_->offset;
        record_->justification = stop.justification;
        record_->modified = false;
    }
    return read;
}

bool TabEditorImpl::Commit(LDLayout layout, int32_t chain) {
    if (layout == nullptr || ball_ == nullptr) return false;
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (!lock.IsLocked() || record_ == nullptr || record_->detached) return false;
    if (!record_->modified) return true;
    const TabStopRecord wanted{1, record_->location - record_->offset, record_->justification};
    const auto index = static_cast<uint32_t>(record_->tabIndex);
    uint8_t bytes[kTabStopRecordSize];
    PackTabStop(TabStopRecord{}, bytes);
    if (LDGetChainTab(layout, chain, index, bytes) != 0) {
        const TabStopRecord current = UnpackTabStop(bytes);
        // A stop already within the tolerance and equally justified is not written again:
        // 72.0000004 against 72 counts as equal. When the stop cannot be read, the comparison is
        // skipped and the write is tried.
        if (std::fabs(current.position - wanted.position) < 1e-6 &&
            current.justification == wanted.justification) {
            record_->modified = false;
            return true;
        }
    }
    PackTabStop(wanted, bytes);
    const bool written = LDSetChainTab(layout, chain, index, bytes) != 0;
    // A failed write keeps the flag set, so the next Commit tries again.
    if (written) record_->modified = false;
    return written;
}

TabPlacement TabEditorImpl::GetTab() {
    if (ball_ == nullptr) return TabPlacement{};
    const ReadLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (record_ == nullptr) return TabPlacement{};
    return TabPlacement{record_->listTag, record_->tabIndex, record_->detached};
}

void TabEditorImpl::SetTab(int32_t tag, int32_t index, bool detached) {
    if (ball_ == nullptr) return;
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    // Unlike Refresh and Commit, this does not test detached, so a detached editor can be attached
    // again here.
    if (!lock.IsLocked() || record_ == nullptr) return;
    record_->listTag = tag;
    record_->tabIndex = index;
    record_->detached = detached;
}

void TabEditorImpl::SetOffset(double offset) {
    // The stored location is not recomputed. If 90 was loaded with offset 18 and the offset
    // becomes 20, a modified record commits 70 unless Refresh runs in between.
    if (record_ != nullptr) record_->offset = offset;
}

void TabEditorImpl::MarkModified() {
    // This only gets Commit past its first test; the comparison with the document's stop still
    // decides whether anything is written.
    if (record_ != nullptr) record_->modified = true;
}

Lumaret::Structure* TabEditorImpl::GetStructure() {
    if (ball_ == nullptr) return nullptr;
    const ReadLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    return record_ != nullptr ? record_->structure : nullptr;
}

TabEditor* NewTabEditor(SuperReferenceBall* parentBall, Lumaret::TransactionSafety* context) {
    return new (std::nothrow) TabEditorImpl(parentBall, context);
}

void InstallTabEditorFactory() {
    SetTabEditorFactory(&NewTabEditor);
}

} // namespace Lumaret::Implementation
