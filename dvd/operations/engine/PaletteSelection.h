// Selecting entries of the project's media palette and collecting the selection into entry lists,
// as the actions pass media to the menu and movie builders.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dvd/model/PaletteEditors.h"

class DREditor;

// Every entry of the palette tree deselected (the top entry itself is not touched).
void DeselectAllPaletteEntries(DREditor& root);
// Deselects all, then selects the entry.
void SelectOnlyPaletteEntry(DREditor& root, PaletteEntryEditor& entry);
// Deselects all, then selects the first top-level entry whose Ref equals `ref` (exact comparison) and
// whose StreamID equals `streamId`. Entries below the top level are not looked at.
void SelectPaletteEntry(DREditor& root, const std::string& ref, int32_t streamId);
// Deselects all, then selects every top-level entry whose Ref equals `ref`; only when none matched,
// every entry one level deeper (in the top-level entries' Entries) whose Ref equals it.
void SelectPaletteEntriesByRef(DREditor& root, const std::string& ref);

// The walk over the selected entries below the palette's top entry, or below an entry list, in tree
// order (an entry before its own entries); the end compares equal to the tree walk's end.
std::pair<PaletteEntryArray::StreamIterator, PaletteEntryArray::StreamIterator>
SelectedEntries(PaletteEditor& palette);
std::pair<PaletteEntryArray::StreamIterator, PaletteEntryArray::StreamIterator>
SelectedEntries(const PaletteEntryArray& entries);

// For each selected entry in tree order: appended to `selected`; a group's whole subtree (selected or
// not, tree order, the group itself left out) appended to `media`, any other entry itself. A selected
// group with selected members thus puts those members into `media` twice.
void CollectSelectedEntries(DREditor& root, std::vector<PaletteEntryEditor>& selected,
                            std::vector<PaletteEntryEditor>& media);
// Nothing for an unbound entry; a group's whole subtree in tree order; any other entry itself.
void CollectEntries(DREditor& root, PaletteEntryEditor& entry, std::vector<PaletteEntryEditor>& out);
