// Character styles and text descriptions of ranges.
#include "title/document/model/CharacterStyles.h"

#include <algorithm>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// The record at an editing position; null past the chain.
TE_RECORD* RecordAt(LayoutRecord& layout, uint32_t id, int32_t offset, uint32_t& index) {
    // The lookup starts from the caller's position, and afterwards offset is read as an index into
    // the line it returned. offset is a local copy, so the caller gets the resolved place only
    // through index.
    TE_RECORD* line = LookupTextObjectAt(layout, id, offset);
    // An offset equal to the record count is refused because index has to name an existing record:
    // a line with 5 records accepts up to 4. index is left unwritten on failure.
    if (!line || offset >= int32_t(line->characters.size())) return nullptr;
    index = uint32_t(offset);
    return line;
}

// The record before (id, n): the first character for n of 0 or less, else the record at n - 1.
const TextCharacter* CharacterBefore(LayoutRecord* layout, uint32_t id, int32_t n) {
    if (!layout) return nullptr;
    TE_RECORD* named = LookupTextObject(*layout, id);
    if (!named) return nullptr;
    // Stays 0 on the first branch below, which is how that branch selects the first record of its
    // line.
    uint32_t index = 0;
    TE_RECORD* line = nullptr;
    if (n <= 0) {
        // With n of 0 or less there is no record before the position, so the first line of the
        // whole chain is used, not the named line. The named line stands in when it has no chain
        // or the chain has no lines.
        TextChain* chain = FindChainOfTextObject(*layout, id, nullptr);
        line = chain && !chain->lines.empty() ? chain->lines.front() : named;
    } else {
        // For n = 3 this looks up record 2; if that position lies on another line, line and index
        // follow it there.
        line = RecordAt(*layout, id, n - 1, index);
    }
    // One test covers both a failed lookup and a line without records.
    return line && index < line->characters.size() ? &line->characters[index] : nullptr;
}

// After its records changed: the line's end takes the references of the record before it.
void SyncEnd(LayoutRecord& layout, TE_RECORD& line) {
    const size_t n = line.characters.size();
    // A single record has no neighbour to copy from. A last record that is neither a hard end nor
    // code 0 is an ordinary character and keeps its own references.
    if (n < 2 || !(LineHasHardEnd(line) || line.characters.back().code == 0)) return;
    // In a line of 5 records, record 4 takes the references of record 3. Going through the setters
    // keeps the use counts in step, and they do nothing when the references already agree.
    static_cast<void>(
        SetCharacterTextDescription(layout, line, uint32_t(n - 1), line.characters[n - 2].textDescription));
    static_cast<void>(SetCharacterStyle(layout, line, uint32_t(n - 1), line.characters[n - 2].style));
}

void Remeasure(LayoutRecord& layout, TE_RECORD& line) {
    // The bit is set before the call, the same one SetCharacterTextDescription leaves on a line
    // whose measurement is due.
    line.remeasure |= 2;
    static_cast<void>(RemeasureTextObject(layout, line));
}

// Walks the characters of a chain from a chain position in chain order (a terminator only at a hard
// end), at most count of them: visit(line, index) for each; answers how many were visited.
template <typename Visit>
int32_t WalkChainCharacters(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                            Visit visit) {
    if (count <= 0) return 0;
    // The chain position is turned into a line and an offset within it. That offset applies to the
    // first line only; it is reset to 0 for the lines that follow.
    const TextPosition p = TextPosition::FromChain(layout, chainKey, chainOffset);
    TextChain* chain = FindChainOfObject(layout, int32_t(chainKey));
    if (!chain || !p.objectId) return 0;
    int32_t done = 0;
    int32_t offset = p.objectOffset;
    for (size_t k = FindObjectInChain(*chain, p.objectId); k < chain->lines.size() && done < count; ++k) {
        TE_RECORD& line = *chain->lines[k];
        // The bound is the smaller of the line's character count and its stored records, so the
        // index handed to visit is always below the record count. It is computed before the
        // visits, so visit must not add or remove records or lines.
        const int32_t end = std::min<int32_t>(GetLineCharCount(line), int32_t(line.characters.size()));
        // done runs on across lines. With count 5 from offset 3 in a line whose end is 6, records
        // 3, 4 and 5 are visited, then 0 and 1 of the next line.
        for (int32_t i = std::max(offset, 0); i < end && done < count; ++i, ++done) visit(line, uint32_t(i));
        offset = 0;
    }
    return done;
}

// Gives every character of the chain that holds old the new reference; one change record per line that
// changed.
template <typename Field, typename Set>
void ReplaceInChain(LayoutRecord& layout, TextChain& chain, uint32_t old, uint32_t replacement, Field field,
                    Set set, bool measure) {
    // A replacement of 0 means this reference is to be left alone, which lets
    // ReplaceChainAttributes change just one of its two.
    if (replacement == 0) return;
    for (TE_RECORD* line : chain.lines) {
        if (!line) continue;
        // Made before the first setter call, so it is built from the line as it stood before the
        // edit.
        const ChangeRecord change = MakeChangeRecord(*line);
        bool changed = false;
        // The |= keeps calling the setter after a first success, so each matching record is
        // replaced. An unknown replacement makes the setter answer false, and the line then counts
        // as unchanged.
        for (size_t i = 0; i < line->characters.size(); ++i)
            if (line->characters[i].*field == old) changed |= set(layout, *line, uint32_t(i), replacement);
        if (changed) {
            if (measure) Remeasure(layout, *line);
            RecordObjectChange(layout, change);
        }
        SyncEnd(layout, *line);
    }
}

} // namespace

// Steps record by record so that the chain lookup decides where one line stops and the next
// begins. Starting at record 3 of a 6-record line with count 5, if the step after record 5 lands
// on record 0 of the next line, the runs are (3, length 3) and (0, length 2).
std::vector<RangeRun> SplitRange(LayoutRecord& layout, uint32_t id, int32_t offset, int32_t count) {
    std::vector<RangeRun> runs;
    TextPosition p = TextPosition::FromId(layout, id, offset, false);
    if (!p.objectId) return runs;
    RangeRun run{p.objectId, p.objectOffset, 0};
    // The exclusive end of the open run. With a count of 0 it equals the start, so the run has
    // length 0 and is dropped.
    int32_t last = p.objectOffset;
    for (int32_t n = 0; n < count; ++n) {
        const TextPosition next = TextPosition::FromId(layout, p.objectId, p.objectOffset + 1, false);
        if (!next.objectId) {
            // The walk left the chain: the run ends with the line's last record.
            last = p.objectOffset + 1;
            break;
        }
        if (next.objectId != run.line) {
            // p still stands on the old line's last record here, hence the + 1.
            run.length = p.objectOffset - run.start + 1;
            runs.push_back(run);
            run = RangeRun{next.objectId, next.objectOffset, 0};
        }
        p = next;
        last = p.objectOffset;
    }
    run.length = last - run.start;
    // A range that ends exactly at a line's end has already opened a run on the next line; its
    // length is 0 and it must not be reported.
    if (run.length > 0) runs.push_back(run);
    return runs;
}

bool SetCharacterStyle(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint32_t style) {
    // Refusing 0 and unknown ids ensures that a record is never given a reference that cannot be
    // resolved. It also lets a caller pass 0 to leave a character as it is.
    if (index >= line.characters.size() || style == 0 || !layout.tables.styles.Find(style)) return false;
    TextCharacter& c = line.characters[index];
    if (c.style == style) return false;
    // The new use is counted before the field changes and the old one is released after it, so the
    // id held by the record is covered by a use throughout.
    static_cast<void>(RetainStyle(&layout, style, kContentUse));
    const uint32_t old = c.style;
    c.style = style;
    static_cast<void>(ReleaseStyle(&layout, old, kContentUse));
    ClearStyleCache(line);
    InvalidateTextAppearance(layout, line);
    return true;
}

bool SetCharacterTextDescription(LayoutRecord& layout, TE_RECORD& line, uint32_t index,
                                 uint32_t textDescription) {
    if (index >= line.characters.size() || textDescription == 0 ||
        !layout.tables.textDescriptions.Find(textDescription))
        return false;
    TextCharacter& c = line.characters[index];
    if (c.textDescription == textDescription) return false;
    static_cast<void>(RetainTextDescription(&layout, textDescription, 1));
    const uint32_t old = c.textDescription;
    c.textDescription = textDescription;
    static_cast<void>(ReleaseTextDescription(&layout, old, 1));
    // Measuring is only marked as due here. The range functions do it once per line after the last
    // character, instead of once per character.
    line.remeasure |= 2;
    InvalidateTextObject(layout, line);
    MarkLineLayoutStale(line);
    ClearTextDescriptionCache(line);
    return true;
}

uint8_t GetCharStyle(LayoutRecord* layout, uint32_t id, uint32_t* style, int32_t index) {
    // index is a position between characters: 4 reads record 3, and 0 reads the first record of
    // the chain. On failure the output is not written.
    const TextCharacter* c = style ? CharacterBefore(layout, id, index) : nullptr;
    if (!c) return 0;
    *style = c->style;
    return 1;
}

uint8_t GetCharTextDescription(LayoutRecord* layout, uint32_t id, uint32_t* textDescription, int32_t index) {
    const TextCharacter* c = textDescription ? CharacterBefore(layout, id, index) : nullptr;
    if (!c) return 0;
    *textDescription = c->textDescription;
    return 1;
}

int32_t GetChainCharStyles(LayoutRecord* layout, uint32_t id, int32_t offset, int32_t count, uint32_t* styles,
                           uint32_t* textDescriptions) {
    if (!layout) return 0;
    int32_t done = 0;
    for (; done < count; ++done) {
        const TextPosition p = TextPosition::FromId(*layout, id, offset + done, false);
        const TE_RECORD* line = LookupTextObject(*layout, p.objectId);
        if (!line || line->characters.empty()) break;
        // Reads the record before each position but never crosses back to the previous line:
        // positions 0, 1 and 2 of a line give records 0, 0 and 1.
        const TextCharacter& c = line->characters[size_t(std::max(p.objectOffset - 1, 0))];
        if (styles) styles[done] = c.style;
        if (textDescriptions) textDescriptions[done] = c.textDescription;
    }
    return done;
}

int32_t GetCharStyles(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                      uint32_t* styles, uint32_t* textDescriptions, int32_t* lineEnds) {
    if (!layout) return 0;
    int32_t i = 0;
    // Unlike GetChainCharStyles, this reads the record at each position itself. i advances once
    // per visit, so the arrays fill from 0 without gaps, whatever line a character is on, and each
    // array may be null.
    return WalkChainCharacters(*layout, chainKey, chainOffset, count, [&](TE_RECORD& line, uint32_t k) {
        const TextCharacter& c = line.characters[k];
        if (styles) styles[i] = c.style;
        if (textDescriptions) textDescriptions[i] = c.textDescription;
        if (lineEnds) lineEnds[i] = int32_t(k) == GetLastCharIndex(line) ? 1 : 0;
        ++i;
    });
}

namespace {

// Gives every character of the range the reference, one line's run at a time; each touched line has
// its cache emptied (and, for a text description, is measured again) and is recorded as changed.
uint8_t SetRangeReference(LayoutRecord* layout, uint32_t id, uint32_t reference, int32_t offset,
                          int32_t count, bool textDescription) {
    if (!layout) return 1;
    ChangeScopes scopes(*layout);
    // The runs are all cut before the first edit, so changes to a line cannot shift the rest of
    // the range.
    for (const RangeRun& run : SplitRange(*layout, id, offset, count)) {
        TE_RECORD* line = LookupTextObject(*layout, run.line);
        if (!line) continue;
        const ChangeRecord change = MakeChangeRecord(*line);
        for (int32_t i = 0; i < run.length; ++i) {
            const uint32_t k = uint32_t(run.start + i);
            static_cast<void>(textDescription ? SetCharacterTextDescription(*layout, *line, k, reference)
                                              : SetCharacterStyle(*layout, *line, k, reference));
        }
        // Comes before the measuring because it may give the line's end another text description.
        SyncEnd(*layout, *line);
        if (textDescription) {
            ClearTextDescriptionCache(*line);
            Remeasure(*layout, *line);
        } else {
            ClearStyleCache(*line);
        }
        RecordObjectChange(*layout, change);
    }
    return 1;
}

} // namespace

uint8_t SetRangeStyle(LayoutRecord* layout, uint32_t id, uint32_t style, int32_t offset, int32_t count) {
    return SetRangeReference(layout, id, style, offset, count, false);
}

uint8_t SetRangeTextDescription(LayoutRecord* layout, uint32_t id, uint32_t textDescription, int32_t offset,
                                int32_t count) {
    return SetRangeReference(layout, id, textDescription, offset, count, true);
}

int32_t SetCharStyles(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                      const uint32_t* styles, const uint32_t* textDescriptions) {
    if (!layout) return 0;
    ChangeScopes scopes(*layout);
    // Comparing with the last entry is enough to keep one entry per line, since the walk finishes
    // a line before it enters the next.
    std::vector<std::pair<TE_RECORD*, ChangeRecord>> touched;
    int32_t i = 0;
    const int32_t done =
        WalkChainCharacters(*layout, chainKey, chainOffset, count, [&](TE_RECORD& line, uint32_t k) {
            if (touched.empty() || touched.back().first != &line)
                touched.emplace_back(&line, MakeChangeRecord(line));
            if (styles) static_cast<void>(SetCharacterStyle(*layout, line, k, styles[i]));
            if (textDescriptions)
                static_cast<void>(SetCharacterTextDescription(*layout, line, k, textDescriptions[i]));
            ++i;
        });
    // The per-line work waits until the walk is over, so each line is measured and recorded once
    // however many of its characters changed.
    for (auto& [line, change] : touched) {
        SyncEnd(*layout, *line);
        if (styles) ClearStyleCache(*line);
        if (textDescriptions) ClearTextDescriptionCache(*line);
        Remeasure(*layout, *line);
        if (textDescriptions) line->contentChanged = 1;
        RecordObjectChange(*layout, change);
    }
    // Reflow comes last, after the final use of the line pointers in touched. A change of styles
    // alone does not reflow the chain.
    if (textDescriptions && !touched.empty())
        if (TextChain* chain = FindChainOfObject(*layout, int32_t(chainKey)))
            static_cast<void>(ReflowChain(*layout, *chain));
    return done;
}

uint8_t ReplaceChainStyle(LayoutRecord* layout, uint32_t id, uint32_t style, int32_t offset) {
    if (!layout) return 0;
    uint32_t index = 0;
    TE_RECORD* line = RecordAt(*layout, id, offset, index);
    TextChain* chain = line ? FindChainOfTextObject(*layout, line->GetId(), nullptr) : nullptr;
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    // Read before the replacement, which overwrites this very record.
    const uint32_t old = line->characters[index].style;
    ReplaceInChain(*layout, *chain, old, style, &TextCharacter::style, SetCharacterStyle, false);
    return 1;
}

uint8_t ReplaceChainAttributes(LayoutRecord* layout, uint32_t chainKey, uint32_t style,
                               uint32_t textDescription, int32_t chainOffset) {
    if (!layout) return 0;
    const TextPosition p = TextPosition::FromChain(*layout, chainKey, chainOffset);
    TE_RECORD* line = LookupTextObject(*layout, p.objectId);
    TextChain* chain = FindChainOfObject(*layout, int32_t(chainKey));
    if (!line || !chain || p.objectOffset >= int32_t(line->characters.size())) return 0;
    ChangeScopes scopes(*layout);
    // The whole record is copied so that both old references are known before either pass edits
    // the chain. Only the text description pass measures the lines again.
    const TextCharacter old = line->characters[size_t(p.objectOffset)];
    ReplaceInChain(*layout, *chain, old.style, style, &TextCharacter::style, SetCharacterStyle, false);
    ReplaceInChain(*layout, *chain, old.textDescription, textDescription, &TextCharacter::textDescription,
                   SetCharacterTextDescription, true);
    return 1;
}

} // namespace restrel
