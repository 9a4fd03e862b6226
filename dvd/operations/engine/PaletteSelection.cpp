// Selection in the media palette and the collectors of selected entries.
#include "dvd/operations/engine/PaletteSelection.h"

#include "dvd/model/DREditor.h"

namespace {

// Sets the selection flags in the media palette and turns the selection into entry lists. Each
// selecting function first clears the whole palette and then sets flags on its matches, so an
// earlier selection never survives, even when nothing matches. The collectors walk the selected
// entries in tree order and expand groups into the entries below them, while the selection itself
// stays as it is.
PaletteEntryArray TopEntries(DREditor& root) {
    PaletteEntryArray top;
    root.GetPalette().GetPaletteEntry().GetEntriesArray(top);
    return top;
}

// Appends every entry below the group, in tree order.
void AppendSubtree(PaletteEntryEditor& group, std::vector<PaletteEntryEditor>& out) {
    // A group without an Entries child contributes nothing.
    if (!group.HasChild("Entries")) return;
    PaletteEntryArray members;
    group.GetEntriesArray(members);
    for (PaletteEntryArray::TreeIterator it = members.TreeBegin(); !(it == members.TreeEnd()); ++it)
        out.push_back(*it);
}

} // namespace

void DeselectAllPaletteEntries(DREditor& root) {
    root.GetPalette().SetAllSelected(false);
}

void SelectOnlyPaletteEntry(DREditor& root, PaletteEntryEditor& entry) {
    // Clearing must come first: done afterwards, it would also clear the flag just set on this
    // entry.
    DeselectAllPaletteEntries(root);
    entry.SetIsSelected(true);
}

void SelectPaletteEntry(DREditor& root, const std::string& ref, int32_t streamId) {
    DeselectAllPaletteEntries(root);
    PaletteEntryArray top = TopEntries(root);
    for (uint32_t i = 0; i < top.GetCount(); ++i) {
        PaletteEntryEditor entry = top.GetAt(i);
        if (entry.GetRef() == ref && entry.GetStreamID() == streamId) {
            entry.SetIsSelected(true);
            // Stops at the first match, so of two top-level entries with the same Ref and StreamID
            // only the earlier one is selected.
            return;
        }
    }
}

void SelectPaletteEntriesByRef(DREditor& root, const std::string& ref) {
    DeselectAllPaletteEntries(root);
    PaletteEntryArray top = TopEntries(root);
    // Tells whether the top level had a match, which decides about the second scan. It is read
    // after the full loop, so every top-level entry with this Ref is selected, whatever its
    // stream.
    bool matched = false;
    for (uint32_t i = 0; i < top.GetCount(); ++i) {
        PaletteEntryEditor entry = top.GetAt(i);
        if (entry.GetRef() != ref) continue;
        entry.SetIsSelected(true);
        matched = true;
    }
    // With one match at the top and another inside a group, only the top one is selected; the
    // group's member is reached only when the top level has none.
    if (matched) return;
    for (uint32_t i = 0; i < top.GetCount(); ++i) {
        PaletteEntryEditor entry = top.GetAt(i);
        if (!entry.HasChild("Entries")) continue;
        PaletteEntryArray members;
        entry.GetEntriesArray(members);
        for (uint32_t m = 0; m < members.GetCount(); ++m) {
            PaletteEntryEditor member = members.GetAt(m);
            if (member.GetRef() == ref) member.SetIsSelected(true);
        }
    }
}

std::pair<PaletteEntryArray::StreamIterator, PaletteEntryArray::StreamIterator>
SelectedEntries(PaletteEditor& palette) {
    PaletteEntryArray top;
    palette.GetPaletteEntry().GetEntriesArray(top);
    return SelectedEntries(top);
}

std::pair<PaletteEntryArray::StreamIterator, PaletteEntryArray::StreamIterator>
SelectedEntries(const PaletteEntryArray& entries) {
    return {entries.SelectedBegin(), entries.SelectedEnd()};
}

void CollectSelectedEntries(DREditor& root, std::vector<PaletteEntryEditor>& selected,
                            std::vector<PaletteEntryEditor>& media) {
    PaletteEditor palette = root.GetPalette();
    auto [it, end] = SelectedEntries(palette);
    for (; !(it == end); ++it) {
        PaletteEntryEditor entry = *it;
        // Both lists are appended to and never cleared here, so a caller that wants only this
        // selection passes empty ones. A selected group adds itself to `selected` and its contents
        // to `media`.
        selected.push_back(entry);
        CollectEntries(root, entry, media);
    }
}

void CollectEntries(DREditor&, PaletteEntryEditor& entry, std::vector<PaletteEntryEditor>& out) {
    if (!entry.IsValid()) return;
    // The group flag decides, not the presence of children: an empty group adds nothing, not even
    // itself.
    if (entry.GetIsGroup())
        AppendSubtree(entry, out);
    else
        out.push_back(entry);
}
