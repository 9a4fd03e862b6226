// The per-line editor over the document's line leadings.
#include "title/editing/editors/PerLineEditor.h"

#include <cstddef>
#include <iterator>
#include <new>

namespace Lumaret::Implementation {

namespace {

// Edits the leading of targeted line spans through a single "leading" key. Refresh reads the
// spans' leadings and merges them into one record value; Commit reads them again, applies the
// recorded change line by line and writes back the spans that changed. Targets gather through
// AppendTargets until ClearTargets empties them, and both passes walk the same list. The modified
// flag, shared with the structure, decides whether Commit does anything.
const KeyTableEntry kPerLineKeys[] = {
    {"leading", ValueType::kReal, 0, 0, offsetof(PerLineRecord, leading), -1},
};

constexpr int64_t kMostLines = 0xFFFF;

} // namespace

const PerLineDocument kPerLineDocument = {LDGetLineLeadings, LDSetLineLeadings};

uint32_t LineCount(int32_t first, int32_t last) {
    const int64_t count = int64_t(last) - int64_t(first) + 1;
    if (count <= 0 || count > kMostLines) return 0;
    return static_cast<uint32_t>(count);
}

PerLineEditorImpl::PerLineEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                     const PerLineDocument& document)
    : document_(document) {
    ball_ = CreateEditorBall(context, parent, "per line editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<PerLineRecord>(ball_);
    if (record_ == nullptr) return;
    ResetChangeRecord(&record_->leadingChange);
    record_->modified = false;
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kPerLineKeys),
                                       std::end(kPerLineKeys), kPerLineStructureType, &record_->modified,
                                       {{"leading", &record_->leadingChange}});
}

PerLineEditorImpl::~PerLineEditorImpl() {
    ReleaseEditorBall(ball_);
}

// Spans add to those already held and are not checked for duplicates. They should not overlap,
// because Commit reads and changes every span separately.
void PerLineEditorImpl::AppendTargets(const std::vector<LineSpan>& spans) {
    targets_.insert(targets_.end(), spans.begin(), spans.end());
}

// Swapping with an empty temporary also gives up the vector's buffer, which clear() would normally
// keep.
void PerLineEditorImpl::ClearTargets() {
    std::vector<LineSpan>().swap(targets_);
}

bool PerLineEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    record_->modified = false;
    ResetChangeRecord(&record_->leadingChange);
    std::vector<double> leadings;
    for (const LineSpan& span : targets_) {
        // Line 0 of a chain has no leading of its own to show: it is never read.
        const int32_t first = span.firstLine == 0 ? 1 : span.firstLine;
        const uint32_t count = LineCount(first, span.lastLine);
        if (count == 0 || first < 0) continue;
        leadings.assign(count, 0.0);
        if (document_.getLeadings(layout, static_cast<uint32_t>(span.textObject),
                                  static_cast<uint32_t>(first), count,
                                  leadings.data()) != static_cast<int32_t>(count))
            continue; // refused: the span runs past its chain's last line
        // The break leaves only this span's loop; the spans after it are still read and merged.
        for (const double leading : leadings)
            if (MergeCommonReal(&record_->leadingChange, &record_->leading, leading)) break;
    }
    return true;
}

bool PerLineEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    if (!record_->modified) return true;
    const KeyLimits limits(kPerLineStructureType, "leading");
    std::vector<double> leadings;
    for (const LineSpan& span : targets_) {
        const uint32_t count = LineCount(span.firstLine, span.lastLine);
        if (count == 0 || span.firstLine < 0) continue;
        leadings.assign(count, 0.0);
        const auto chain = static_cast<uint32_t>(span.textObject);
        const auto first = static_cast<uint32_t>(span.firstLine);
        if (document_.getLeadings(layout, chain, first, count, leadings.data()) !=
            static_cast<int32_t>(count))
            continue;
        bool changed = false;
        // The call stands left of the || so that it runs for every leading. With the operands
        // swapped, the first changed line would keep the rest from being applied.
        for (double& leading : leadings)
            changed = ApplyChangeReal(record_->leadingChange, &leading, record_->leading, &limits) || changed;
        if (changed) document_.setLeadings(layout, chain, first, count, leadings.data());
    }
    // With the flag cleared, a second commit without a new edit returns early instead of applying
    // a relative change once more.
    record_->modified = false;
    return true;
}

Lumaret::Structure* PerLineEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

PerLineEditor* CreatePerLineEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    return new (std::nothrow) PerLineEditorImpl(context, parent);
}

} // namespace Lumaret::Implementation
