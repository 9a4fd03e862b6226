// The hand-written editor of a program chain's entry point (one cell of the compiled program chain)
// and the list of a program chain's entry points.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/FilteredIndexIterator.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/tree/editors/EditorArray.h"

class EntryPointArray;
class PGCEditor;
class TXTDT_PTTEditor;

// Edits an "EntryPoint" node (an element "bp" of a program chain's `entryPoint` array, or a play-list
// element's `bp` child). Times are seconds on the program chain's time line. `bPointType` holds
// "PGENTRY" (the cell begins a program, kind code 2), "JUMPPT" (a jump point, kind code 3) or the
// empty text (neither).
class EntryPointEditor : public DravelCore::EntryPointEditorBase {
public:
    EntryPointEditor() noexcept = default;
    explicit EntryPointEditor(const EditorLocator& locator) : EntryPointEditorBase(locator) {}
    EditorBase* Clone() const override { return new EntryPointEditor(*this); }

    // `bPointType` is exactly "JUMPPT" / "PGENTRY".
    bool IsJumpPoint() const;
    bool IsProgramEntry() const;
    // Stores the kind's text: 2 "PGENTRY", 3 "JUMPPT", any other code the empty text.
    void SetPointKind(int32_t kind);

    // A jump point: its cell number (index in its list + 1). Any other entry point: 1 + the number
    // of program entries before it in its list, so the program it belongs to or begins.
    int32_t GetProgramNumber() const;
    // "<user name> (<program number>)" when the entry point has a user name; otherwise
    // "Cell <program number>" for a jump point and "PG <program number>" for any other.
    std::string GetDisplayName() const;
    // `userName` in the system's narrow code page.
    std::string GetUserNameText() const;

    // The parent editor as an entry-point list; null when it is of another class. The editors
    // these two return belong to the parent nodes' caches: use them in place, never delete them.
    // An entry point without parent raises std::runtime_error "Tree has no parent.".
    EntryPointArray* GetParentArray() const;
    // The program chain that holds the list; null when the parent is no entry-point list or the
    // list's parent is no program chain.
    PGCEditor* GetParentPGC() const;

    // The cell commands `CellCommand` (created empty when absent).
    CommandArray GetCellCommandArray();
    // Whether the `CellCommand` array holds a command (the array is created empty when absent).
    bool HasCellCommands();
    // The text-data units `TXTDT_LU` (created empty when absent).
    TextDataArray GetTXTDT_LUArray();
    // The chapter's text data `TXTDT_PTT` (created when absent).
    TXTDT_PTTEditor GetTXTDT_PTT();

    // Start-up registration, in this order: the command list for "cmd" of `CellCommand`, the
    // command classes, the text-data list for "td" of `TXTDT_LU`, the text-data classes, the
    // entry-point prototype. Each run replaces what the one before installed.
    static void RegisterPrototypes();
};

// The entry points of a program chain (its `entryPoint` array, elements "bp"), as a rule in
// ascending time order. The order is not enforced: project files may hold entry points in any
// order or with times that are not finite; every lookup visits each element at most once and never
// indexes outside the list. Lookups that find nothing give an unbound editor. Every insertion,
// move and erasure is a logged edit through the list's accessor. Operations on an unbound list
// raise BadEditorExcept before anything changes.
class EntryPointArray : public EditorArray<EntryPointEditor> {
public:
    // The element test of the selected walk.
    struct EntryPointSelected {
        bool operator()(const EntryPointEditor& entryPoint) const { return entryPoint.GetSelected(); }
    };
    // Walks the indexes whose entry point is selected, then stops at the child count.
    using SelectedIterator = FilteredIndexIterator<EntryPointArray, EntryPointSelected>;

    EntryPointArray() noexcept = default;
    explicit EntryPointArray(const EditorLocator& locator) : EditorArray<EntryPointEditor>(locator) {}
    EditorBase* Clone() const override { return new EntryPointArray(*this); }

    // The entry point nearest to the time (of equal distances the first in list order).
    EntryPointEditor FindNearest(double time) const;
    // The first entry point in list order with lo <= time <= hi.
    EntryPointEditor FindFirstInRange(double lo, double hi) const;
    // Of the entry points with lo <= time <= hi the last one seen before the first entry point
    // after hi (the walk stops there, assuming ascending times).
    EntryPointEditor FindLastInRange(double lo, double hi) const;

    // Inserts an empty entry point at the index (clamped to the child count), bound to the
    // entry-point key table unless the program chain keeps its children by name.
    EntryPointEditor InsertNewAt(uint32_t index);
    // A new entry point at the time, inserted after the entry points whose time is not greater
    // (so after an entry point at the same time).
    EntryPointEditor InsertAtTime(double time);
    // After the entry point's time changed: moves it before the first other entry point whose
    // time is not less than its own (to the end when none is). True for every entry point of this
    // list, also when the move changes nothing (it already stands just before that entry point,
    // or last); callers compare positions when they need to know. An entry point of another list
    // moves nothing and gives false.
    bool Resort(const EntryPointEditor& entryPoint);

    // The number of chapters (`isPTT`) / of selected entry points.
    int32_t CountPTT() const;
    int32_t CountSelected() const;
    // The chapters counted in list order up to the entry point of that node name, itself included
    // when it is a chapter; 0 when no entry point has the name.
    int32_t GetPTTNumber(const std::string& name) const;
    // The chapter with n chapters before it (n from 0).
    EntryPointEditor GetNthPTT(uint32_t n) const;
    // The cells (1-based, inclusive) of program n: the n-th program entry's cell number to the
    // cell before the next program entry (or the last cell). Program 0 answers false and leaves
    // the outputs alone; otherwise both are set, 0 when program n does not exist (false).
    bool GetProgramCells(uint32_t program, uint32_t& firstCell, uint32_t& lastCell) const;

    // Erases every selected entry point, the last first.
    void EraseSelected();
    SelectedIterator BeginSelected() const;
    SelectedIterator EndSelected() const;
};
