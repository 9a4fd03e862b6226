// Typing at the caret and pasting a text range or objects out of another layout into the edited one;
// both leave the selection on what they put in.
#include <algorithm>
#include <memory>

#include "title/editing/LayoutRecState.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

uint32_t TextInsertionFlags(LDLayout handle) {
    return (IsCrawlLayout(handle) != 0 ? 0u : 16u) + (IsRollLayout(handle) != 0 ? 1u : 0u);
}

bool LayoutStateEdit::InsertText(const char16_t* text, uint32_t length) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return false;
    if (GetKind() == 2)
        DeleteSelectedText();
    else
        EnterLoneTextObject();
    ObjectTextPosition caret;
    if (!IsKind(1) || !GetCaret(&caret)) return false;
    restrel::TextCaret record{caret.id, caret.index, 0, 0};
    if (LDInsertText(writing.Handle(), &record, text, length, TextInsertionFlags(writing.Handle())) == 0)
        return false;
    SetCaret(record.resultId, record.resultOffset);
    SetFirst();
    return true;
}

} // namespace Lumaret::Implementation

using namespace Lumaret::Implementation;

namespace {

constexpr int32_t kPasteFailed = -1;

// The temporary copy of a paste's source, destroyed on every path.
struct LayoutDestroyer {
    void operator()(restrel::LayoutRecord* layout) const { LDDestroyLayout(layout); }
};
using TemporaryLayout = std::unique_ptr<restrel::LayoutRecord, LayoutDestroyer>;

void AppendCopy(uint32_t, uint32_t copy, void* data) {
    // A listed id the library could not copy gives 0: nothing was made, nothing to select.
    if (copy != 0) static_cast<std::vector<uint16_t>*>(data)->push_back(uint16_t(copy));
}

// The objects an object paste copies: the record's objects, its caret's and control point's objects,
// ascending, each once.
std::vector<uint16_t> PastedObjects(const Lumaret::SelectionSnapshot& record) {
    std::vector<uint16_t> ids;
    if (record.hasTextObjects != 0)
        ids.insert(ids.end(), record.textObjects.begin(), record.textObjects.end());
    if (record.hasGraphicObjects != 0)
        ids.insert(ids.end(), record.graphicObjects.begin(), record.graphicObjects.end());
    if (record.hasCaret != 0) ids.push_back(uint16_t(record.caretId));
    if (record.hasControlPoint != 0) ids.push_back(uint16_t(record.controlPointId));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

int32_t LayoutRecStateImpl::PasteFrom(Lumaret::Layout* source, Lumaret::ReadOnlyDataBlock* block, int32_t,
                                      int32_t, const Lumaret::Box* placement) {
    if (source == nullptr || block == nullptr) return Lumaret::Result::kBadArgument;
    Lumaret::SelectionSnapshot record;
    if (!ReadXml(&record, block)) return Lumaret::Result::kBadArgument;
    auto* const holder = dynamic_cast<HasLayoutRec*>(source);
    if (holder == nullptr) return Lumaret::Result::kBadArgument;

    TemporaryLayout copy(LDCreateLayout(1));
    if (copy == nullptr || !holder->CopyLayoutTo(copy.get(), 0)) return kPasteFailed;

    const EditingWriting writing(this);
    // Without an edited layout there is nothing to paste into.
    if (writing.Handle() == nullptr) return kPasteFailed;
    if (record.hasRange != 0) {
        ObjectTextPosition start;
        ObjectTextPosition end;
        if (!GetTextRange(&start, &end)) return kPasteFailed;
        ObjectTextPosition caret;
        if (!GetCaret(&caret)) {
            // Typing the zero character (which the library drops) deletes a range selected in a text mode.
            const char16_t zero = 0;
            InsertText(&zero, 1);
            if (!GetCaret(&caret)) return kPasteFailed;
        }
        uint16_t startId = 0;
        int32_t startOffset = 0;
        uint16_t afterId = 0;
        int32_t afterOffset = 0;
        const bool copied =
            LDCopyTextRangeFrom(writing.Handle(), caret.id, caret.index, copy.get(), record.rangeStartId,
                                record.rangeStartIndex, record.rangeEndId, record.rangeEndIndex, &startId,
                                &startOffset, &afterId, &afterOffset) != 0;
        copy.reset();
        if (!copied) return kPasteFailed;
        SetCaret(afterId, afterOffset);
        SetFirst();
        return Lumaret::Result::kOk;
    }

    const std::vector<uint16_t> ids = PastedObjects(record);
    if (ids.empty()) {
        SetFirst();
        return Lumaret::Result::kOk;
    }
    std::vector<uint16_t> created;
    LDCopyObjectsFrom(writing.Handle(), 0, copy.get(), ids.data(), ids.data() + ids.size(), 0, &AppendCopy,
                      &created);
    copy.reset();
    std::sort(created.begin(), created.end());
    SelectObjects(created);
    Lumaret::Box box;
    if (placement != nullptr && !created.empty() && GetSelectionBounds(created, &box)) {
        const Point shift{placement->x + 0.5 * placement->width - (box.x + 0.5 * box.width),
                          placement->y + 0.5 * placement->height - (box.y + 0.5 * box.height)};
        for (const uint16_t id : created) {
            Point position;
            if (GetObjectPosition(id, &position)) SetObjectPosition(id, PointAdd(position, shift));
        }
    }
    SetFirst();
    return Lumaret::Result::kOk;
}
