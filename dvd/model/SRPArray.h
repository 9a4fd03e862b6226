// Search pointers and their ordered lists: the menu and title search-pointer lists of the navigation.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/TitleSetSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class DREditor;
class MenuSRPArray;
class TitleSRPArray;

// Edits an "SRP" node: a search pointer naming one program chain of the project (`bpIDReference`)
// and, in a menu language unit, the menu it serves (`MenuID`). Its position in its list plus 1 is
// the program-chain number that navigation commands and the written tables use.
class SRPEditor : public DravelCore::SRPEditorBase {
public:
    SRPEditor() noexcept = default;
    explicit SRPEditor(const EditorLocator& locator) : SRPEditorBase(locator) {}
    EditorBase* Clone() const override { return new SRPEditor(*this); }

    // The program chain whose node name is `bpIDReference`; unbound when none has it (an empty
    // reference included).
    PGCEditor GetPGC(const PGCArray& pgcs) const;
    // `entryType` of that program chain; one that does not exist raises the invalid-editor error.
    bool IsEntry(const PGCArray& pgcs) const;
    // The position in the list that holds the node; 0 for a node outside any list.
    uint32_t GetPosition() const { return static_cast<uint32_t>(GetIndexInParent()); }

    // Installs a default SRPEditor as the search-pointer prototype.
    static void RegisterPrototypes();
};

// The menu order: which of two search pointers of one menu language unit comes first. It holds
// the project's program chains and the list being ordered; both must outlive it. It is not a
// strict weak order (two entries of one non-empty group are each less than the other), so it is
// used only by the list's own loops, never by std::sort or std::lower_bound. A search pointer
// whose program chain does not exist makes it raise the invalid-editor error.
struct MenuSRPLess {
    const PGCArray& pgcs;
    const MenuSRPArray& list;

    bool operator()(const SRPEditor& a, const SRPEditor& b) const;
};

// The title order: by title number within the title set, the entry program chain of a title
// first. Holds the project root and the list being ordered; like MenuSRPLess not a strict weak
// order.
struct TitleSRPLess {
    DREditor& root;
    const TitleSRPArray& list;

    bool operator()(const SRPEditor& a, const SRPEditor& b) const;
};

// The look-ups shared by both search-pointer lists. Clone gives a plain EditorArray<SRPEditor>.
class SRPArray : public EditorArray<SRPEditor> {
public:
    SRPArray() noexcept = default;
    explicit SRPArray(const EditorLocator& locator) : EditorArray<SRPEditor>(locator) {}

    // The first element, in list order, whose `bpIDReference` is the name; unbound when none.
    SRPEditor FindByReference(const std::string& pgcName) const;
    // The index of that element; the element count when none.
    int32_t IndexOfReference(const std::string& pgcName) const;
    // A copy of the search pointer's node at the index (clamped to the count), under a new unique
    // name, as a logged edit; the editor over the copy.
    SRPEditor InsertCopyAt(const SRPEditor& srp, uint32_t index) { return Insert(srp, index); }
    // The program chain of some element, tested in list order, has line-21 data for the field (1 or
    // 2). An element whose program chain does not exist raises the invalid-editor error.
    bool HasLine21Data(int32_t field, const PGCArray& pgcs) const;
};

// The list `LU_PGCI_SRP` of a menu language unit, kept in the menu order.
class MenuSRPArray : public SRPArray {
public:
    MenuSRPArray() noexcept = default;
    explicit MenuSRPArray(const EditorLocator& locator) : SRPArray(locator) {}
    EditorBase* Clone() const override { return new MenuSRPArray(*this); }

    // The program chain of the first element, in list order, whose `MenuID` is the menu ID and
    // that is an entry, into `pgc`; unbound when none.
    void FindEntryPGCByMenuID(uint32_t menuID, const PGCArray& pgcs, PGCEditor& pgc) const;
    // A new search pointer for the program chain and menu, inserted at its place in the menu order
    // (InsertSorted); the editor over the inserted copy.
    SRPEditor AddSRP(uint32_t menuID, const std::string& pgcName, const PGCArray& pgcs);
    // A copy of the search pointer inserted at its lower bound in the menu order, the copy taking
    // position 0 in the comparisons; the editor over the copy.
    SRPEditor InsertSorted(const SRPEditor& srp, const PGCArray& pgcs);
    // Re-sorts the list in the menu order. Gives the order SelectionSort gives with a MenuSRPLess,
    // with the same moves, but resolves each search pointer's program chain once instead of at
    // every comparison. A search pointer naming no program chain raises the invalid-editor error
    // when a comparison reaches it; the moves made before stay in the list and the undo log.
    void Sort(const PGCArray& pgcs);
    // Selection sort under the relation: for each position i the first least element of positions
    // i.. (replaced only by a strictly less one) is moved to i. Nothing for fewer than 2 elements.
    void SelectionSort(const MenuSRPLess& less);
    // Moves the search pointer, an element of this list, to its place in the menu order: first to
    // position 0, then before its lower bound among the others. Returns its new index.
    int32_t MoveToSortedPlace(SRPEditor& srp, const PGCArray& pgcs);
};

// The list `VTS_PGCI_SRP` of a title set, kept in the title order. Clone gives an SRPArray.
class TitleSRPArray : public SRPArray {
public:
    TitleSRPArray() noexcept = default;
    explicit TitleSRPArray(const EditorLocator& locator) : SRPArray(locator) {}
    EditorBase* Clone() const override { return new SRPArray(*this); }

    // The program chain of the first element, in list order, that is an entry and whose program
    // chain's `ttIDReference` is the title name, into `pgc`; unbound when none.
    void FindEntryPGCOfTitle(const std::string& titleName, const PGCArray& pgcs, PGCEditor& pgc) const;
    // A new search pointer for the program chain (`MenuID` 0), inserted at its place in the title
    // order; the editor over the inserted copy.
    SRPEditor AddSRP(const std::string& pgcName, DREditor& root);
    // A copy of the search pointer inserted at its lower bound in the title order.
    SRPEditor InsertSorted(const SRPEditor& srp, const TitleSRPLess& less);
    // SelectionSort with a TitleSRPLess over the root and this list.
    void Sort(DREditor& root);
    // The selection sort of MenuSRPArray under the title order.
    void SelectionSort(const TitleSRPLess& less);
    // Moves the search pointer, an element of this list, just before the first other element
    // (in the current order) that it is less than; it stays when there is none. Its new index.
    int32_t MoveToSortedPlace(SRPEditor& srp, DREditor& root);
};
