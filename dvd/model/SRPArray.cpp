// Search pointers and their ordered lists: the two orders, the sorts, sorted insertion and moves.
#include "dvd/model/SRPArray.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/tree/AVTree.h"

namespace {

// The 1-based position of the named title among the titles of the named title set; 0 when either
// name is empty or names nothing.
uint32_t SrpTitleNumberInVTS(DREditor& root, const std::string& vtsName, const std::string& titleName) {
    if (vtsName.empty() || titleName.empty()) return 0;
    VTSEditor vts = root.GetVTSByName(vtsName);
    if (!vts.IsValid()) return 0;
    const TTEditor title = vts.GetTTByName(titleName);
    if (!title.IsValid()) return 0;
    return static_cast<uint32_t>(title.GetIndexInParent()) + 1;
}

// The selection sort both lists share: for i from 0 to n - 2 (bound taken once) the first least
// element of positions i..n-1, replaced only by a strictly less one, moves to position i.
template <class List, class Less> void SrpSelectionSort(List& list, const Less& less) {
    const uint32_t count = list.GetChildCount();
    if (count < 2) return;
    const uint32_t last = count - 2;
    for (uint32_t i = 0; i <= last; ++i) {
        uint32_t least = i;
        SRPEditor leastSrp = list.GetAt(i);
        for (uint32_t j = i + 1; j < count; ++j) {
            SRPEditor candidate = list.GetAt(j);
            if (less(candidate, leastSrp)) {
                least = j;
                leastSrp = candidate;
            }
        }
        if (least != i) list.MoveChild(least, i);
    }
}

// The lower bound of `srp` among the positions first..first+count-1 of the list, by halving: an
// element less than `srp` sends the search past it, any other keeps the lower half.
template <class List, class Less>
uint32_t SrpLowerBound(const List& list, uint32_t first, uint32_t count, const SRPEditor& srp,
                       const Less& less) {
    while (count > 0) {
        const uint32_t half = count / 2;
        const SRPEditor middle = list.GetAt(first + half);
        if (less(middle, srp)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

// A copy of the search pointer's node outside any list, so that it takes position 0 in the
// comparisons; it records no change. `holder` keeps the node alive.
SRPEditor SrpDetachedCopy(const SRPEditor& srp, NodePtr& holder) {
    srp.CheckValid();
    holder = srp.GetNode()->Clone();
    return SRPEditor(EditorLocator{holder->AsMultiNode(), srp.GetRoot(), AVUndoAccessor(), nullptr});
}

// The menu order over search pointers whose program chains were looked up once. Records follow
// the list's order: every move of the list is mirrored with Move. A record without program chain
// raises the invalid-editor error through that unbound editor at the point where the plain
// relation would read it, so the sort fails after the same moves.
class SrpResolvedMenuOrder {
public:
    SrpResolvedMenuOrder(const MenuSRPArray& list, const PGCArray& pgcs) {
        const uint32_t count = list.GetChildCount();
        records_.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const SRPEditor srp = list.GetAt(i);
            Record record;
            record.menu = srp.GetMenuID();
            record.pgc = srp.GetPGC(pgcs);
            if (record.pgc.IsValid()) {
                record.group = record.pgc.GetParentalGroupIDReference();
                record.entry = record.pgc.GetEntryType();
            }
            records_.push_back(std::move(record));
        }
    }

    // MenuSRPLess of the elements at positions a and b.
    bool Less(uint32_t a, uint32_t b) {
        const Record& ra = records_[a];
        const Record& rb = records_[b];
        const std::string& groupA = Group(ra);
        const std::string& groupB = Group(rb);
        if (groupA == groupB) {
            if (!groupA.empty()) {
                if (ra.entry) return true;
                if (rb.entry) return false;
                return a < b;
            }
            if (ra.entry && rb.entry) return ra.menu < rb.menu;
            if (ra.entry) return true;
            if (rb.entry) return false;
            return a < b;
        }
        const std::string menuGroupA = ra.entry ? groupA : EntryGroupOfMenu(ra.menu);
        const std::string menuGroupB = rb.entry ? groupB : EntryGroupOfMenu(rb.menu);
        if (groupA == menuGroupA) return groupB != menuGroupB || ra.menu < rb.menu;
        if (groupB == menuGroupB) return false;
        if (groupA.empty()) return false;
        if (groupB.empty()) return true;
        return groupA < groupB;
    }

    // The list moved the element at `from` to stand before the one that was at `to` (to < from).
    void Move(uint32_t from, uint32_t to) {
        std::rotate(records_.begin() + to, records_.begin() + from, records_.begin() + from + 1);
        entryGroups_.clear();
    }

private:
    struct Record {
        PGCEditor pgc; // unbound when the search pointer names no program chain
        std::string group;
        bool entry = false;
        uint32_t menu = 0;
    };

    static const std::string& Group(const Record& record) {
        record.pgc.CheckValid(); // raises for a search pointer naming no program chain
        return record.group;
    }

    // FindEntryPGCByMenuID's group in the current order ("" when no entry serves the menu).
    std::string EntryGroupOfMenu(uint32_t menu) {
        const auto known = entryGroups_.find(menu);
        if (known != entryGroups_.end()) return known->second;
        std::string group;
        for (const Record& record : records_) {
            if (record.menu != menu) continue;
            record.pgc.CheckValid();
            if (record.entry) {
                group = record.group;
                break;
            }
        }
        entryGroups_.emplace(menu, group);
        return group;
    }

    std::vector<Record> records_;
    std::unordered_map<uint32_t, std::string> entryGroups_; // valid until the next move
};

} // namespace

// ---- SRPEditor

PGCEditor SRPEditor::GetPGC(const PGCArray& pgcs) const {
    const std::string name = GetBpIDReference();
    if (name.empty()) return PGCEditor();
    return pgcs.FindByName(name);
}

bool SRPEditor::IsEntry(const PGCArray& pgcs) const {
    const PGCEditor pgc = GetPGC(pgcs);
    pgc.CheckValid();
    return pgc.GetEntryType();
}

void SRPEditor::RegisterPrototypes() {
    kSchema.SetPrototype(SRPEditor());
}

// ---- The orders

bool MenuSRPLess::operator()(const SRPEditor& a, const SRPEditor& b) const {
    const PGCEditor pgcA = a.GetPGC(pgcs);
    const PGCEditor pgcB = b.GetPGC(pgcs);
    pgcA.CheckValid(); // a search pointer naming no program chain: the invalid-editor error
    pgcB.CheckValid();
    const std::string groupA = pgcA.GetParentalGroupIDReference();
    const std::string groupB = pgcB.GetParentalGroupIDReference();
    if (groupA == groupB) {
        if (!groupA.empty()) {
            if (pgcA.GetEntryType()) return true;
            if (pgcB.GetEntryType()) return false;
            return a.GetPosition() < b.GetPosition();
        }
        const bool entryA = pgcA.GetEntryType();
        const bool entryB = pgcB.GetEntryType();
        if (entryA && entryB) return a.GetMenuID() < b.GetMenuID();
        if (entryA) return true;
        if (entryB) return false;
        return a.GetPosition() < b.GetPosition();
    }
    const auto menuGroup = [this](const SRPEditor& srp, const PGCEditor& pgc, const std::string& group) {
        if (pgc.GetEntryType()) return group;
        PGCEditor entry;
        list.FindEntryPGCByMenuID(srp.GetMenuID(), pgcs, entry);
        return entry.IsValid() ? entry.GetParentalGroupIDReference() : std::string();
    };
    const std::string menuGroupA = menuGroup(a, pgcA, groupA);
    const std::string menuGroupB = menuGroup(b, pgcB, groupB);
    if (groupA == menuGroupA) return groupB != menuGroupB || a.GetMenuID() < b.GetMenuID();
    if (groupB == menuGroupB) return false;
    if (groupA.empty()) return false;
    if (groupB.empty()) return true;
    return groupA < groupB;
}

bool TitleSRPLess::operator()(const SRPEditor& a, const SRPEditor& b) const {
    const PGCArray pgcs = root.GetPGCArray();
    const PGCEditor pgcA = a.GetPGC(pgcs);
    const PGCEditor pgcB = b.GetPGC(pgcs);
    pgcA.CheckValid(); // a search pointer naming no program chain: the invalid-editor error
    pgcB.CheckValid();
    const uint32_t titleA = SrpTitleNumberInVTS(root, pgcA.GetVtsIDReference(), pgcA.GetTtIDReference());
    const uint32_t titleB = SrpTitleNumberInVTS(root, pgcB.GetVtsIDReference(), pgcB.GetTtIDReference());
    if (titleA != titleB) return titleA < titleB;
    if (pgcA.GetEntryType()) return true;
    if (pgcB.GetEntryType()) return false;
    const std::string groupA = pgcA.GetParentalGroupIDReference();
    const std::string groupB = pgcB.GetParentalGroupIDReference();
    if (groupA == groupB) return a.GetPosition() < b.GetPosition();
    if (groupA.empty()) return false;
    if (groupB.empty()) return true;
    PGCEditor entry;
    list.FindEntryPGCOfTitle(pgcA.GetTtIDReference(), pgcs, entry);
    if (entry.IsValid()) {
        const std::string entryGroup = entry.GetParentalGroupIDReference();
        if (!entryGroup.empty()) {
            if (entryGroup == groupA) return true;
            if (entryGroup == groupB) return false;
        }
    }
    return groupA < groupB;
}

// ---- SRPArray

SRPEditor SRPArray::FindByReference(const std::string& pgcName) const {
    const int32_t index = IndexOfReference(pgcName);
    if (static_cast<uint32_t>(index) >= GetChildCount()) return SRPEditor();
    return GetAt(static_cast<uint32_t>(index));
}

int32_t SRPArray::IndexOfReference(const std::string& pgcName) const {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (GetAt(i).GetBpIDReference() == pgcName) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(count);
}

bool SRPArray::HasLine21Data(int32_t field, const PGCArray& pgcs) const {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = GetAt(i).GetPGC(pgcs);
        pgc.CheckValid();
        if (pgc.HasLine21Data(field)) return true;
    }
    return false;
}

// ---- MenuSRPArray

void MenuSRPArray::FindEntryPGCByMenuID(uint32_t menuID, const PGCArray& pgcs, PGCEditor& pgc) const {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const SRPEditor srp = GetAt(i);
        if (srp.GetMenuID() != menuID) continue;
        PGCEditor candidate = srp.GetPGC(pgcs);
        candidate.CheckValid();
        if (candidate.GetEntryType()) {
            pgc = candidate;
            return;
        }
    }
    pgc = PGCEditor();
}

SRPEditor MenuSRPArray::AddSRP(uint32_t menuID, const std::string& pgcName, const PGCArray& pgcs) {
    CheckValid();
    // The new node is built outside the list with an accessor that logs nothing; only its copy
    // enters the list, as a logged edit.
    const NodePtr node(new AVTree(NameAtom()));
    SRPEditor srp(EditorLocator{node->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    srp.SetMenuID(menuID);
    srp.SetBpIDReference(pgcName);
    return InsertSorted(srp, pgcs);
}

SRPEditor MenuSRPArray::InsertSorted(const SRPEditor& srp, const PGCArray& pgcs) {
    CheckValid();
    NodePtr holder;
    const SRPEditor probe = SrpDetachedCopy(srp, holder);
    const uint32_t index = SrpLowerBound(*this, 0, GetChildCount(), probe, MenuSRPLess{pgcs, *this});
    return InsertCopyAt(probe, index);
}

void MenuSRPArray::Sort(const PGCArray& pgcs) {
    const uint32_t count = GetChildCount();
    if (count < 2) return;
    SrpResolvedMenuOrder order(*this, pgcs);
    const uint32_t last = count - 2;
    for (uint32_t i = 0; i <= last; ++i) {
        uint32_t least = i;
        for (uint32_t j = i + 1; j < count; ++j) {
            if (order.Less(j, least)) least = j;
        }
        if (least != i) {
            MoveChild(least, i);
            order.Move(least, i);
        }
    }
}

void MenuSRPArray::SelectionSort(const MenuSRPLess& less) {
    SrpSelectionSort(*this, less);
}

int32_t MenuSRPArray::MoveToSortedPlace(SRPEditor& srp, const PGCArray& pgcs) {
    CheckValid();
    srp.CheckValid();
    MoveChild(srp.GetPosition(), 0);
    const uint32_t count = GetChildCount();
    const uint32_t place = count > 1 ? SrpLowerBound(*this, 1, count - 1, srp, MenuSRPLess{pgcs, *this}) : 1;
    if (place > 1) MoveChild(0, place);
    return srp.GetIndexInParent();
}

// ---- TitleSRPArray

void TitleSRPArray::FindEntryPGCOfTitle(const std::string& titleName, const PGCArray& pgcs,
                                        PGCEditor& pgc) const {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor candidate = GetAt(i).GetPGC(pgcs);
        candidate.CheckValid();
        if (candidate.GetEntryType() && candidate.GetTtIDReference() == titleName) {
            pgc = candidate;
            return;
        }
    }
    pgc = PGCEditor();
}

SRPEditor TitleSRPArray::AddSRP(const std::string& pgcName, DREditor& root) {
    CheckValid();
    const NodePtr node(new AVTree(NameAtom()));
    SRPEditor srp(EditorLocator{node->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    srp.SetBpIDReference(pgcName);
    return InsertSorted(srp, TitleSRPLess{root, *this});
}

SRPEditor TitleSRPArray::InsertSorted(const SRPEditor& srp, const TitleSRPLess& less) {
    CheckValid();
    NodePtr holder;
    const SRPEditor probe = SrpDetachedCopy(srp, holder);
    const uint32_t index = SrpLowerBound(*this, 0, GetChildCount(), probe, less);
    return InsertCopyAt(probe, index);
}

void TitleSRPArray::Sort(DREditor& root) {
    SelectionSort(TitleSRPLess{root, *this});
}

void TitleSRPArray::SelectionSort(const TitleSRPLess& less) {
    SrpSelectionSort(*this, less);
}

int32_t TitleSRPArray::MoveToSortedPlace(SRPEditor& srp, DREditor& root) {
    CheckValid();
    srp.CheckValid();
    const TitleSRPLess less{root, *this};
    const uint32_t from = srp.GetPosition();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (i == from) continue;
        if (less(srp, GetAt(i))) {
            MoveChild(from, i);
            break;
        }
    }
    return srp.GetIndexInParent();
}
