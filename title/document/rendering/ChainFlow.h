// The chain flow: after an edit, characters move between the lines of a chain until every line fits
// the chain's box, breaking at break opportunities (inside a word only when the word alone is too
// long), adding lines at the end as needed, and recording which lines appeared, went or changed.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/document/rendering/LineEdits.h"

namespace restrel {

// The area a line of the chain must fit; open sides are infinite.
Bounds LineBox(LayoutRecord& layout, const TextChain& chain, TE_RECORD& line);
// Neither alphabetic, nor a digit, nor punctuation, no logo and no tab.
bool IsBlankCharacter(const TextCharacter& c);
bool LineOverflows(LayoutRecord& layout, TextChain& chain, TE_RECORD& line);
// The index before the first non-blank character outside the box (0 for the first one, or when all fit).
uint32_t FitCount(LayoutRecord& layout, TextChain& chain, TE_RECORD& line);

// One line's state as a flow snapshot keeps it.
struct LineSnapshot {
    uint16_t id = 0, baseId = 0;
    int32_t first = 0, end = 0;
    Bounds box173, box162;
    bool operator==(const LineSnapshot& other) const;
};
std::vector<LineSnapshot> SnapshotLines(LayoutRecord& layout, TextChain& chain, size_t from);

// Pulls the words of the lines after line k back into it (never past a hard end): the rest of a word
// that continues there, and each word after that fits (tested on the line with the word). True when
// characters moved. The words are judged in batches against one layout of the line, each batch as long
// as the line; a line with tabs or records of code 0, or on a path, takes them one at a time as below.
bool PullBackWords(LayoutRecord& layout, TextChain& chain, size_t k);
// The same one word at a time, the line laid out again with each before the next is tried.
bool PullBackWordByWord(LayoutRecord& layout, TextChain& chain, size_t k);

// Flows the chain from the start line (index) on; with a stop line, stops there once nothing is held.
void FlowChain(LayoutRecord& layout, TextChain& chain, size_t start, const TE_RECORD* stop,
               const std::vector<LineSnapshot>& before);
// The flow between snapshots, with the changes noted meanwhile dropped and one change record per line
// that appeared (kind 1), went (kind 2) or changed (kind 0). Nothing while flows are suspended.
void FlowWithChangeRecords(LayoutRecord& layout, TextChain& chain, uint16_t startId, uint16_t stopId);
// Flows the whole chain, then deletes empty lines at its end (unless the line before ends hard).
bool ReflowChain(LayoutRecord& layout, TextChain& chain);
// Flows the chain from the line of that id to its end, then deletes the empty lines at its end as a
// whole re-flow does; nothing while the layout loads or its flows are suspended, or when the line is
// not one of the chain's. True when a line was deleted.
bool ReflowChainFrom(LayoutRecord& layout, TextChain& chain, uint16_t startId);

} // namespace restrel

namespace restrel {

// Newline modes of an insertion (low four bits): 0 and 1 split the line, 3 stores a space, any other
// value drops the newline.
enum NewlineMode : uint32_t {
    kNewlineSplits = 0,
    kNewlineSplitsToo = 1,
    kNewlineDropped = 2,
    kNewlineAsSpace = 3
};
// Inserts count codes of text at the position with the attributes of the text before it, then flows
// the chain from the line before the position to at most three lines after it. Answers the position
// after the inserted text; the position itself when its line has no chain or no attributes are found.
ObjectOffset InsertText(LayoutRecord& layout, ObjectOffset position, const char16_t* text, uint32_t count,
                        uint32_t mode);

} // namespace restrel
