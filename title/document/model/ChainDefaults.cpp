// Chain default rows, leading, tab mode and tab stops over the flat interface.
#include "title/document/model/ChainDefaults.h"

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutQueries.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// Reads and writes a layout's chain default rows, and the leading, tab mode and tab stops of
// chains named by key. A call first looks up its row or chain and does nothing, or answers 0, when
// there is none. Default rows are plain storage: writing one lays nothing out. Changing a chain
// stores the value and then has the affected lines placed or measured again inside change scopes,
// and the tab setters also note a list change under one of these flag bits. A snapshot copies a
// chain's line ids, so walking it does not depend on the live list.
inline constexpr uint32_t kListFlagCount = 1, kListFlagMode = 2, kListFlagStop = 4;

// Checks the row against both the fixed row count and the size of the stored rows, so a caller
// needs just the null test before using the pointer.
ChainDefaultRow* DefaultRow(LayoutRecord* layout, uint32_t row) {
    if (!layout || row >= uint32_t(kChainDefaultRows) || row >= layout->defaults.chainDefaults.size())
        return nullptr;
    return &layout->defaults.chainDefaults[row];
}

// Folds a null layout into "no chain", which is why the chain functions below test the chain
// alone.
TextChain* ChainOf(LayoutRecord* layout, int32_t key) {
    return layout ? FindChainOfObject(*layout, key) : nullptr;
}

bool StoredAlignment(int32_t alignment) {
    return alignment >= 0 && alignment <= 3;
}

// Every line of the chain is measured again with its content-changed flag set.
void RemeasureChainLines(LayoutRecord& layout, TextChain& chain) {
    for (TE_RECORD* line : chain.lines) {
        // Bit 2 is added to whatever is already pending and must be set before the call that
        // measures. contentChanged is written after that call, so it ends at 1 whatever the
        // measuring left there.
        line->remeasure |= 2;
        static_cast<void>(RemeasureTextObject(layout, *line));
        line->contentChanged = 1;
    }
}

} // namespace

void GetChainDefaults(LayoutRecord* layout, uint32_t row, TextChainDefaults* record) {
    const ChainDefaultRow* defaults = DefaultRow(layout, row);
    if (!defaults || !record) return;
    record->leading = defaults->leading;
    record->wordWrap = defaults->wordWrap;
    record->lockedLinesX = defaults->lockedLinesX;
    record->lockedLinesY = defaults->lockedLinesY;
    record->boxCanGrow = defaults->boxCanGrow ? 1 : 0;
    // A stored value outside 0 to 3 leaves the caller's own Alignment in place, so the caller
    // should fill that field beforehand.
    if (StoredAlignment(defaults->Alignment)) record->Alignment = defaults->Alignment;
    record->tabModeStyle = defaults->tabModeStyle;
    record->implicitTabSpacing = defaults->implicitTabSpacing;
    record->implicitTabType = defaults->implicitTabType;
}

uint32_t GetChainDefaultsWithTabs(LayoutRecord* layout, uint32_t row, TextChainDefaults* record,
                                  uint8_t* tabs, uint32_t* count) {
    if (!DefaultRow(layout, row)) return 0;
    // A null record is skipped inside this call, so a caller may ask for the tabs or the count
    // alone.
    GetChainDefaults(layout, row, record);
    return GetChainDefaultsEx(layout, row, nullptr, tabs, count);
}

void WriteChainDefaults(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record) {
    ChainDefaultRow* defaults = DefaultRow(layout, row);
    if (!defaults || !record) return;
    defaults->boxCanGrow = record->boxCanGrow ? 1 : 0;
    defaults->leading = record->leading;
    defaults->wordWrap = record->wordWrap ? 1 : 0;
    defaults->tabModeStyle = record->tabModeStyle;
    defaults->implicitTabSpacing = record->implicitTabSpacing;
    defaults->implicitTabType = record->implicitTabType;
    // A refused Alignment does not fail the call: with 4 in row 2, the other fields are stored and
    // the row keeps its earlier alignment.
    if (row < 6 && StoredAlignment(record->Alignment)) defaults->Alignment = record->Alignment;
    if (row < 2) {
        defaults->lockedLinesX = record->lockedLinesX ? 1 : 0;
        defaults->lockedLinesY = record->lockedLinesY ? 1 : 0;
    }
}

void WriteChainDefaultsEx(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record,
                          const uint8_t* tabs, uint32_t count) {
    ChainDefaultRow* defaults = DefaultRow(layout, row);
    if (!defaults) return;
    if (record) WriteChainDefaults(layout, row, record);
    // A null array keeps the row's stops, whereas a non-null array with count 0 clears them.
    if (!tabs) return;
    // Filling with default stops first means a record that cannot be read leaves a default at its
    // own index and does not shift the stops after it.
    defaults->tabs.assign(count, TabStop{});
    for (uint32_t i = 0; i < count; ++i) {
        TabStop stop;
        // The index is widened before the multiplication. With 16-byte records, stop 3 is read
        // from byte 48.
        if (ReadTabRecord(tabs + size_t(i) * tabrecord::kSize, stop)) defaults->tabs[i] = stop;
    }
}

uint8_t GetChainEnclosingType(LayoutRecord* layout, int32_t key, int32_t* type) {
    const TextChain* chain = ChainOf(layout, key);
    if (!chain || chain->lines.empty() || !type) return 0;
    *type = int32_t(chain->lines.front()->enclosingType);
    return 1;
}

uint8_t MoveTextObjectToChain(LayoutRecord* layout, int32_t key, uint32_t id) {
    TE_RECORD* line = layout ? LookupTextObject(*layout, id) : nullptr;
    // The line and the target chain are both checked before anything is changed, so these failures
    // leave the layout as it was.
    if (!line || !IsBoxOrBlockLine(*line) || !FindChainOfObject(*layout, key)) return 0;
    uint32_t layer = 0;
    TextChain* old = FindChainOfTextObject(*layout, id, &layer);
    if (!old) return 0;
    ChangeScopes scopes(*layout);
    // The key is kept apart because the line's chainKey is overwritten below, and it is still
    // needed to delete or relayout the old chain.
    const int32_t oldKey = old->key;
    // The line leaves its old chain before the target's first line is read. When both are the same
    // chain, the first line is then one of those that remain, or the moved line itself if none do.
    std::erase(old->lines, line);
    // Erasing shifts the later lines, and a move within one chain restores the old line count,
    // which the cache uses to judge itself complete. It must therefore be dropped here.
    old->positionCache.clear();
    TextChain* target = FindChainOfObject(*layout, key);
    const TE_RECORD& first = target->lines.empty() ? *line : *target->lines.front();
    line->chainKey = key;
    line->enclosingType = first.enclosingType;
    line->directionCode = first.directionCode;
    line->verticalText = first.verticalText;
    line->baseId = first.id;
    target->lines.push_back(line);
    target->positionCache.clear();
    RemoveObjectFromGroup(*layout, layer, uint16_t(id), true);
    // A move within one chain skips this step; the chain is marked for relayout once, below.
    if (oldKey != key) {
        if (old->lines.empty())
            static_cast<void>(RemoveEmptyChainAnywhere(*layout, uint32_t(oldKey)));
        else
            static_cast<void>(MarkChainForRelayout(*layout, oldKey));
    }
    static_cast<void>(MarkChainForRelayout(*layout, key));
    RecordObjectChange(*layout, MakeChangeRecord(*line));
    return 1;
}

uint8_t SetChainLeading(LayoutRecord* layout, int32_t key, double leading) {
    TextChain* chain = ChainOf(layout, key);
    if (!chain) return 0;
    // The value is stored before the line count is tested. A 0 for a one-line chain therefore
    // means that nothing was placed again, and GetChainLeading already answers the new value.
    chain->leading = leading;
    if (chain->lines.size() <= 1) return 0;
    ChangeScopes scopes(*layout);
    StackLines(*layout, *chain);
    return 1;
}

uint8_t GetChainLeading(LayoutRecord* layout, int32_t key, double* leading) {
    const TextChain* chain = ChainOf(layout, key);
    if (!chain) return 0;
    if (leading) *leading = chain->leading;
    return 1;
}

uint8_t SetChainTabMode(LayoutRecord* layout, int32_t key, int32_t mode) {
    TextChain* chain = ChainOf(layout, key);
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    chain->tabModeStyle = mode;
    RemeasureChainLines(*layout, *chain);
    NoteListChange(*layout, uint32_t(key), kListFlagMode);
    return 1;
}

uint8_t GetChainTabMode(LayoutRecord* layout, int32_t key, int32_t* mode) {
    const TextChain* chain = ChainOf(layout, key);
    if (!chain || !mode) return 0;
    *mode = chain->tabModeStyle;
    return 1;
}

uint8_t SetChainTabCount(LayoutRecord* layout, int32_t key, uint32_t count) {
    TextChain* chain = ChainOf(layout, key);
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    // An equal count succeeds without a relayout or a list change. Otherwise the leading stops
    // survive: going from 5 to 3 keeps stops 0 to 2.
    if (chain->tabs.size() != count) {
        chain->tabs.resize(count, TabStop{});
        InvalidateAllTextObjects(*layout);
        NoteListChange(*layout, uint32_t(key), kListFlagCount);
    }
    return 1;
}

uint8_t SetChainTab(LayoutRecord* layout, int32_t key, uint32_t index, const uint8_t* record) {
    TabStop stop;
    // The record is decoded before the chain is looked up, so an unreadable one changes nothing.
    if (!record || !ReadTabRecord(record, stop)) return 0;
    TextChain* chain = ChainOf(layout, key);
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    if (index > chain->tabs.size()) return 0;
    if (index == chain->tabs.size()) chain->tabs.push_back(TabStop{});
    // Storing an equal stop skips the measuring of the lines, but the list change below is still
    // noted.
    if (!(chain->tabs[index] == stop)) {
        chain->tabs[index] = stop;
        RemeasureChainLines(*layout, *chain);
    }
    NoteListChange(*layout, uint32_t(key), kListFlagStop);
    return 1;
}

ChainLineSnapshot::ChainLineSnapshot() = default;
ChainLineSnapshot::~ChainLineSnapshot() = default;

bool ChainLineSnapshot::Take(LayoutRecord* layout, int32_t key) {
    ChainObjectCursor cursor;
    // On failure the ids and position of an earlier snapshot stay as they were, since they are
    // cleared after this test.
    if (!BeginChainObjects(layout, key, cursor)) return false;
    ids_.clear();
    index_ = 0;
    for (; uint32_t id = ChainObjectsCurrent(cursor); ChainObjectsNext(cursor)) ids_.push_back(id);
    return true;
}

uint32_t ChainLineSnapshot::Current() const {
    // Id 0 can serve as the end mark because the loop in Take stops at it and never stores it.
    return index_ < ids_.size() ? ids_[index_] : 0;
}

void ChainLineSnapshot::Next() {
    // The position stops at the end, so further calls keep Current at 0.
    if (index_ < ids_.size()) ++index_;
}

} // namespace restrel
