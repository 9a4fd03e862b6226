// Editors of the project's media palette: groups of entries and entries that name one stream of one
// session file, the entry lists and a pre-order walk over the entry tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/EntryPointSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class PaletteEntryArray;

// One entry of the palette ("PaletteEntry" nodes: the palette's top entry and every "Entry" element
// of an "Entries" array). A group has IsGroup true and its name in Ref; a stream entry has IsGroup
// false, the session-file entry's node name in Ref and the stream's unique ID in StreamID.
class PaletteEntryEditor : public DravelCore::PaletteEntryEditorBase {
public:
    PaletteEntryEditor() noexcept = default;
    explicit PaletteEntryEditor(const EditorLocator& locator) : PaletteEntryEditorBase(locator) {}
    EditorBase* Clone() const override { return new PaletteEntryEditor(*this); }

    // Start-up: the "Entry" list prototype, then the PaletteEntry prototype.
    static void RegisterPrototypes();

    // CheckValid, then binds this entry's own node to the entry key table with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }

    // The list over "Entries" (created when absent).
    void GetEntriesArray(PaletteEntryArray& out);
    // Appends a group named `name` to "Entries" (created when absent); `out` edits it.
    void AddGroup(PaletteEntryEditor& out, const std::string& name);
    // Appends a stream entry for stream `streamId` of session-file entry `sessionFile`; `out` edits
    // it. No test for an equal entry: adding one stream twice gives two entries.
    void AddStreamEntry(PaletteEntryEditor& out, const std::string& sessionFile, int32_t streamId);
    // Whether a direct sub-entry has exactly that Ref (byte comparison) and that StreamID. Deeper
    // entries are not looked at; nothing is created.
    bool HasStreamEntry(const std::string& sessionFile, int32_t streamId) const;
};

// The "Entries" list of an entry.
class PaletteEntryArray : public EditorArray<PaletteEntryEditor> {
public:
    PaletteEntryArray() noexcept = default;
    explicit PaletteEntryArray(const EditorLocator& locator) : EditorArray<PaletteEntryEditor>(locator) {}
    EditorBase* Clone() const override { return new PaletteEntryArray(*this); }

    // A place in an entry list, and the pre-order walk over the entry tree below a list.
    struct Position;
    class TreeIterator;
    class StreamIterator;

    TreeIterator TreeBegin() const;
    TreeIterator TreeEnd() const;
    // The same walk stopping only at stream entries (IsGroup false): the palette's streams.
    StreamIterator StreamBegin() const;
    StreamIterator StreamEnd() const;
    // The same walk stopping only at selected entries (IsSelected true), groups included.
    StreamIterator SelectedBegin() const;
    StreamIterator SelectedEnd() const;
};

// A place in an entry list: the list and an index into it (the element count is its end).
struct PaletteEntryArray::Position {
    PaletteEntryArray list; // unbound for the empty list of an entry without "Entries"
    uint32_t index = 0;

    // A position `n` further on in the same list.
    Position Advance(uint32_t n) const { return Position{list, index + n}; }
    bool AtEnd() const noexcept { return index >= list.GetCount(); }
};

// Visits every entry below a list in pre-order (an entry, then its sub-entries, then its next
// sibling). The walk keeps its own stack of positions, one per level, so an entry tree of any
// depth read from a file is walked without recursion. Walking creates and changes nothing.
// The list the walk starts from must stay in the tree while the iterator is used.
class PaletteEntryArray::TreeIterator {
public:
    // Starts at the top list's first position advanced by `offset` (the element count gives
    // the end).
    TreeIterator(const PaletteEntryArray& top, uint32_t offset);
    virtual ~TreeIterator() = default;
    TreeIterator(const TreeIterator&) = default;
    TreeIterator& operator=(const TreeIterator&) = default;

    // The first and the past-the-end position of the sub-entries of the entry at `at`.
    virtual Position ChildrenBegin(const Position& at) const;
    virtual Position ChildrenEnd(const Position& at) const;

    // The entry at the current position; BadEditorExcept at the end.
    PaletteEntryEditor operator*() const;
    TreeIterator& operator++();
    // 0 for an entry of the top list, 1 for its sub-entries, and so on.
    size_t Depth() const noexcept { return stack_.size() - 1; }
    // Same level and same index in the same list.
    bool operator==(const TreeIterator& other) const noexcept;

private:
    std::vector<Position> stack_; // never empty; the back is the current position
};

// The pre-order walk of TreeIterator over the stream entries only: every position that holds a
// group is passed over (its sub-entries are still visited). With `Stop::kSelected` it stops at the
// selected entries instead (IsSelected true, groups and stream entries alike), passing over the
// others but still visiting their sub-entries. Like TreeIterator it creates nothing.
class PaletteEntryArray::StreamIterator {
public:
    enum class Stop { kStreams, kSelected };
    // At the top list's position `offset` (the element count gives the end), or at the first
    // entry after it where the walk stops.
    StreamIterator(const PaletteEntryArray& top, uint32_t offset, Stop stop = Stop::kStreams);

    PaletteEntryEditor operator*() const { return *walk_; }
    StreamIterator& operator++();
    StreamIterator operator++(int);
    // `n` stream entries further on (stopping at the end).
    StreamIterator& operator+=(uint32_t n);
    size_t Depth() const noexcept { return walk_.Depth(); }
    bool operator==(const StreamIterator& other) const noexcept { return walk_ == other.walk_; }

private:
    // Moves on while the position holds an entry the walk does not stop at.
    void SkipGroups();

    TreeIterator walk_;
    TreeIterator end_; // the end of the whole walk
    Stop stop_;
};

inline PaletteEntryArray::TreeIterator PaletteEntryArray::TreeBegin() const {
    return TreeIterator(*this, 0);
}
inline PaletteEntryArray::TreeIterator PaletteEntryArray::TreeEnd() const {
    return TreeIterator(*this, GetCount());
}

// The project's media palette (the root's "Palette").
class PaletteEditor : public DravelCore::PaletteEditorBase {
public:
    PaletteEditor() noexcept = default;
    explicit PaletteEditor(const EditorLocator& locator) : PaletteEditorBase(locator) {}
    EditorBase* Clone() const override { return new PaletteEditor(*this); }

    // Start-up: the entry classes (PaletteEntryEditor::RegisterPrototypes), then the Palette
    // prototype.
    static void RegisterPrototypes();

    // The top entry (created when absent).
    PaletteEntryEditor GetPaletteEntry() { return PaletteEntryEditor(GetPaletteEntryNode()); }
    PaletteEntryEditor GetRootEntry() { return GetPaletteEntry(); }
    // Every entry below the top entry, at every depth, gets IsSelected = `selected`; the top entry
    // itself is left alone.
    void SetAllSelected(bool selected);
};
