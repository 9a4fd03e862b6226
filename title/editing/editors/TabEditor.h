// The tab editor: one tab stop of a text chain (its location and justification) as a keyed structure
// of the text object properties' tab list. The list tells it which tab it stands for and the offset
// between document positions and shown locations.
#pragma once

#include <cstdint>

#include "title/editing/editors/PropertyEditors.h"
#include "title/framework/document/TabList.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kTabStopStructureType = 0x108CA;
inline constexpr int32_t kTabJustificationEnumeration = 0x15212;

// The editor's value record. The modified byte is also the written flag of "location" and the
// justification enumeration's modified flag.
struct TabRecord {
    double location;
    int32_t justification;
    bool modified;
    Lumaret::Enumeration* justificationEnumeration;
    Lumaret::Structure* structure;
    int32_t listTag;
    int32_t tabIndex;
    bool detached;
    double offset;
};

// A tab stop as the document exchanges it: 16 bytes, present (non-zero) at 0, the position (64-bit
// real) at 4, the justification at 12, little-endian.
struct TabStopRecord {
    int32_t present = 1;
    double position = 0.0;
    int32_t justification = 0;
};
inline constexpr size_t kTabStopRecordSize = 16;
void PackTabStop(const TabStopRecord& stop, uint8_t* bytes);
TabStopRecord UnpackTabStop(const uint8_t* bytes);

class TabEditorImpl final : public TabEditor {
public:
    // The ball is a child of the list's ball, over the context.
    TabEditorImpl(SuperReferenceBall* parentBall, Lumaret::TransactionSafety* context);
    TabEditorImpl(const TabEditorImpl&) = delete;
    TabEditorImpl& operator=(const TabEditorImpl&) = delete;

    // False for a null layout, a missing record or a detached editor; else the document's answer
    // (true without a write when nothing was modified or the stop already holds the values).
    bool Commit(LDLayout layout, int32_t chain) override;
    bool Refresh(LDLayout layout, int32_t chain) override;
    // {1, 0, false} without a record.
    TabPlacement GetTab() override;
    void SetTab(int32_t tag, int32_t index, bool detached) override;
    void SetOffset(double offset) override;
    void MarkModified() override;
    Lumaret::Structure* GetStructure() override;
    ~TabEditorImpl() override;

    // For tests: the modified flag.
    bool Modified() const { return record_ != nullptr && record_->modified; }

private:
    SuperReferenceBall* ball_ = nullptr;
    TabRecord* record_ = nullptr;
};

// The factory the tab list's hook calls; null when the editor cannot be made.
TabEditor* NewTabEditor(SuperReferenceBall* parentBall, Lumaret::TransactionSafety* context);
// Puts NewTabEditor behind the tab list's factory hook.
void InstallTabEditorFactory();

} // namespace Lumaret::Implementation
