// Text editing through the flat interface.
#include "title/document/model/TextEditing.h"

#include <algorithm>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/LineEdits.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// The caller's caret along its chain; all zeros when it names no line of a chain.
TextPosition Resolve(LayoutRecord& layout, const TextCaret& caret) {
    // The last argument asks for the position as it stands, where WriteLineResult passes true for
    // the editing form; the edits below work from objectId, objectOffset and the chain fields of
    // this answer.
    return TextPosition::FromId(layout, caret.objectId, caret.offset, false);
}

// Fills the two result fields alone, so the pair the caller passed in stays as it was.
void WriteResult(TextCaret& caret, const TextPosition& p) {
    caret.resultId = p.editingId;
    caret.resultOffset = p.editingOffset;
}

// Writes the editing form of a line and an offset in it.
void WriteLineResult(LayoutRecord& layout, TextCaret& caret, uint16_t line, int32_t offset) {
    WriteResult(caret, TextPosition::FromId(layout, line, offset, true));
}

// The layout-wide geometry (its content extent) must be made again.
void MarkLayoutChanged(LayoutRecord& layout) {
    layout.tables.contentExtentValid = 0;
}

// The first line of a chain has no line before it; then the line alone is marked.
void MarkWithPrevious(LayoutRecord& layout, TE_RECORD& line) {
    line.contentChanged = 1;
    if (TE_RECORD* previous = PreviousLine(layout, line)) previous->contentChanged = 1;
}

// Raises the two low remeasure bits on top of those already set, then measures at once instead of
// waiting for a later pass. The answer of the measurement is dropped.
void Measure(LayoutRecord& layout, TE_RECORD& line) {
    line.remeasure |= 3;
    static_cast<void>(RemeasureTextObject(layout, line));
}

// Deletes the character before index of the line as the caret's deletion does.
void DeleteBefore(LayoutRecord& layout, TE_RECORD& line, uint32_t index) {
    // The change record is made while the line is still untouched and handed over after the last
    // step. Made any later, it would start from a line already edited.
    const ChangeRecord change = MakeChangeRecord(line);
    // The index is a caret offset, so the character before it is record index - 1: offset 3
    // removes record 2. Both calls pass an index above 0, which keeps the unsigned subtraction
    // from wrapping.
    RemoveCharacter(layout, line, index - 1);
    Measure(layout, line);
    InvalidateTextObject(layout, line);
    line.replace = 1;
    // Has to follow the removal, because the terminator copies from whichever record now stands
    // before it.
    SyncTerminatorAttributes(layout, line);
    MarkLayoutChanged(layout);
    PlaceLine(layout, line, true);
    RecordObjectChange(layout, change);
}

// Compares the places of both lines in the chain that holds a. The order is strict, so a line is
// not before itself, and the answer is false when a belongs to no chain.
bool Before(LayoutRecord& layout, const TE_RECORD& a, const TE_RECORD& b) {
    TextChain* chain = FindChainOfTextObject(layout, a.GetId(), nullptr);
    return chain && FindObjectInChain(*chain, a.GetId()) < FindObjectInChain(*chain, b.GetId());
}

} // namespace

// Answers 1 only when the caret's chain offset differs from where it started. Once the caret
// resolves, the result pair is written in either case.
uint8_t InsertTextAtCaret(LayoutRecord* layout, TextCaret* caret, const char16_t* text, uint32_t length,
                          uint32_t mode) {
    if (!layout || !caret) return 0;
    const TextPosition at = Resolve(*layout, *caret);
    if (at.chainKey == 0) return 0;
    const ObjectOffset before{at.objectId, at.objectOffset};
    // A null text goes on with length 0, whatever length the caller gave.
    ObjectOffset after = InsertText(*layout, before, text, text ? length : 0, mode);
    // The insertion's own flow ends a few lines past the caret once nothing is held; the chain is laid
    // out again from the caret's line to its end, so that a paste of any length breaks at words as a
    // reload of the saved layout does (a loading layout is flowed when its read ends). The caret after
    // the text keeps its chain offset through the lines that re-laying moves, adds or deletes.
    TextChain* chain = FindChainOfObject(*layout, int32_t(at.chainKey));
    // The chain is not flowed again when the insertion hands back the same line and offset.
    if (chain && (after.object != before.object || after.offset != before.offset)) {
        // Taken before the flow and turned back into a line and offset after it: three characters
        // typed at chain offset 10 put the caret at 13, and 13 may lie on another line once the
        // words have been broken again.
        const int32_t reached = ChainOffsetOf(*chain, after.object, after.offset).offset;
        static_cast<void>(ReflowChainFrom(*layout, *chain, at.objectId));
        after = ObjectOffsetOf(*chain, reached);
    }
    const TextPosition result = TextPosition::FromId(*layout, after.object, after.offset, true);
    // If the place after the insertion resolves to no line, the caller gets the resolved starting
    // caret instead of zeros, and the answer below is 0.
    WriteResult(*caret, result.objectId ? result : at);
    return result.objectId && result.chainOffset != at.chainOffset ? 1 : 0;
}

// Ends the caret's line at the caret and puts the result at offset 0 of the line that takes what
// followed.
uint8_t InsertLineBreak(LayoutRecord* layout, TextCaret* caret) {
    if (!layout || !caret) return 0;
    const TextPosition at = Resolve(*layout, *caret);
    TE_RECORD* line = LookupTextObject(*layout, at.objectId);
    if (!line) return 0;
    ChangeScopes scopes(*layout);
    ObjectOffset next = SplitAtLineEnd(*layout, *line, uint32_t(at.objectOffset));
    if (next.object == 0) {
        // Nothing followed the caret and no line came after it: the break opens a new one.
        TE_RECORD* added = AppendLineAfter(*layout, *line);
        // Without a line to receive the caret the function answers 0, and the result fields stay
        // unwritten.
        if (!added) return 0;
        next = ObjectOffset{added->GetId(), 0};
    }
    // The split reports an id, not a line, so the receiving line is looked up here. It needs its
    // own change mark and invalidation, since the measuring below deals with the caret's line
    // alone.
    if (TE_RECORD* receiving = LookupTextObject(*layout, next.object)) {
        receiving->contentChanged = 1;
        InvalidateTextObject(*layout, *receiving);
    }
    Measure(*layout, *line);
    WriteLineResult(*layout, *caret, next.object, 0);
    return 1;
}

// Takes away one chain position. Above offset 0 that is a character of the caret's line; at offset
// 0 it is the last position of the line before, either its hard end or its last character.
uint8_t DeletePreviousChar(LayoutRecord* layout, TextCaret* caret) {
    if (!layout || !caret) return 0;
    const TextPosition at = Resolve(*layout, *caret);
    TE_RECORD* line = LookupTextObject(*layout, at.objectId);
    // The terminator's index is still a valid caret: a line of 4 characters and a terminator
    // accepts offset 4 and refuses 5.
    if (!line || at.objectOffset >= int32_t(line->characters.size())) return 0;
    ChangeScopes scopes(*layout);
    if (at.objectOffset > 0) {
        DeleteBefore(*layout, *line, uint32_t(at.objectOffset));
    } else {
        TE_RECORD* previous = PreviousLine(*layout, *line);
        if (!previous) return 0;
        // A hard end takes a chain position of its own, so clearing it is the whole deletion and
        // no character goes.
        if (LineHasHardEnd(*previous)) {
            // The two lines join at the next flow.
            ClearLineHardEnd(*previous);
            InvalidateTextObject(*layout, *previous);
        } else {
            // At a soft end the count leaves the terminator out, which makes it the caret offset
            // at the end of the text: 5 records give 4, and DeleteBefore removes record 3. An
            // empty line gives 0 and has nothing to delete.
            const int32_t count = GetLineCharCount(*previous);
            if (count <= 0) return 0;
            DeleteBefore(*layout, *previous, uint32_t(count));
        }
    }
    MarkWithPrevious(*layout, *line);
    // Both branches shorten the chain by one position before the caret, so the offset resolved
    // before the edit, less one, is the new caret. It is looked up along the chain because the
    // text may now stand on another line.
    WriteResult(*caret, TextPosition::FromChain(*layout, at.chainKey, at.chainOffset - 1));
    return 1;
}

// Both carets must resolve, and a reversed range on one chain answers 0; these tests come before
// the first edit, so a refused call leaves text and results alone.
uint8_t DeleteTextRange(LayoutRecord* layout, TextCaret* start, TextCaret* end) {
    if (!layout || !start || !end) return 0;
    const TextPosition s = Resolve(*layout, *start), e = Resolve(*layout, *end);
    TE_RECORD* a = LookupTextObject(*layout, s.objectId);
    TE_RECORD* b = LookupTextObject(*layout, e.objectId);
    if (!a || !b || s.objectOffset >= int32_t(a->characters.size()) ||
        e.objectOffset >= int32_t(b->characters.size()))
        return 0;
    ChangeScopes scopes(*layout);
    uint16_t startLine = a->GetId(), endLine = b->GetId();
    int32_t startOffset = s.objectOffset, endOffset = e.objectOffset;
    if (a == b) {
        if (e.objectOffset < s.objectOffset) return 0;
        // The end is exclusive: offsets 2 and 5 delete records 2, 3 and 4. Equal offsets delete
        // nothing, yet both results are written and the answer is 1.
        if (e.objectOffset > s.objectOffset) {
            DeleteCharacters(*layout, *a, uint32_t(s.objectOffset),
                             uint32_t(e.objectOffset - s.objectOffset));
            MarkWithPrevious(*layout, *a);
            MarkLayoutChanged(*layout);
        }
        // What followed the range has moved up to its start, so the two carets meet there.
        endLine = startLine;
        endOffset = startOffset;
    } else if (s.chainKey == e.chainKey) {
        if (Before(*layout, *b, *a)) return 0;
        TextChain* chain = FindChainOfTextObject(*layout, a->GetId(), nullptr);
        // The end line loses the part before the end caret. The text behind the range stays on
        // that line, so the end caret drops to offset 0.
        if (e.objectOffset > 0) {
            DeleteCharacters(*layout, *b, 0, uint32_t(e.objectOffset));
            b->contentChanged = 1;
        }
        endOffset = 0;
        if (TE_RECORD* previous = PreviousLine(*layout, *a)) previous->contentChanged = 1;
        const size_t from = FindObjectInChain(*chain, a->GetId()), to = FindObjectInChain(*chain, b->GetId());
        for (size_t i = from + 1; i < to && i < chain->lines.size(); ++i) {
            TE_RECORD& between = *chain->lines[i];
            ClearLineHardEnd(between);
            // The terminator's index equals the number of characters before it, so deleting that
            // many from 0 spares the terminator.
            const int32_t characters = GetLastCharIndex(between);
            if (characters > 0) DeleteCharacters(*layout, between, 0, uint32_t(characters));
            MarkLayoutChanged(*layout);
        }
        // The break that closes the start line lies inside the range as well; left hard, it would
        // keep the remaining text of the two lines apart.
        ClearLineHardEnd(*a);
        const int32_t last = GetLastCharIndex(*a);
        // With the terminator at 7 and the start at 3, the 4 records 3 to 6 go. A start at the
        // terminator has no character to delete, so the line is just measured again.
        if (s.objectOffset < last)
            DeleteCharacters(*layout, *a, uint32_t(s.objectOffset), uint32_t(last - s.objectOffset));
        else
            Measure(*layout, *a);
        MarkWithPrevious(*layout, *a);
    }
    // A range over two chains deletes nothing; both results are normalised as they stand.
    WriteLineResult(*layout, *start, startLine, startOffset);
    WriteLineResult(*layout, *end, endLine, endOffset);
    return 1;
}

uint8_t SetCharCode(LayoutRecord* layout, uint32_t id, uint32_t index, uint16_t code) {
    TE_RECORD* line = layout ? LookupTextObject(*layout, id) : nullptr;
    // The terminator is a record too, so its index is accepted.
    if (!line || index >= line->characters.size()) return 0;
    ObjectBatchScope batch(*layout);
    const ChangeRecord change = MakeChangeRecord(*line);
    TextCharacter& c = line->characters[index];
    c.code = code;
    // The logo goes with the old code, leaving the record with the logo reference of a cleared
    // one.
    c.logoReference = 0;
    InvalidateTextObject(*layout, *line);
    MarkLineLayoutStale(*line);
    MarkWithPrevious(*layout, *line);
    Measure(*layout, *line);
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t SetCharLogo(LayoutRecord* layout, uint32_t id, int32_t offset, int32_t logo) {
    if (!layout) return 0;
    TE_RECORD* line = LookupTextObjectAt(*layout, id, offset);
    if (!line || offset >= int32_t(line->characters.size())) return 0;
    ObjectBatchScope batch(*layout);
    const ChangeRecord change = MakeChangeRecord(*line);
    // The character's code stays in the record underneath; SetCharCode, by contrast, clears the
    // logo when it sets a code.
    line->characters[size_t(offset)].logoReference = logo;
    MarkWithPrevious(*layout, *line);
    Measure(*layout, *line);
    RecordObjectChange(*layout, change);
    return 1;
}

// 0 stands both for a record without a logo and for a position that cannot be found; the caller
// cannot tell the two apart.
int32_t GetCharLogo(LayoutRecord* layout, uint32_t id, int32_t offset) {
    if (!layout) return 0;
    const TE_RECORD* line = LookupTextObjectAt(*layout, id, offset);
    if (!line || offset >= int32_t(line->characters.size())) return 0;
    return line->characters[size_t(offset)].logoReference;
}

int32_t SetCharAttributes(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                          const double* kerning, const double* postKerning, const double* baselineShift,
                          const int32_t* logos) {
    if (!layout || count <= 0) return 0;
    const TextPosition at = TextPosition::FromChain(*layout, chainKey, chainOffset);
    TE_RECORD* line = LookupTextObject(*layout, at.objectId);
    TextChain* chain = line ? FindChainOfObject(*layout, int32_t(chainKey)) : nullptr;
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    MarkWithPrevious(*layout, *line);
    int32_t written = 0;
    int32_t offset = at.objectOffset;
    // Walks on from the start line until the values run out or the chain ends. The arrays are
    // indexed by written, which runs across lines: starting at offset 2 of a soft line of 4
    // characters, values 0 and 1 land there and value 2 goes to the next line's first record.
    for (size_t k = FindObjectInChain(*chain, line->GetId()); k < chain->lines.size() && written < count;
         ++k) {
        TE_RECORD& each = *chain->lines[k];
        const ChangeRecord change = MakeChangeRecord(each);
        // The count includes the terminator when the line ends hard, so a hard break uses up one
        // value of each array, in step with chain offsets.
        for (int32_t i = std::max(offset, 0); i < GetLineCharCount(each) && written < count; ++i, ++written) {
            if (size_t(i) >= each.characters.size()) break;
            TextCharacter& c = each.characters[size_t(i)];
            if (kerning) c.kerning = kerning[written];
            if (postKerning) c.postKerning = postKerning[written];
            if (baselineShift) c.baselineShift = baselineShift[written];
            if (logos) c.logoReference = logos[written];
        }
        // New logos have the line measured again; the other attributes just mark the layout's
        // content extent as out of date.
        if (logos)
            Measure(*layout, each);
        else if (kerning || postKerning)
            MarkLayoutChanged(*layout);
        InvalidateTextObject(*layout, each);
        MarkLineLayoutStale(each);
        each.contentChanged = 1;
        RecordObjectChange(*layout, change);
        // The starting offset applies to the first line alone; later lines are written from their
        // first record.
        offset = 0;
    }
    // Less than count when the chain ends before the values do.
    return written;
}

uint8_t FixLineBreaks(LayoutRecord* layout, uint32_t chainKey) {
    TextChain* chain = layout ? FindChainOfObject(*layout, int32_t(chainKey)) : nullptr;
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    // The flow comes first so that the ends made hard below are those of the current text and box.
    // The loop reads the chain's lines afterwards, since flowing can add or delete lines.
    static_cast<void>(ReflowChain(*layout, *chain));
    for (TE_RECORD* line : chain->lines)
        if (line && !LineHasHardEnd(*line)) {
            // A hard end counts as a chain position and a soft one does not, so chain offsets
            // behind each line changed here grow by one. The last line of the chain is included.
            SetLineHardEnd(*line);
            line->contentChanged = 1;
        }
    return 1;
}

} // namespace restrel
