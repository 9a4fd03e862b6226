// Lines, character records and chains.
#include "title/document/model/TextChains.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/Bytes.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/Layout.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

std::vector<uint16_t> TextChain::LineIds() const {
    std::vector<uint16_t> ids;
    for (const TE_RECORD* line : lines) ids.push_back(line ? line->GetId() : 0);
    return ids;
}

bool ReadTabRecord(const uint8_t* record, TabStop& stop) {
    if (!record || Word(record, tabrecord::kVersion) == 0) return false;
    stop.tabPos = Double(record, tabrecord::kPosition);
    stop.tabJust = int32_t(Word(record, tabrecord::kJustification));
    return true;
}

void WriteTabRecord(uint8_t* record, const TabStop& stop) {
    SetWord(record, tabrecord::kVersion, tabrecord::kCurrentVersion);
    SetDouble(record, tabrecord::kPosition, stop.tabPos);
    SetWord(record, tabrecord::kJustification, uint32_t(stop.tabJust));
}

std::vector<ChainDefaultRow> ConstructedChainDefaults() {
    std::vector<ChainDefaultRow> rows(kChainDefaultRows);
    for (int row : {2, 3}) rows[size_t(row)].lockedLinesX = rows[size_t(row)].lockedLinesY = 1;
    for (int row : {4, 5}) {
        rows[size_t(row)].wordWrap = 1;
        rows[size_t(row)].lockedLinesX = rows[size_t(row)].lockedLinesY = 1;
    }
    return rows;
}

void ResetChainDefaults(std::vector<ChainDefaultRow>& rows) {
    // wordWrap, lockedLinesX, lockedLinesY, boxCanGrow by pairs of rows.
    static constexpr uint8_t kFlags[4][4] = {{1, 0, 0, 0}, {1, 1, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}};
    rows.assign(kChainDefaultRows, ChainDefaultRow{});
    for (size_t row = 0; row < rows.size(); ++row) {
        const uint8_t* flags = kFlags[row / 2];
        rows[row].wordWrap = flags[0];
        rows[row].lockedLinesX = flags[1];
        rows[row].lockedLinesY = flags[2];
        rows[row].boxCanGrow = flags[3];
    }
}

int32_t GetLineCharCount(const TE_RECORD& line) {
    if (line.characters.empty()) return 0;
    return int32_t(line.characters.size()) - 1 + (LineHasHardEnd(line) ? 1 : 0);
}

int32_t GetLastCharIndex(const TE_RECORD& line) {
    return int32_t(line.characters.size()) - 1;
}

bool LineHasHardEnd(const TE_RECORD& line) {
    return !line.characters.empty() && line.characters.back().advance == kHardLineEnd;
}

void SetLineHardEnd(TE_RECORD& line) {
    if (!line.characters.empty()) line.characters.back().advance = kHardLineEnd;
}

void ClearLineHardEnd(TE_RECORD& line) {
    if (!line.characters.empty()) line.characters.back().advance = 0.0;
}

int32_t GetChainTextEnd(const TextChain& chain) {
    int32_t sum = 0;
    for (const TE_RECORD* line : chain.lines)
        if (line) sum += int32_t(line->characters.size());
    return sum > 0 ? sum - 1 : 0;
}

namespace {

void MakeChainIndex(LayoutRecord& layout) {
    LayoutState& state = *layout.state;
    state.chainIndex.clear();
    for (uint32_t layer = 0; layer < layout.pages.size(); ++layer)
        for (TextChain& chain : layout.pages[layer]->chains)
            state.chainIndex.emplace(chain.key, LayoutState::ChainPlace{&chain, layer}); // the first wins
    state.chainIndexValid = true;
}

} // namespace

void DropChainIndex(LayoutRecord& layout) {
    if (!layout.state) return;
    layout.state->chainIndexValid = false;
    layout.state->chainIndex.clear();
}

TextChain* FindChainOfKey(LayoutRecord& layout, int32_t key, uint32_t* layer) {
    if (layout.state && key != 0) {
        LayoutState& state = *layout.state;
        // A miss of an index made earlier may be a chain added to a list directly: made again, once.
        const bool fresh = !state.chainIndexValid;
        if (fresh) MakeChainIndex(layout);
        auto found = state.chainIndex.find(key);
        if (found == state.chainIndex.end() && !fresh) {
            MakeChainIndex(layout);
            found = state.chainIndex.find(key);
        }
        if (found == state.chainIndex.end()) return nullptr;
        if (layer) *layer = found->second.layer;
        return found->second.chain;
    }
    for (uint32_t l = 0; l < layout.pages.size(); ++l)
        for (TextChain& chain : layout.pages[l]->chains)
            if (chain.key == key) {
                if (layer) *layer = l;
                return &chain;
            }
    return nullptr;
}

TextChain* FindChainOfObject(LayoutRecord& layout, int32_t key) {
    return FindChainOfKey(layout, key, nullptr);
}

namespace {

// The line's cached geometry must be made again, and the chain's bounds with it; the line and the
// one before it in its chain are laid out again.
void LineChanged(LayoutRecord& layout, TE_RECORD& line) {
    for (CachedBox& box : line.boxes) box.valid = 0;
    line.contentChanged = 1;
    if (TextChain* chain = FindChainOfObject(layout, line.chainKey)) {
        chain->boundsStale = 1;
        const size_t i = FindObjectInChain(*chain, line.GetId());
        if (i > 0 && i < chain->lines.size() && chain->lines[i] == &line && chain->lines[i - 1])
            chain->lines[i - 1]->contentChanged = 1;
    }
    RecordObjectChange(layout, MakeChangeRecord(line));
}

void EmptySets(TE_RECORD& line) {
    line.styles = ReferenceSet{};
    line.textDescriptions = ReferenceSet{};
}

bool Close(double a, double b) {
    return std::fabs(a - b) < 0.0001;
}

} // namespace

void SetCharacterArrays(LayoutRecord& layout, TE_RECORD& line, uint32_t flags, const double* values,
                        uint32_t n) {
    if (!values || line.characters.size() < n) return;
    double TextCharacter::*field = nullptr;
    if (flags & kKerningArray) {
        field = &TextCharacter::kerning;
    } else if (flags & kPostKerningArray) {
        field = &TextCharacter::postKerning;
    } else if (flags & kBaselineArray) {
        field = &TextCharacter::baselineShift;
    } else {
        return;
    }
    for (uint32_t i = 0; i < n; ++i) line.characters[i].*field = values[i];
    LineChanged(layout, line);
}

std::vector<CharacterAttributes> CollectCharacterRuns(const TE_RECORD& line) {
    std::vector<CharacterAttributes> runs;
    for (const TextCharacter& c : line.characters) {
        if (!runs.empty()) {
            CharacterAttributes& run = runs.back();
            if (run.StyleRef == c.style && run.TextRef == c.textDescription &&
                Close(run.TXKerning, c.kerning) && Close(run.BaselineShifting, c.baselineShift) &&
                Close(run.TXPostKerning, c.postKerning)) {
                ++run.count;
                continue;
            }
        }
        runs.push_back(
            CharacterAttributes{1, c.style, c.textDescription, c.kerning, c.baselineShift, c.postKerning});
    }
    return runs;
}

void SetCharacterReferences(LayoutRecord& layout, TextCharacter& record, uint32_t style,
                            uint32_t textDescription) {
    // Retained first: a record given the reference it holds keeps its style alive.
    static_cast<void>(RetainStyle(&layout, style, kContentUse));
    static_cast<void>(RetainTextDescription(&layout, textDescription, 1));
    const uint32_t oldStyle = record.style, oldText = record.textDescription;
    record.style = style;
    record.textDescription = textDescription;
    static_cast<void>(ReleaseStyle(&layout, oldStyle, kContentUse));
    static_cast<void>(ReleaseTextDescription(&layout, oldText, 1));
}

void ApplyCharacterRun(LayoutRecord& layout, TE_RECORD& line, uint32_t k, const CharacterAttributes& run) {
    if (uint64_t(k) + run.count > line.characters.size()) return;
    for (uint32_t i = k; i < k + run.count; ++i) {
        TextCharacter& c = line.characters[i];
        SetCharacterReferences(layout, c, run.StyleRef, run.TextRef);
        c.kerning = run.TXKerning;
        c.baselineShift = run.BaselineShifting;
        c.postKerning = run.TXPostKerning;
    }
    EmptySets(line);
    line.remeasure |= 2;
    LineChanged(layout, line);
}

void ApplyCharacterStyles(LayoutRecord& layout, TE_RECORD& line, const CharacterStylePair* pairs,
                          uint32_t n) {
    const size_t count = pairs ? std::min<size_t>(n, line.characters.size()) : 0;
    for (size_t i = 0; i < count; ++i)
        SetCharacterReferences(layout, line.characters[i], pairs[i].style, pairs[i].textDescription);
    line.remeasure |= 2;
    EmptySets(line);
    static_cast<void>(RemeasureTextObject(layout, line));
    LineChanged(layout, line);
}

void ClearTextObject(LayoutRecord& layout, TE_RECORD& line, bool releaseId) {
    std::vector<TextCharacter> records;
    records.swap(line.characters);
    for (const TextCharacter& record : records) {
        ReleaseCharacterLogo(layout, record.logoReference);
        static_cast<void>(ReleaseStyle(&layout, record.style, kContentUse));
        static_cast<void>(ReleaseTextDescription(&layout, record.textDescription, 1));
    }
    EmptySets(line);
    static_cast<void>(AccessObjectTag(layout, kObjectTagKind, line.GetId(), 3));
    if (releaseId) static_cast<void>(ReleaseTextObjectId(layout, line));
}

std::vector<LogoItem> CollectLogoItems(const TE_RECORD& line) {
    std::vector<LogoItem> items;
    for (size_t i = 0; i < line.characters.size(); ++i)
        if (line.characters[i].logoReference != 0)
            items.push_back(LogoItem{uint32_t(i), uint32_t(line.characters[i].logoReference)});
    return items;
}

void RemoveCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t k) {
    if (k >= line.characters.size()) return;
    const TextCharacter record = line.characters[k];
    line.characters.erase(line.characters.begin() + ptrdiff_t(k));
    ReleaseCharacterLogo(layout, record.logoReference);
    static_cast<void>(ReleaseStyle(&layout, record.style, kContentUse));
    static_cast<void>(ReleaseTextDescription(&layout, record.textDescription, 1));
    line.remeasure |= 16;
    EmptySets(line);
    LineChanged(layout, line);
}

void SyncTerminatorAttributes(LayoutRecord& layout, TE_RECORD& line) {
    const size_t n = line.characters.size();
    if (n < 2) return;
    if (!LineHasHardEnd(line) && line.characters.back().code != 0) return;
    const TextCharacter& before = line.characters[n - 2];
    TextCharacter& terminator = line.characters.back();
    if (terminator.textDescription != before.textDescription) {
        const uint32_t old = terminator.textDescription;
        static_cast<void>(RetainTextDescription(&layout, before.textDescription, 1));
        terminator.textDescription = before.textDescription;
        static_cast<void>(ReleaseTextDescription(&layout, old, 1));
    }
    if (terminator.style != before.style) {
        const uint32_t old = terminator.style;
        static_cast<void>(RetainStyle(&layout, before.style, kContentUse));
        terminator.style = before.style;
        static_cast<void>(ReleaseStyle(&layout, old, kContentUse));
    }
}

void MarkHardEnd(LayoutRecord& layout, uint16_t id) {
    ObjectBatchScope batch(layout);
    if (TE_RECORD* line = LookupTextObject(layout, id)) {
        SetLineHardEnd(*line);
        line->contentChanged = 1;
    }
}

void SetObjectLeading(TE_RECORD& line, double leading) {
    line.objectLeading = leading;
}

int32_t CreateChain(LayoutRecord& layout, uint32_t layer, uint8_t wordWrap) {
    const uint32_t key = AllocateChainId(layout);
    if (key == 0) return 0;
    while (layout.pages.size() <= layer) layout.pages.push_back(std::make_unique<Page>());
    TextChain& chain = layout.pages[layer]->chains.emplace_back();
    chain.key = int32_t(key);
    chain.wordWrap = wordWrap;
    if (layout.state && layout.state->chainIndexValid)
        layout.state->chainIndex.emplace(chain.key, LayoutState::ChainPlace{&chain, layer});
    return chain.key;
}

void ApplyChainDefaults(TextChain& chain, const ChainDefaultRow& row) {
    chain.wordWrap = row.wordWrap;
    chain.lockedLinesX = row.lockedLinesX;
    chain.lockedLinesY = row.lockedLinesY;
    chain.leading = row.leading;
    chain.boxCanGrow = row.boxCanGrow;
    chain.tabModeStyle = row.tabModeStyle;
    chain.implicitTabSpacing = row.implicitTabSpacing;
    chain.implicitTabType = row.implicitTabType;
    chain.tabs = row.tabs;
}

} // namespace restrel
