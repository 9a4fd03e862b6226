// The hand-written editor of an entry point and the entry-point list of a program chain.
#include "dvd/model/EntryPointEditor.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "dvd/model/KeywordTable.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/AVTree.h"
#include "dvd/vocabulary/EntryPointKeys.h"

namespace {

// These two texts are what the kind tests compare with, while SetPointKind stores texts from
// EntryPointKeys::kBPointTypeTexts. Both spellings must stay the same, or a kind stored there
// would no longer be recognised here.
constexpr const char* kEntryProgramText = "PGENTRY";
constexpr const char* kEntryJumpText = "JUMPPT";

} // namespace

// ---- EntryPointEditor ---------------------------------------------------------------------------------

bool EntryPointEditor::IsJumpPoint() const {
    // The whole text is compared and case counts, so the empty text, or a text such as "jumppt",
    // is neither a jump point nor a program entry.
    return GetBPointType() == kEntryJumpText;
}

bool EntryPointEditor::IsProgramEntry() const {
    return GetBPointType() == kEntryProgramText;
}

void EntryPointEditor::SetPointKind(int32_t kind) {
    SetBPointType(KeywordTable::CodeToText(std::size(DravelCore::EntryPointKeys::kBPointTypeTexts),
                                           DravelCore::EntryPointKeys::kBPointTypeTexts, kind));
}

// A jump point is numbered by position alone. For another entry point the siblings are walked up
// to the first one with this node name, so the result relies on names being unique in the list.
// With kinds PGENTRY, JUMPPT, PGENTRY the third entry point finds one program entry before it and
// gets 2; the jump point gets 2 as well, as its cell number.
int32_t EntryPointEditor::GetProgramNumber() const {
    CheckValid();
    if (IsJumpPoint()) return GetIndexInParent() + 1;
    // A fresh view of the parent list: the count reads nothing through the document's caches.
    const EntryPointArray siblings(
        EditorLocator{GetNode()->GetParent(), GetRoot(), AVUndoAccessor(), nullptr});
    const std::string name = GetName();
    int32_t before = 0;
    const uint32_t count = siblings.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const EntryPointEditor sibling = siblings.GetAt(i);
        // Tested before the count goes up, so that a program entry does not count itself.
        if (sibling.GetName() == name) break;
        if (sibling.IsProgramEntry()) ++before;
    }
    return before + 1;
}

// Gives for instance "Intro (3)" with a user name, and "Cell 4" or "PG 2" without. The number is
// worked out in each case, so the call needs a valid editor with a parent list even when a name is
// set.
std::string EntryPointEditor::GetDisplayName() const {
    const std::string name = GetUserNameText();
    const std::string number = std::to_string(GetProgramNumber());
    if (!name.empty()) return name + " (" + number + ")";
    return (IsJumpPoint() ? "Cell " : "PG ") + number;
}

std::string EntryPointEditor::GetUserNameText() const {
    return WideToNarrow(GetUserName());
}

EntryPointArray* EntryPointEditor::GetParentArray() const {
    return dynamic_cast<EntryPointArray*>(&GetParentEditor());
}

// Climbs two levels, from entry point to list and from list to program chain, and checks the class
// at each one.
PGCEditor* EntryPointEditor::GetParentPGC() const {
    const EntryPointArray* entryPoints = GetParentArray();
    return entryPoints != nullptr ? dynamic_cast<PGCEditor*>(&entryPoints->GetParentEditor()) : nullptr;
}

CommandArray EntryPointEditor::GetCellCommandArray() {
    return CommandArray(GetCellCommandNode());
}

// Not const, because asking can itself add the empty array to the tree.
bool EntryPointEditor::HasCellCommands() {
    return GetCellCommandArray().GetChildCount() != 0;
}

TextDataArray EntryPointEditor::GetTXTDT_LUArray() {
    return TextDataArray(GetTXTDT_LUNode());
}

TXTDT_PTTEditor EntryPointEditor::GetTXTDT_PTT() {
    return TXTDT_PTTEditor(GetTXTDT_PTTNode());
}

void EntryPointEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::EntryPointKeys::CellCommandElement, CommandArray());
    CommandEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::EntryPointKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
    SetPrototype(EntryPointEditor());
}

// ---- EntryPointArray: lookups -------------------------------------------------------------------------

EntryPointEditor EntryPointArray::FindNearest(double time) const {
    CheckValid();
    // Starting from infinity lets the first finite distance win. For times 0, 10, 20 and a wanted
    // time of 15 the distances are 15, 5, 5, and index 1 is kept because the later 5 is not
    // smaller.
    double bestDistance = std::numeric_limits<double>::infinity();
    bool found = false;
    uint32_t best = 0;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        // Only a strictly nearer one replaces the candidate: a distance that is infinite or not a
        // number never becomes one.
        const double distance = std::fabs(GetAt(i).GetPgcRelativeTime() - time);
        if (distance < bestDistance) {
            found = true;
            best = i;
            bestDistance = distance;
        }
    }
    return found ? GetAt(best) : EntryPointEditor();
}

// Looks through the whole list if need be and does not stop at a time after hi, so a match is
// found even when the times are out of order. With lo greater than hi nothing matches.
EntryPointEditor EntryPointArray::FindFirstInRange(double lo, double hi) const {
    CheckValid();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        EntryPointEditor entryPoint = GetAt(i);
        const double time = entryPoint.GetPgcRelativeTime();
        if (lo <= time && time <= hi) return entryPoint;
    }
    return EntryPointEditor();
}

// For times 0, 5, 10, 20 and the range 4 to 12, 0 is skipped, 5 and then 10 are remembered, and 20
// ends the walk, giving 10. In an unsorted list 5, 20, 8 the walk ends at 20, so 8 is not reached
// and 5 is the answer.
EntryPointEditor EntryPointArray::FindLastInRange(double lo, double hi) const {
    CheckValid();
    EntryPointEditor last;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        EntryPointEditor entryPoint = GetAt(i);
        const double time = entryPoint.GetPgcRelativeTime();
        if (time < lo) continue;
        if (time > hi) break;
        // A time that is not a number passes both tests above, since each comparison with it is
        // false; this positive test keeps it out.
        if (lo <= time && time <= hi) last = entryPoint;
    }
    return last;
}

// ---- EntryPointArray: insertion and order -------------------------------------------------------------

EntryPointEditor EntryPointArray::InsertNewAt(uint32_t index) {
    // The list's insertion binds the new entry point when the program chain is bound.
    return InsertAt(index);
}

EntryPointEditor EntryPointArray::InsertAtTime(double time) {
    CheckValid();
    const uint32_t count = GetChildCount();
    // For times 0, 10, 10, 20 a new 10 goes to index 3. The negated comparison also steps over
    // times that are not a number, and a new time that is not a number ends up last.
    uint32_t index = 0;
    while (index < count && !(GetAt(index).GetPgcRelativeTime() > time)) ++index;
    EntryPointEditor entryPoint = InsertNewAt(index);
    // The time is stored only after the insertion, so for a moment the new entry point stands in
    // the list without it.
    entryPoint.SetPgcRelativeTime(time);
    return entryPoint;
}

bool EntryPointArray::Resort(const EntryPointEditor& entryPoint) {
    CheckValid();
    entryPoint.CheckValid();
    if (entryPoint.GetNode()->GetParent() != GetNode()) return false;
    const double time = entryPoint.GetPgcRelativeTime();
    const uint32_t from = static_cast<uint32_t>(entryPoint.GetIndexInParent());
    const uint32_t count = GetChildCount();
    // Finds the target among the other entry points, in indexes as they are before the move. With
    // times 0, 10, 20, 5 and the last one to place, the walk stops at index 1, where 10 is the
    // first time not less than 5. An equal time also stops it, so the entry point lands before its
    // equals, whereas InsertAtTime puts a new one after them.
    uint32_t to = 0;
    for (; to < count; ++to) {
        if (to == from) continue;
        if (!(GetAt(to).GetPgcRelativeTime() < time)) break;
    }
    if (to == from) return false;
    MoveChild(from, to);
    return true;
}

// ---- EntryPointArray: chapters, programs, selection ---------------------------------------------------

int32_t EntryPointArray::CountPTT() const {
    CheckValid();
    int32_t chapters = 0;
    for (const EntryPointEditor& entryPoint : *this) chapters += entryPoint.GetIsPTT() ? 1 : 0;
    return chapters;
}

int32_t EntryPointArray::CountSelected() const {
    CheckValid();
    int32_t selected = 0;
    for (const EntryPointEditor& entryPoint : *this) selected += entryPoint.GetSelected() ? 1 : 0;
    return selected;
}

// With chapter flags yes, no, yes the results are 1, 1, 2. An entry point ahead of the first
// chapter also gives 0.
int32_t EntryPointArray::GetPTTNumber(const std::string& name) const {
    CheckValid();
    int32_t chapters = 0;
    for (const EntryPointEditor& entryPoint : *this) {
        if (entryPoint.GetIsPTT()) ++chapters;
        if (entryPoint.GetName() == name) return chapters;
    }
    return 0;
}

EntryPointEditor EntryPointArray::GetNthPTT(uint32_t n) const {
    CheckValid();
    uint32_t before = 0;
    for (EntryPointEditor entryPoint : *this) {
        if (!entryPoint.GetIsPTT()) continue;
        if (before == n) return entryPoint;
        ++before;
    }
    return EntryPointEditor();
}

// With kinds PGENTRY, empty, PGENTRY, empty, program 1 gives cells 1 to 2: the second program
// entry is met at i = 2, which is also the 1-based number of the cell before it. Program 2 gives 3
// to 4, as no later entry ends it and the child count serves as its last cell.
bool EntryPointArray::GetProgramCells(uint32_t program, uint32_t& firstCell, uint32_t& lastCell) const {
    CheckValid();
    if (program == 0) return false;
    firstCell = 0;
    lastCell = 0;
    uint32_t programs = 0;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (!GetAt(i).IsProgramEntry()) continue;
        ++programs;
        if (programs == program) {
            firstCell = i + 1;
        } else if (firstCell != 0) {
            lastCell = i; // the cell before the next program entry
            return true;
        }
    }
    // Cells count from 1, so a first cell of 0 can only mean that the program was not met.
    if (firstCell == 0) return false;
    lastCell = count;
    return true;
}

void EntryPointArray::EraseSelected() {
    CheckValid();
    // Going down from the end keeps the indexes still to be visited unchanged by an erasure. The
    // decrement inside the test lets the unsigned counter stop at 0, and an empty list runs no
    // step.
    for (uint32_t n = GetChildCount(); n-- > 0;) {
        if (GetAt(n).GetSelected()) EraseChildAt(n);
    }
}

EntryPointArray::SelectedIterator EntryPointArray::BeginSelected() const {
    CheckValid();
    return SelectedIterator(*this, EntryPointSelected{}, 0);
}

// The end is the child count at the time of the call, so an end kept across an insertion or
// erasure no longer matches the list.
EntryPointArray::SelectedIterator EntryPointArray::EndSelected() const {
    CheckValid();
    return SelectedIterator(*this, EntryPointSelected{}, GetChildCount());
}
