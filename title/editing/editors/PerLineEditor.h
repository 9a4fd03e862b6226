// The per-line editor: the leading of the selected lines of text, as the structure "per line
// attributes" of the editing state's "text attributes" group. Its targets are spans of lines of chains;
// a refresh merges every targeted line's leading into one value, a commit writes the value (or a
// relative change of each line's own) back.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/PropertyEditors.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kPerLineStructureType = 68056;

// Lines first to last (inclusive, from 0) of the chain named by textObject: the chain key of a text
// position in chain form. No lines when last - first + 1 is not positive.
struct LineSpan {
    int32_t textObject;
    int32_t firstLine;
    int32_t lastLine;
};

class PerLineEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual void AppendTargets(const std::vector<LineSpan>& spans) = 0;
    virtual void ClearTargets() = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~PerLineEditor() = default;
};

struct PerLineRecord {
    double leading;
    ChangeRecord leadingChange;
    bool modified;
};

// The document calls of the editor: count leadings of consecutive lines from first; both answer count
// when they did their work.
struct PerLineDocument {
    int32_t (*getLeadings)(LDLayout layout, uint32_t chain, uint32_t first, uint32_t count, double* leadings);
    int32_t (*setLeadings)(LDLayout layout, uint32_t chain, uint32_t first, uint32_t count,
                           const double* leadings);
};
extern const PerLineDocument kPerLineDocument;

class PerLineEditorImpl final : public PerLineEditor {
public:
    PerLineEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                      const PerLineDocument& document = kPerLineDocument);
    PerLineEditorImpl(const PerLineEditorImpl&) = delete;
    PerLineEditorImpl& operator=(const PerLineEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    // Neither takes a lock: the editing state calls them under its own, which is the ball's.
    void AppendTargets(const std::vector<LineSpan>& spans) override;
    void ClearTargets() override;
    Lumaret::Structure* GetStructure() override;
    ~PerLineEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    PerLineRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<LineSpan> targets_;
    const PerLineDocument document_;
};

PerLineEditor* CreatePerLineEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);

// The number of lines from first to last inclusive; 0 when the span holds none or more lines than a
// chain can (a chain's lines are objects of 16-bit ids).
uint32_t LineCount(int32_t first, int32_t last);

} // namespace Lumaret::Implementation
