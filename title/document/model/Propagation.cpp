// Invalidation of text objects and the propagation of resource changes.
#include "title/document/model/Propagation.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/References.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// Id 0 stands for no reference, so a walk for it would match each character and graphic that has
// none; it is refused here. A layout that is loading is not walked either, while one without a
// state is.
bool Walkable(const LayoutRecord& layout, uint32_t id) {
    return id != 0 && !(layout.state && layout.state->loading);
}

// The record is built from the object as it stands at the call, so callers change the object first
// and record it afterwards.
void RecordChanged(LayoutRecord& layout, const GenericRenderObject& object) {
    RecordObjectChange(layout, MakeChangeRecord(object));
}

// After a re-measure: the line moves to its anchor again, or its chain is laid out again. A box's
// lines are first stacked from the box top at their new heights, so that the flow measures them
// where text of those heights stands, not at baselines left from the old ones.
void ReplaceAfterMeasure(LayoutRecord& layout, TE_RECORD& line) {
    if (IsBoxOrBlockLine(line)) {
        if (TextChain* chain = FindChainOfObject(layout, line.chainKey)) {
            StackLines(layout, *chain);
            static_cast<void>(ReflowChain(layout, *chain));
        }
        // A line kept in a box or block is positioned through its chain alone: when the chain is
        // not found, it stays where it was and does not fall through to the anchor placement.
        return;
    }
    MarkAndPlaceLine(layout, line, true);
}

template <typename Visit> void ForEachTextObject(LayoutRecord& layout, Visit visit) {
    for (auto& page : layout.pages)
        for (TextChain& chain : page->chains) {
            // A walk may lay the chain out again, which can add lines and delete emptied ones: the list
            // is taken first, and a line the flow has deleted since is passed over.
            const std::vector<TE_RECORD*> lines = chain.lines;
            // The test compares addresses only, so a pointer left over from a deleted line is
            // dropped without being followed.
            for (TE_RECORD* line : lines)
                if (line && std::find(chain.lines.begin(), chain.lines.end(), line) != chain.lines.end())
                    visit(chain, *line);
        }
}

// An empty id list means "not collected yet" and is filled from the characters; a filled one is
// trusted as it is. Code that changes the characters must therefore clear the set, or the old ids
// are answered. Characters with ids 5, 3, 5 give {3, 5}. The result refers to the line's own set,
// so clearing that set empties it.
const std::vector<uint32_t>& UsedReferences(TE_RECORD& line, ReferenceSet& set,
                                            uint32_t TextCharacter::*field) {
    if (set.ids.empty()) {
        set.validCount = 0;
        for (const TextCharacter& c : line.characters) set.ids.push_back(c.*field);
    }
    NormaliseReferenceSet(set);
    return set.ids;
}

// The binary search needs ascending ids, which NormaliseReferenceSet provides.
bool Contains(const std::vector<uint32_t>& sorted, uint32_t id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

} // namespace

// All cached boxes are dropped, as the text's extent may have changed. Nothing is measured here;
// for a line in a box or block the chain is only flagged.
void InvalidateTextObject(LayoutRecord& layout, TE_RECORD& line) {
    for (CachedBox& box : line.boxes) box.valid = 0;
    if (IsBoxOrBlockLine(line)) static_cast<void>(MarkChainForRelayout(layout, line.chainKey));
}

// Unlike InvalidateTextObject this leaves boxes[0] valid, for changes of look that do not call for
// a new measurement.
void InvalidateTextAppearance(LayoutRecord& layout, TE_RECORD& line) {
    line.boxes[1].valid = 0;
    line.boxes[2].valid = 0;
    if (IsBoxOrBlockLine(line)) static_cast<void>(MarkChainForRelayout(layout, line.chainKey));
}

// Only sets the flag and lays nothing out, so it can be called while the chain's lines are being
// walked. False means that no chain has this key.
bool MarkChainForRelayout(LayoutRecord& layout, int32_t chainKey) {
    TextChain* chain = FindChainOfObject(layout, chainKey);
    if (!chain) return false;
    chain->relayout = 1;
    return true;
}

// Marks the line and the one before it, not the one after: index 3 marks 3 and 2, index 0 only
// itself. An index at or past the end means the object is not in the chain, and nothing is marked.
void MarkNeighboursForLayout(TextChain& chain, uint32_t object) {
    const size_t i = FindObjectInChain(chain, object);
    if (i >= chain.lines.size()) return;
    chain.lines[i]->contentChanged = 1;
    if (i > 0 && chain.lines[i - 1]) chain.lines[i - 1]->contentChanged = 1;
}

// LineLayout is called for its effect and its result dropped. The cached boxes and the chains'
// relayout flags are not touched here.
void InvalidateAllTextObjects(LayoutRecord& layout) {
    ForEachTextObject(layout, [&](TextChain&, TE_RECORD& line) {
        static_cast<void>(LineLayout(layout, line));
        line.contentChanged = 1;
    });
}

// With the ids emptied, the next GetUsedStyles collects them again from the characters.
void ClearStyleCache(TE_RECORD& line) {
    line.styles.ids.clear();
    line.styles.validCount = 0;
}

void ClearTextDescriptionCache(TE_RECORD& line) {
    line.textDescriptions.ids.clear();
    line.textDescriptions.validCount = 0;
}

// The first validCount ids are sorted and free of duplicates; ids appended behind them may come in
// any order. Equal counts are taken as already normalised, so an id overwritten in place goes
// unnoticed unless validCount is lowered too.
void NormaliseReferenceSet(ReferenceSet& set) {
    std::vector<uint32_t>& ids = set.ids;
    if (set.validCount == ids.size()) return;
    // With a prefix of at most one id, or a count larger than the list, there is nothing to merge
    // with, so the whole list is sorted.
    if (set.validCount <= 1 || set.validCount > ids.size()) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    } else {
        // Only the appended tail is sorted, then merged with the prefix: {2, 5, 9 | 5, 3} with
        // validCount 3 sorts its tail to {3, 5} and becomes {2, 3, 5, 9}, with validCount 4.
        const auto middle = ids.begin() + ptrdiff_t(set.validCount);
        std::sort(middle, ids.end());
        std::vector<uint32_t> merged;
        merged.reserve(ids.size());
        std::set_union(ids.begin(), middle, middle, std::unique(middle, ids.end()),
                       std::back_inserter(merged));
        ids = std::move(merged);
    }
    set.validCount = uint32_t(ids.size());
}

const std::vector<uint32_t>& GetUsedStyles(TE_RECORD& line) {
    return UsedReferences(line, line.styles, &TextCharacter::style);
}

const std::vector<uint32_t>& GetUsedTextDescriptions(TE_RECORD& line) {
    return UsedReferences(line, line.textDescriptions, &TextCharacter::textDescription);
}

// The record goes in front of an existing one, so an index equal to the size is refused: nothing
// can be appended behind the last record, and an empty line takes none. Both reference caches are
// dropped because the new record may bring other ids. Measuring and invalidating are left to the
// caller.
bool InsertCharacterRecord(TE_RECORD& line, uint32_t index, const TextCharacter& record) {
    if (index >= line.characters.size()) return false;
    ClearStyleCache(line);
    ClearTextDescriptionCache(line);
    line.characters.insert(line.characters.begin() + ptrdiff_t(index), record);
    return true;
}

bool InsertNewCharacterRecord(TE_RECORD& line, uint32_t index, uint16_t code, uint32_t style,
                              uint32_t textDescription) {
    return InsertCharacterRecord(line, index, TextCharacter(code, style, textDescription));
}

void DeleteCharacterRecords(LayoutRecord& layout, TE_RECORD& line, uint32_t first, uint32_t count) {
    // The range is cut to the line: with 10 records, first 8 and count 5 delete records 8 and 9. A
    // first past the end deletes none, but the steps after the erase still run.
    const size_t from = std::min<size_t>(first, line.characters.size());
    const size_t end = std::min<size_t>(from + count, line.characters.size());
    // Uses are tallied before the erase because the releases come after it, when the records are
    // gone.
    std::map<uint32_t, uint32_t> styles, descriptions;
    for (size_t i = from; i < end; ++i) {
        const TextCharacter& c = line.characters[i];
        ++styles[c.style];
        ++descriptions[c.textDescription];
        if (c.logoReference != 0) ReleaseCharacterLogo(layout, c.logoReference);
    }
    line.characters.erase(line.characters.begin() + ptrdiff_t(from),
                          line.characters.begin() + ptrdiff_t(end));
    // One release for each deleted character: three characters of style 4 release it three times,
    // stopping early once the table no longer holds it.
    for (const auto& [id, uses] : styles)
        for (uint32_t n = 0; n < uses && layout.tables.styles.Find(id); ++n)
            static_cast<void>(ReleaseStyle(&layout, id, kContentUse));
    for (const auto& [id, uses] : descriptions)
        for (uint32_t n = 0; n < uses && layout.tables.textDescriptions.Find(id); ++n)
            static_cast<void>(ReleaseTextDescription(&layout, id, 1));
    line.remeasure |= 16;
    InvalidateTextObject(layout, line);
    SyncTerminatorAttributes(layout, line);
    // Cleared last, so that ids collected during the steps above, before the terminator was
    // synchronised, do not stay cached.
    ClearStyleCache(line);
    ClearTextDescriptionCache(line);
}

void PropagateLogoChange(LayoutRecord& layout, uint32_t logo, bool relayout) {
    if (!Walkable(layout, logo)) return;
    ObjectBatchScope batch(layout);
    for (auto& page : layout.pages) {
        for (TextChain& chain : page->chains) {
            const std::vector<TE_RECORD*> lines = chain.lines;
            for (TE_RECORD* line : lines) {
                if (!line) continue;
                const size_t n = line->characters.size();
                // Laying out again can shorten this line, so the index is checked against the
                // current size as well as the one at the start.
                for (size_t i = 0; i < n && i < line->characters.size(); ++i) {
                    if (uint32_t(line->characters[i].logoReference) != logo) continue;
                    if (relayout) {
                        line->remeasure |= 3;
                        static_cast<void>(RemeasureTextObject(layout, *line));
                        // A line with a single record skips this extra change record and gets only
                        // the general one below.
                        if (line->characters.size() > 1) {
                            ChangeRecord measured = MakeChangeRecord(*line);
                            measured.kind = 1;
                            RecordObjectChange(layout, measured);
                        }
                        ReplaceAfterMeasure(layout, *line);
                        line->contentChanged = 1;
                    }
                    RecordChanged(layout, *line);
                }
            }
        }
        for (GE_RECORD* graphic : page->drawObjects)
            if (graphic && graphic->logo == logo) RecordChanged(layout, *graphic);
    }
}

// A style change marks appearance only, without re-measuring, so the chain's own list is walked
// directly instead of a copy.
void PropagateStyleChange(LayoutRecord& layout, uint32_t style) {
    if (!Walkable(layout, style)) return;
    ObjectBatchScope batch(layout);
    for (auto& page : layout.pages) {
        for (TextChain& chain : page->chains)
            for (TE_RECORD* line : chain.lines)
                if (line && Contains(GetUsedStyles(*line), style)) {
                    InvalidateTextAppearance(layout, *line);
                    RecordChanged(layout, *line);
                }
        for (GE_RECORD* graphic : page->drawObjects)
            if (graphic && graphic->style == style) RecordChanged(layout, *graphic);
    }
}

// Without relayout the lines using the description are only recorded as changed, and chains stays
// untouched.
void PropagateTextDescriptionChange(LayoutRecord& layout, uint32_t textDescription, bool relayout,
                                    std::vector<int32_t>* chains) {
    if (!Walkable(layout, textDescription)) return;
    ObjectBatchScope batch(layout);
    ForEachTextObject(layout, [&](TextChain& chain, TE_RECORD& line) {
        if (!Contains(GetUsedTextDescriptions(line), textDescription)) return;
        if (relayout) {
            line.remeasure |= 2;
            static_cast<void>(RemeasureTextObject(layout, line));
            ReplaceAfterMeasure(layout, line);
            MarkNeighboursForLayout(chain, line.GetId());
            MarkLineLayoutStale(line);
            InvalidateTextObject(layout, line);
            // A chain's lines are visited in succession, so comparing with the last key is enough
            // to avoid repeats: lines of chains 7, 7, 9 add 7 and 9.
            if (chains && (chains->empty() || chains->back() != chain.key)) chains->push_back(chain.key);
        }
        RecordChanged(layout, line);
    });
}

} // namespace restrel
