// The editing state's operations on text and whole objects: the delete keys, line breaks, deleting a
// range or the selection, creating, deleting, keeping and duplicating objects.
#include <algorithm>

#include "title/editing/LayoutStateEdit.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

namespace {

restrel::TextCaret EditRecord(const ObjectTextPosition& position) {
    return {position.id, position.index, 0, 0};
}

ObjectTextPosition Result(const restrel::TextCaret& record) {
    return {record.resultId, record.resultOffset};
}

} // namespace

void LayoutStateEdit::ResetDeletePreviousFlag() {
    const WriteLock lock(Document());
    if (lock.IsLocked()) deletePrevious_ = 0;
}

void LayoutStateEdit::ResetDeleteNextFlag() {
    const WriteLock lock(Document());
    if (lock.IsLocked()) deleteNext_ = 0;
}

void LayoutStateEdit::DeletePreviousCharacter() {
    DeleteCharacter(false);
}

void LayoutStateEdit::DeleteNextCharacter() {
    DeleteCharacter(true);
}

void LayoutStateEdit::DeleteCharacter(bool next) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return;
    uint8_t& flag = next ? deleteNext_ : deletePrevious_;
    ObjectTextPosition caret;
    if (IsKind(1) && GetCaret(&caret)) {
        if (flag == 0 && IsChainEmpty(GetChainOfObject(caret.id))) {
            DeleteObject(caret.id);
            flag = 1;
            return;
        }
        ObjectTextPosition at = caret;
        bool move = true;
        if (next) {
            move = MoveForwardOnePosition(&at);
            // At the end of the text: nothing to delete, the flag stays as it was.
            if (move && at == caret) return;
        }
        if (move) {
            restrel::TextCaret record = EditRecord(at);
            if (LDDeletePreviousChar(writing.Handle(), &record) != 0) {
                SetCaret(record.resultId, record.resultOffset);
                SetFirst();
            }
        }
    } else {
        DeleteSelection();
    }
    flag = 1;
}

void LayoutStateEdit::InsertLineBreak(bool flag) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return;
    if (GetKind() == 2) DeleteSelectedText();
    ObjectTextPosition caret;
    if (!IsKind(1) || !GetCaret(&caret)) return;
    restrel::TextCaret record = EditRecord(caret);
    if (LDInsertLineBreak(writing.Handle(), &record, flag ? 0 : 1) == 0) return;
    SetCaret(record.resultId, record.resultOffset);
    SetFirst();
}

void LayoutStateEdit::DeleteTextRange(LDLayout layout, ObjectTextPosition* start, ObjectTextPosition* end) {
    if (!TextPositionBefore(*start, *end)) std::swap(*start, *end);
    restrel::TextCaret first = EditRecord(*start);
    restrel::TextCaret last = EditRecord(*end);
    if (LDDeleteTextRange(layout, &first, &last) == 0) return;
    *start = Result(first);
    *end = Result(last);
    if (end->index == 0 && end->id != start->id && end->id == GetNextObjectInLayer(start->id)) *end = *start;
}

bool LayoutStateEdit::DeleteTextRangeAndPlaceCaret(LDLayout layout, ObjectTextPosition start,
                                                   ObjectTextPosition end) {
    DeleteTextRange(layout, &start, &end);
    return SetTextRange(start, end);
}

void LayoutStateEdit::DeleteSelectedText() {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || GetKind() != 2) return;
    ObjectTextPosition start;
    ObjectTextPosition end;
    if (GetOrderedTextRange(&start, &end)) DeleteTextRangeAndPlaceCaret(writing.Handle(), start, end);
    SetFirst();
}

void LayoutStateEdit::DeleteSelection() {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return;
    const int32_t kind = GetKind();
    if (kind == 2) {
        DeleteSelectedText();
        SetFirst();
    } else if (kind >= 3 && kind <= 7) {
        std::vector<uint16_t> ids;
        if (CopySelectedObjects(&ids))
            for (const uint16_t id : ids) DeleteObject(id);
    }
}

uint16_t LayoutStateEdit::CreateTextObject(int32_t layer, double x, double y) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || layer < 0) return 0;
    const uint16_t id = LDCreateObject(writing.Handle(), uint32_t(layer), x, y, 13);
    if (id == 0) return 0;
    SetCaret(id, 0);
    SetFirst();
    return id;
}

uint16_t LayoutStateEdit::CreateObject(int32_t layer, const Point& position, int32_t kind) {
    if (kind == 0) return 0;
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || layer < 0) return 0;
    const uint16_t id =
        LDCreateObjectEx(writing.Handle(), uint32_t(layer), position.x, position.y, uint32_t(kind), 1);
    if (id == 0) return 0;
    SelectObject(id);
    EnterLoneTextObject();
    SetFirst();
    return id;
}

void LayoutStateEdit::DeleteObject(uint16_t id) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return;
    LDDeleteObject(writing.Handle(), id);
    SetFirst();
}

void LayoutStateEdit::KeepOnlySelectedObjects() {
    const EditingWriting writing(Document());
    std::vector<uint16_t> ids;
    if (writing.Handle() == nullptr || !CopySelectedObjects(&ids)) return;
    if (LDDeleteEmptyObjects(writing.Handle(), ids.data(), ids.data() + ids.size()) != 0) SetFirst();
}

uint16_t LayoutStateEdit::DuplicateObject(uint16_t id) {
    const EditingWriting writing(Document());
    Point position;
    if (writing.Handle() == nullptr || !GetObjectPosition(id, &position)) return 0;
    const double at[2] = {position.x, position.y};
    const uint16_t copy = LDDuplicateObject(writing.Handle(), id, at);
    if (copy != 0) SetFirst();
    return copy;
}

bool LayoutStateEdit::DuplicateObjects(const std::vector<uint16_t>& ids, std::vector<uint16_t>* out) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return false;
    std::vector<uint32_t> groups;
    GetGroupsOfObjects(ids, &groups);
    for (const uint32_t group : groups) {
        std::vector<uint16_t> members;
        SelectObjectsOfGroup(&members, ids, group);
        if (members.empty()) continue;
        for (uint16_t& member : members) {
            member = DuplicateObject(member);
            if (member != 0) out->push_back(member);
        }
        if (members.size() == 1)
            MoveObjectGroupToFront(members[0]);
        else
            GroupObjectsToFront(members);
    }
    std::sort(out->begin(), out->end());
    return !out->empty();
}

bool LayoutStateEdit::DuplicateSelection(std::vector<uint16_t>* out) {
    std::vector<uint16_t> ids;
    return CopySelectedObjects(&ids) && DuplicateObjects(ids, out);
}

bool LayoutStateEdit::DuplicateSelectionAndSelect() {
    std::vector<uint16_t> copies;
    return DuplicateSelection(&copies) && SelectObjects(copies);
}

} // namespace Lumaret::Implementation
