// Editors of the project's media palette: appending groups and stream entries, the membership test
// and the pre-order walk.
#include "dvd/model/PaletteEditors.h"

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

namespace {

// The "Entries" list of the entry as a locator, or an unbound one when the entry has none: reads
// must not add nodes.
EditorLocator ExistingEntries(const PaletteEntryEditor& entry) {
    // FindArray only looks the list up. HasStreamEntry and the tree walk come through here instead
    // of GetEntriesArray, which would create a missing list.
    AVTreeArray* list = FieldKey::FindArray(DravelCore::PaletteEntryKeys::Entries, entry.AsTree());
    // An array built on this unbound locator counts zero elements, so callers need no test of
    // their own: the loop in HasStreamEntry does not run, and the walk sees an entry without
    // sub-entries.
    if (list == nullptr) return EditorLocator{};
    return EditorLocator{list, entry.GetRoot(), entry.GetAccessor(),
                         &DravelCore::PaletteEntryKeys::EntriesElement};
}

} // namespace

// ---- PaletteEntryEditor ------------------------------------------------------------------------------

void PaletteEntryEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::PaletteEntryKeys::EntriesElement, PaletteEntryArray());
    kSchema.SetPrototype(PaletteEntryEditor());
}

void PaletteEntryEditor::GetEntriesArray(PaletteEntryArray& out) {
    out = PaletteEntryArray(GetEntriesNode());
}

void PaletteEntryEditor::AddGroup(PaletteEntryEditor& out, const std::string& name) {
    PaletteEntryArray entries;
    GetEntriesArray(entries);
    // The list is fetched before `out` is assigned, so `out` may be this very entry; it then edits
    // the new element afterwards. The element is already in the tree when its fields are set, so
    // an error in a setter leaves it there partly filled.
    out = entries.Append();
    out.SetRef(name);
    out.SetIsGroup(true);
}

void PaletteEntryEditor::AddStreamEntry(PaletteEntryEditor& out, const std::string& sessionFile,
                                        int32_t streamId) {
    PaletteEntryArray entries;
    GetEntriesArray(entries);
    out = entries.Append();
    out.SetRef(sessionFile);
    out.SetStreamID(streamId);
    // StreamIterator tells streams from groups by this flag alone, not by whether StreamID is set.
    out.SetIsGroup(false);
}

bool PaletteEntryEditor::HasStreamEntry(const std::string& sessionFile, int32_t streamId) const {
    const PaletteEntryArray entries(ExistingEntries(*this));
    const uint32_t count = entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const PaletteEntryEditor entry = entries.GetAt(i);
        // Both parts must agree: another stream of the same session file is not a match.
        if (entry.GetRef() == sessionFile && entry.GetStreamID() == streamId) return true;
    }
    return false;
}

// ---- PaletteEntryArray::TreeIterator -----------------------------------------------------------------

PaletteEntryArray::TreeIterator::TreeIterator(const PaletteEntryArray& top, uint32_t offset)
    : stack_{Position{top, 0}.Advance(offset)} {}

// `at` must hold an entry, not the end of its list, because the entry is read to find its
// sub-entries.
PaletteEntryArray::Position PaletteEntryArray::TreeIterator::ChildrenBegin(const Position& at) const {
    return Position{PaletteEntryArray(ExistingEntries(at.list.GetAt(at.index))), 0};
}

// Built on ChildrenBegin so that both positions lie in the same list. Without sub-entries both
// indexes are 0, which is how operator++ recognises a leaf.
PaletteEntryArray::Position PaletteEntryArray::TreeIterator::ChildrenEnd(const Position& at) const {
    Position end = ChildrenBegin(at);
    end.index = end.list.GetCount();
    return end;
}

// The editor is returned by value but edits the node in the tree, so a setter called on the
// temporary, as in SetAllSelected, takes effect.
PaletteEntryEditor PaletteEntryArray::TreeIterator::operator*() const {
    const Position& at = stack_.back();
    return at.list.GetAt(at.index);
}

// Goes down first, then sideways, then up. With top entries A (holding A1 and A2) and B, the index
// stack runs 0 (A), 0-0 (A1), 0-1 (A2), 1 (B), 2 (the end, equal to TreeEnd).
PaletteEntryArray::TreeIterator& PaletteEntryArray::TreeIterator::operator++() {
    Position& at = stack_.back();
    if (at.AtEnd()) return *this; // the end stays the end
    Position first = ChildrenBegin(at);
    if (first.index != ChildrenEnd(at).index) {
        // push_back may reallocate the stack and leave `at` dangling, so the function returns
        // without using `at` again.
        stack_.push_back(std::move(first));
        return *this;
    }
    ++at.index;
    // A parent was visited before its sub-entries, so on leaving their list its index moves on at
    // once; that may end the parent's list too, hence the loop. The bottom position is never
    // popped: the end of the walk is the top list with its index at the count.
    while (stack_.back().AtEnd() && stack_.size() > 1) {
        stack_.pop_back();
        ++stack_.back().index;
    }
    return *this;
}

bool PaletteEntryArray::TreeIterator::operator==(const TreeIterator& other) const noexcept {
    // Differing depths settle the answer first. After that the back positions suffice, since one
    // list node belongs to one parent entry.
    if (stack_.size() != other.stack_.size()) return false;
    const Position& a = stack_.back();
    const Position& b = other.stack_.back();
    return a.index == b.index && a.list.GetNode() == b.list.GetNode();
}

// ---- PaletteEntryArray::StreamIterator ---------------------------------------------------------------

PaletteEntryArray::StreamIterator PaletteEntryArray::StreamBegin() const {
    return StreamIterator(*this, 0);
}

PaletteEntryArray::StreamIterator PaletteEntryArray::StreamEnd() const {
    return StreamIterator(*this, GetCount());
}

PaletteEntryArray::StreamIterator PaletteEntryArray::SelectedBegin() const {
    return StreamIterator(*this, 0, StreamIterator::Stop::kSelected);
}

// The stop rule plays no part in comparing iterators; it is passed so that both ends of the range
// are built alike.
PaletteEntryArray::StreamIterator PaletteEntryArray::SelectedEnd() const {
    return StreamIterator(*this, GetCount(), StreamIterator::Stop::kSelected);
}

PaletteEntryArray::StreamIterator::StreamIterator(const PaletteEntryArray& top, uint32_t offset, Stop stop)
    : walk_(top, offset), end_(top, top.GetCount()), stop_(stop) {
    SkipGroups();
}

void PaletteEntryArray::StreamIterator::SkipGroups() {
    // Despite the method's name, the rule depends on `stop_`: unselected entries are passed over
    // for kSelected, groups for kStreams.
    const auto passedOver = [this](const PaletteEntryEditor& entry) {
        return stop_ == Stop::kSelected ? !entry.GetIsSelected() : entry.GetIsGroup();
    };
    while (!(walk_ == end_) && passedOver(*walk_)) ++walk_;
}

PaletteEntryArray::StreamIterator& PaletteEntryArray::StreamIterator::operator++() {
    if (!(walk_ == end_)) ++walk_;
    SkipGroups();
    return *this;
}

PaletteEntryArray::StreamIterator PaletteEntryArray::StreamIterator::operator++(int) {
    // The copy takes both walks with their position stacks, so the prefix form is cheaper in
    // loops.
    StreamIterator old = *this;
    ++*this;
    return old;
}

PaletteEntryArray::StreamIterator& PaletteEntryArray::StreamIterator::operator+=(uint32_t n) {
    // Each step includes the skipping, so `n` counts stops, not tree entries. On the first of
    // three remaining streams, adding 5 makes three steps and rests at the end.
    for (uint32_t i = 0; i < n && !(walk_ == end_); ++i) ++*this;
    return *this;
}

// ---- PaletteEditor -----------------------------------------------------------------------------------

void PaletteEditor::SetAllSelected(bool selected) {
    PaletteEntryArray top;
    // Both calls create what is absent, so even an empty palette gets its top entry and an
    // "Entries" list here, unlike in the walk itself.
    GetPaletteEntry().GetEntriesArray(top);
    for (PaletteEntryArray::TreeIterator it = top.TreeBegin(); !(it == top.TreeEnd()); ++it)
        (*it).SetIsSelected(selected);
}

void PaletteEditor::RegisterPrototypes() {
    PaletteEntryEditor::RegisterPrototypes();
    kSchema.SetPrototype(PaletteEditor());
}
