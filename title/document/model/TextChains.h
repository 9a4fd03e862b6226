// Character records, tab stops, text chains and the chain default rows of a layout, with the small
// operations on lines and chains that every text call relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace restrel {

class TE_RECORD;
struct LayoutRecord;

// One character of a line, or the line's terminator. In the terminator the advance is the line-end
// mark: -1.0 a hard line break, anything else a soft end.
struct TextCharacter {
    uint16_t code = 0; // 9 is a tab; 0 in a terminator that closes a line without a character
    int32_t logoReference = 0;
    uint32_t style = 0;           // held with one retain
    uint32_t textDescription = 0; // held with one retain
    double advance = 0.0;
    double kerning = 0.0;
    double baselineShift = 0.0;
    double advanceAdjustment = 0.0;
    double postKerning = 0.0;
    double verticalShift = 0.0;
    double glyphWidth = 0.0;
    double glyphHeight = 0.0;
    double leftOffset = 0.0;
    double ascent = 0.0;
    uint16_t reserved[2] = {0, 0};

    TextCharacter() = default; // the cleared record
    TextCharacter(uint16_t c, uint32_t s, uint32_t t) : code(c), style(s), textDescription(t) {}
    bool operator==(const TextCharacter&) const = default;
};

inline constexpr double kHardLineEnd = -1.0;

struct TabStop {
    int32_t tabJust = 0; // 0 left, 1 centre, 2 right, 3 decimal
    double tabPos = 0.0;
    bool operator==(const TabStop&) const = default;
};

// The defaults a new chain of one kind takes; row 2t serves enclosing type t.
struct ChainDefaultRow {
    double leading = 0.0;
    uint8_t wordWrap = 1;
    uint8_t lockedLinesX = 0;
    uint8_t lockedLinesY = 0;
    uint8_t boxCanGrow = 0;
    int32_t Alignment = 0;
    int32_t tabModeStyle = 1;
    double implicitTabSpacing = 100.0;
    int32_t implicitTabType = 0;
    std::vector<TabStop> tabs;
    bool operator==(const ChainDefaultRow&) const = default;
};

inline constexpr int kChainDefaultRows = 8;

// The caller's record of a chain's properties (version 8); the fields from version 8 are read and
// written only for a version above 7.
struct ChainProperty {
    uint32_t version;
    int32_t wordWrap;
    double Position[2];
    double Size[2];
    double leading;
    int32_t lockedLinesX;
    int32_t lockedLinesY;
    int32_t boxCanGrow; // from version 8
    int32_t tabModeStyle;
    double implicitTabSpacing;
    int32_t implicitTabType;
    uint8_t boxGiven; // from version 8: the setter applies Position and Size only when set
};
static_assert(sizeof(ChainProperty) == 80);
inline constexpr uint32_t kChainPropertyVersion = 8;

// The caller's record of a chain default row.
struct TextChainDefaults {
    uint32_t version;
    double leading;
    int32_t wordWrap;
    int32_t lockedLinesX;
    int32_t lockedLinesY;
    int32_t boxCanGrow;
    int32_t Alignment;
    int32_t tabModeStyle;
    double implicitTabSpacing;
    int32_t implicitTabType;
};
static_assert(sizeof(TextChainDefaults) == 56);

// The caller's 16-byte tab stop record, packed: version (1) at 0, position at 4, justification at 12.
namespace tabrecord {
inline constexpr size_t kVersion = 0, kPosition = 4, kJustification = 12, kSize = 16;
inline constexpr uint32_t kCurrentVersion = 1;
} // namespace tabrecord
// The tab stop a caller's record holds; false (and nothing read) for a record whose version is 0.
bool ReadTabRecord(const uint8_t* record, TabStop& stop);
// Writes the stop as a version-1 record.
void WriteTabRecord(uint8_t* record, const TabStop& stop);

// Where each line of a chain stands in its list, by line id: hints, each checked against the line at
// its index before it is believed, so that lines inserted, appended, taken away or reordered behind the
// index's back give a slower answer, never a wrong one. Made whole from the list when a hint fails; a
// whole index also tells an id the chain does not hold while the list keeps its length, so code that
// puts a line in another's place in the list (rather than inserting or removing it) clears the index.
struct ChainPositionCache {
    std::unordered_map<uint32_t, uint32_t> at;
    size_t wholeFor = kNotWhole; // the line count when the index was last made whole
    static constexpr size_t kNotWhole = ~size_t(0);

    void clear() {
        at.clear();
        wholeFor = kNotWhole;
    }
    size_t size() const { return at.size(); }
};

// A run of lines that share one flow of characters, one box and one set of tab stops. The lines are
// owned by the layout's object map; the chain only points at them.
struct TextChain {
    std::vector<TE_RECORD*> lines;
    std::vector<TabStop> tabs;
    int32_t key = 0;
    uint8_t wordWrap = 0;
    double positionX = 0.0, positionY = 0.0;
    double sizeX = 0.0, sizeY = 0.0;
    double anchorX = 0.0, anchorY = 0.0;
    double leading = 0.0;
    uint8_t lockedLinesX = 0;
    uint8_t lockedLinesY = 0;
    uint8_t boxCanGrow = 0;
    int32_t tabModeStyle = 1;
    double implicitTabSpacing = 100.0;
    int32_t implicitTabType = 0;
    uint8_t boundsStale = 0;
    uint8_t relayout = 0; // the chain's lines are to be laid out again
    double bounds[3][4] = {};
    ChainPositionCache positionCache;

    // The line ids in chain order (a chain copied into another layout is bound by them).
    std::vector<uint16_t> LineIds() const;
};

// The chain default rows as a layout is constructed (rows counted from 0): all word-wrapped, rows 2 and
// 3 locked in both directions, rows 4 and 5 locked too.
std::vector<ChainDefaultRow> ConstructedChainDefaults();
// The rows the set-up of a new layout writes: word wrap only in rows 0 to 3, locks in rows 2 to 5.
void ResetChainDefaults(std::vector<ChainDefaultRow>& rows);

// Lines.
// The chain positions a line takes: its record count less one, the terminator counting only as a hard
// line end.
int32_t GetLineCharCount(const TE_RECORD& line);
// The index of the terminator; -1 for a line without records.
int32_t GetLastCharIndex(const TE_RECORD& line);
bool LineHasHardEnd(const TE_RECORD& line);
void SetLineHardEnd(TE_RECORD& line);
void ClearLineHardEnd(TE_RECORD& line);
// The sum of the record counts of the chain's lines, less one when it is positive.
int32_t GetChainTextEnd(const TextChain& chain);

// Which per-character attribute SetCharacterArrays writes; tested in the order kerning, post-kerning,
// baseline shift.
enum CharacterArray : uint32_t { kKerningArray = 1, kBaselineArray = 2, kPostKerningArray = 4 };
// Writes one attribute of the first n characters from values; nothing when the line has fewer than n
// records. Then the line is invalidated, it and the line before it marked changed.
void SetCharacterArrays(LayoutRecord& layout, TE_RECORD& line, uint32_t flags, const double* values,
                        uint32_t n);

// A run of equal characters as the layout file writes it.
struct CharacterAttributes {
    uint32_t count = 0;
    uint32_t StyleRef = 0;
    uint32_t TextRef = 0;
    double TXKerning = 0.0;
    double BaselineShifting = 0.0;
    double TXPostKerning = 0.0;
};
// The runs of the line's records in order, terminator included: a record joins the last run when its
// references are the same and each attribute lies strictly less than 0.0001 from the run's.
std::vector<CharacterAttributes> CollectCharacterRuns(const TE_RECORD& line);
// Sets the references and attributes of n characters from index k; nothing when k + n passes the end.
void ApplyCharacterRun(LayoutRecord& layout, TE_RECORD& line, uint32_t k, const CharacterAttributes& run);
// Points the record's style and text description at new ones: the new references are retained before
// the old ones are released.
void SetCharacterReferences(LayoutRecord& layout, TextCharacter& record, uint32_t style,
                            uint32_t textDescription);

// The (index, logo reference) pairs of the records that show a logo, in index order.
struct LogoItem {
    uint32_t index = 0;
    uint32_t logoReference = 0;
    bool operator==(const LogoItem&) const = default;
};
std::vector<LogoItem> CollectLogoItems(const TE_RECORD& line);
// Removes record k with its logo, style and text-description holds; nothing when k is past the end.
void RemoveCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t k);
// After a deletion on a line of two or more records that ends hard or with an empty record: the
// terminator takes the text description and the style of the record before it.
void SyncTerminatorAttributes(LayoutRecord& layout, TE_RECORD& line);
// The style and text description the layout file gives one character.
struct CharacterStylePair {
    uint32_t style = 0;
    uint32_t textDescription = 0;
};
// Gives character i the references of pairs[i] (pairs past the line's records are left unused), then
// measures the line again and marks it and the line before it changed.
void ApplyCharacterStyles(LayoutRecord& layout, TE_RECORD& line, const CharacterStylePair* pairs, uint32_t n);
// Takes every record of a line away with the references it holds and drops the line's layout tag;
// with releaseId, the line's id is given back to the layout as well.
void ClearTextObject(LayoutRecord& layout, TE_RECORD& line, bool releaseId);
// Gives the line of that id a hard end, inside an object batch.
void MarkHardEnd(LayoutRecord& layout, uint16_t id);
void SetObjectLeading(TE_RECORD& line, double leading);
// A new chain on layer `layer` (layers are added up to it) under the next chain key; answers the key,
// 0 when no key is free.
int32_t CreateChain(LayoutRecord& layout, uint32_t layer, uint8_t wordWrap);

// The layer's chain with this key, searching the layers in order; null when there is none.
TextChain* FindChainOfObject(LayoutRecord& layout, int32_t key);
// The same with the index of the layer that holds the chain (when given); null when no layer holds it.
TextChain* FindChainOfKey(LayoutRecord& layout, int32_t key, uint32_t* layer);
// Drops the layout's index of its chains: called by whatever removes chains or layers (or replaces the
// pages); the next search makes it again.
void DropChainIndex(LayoutRecord& layout);
// Copies the row's defaults into the chain (the alignment goes to the lines, not here).
void ApplyChainDefaults(TextChain& chain, const ChainDefaultRow& row);

} // namespace restrel
