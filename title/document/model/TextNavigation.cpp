// Text positions and caret navigation.
#include "title/document/model/TextNavigation.h"

#include <algorithm>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/CharacterClasses.h"

namespace restrel {

namespace {

// The incoming pair is left alone, which lets the callers compare the result with it after this
// call.
void WritePair(TextCaret& caret, const TextPosition& p) {
    caret.resultId = p.editingId;
    caret.resultOffset = p.editingOffset;
}

// A line's length for caret moves: its records less the terminator.
int32_t LineLength(const TE_RECORD& line) {
    // Unlike GetLineCharCount, this leaves out a hard end too: 5 records give 4 either way. The
    // result is also the terminator's index, the last caret place on the line; a line without
    // records gives 0.
    return std::max<int32_t>(int32_t(line.characters.size()) - 1, 0);
}

// Hands WordStarts the character that closes the line before, so that a line's beginning can be
// judged in its context. The first line of a chain gets a cleared record instead.
TextCharacter ContextBefore(const TextChain& chain, size_t k) {
    return k > 0 && chain.lines[k - 1] ? LastCharacterOfLine(&chain.lines[k - 1]->characters)
                                       : TextCharacter{};
}

// Asks for the editing form, as the caret moves below hand their results back in it.
TextPosition AtLine(LayoutRecord& layout, const TE_RECORD& line, int32_t offset) {
    return TextPosition::FromId(layout, line.GetId(), offset, true);
}

} // namespace

// Maps a direction of 0 to 3 to a way along the text. Direction 1 moves forward in horizontal text
// but to the previous line in vertical text, and direction 0 goes to the next line there. Larger
// values come back unchanged.
uint32_t TranslateDirection(uint32_t direction, bool vertical) {
    static constexpr uint32_t kHorizontal[4] = {kBackward, kForward, kPreviousLine, kNextLine};
    static constexpr uint32_t kVertical[4] = {kNextLine, kPreviousLine, kBackward, kForward};
    if (direction > 3) return direction;
    return vertical ? kVertical[direction] : kHorizontal[direction];
}

// Answers the chain offset of the first word start behind the position, or the end of the chain's
// last line when none follows. found tells whether that differs from the offset passed in; an
// unresolved position answers the offset itself.
int32_t NextWordStart(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset, bool& found) {
    found = false;
    const TextPosition p = TextPosition::FromChain(layout, chainKey, chainOffset);
    TextChain* chain = FindChainOfObject(layout, int32_t(chainKey));
    if (!chain || !p.objectId) return chainOffset;
    size_t k = FindObjectInChain(*chain, p.objectId);
    for (size_t i = k; i < chain->lines.size(); ++i) {
        const TE_RECORD& line = *chain->lines[i];
        for (uint32_t start : WordStarts(line.characters, ContextBefore(*chain, i)))
            if (i > k || int32_t(start) > p.objectOffset) {
                const int32_t at = AtLine(layout, line, int32_t(start)).chainOffset;
                found = at != chainOffset;
                return at;
            }
    }
    // No word starts after the position: the end of the last line.
    const TE_RECORD& last = *chain->lines.back();
    // The terminator's index is the offset behind the last character; the -1 of a line without
    // records is raised to 0.
    const int32_t at = AtLine(layout, last, std::max(GetLastCharIndex(last), 0)).chainOffset;
    found = at != chainOffset;
    return at;
}

// Mirrors NextWordStart, but has no fallback: with no earlier word start it answers the offset
// passed in and leaves found false, and does not go to the chain's beginning.
int32_t PreviousWordStart(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset, bool& found) {
    found = false;
    const TextPosition p = TextPosition::FromChain(layout, chainKey, chainOffset);
    TextChain* chain = FindChainOfObject(layout, int32_t(chainKey));
    if (!chain || !p.objectId) return chainOffset;
    const size_t k = FindObjectInChain(*chain, p.objectId);
    // Testing before the decrement lets the unsigned index run down to 0 without wrapping: for k =
    // 2 the lines visited are 2, 1 and 0.
    for (size_t i = k + 1; i-- > 0;) {
        const TE_RECORD& line = *chain->lines[i];
        const std::vector<uint32_t> starts = WordStarts(line.characters, ContextBefore(*chain, i));
        // The starts are read from the last to the first, so the first one accepted is the nearest
        // before the position.
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
            if (i < k || int32_t(*it) < p.objectOffset) {
                const int32_t at = AtLine(layout, line, int32_t(*it)).chainOffset;
                found = at != chainOffset;
                return found ? at : chainOffset;
            }
    }
    return chainOffset;
}

// Copies the text between two positions of one chain. Without a buffer it answers the length
// needed, so a caller can ask first and allocate then. No closing zero is written, and the
// capacity counts characters.
int32_t GetTextRange(LayoutRecord* layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                     int32_t endOffset, char16_t* buffer, uint32_t capacity) {
    if (!layout) return 0;
    const TextPosition s = TextPosition::FromId(*layout, startId, startOffset, false);
    const TextPosition e = TextPosition::FromId(*layout, endId, endOffset, false);
    if (s.chainKey != e.chainKey || s.chainKey == 0) return 0;
    // A reversed range counts as empty.
    const int32_t count = std::max(e.chainOffset - s.chainOffset, 0);
    if (!buffer) return count;
    // A buffer that is too small receives nothing, not a shortened text.
    if (capacity < uint32_t(count)) return 0;
    TextChain* chain = FindChainOfObject(*layout, int32_t(s.chainKey));
    if (!chain) return 0;
    int32_t written = 0;
    int32_t offset = s.objectOffset;
    for (size_t k = FindObjectInChain(*chain, s.objectId); k < chain->lines.size() && written < count; ++k) {
        const TE_RECORD& line = *chain->lines[k];
        for (int32_t i = std::max(offset, 0); i < LineLength(line) && written < count; ++i)
            buffer[written++] = char16_t(line.characters[size_t(i)].code);
        // A hard end becomes one line feed, matching the one chain position it takes; a soft end
        // writes nothing. With "ab" ending hard, "cd" ending soft and "ef", the range 1 to 6 has 5
        // characters: b, a line feed, c, d and e.
        if (LineHasHardEnd(line) && written < count) buffer[written++] = u'\n';
        offset = 0;
    }
    return written;
}

uint8_t NextTextPosition(LayoutRecord* layout, TextCaret* caret) {
    if (!layout || !caret) return 0;
    const TextPosition p = TextPosition::FromId(*layout, caret->objectId, caret->offset, false);
    const TextPosition q = TextPosition::FromChain(*layout, p.chainKey, p.chainOffset + 1);
    WritePair(*caret, q);
    // Answers 1 only when the new position names a line and differs in line or offset from the
    // caret passed in; the result pair has been written either way.
    return q.editingId != 0 && (q.editingId != caret->objectId || q.editingOffset != caret->offset) ? 1 : 0;
}

uint8_t PreviousTextPosition(LayoutRecord* layout, TextCaret* caret) {
    if (!layout || !caret) return 0;
    const TextPosition p = TextPosition::FromId(*layout, caret->objectId, caret->offset, false);
    // At the beginning of the chain the offset is held at 0 instead of going negative.
    const TextPosition q = TextPosition::FromChain(*layout, p.chainKey, std::max(p.chainOffset - 1, 0));
    WritePair(*caret, q);
    return q.editingId != 0 && q.editingOffset != caret->offset ? 1 : 0;
}

// Both outputs are optional, and neither is written when the position is on no chain.
uint8_t ResolveTextPosition(LayoutRecord* layout, uint32_t id, int32_t offset, uint32_t* chain,
                            int32_t* chainOffset) {
    if (!layout) return 0;
    const TextPosition p = TextPosition::FromId(*layout, id, offset, false);
    if (p.chainKey == 0) return 0;
    if (chain) *chain = p.chainKey;
    if (chainOffset) *chainOffset = p.chainOffset;
    return 1;
}

// The way back from ResolveTextPosition, giving the line and offset in editing form. The outputs
// may be null and stay untouched on failure.
uint8_t NormalizeTextPosition(LayoutRecord* layout, uint32_t chain, int32_t chainOffset, uint16_t* id,
                              int32_t* offset) {
    if (!layout) return 0;
    const TextPosition p = TextPosition::FromChain(*layout, chain, chainOffset);
    if (p.editingId == 0) return 0;
    if (id) *id = p.editingId;
    if (offset) *offset = p.editingOffset;
    return 1;
}

uint8_t TextPositionsEqual(LayoutRecord* layout, uint32_t chain, int32_t chainOffset, uint32_t id,
                           int32_t offset) {
    if (!layout) return 0;
    const TextPosition a = TextPosition::FromChain(*layout, chain, chainOffset);
    const TextPosition b = TextPosition::FromId(*layout, id, offset, false);
    // Compares the resolved line and offset, not the numbers passed in. The test for a line keeps
    // two unresolved positions from counting as equal.
    return a.objectId != 0 && a.objectId == b.objectId && a.objectOffset == b.objectOffset ? 1 : 0;
}

// Moves the caret and answers 1 whenever it names a line, even if it could not move; a caller that
// needs to know must compare the pairs.
uint8_t MoveTextPosition(LayoutRecord* layout, TextCaret* caret, uint32_t direction, uint32_t kind) {
    if (!layout || !caret) return 0;
    const TextPosition p = TextPosition::FromId(*layout, caret->objectId, caret->offset, false);
    TE_RECORD* line = LookupTextObject(*layout, p.objectId);
    if (!line) return 0;
    // A move that finds no target leaves q as it is, so the resolved caret itself is written back.
    TextPosition q = p;
    const uint32_t way = TranslateDirection(direction, line->verticalText != 0);
    const bool ahead = way == kForward || way == kNextLine;
    if (way == kForward || way == kBackward) {
        switch (kind) {
        // Steps by line and offset. Going back from offset 0 lands behind the last character of
        // the previous line, while kByChainCharacter counts chain positions, where a soft end has
        // none of its own.
        case kByLineCharacter:
            if (ahead) {
                const TextPosition next =
                    TextPosition::FromId(*layout, p.objectId, p.objectOffset + 1, false);
                if (next.objectId) q = next;
            } else if (p.objectOffset > 0) {
                q = AtLine(*layout, *line, p.objectOffset - 1);
            } else if (TE_RECORD* previous = PreviousLine(*layout, *line)) {
                q = AtLine(*layout, *previous, LineLength(*previous));
            }
            break;
        case kByChainCharacter:
            q = TextPosition::FromChain(*layout, p.chainKey, p.chainOffset + (ahead ? 1 : -1));
            break;
        case kByWord: {
            bool found = false;
            const int32_t at = ahead ? NextWordStart(*layout, p.chainKey, p.chainOffset, found)
                                     : PreviousWordStart(*layout, p.chainKey, p.chainOffset, found);
            if (found) q = TextPosition::FromChain(*layout, p.chainKey, at);
            break;
        }
        case kToLineEnd:
            // The line's end is the place before its terminator, so the caret stays on the line
            // even when it ends hard.
            q = AtLine(*layout, *line, ahead ? LineLength(*line) : 0);
            break;
        case kToChainEnd:
            q = TextPosition::FromChain(*layout, p.chainKey,
                                        ahead ? ChainCharacterCount(*layout, p.chainKey) : 0);
            break;
        default:
            break;
        }
    } else if (way == kNextLine || way == kPreviousLine) {
        if (kind == kByLineCharacter || kind == kByChainCharacter) {
            TE_RECORD* target = ahead ? NextLine(*layout, *line) : PreviousLine(*layout, *line);
            if (target) {
                const int32_t old = p.objectOffset;
                // Offset 0 stays 0, and a caret at the line's end goes to the end of the target.
                // Any other offset is kept but cut to the target: 5 in a line of 9 becomes 3 in a
                // line of 3, while 4 at the end of a line of 4 becomes 10 in a line of 10.
                int32_t offset = old == 0 ? 0 : old < LineLength(*line) ? old : LineLength(*target);
                q = AtLine(*layout, *target, std::min(offset, LineLength(*target)));
            } else {
                // With no line in that direction the caret goes to the end or the beginning of its
                // own line.
                q = AtLine(*layout, *line, ahead ? LineLength(*line) : 0);
            }
        } else if (kind == kToChainEnd) {
            q = TextPosition::FromChain(*layout, p.chainKey,
                                        ahead ? ChainCharacterCount(*layout, p.chainKey) : 0);
        }
    }
    WritePair(*caret, q);
    return 1;
}

} // namespace restrel
