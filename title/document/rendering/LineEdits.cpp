// Line edits over held characters.
#include "title/document/rendering/LineEdits.h"

#include <algorithm>
#include <cstdint>

#include "title/document/model/ObjectMap.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// One call here pairs with one Release of the same record. Code that moves a record between a line
// and the queue calls neither, because the hold travels with the record.
void Retain(LayoutRecord& layout, const TextCharacter& c) {
    static_cast<void>(RetainStyle(&layout, c.style, kContentUse));
    static_cast<void>(RetainTextDescription(&layout, c.textDescription, 1));
}

void Release(LayoutRecord& layout, const TextCharacter& c) {
    static_cast<void>(ReleaseStyle(&layout, c.style, kContentUse));
    static_cast<void>(ReleaseTextDescription(&layout, c.textDescription, 1));
}

// The line's cached boxes, reference caches and layout go stale with an edit; its chain's bounds too.
void LineEdited(LayoutRecord& layout, TE_RECORD& line) {
    // The edit leaves these caches describing characters that are no longer there, so they are
    // dropped here and not patched. A line without a chain skips only the last step.
    for (CachedBox& box : line.boxes) box.valid = 0;
    line.styles = ReferenceSet{};
    line.textDescriptions = ReferenceSet{};
    MarkLineLayoutStale(line);
    if (TextChain* chain = FindChainOfObject(layout, line.chainKey)) chain->boundsStale = 1;
}

// Where records may be inserted: before the terminator.
uint32_t InsertionIndex(const TE_RECORD& line, uint32_t index) {
    // With four characters and the terminator, last is 4, so an index of 9 becomes 4 and the new
    // record lands just in front of the terminator.
    const uint32_t last = line.characters.empty() ? 0 : uint32_t(line.characters.size() - 1);
    return std::min(index, last);
}

// Puts the record (with its holds) into the line at the index; answers where it went.
uint32_t PutRecord(TE_RECORD& line, uint32_t index, const TextCharacter& record) {
    // A line without records first gets a default one to serve as terminator, so the insertion has
    // something to go in front of.
    if (line.characters.empty()) line.characters.emplace_back();
    const uint32_t at = InsertionIndex(line, index);
    line.characters.insert(line.characters.begin() + ptrdiff_t(at), record);
    return at;
}

// Moves the first n held records, with their holds, into the line at the index as PutRecord would put
// each in turn; answers the index after them.
uint32_t PutRecords(TE_RECORD& line, uint32_t index, HeldCharacters& held, size_t n) {
    // With nothing to move, the index comes back unclamped and an empty line stays without a
    // terminator.
    if (n == 0) return index;
    if (line.characters.empty()) line.characters.emplace_back();
    const uint32_t at = InsertionIndex(line, index);
    const std::deque<TextCharacter>& queue = held.Characters();
    line.characters.insert(line.characters.begin() + ptrdiff_t(at), queue.begin(),
                           queue.begin() + ptrdiff_t(n));
    // The line now has copies that own the holds, so the queue's records are forgotten, not
    // released. This must follow the insertion, which reads from the queue itself.
    held.ForgetFront(n);
    return at + uint32_t(n);
}

// The records from the index to the line's end, the terminator too, move to the back of the queue.
void CutRestOfLine(TE_RECORD& line, uint32_t index, HeldCharacters& held) {
    // The extraction answers the whole held count, not what it added. With 3 held before and 5
    // taken it answers 8, and 5 are deleted. From an index past the end it answers 0, which the
    // comparison below turns into no deletion.
    const size_t before = held.Count();
    const int32_t taken = ExtractCharacters(line, index, nullptr, &held, 0);
    if (taken > int32_t(before))
        DeleteCharacters(held.Layout(), line, index, uint32_t(taken - int32_t(before)));
}

} // namespace

// The releases go through the layout reference, so the layout has to outlive the queue.
HeldCharacters::~HeldCharacters() {
    TrimTo(0);
}

void HeldCharacters::AppendCopy(const TextCharacter& record) {
    Retain(layout_, record);
    characters_.push_back(record);
}

void HeldCharacters::TrimTo(size_t count) {
    while (characters_.size() > count) {
        Release(layout_, characters_.back());
        characters_.pop_back();
    }
}

// The queue must not be empty. The caller takes over the holds and has to release them or put the
// record into a line.
TextCharacter HeldCharacters::TakeFront() {
    TextCharacter front = characters_.front();
    characters_.pop_front();
    return front;
}

void HeldCharacters::ForgetFront(size_t n) {
    characters_.erase(characters_.begin(), characters_.begin() + ptrdiff_t(std::min(n, characters_.size())));
}

void HeldCharacters::DropFront() {
    Release(layout_, TakeFront());
}

// With A B C D and first 2, D goes to the front, then C, giving C D A B: the tail keeps its own
// order. Holds move along unchanged, and a first at or past the count moves nothing.
void HeldCharacters::MoveTailToFront(size_t first) {
    // The tail goes to the front record by record from its end, so the cost follows the tail alone,
    // not the whole queue: a flow that pushes one character at a time holds all the rest.
    for (size_t n = characters_.size() > first ? characters_.size() - first : 0; n > 0; --n) {
        characters_.push_front(characters_.back());
        characters_.pop_back();
    }
}

namespace {

// The walk of ExtractCharacters, stopping once `limit` records were taken.
int32_t Extract(const TE_RECORD& line, uint32_t from, std::u16string* text, HeldCharacters* held,
                uint32_t flags, size_t limit) {
    if (from >= line.characters.size()) return 0;
    size_t taken = 0;
    for (size_t i = from; i < line.characters.size() && taken < limit; ++i) {
        const TextCharacter& c = line.characters[i];
        // A soft line end is passed over unless the flag asks for it, and it does not count
        // towards the limit, which counts records taken and not records walked.
        if (c.code == 0 && c.advance != kHardLineEnd && !(flags & kExtractNullRecords)) continue;
        if (c.code == 9 && (flags & kExtractSkipTabs)) continue;
        if (held) held->AppendCopy(c);
        if (text) text->push_back(c.code == 0 ? (c.advance < 0.0 ? u'\n' : u'\0') : char16_t(c.code));
        ++taken;
    }
    // Both answers include what the text or queue contained before the call. An empty text answers
    // -1.
    if (text) return int32_t(text->size()) - 1;
    if (held) return int32_t(held->Count());
    return 0;
}

} // namespace

int32_t ExtractCharacters(const TE_RECORD& line, uint32_t from, std::u16string* text, HeldCharacters* held,
                          uint32_t flags) {
    return Extract(line, from, text, held, flags, SIZE_MAX);
}

void ExtractLines(const std::vector<TE_RECORD*>& lines, HeldCharacters& held) {
    for (const TE_RECORD* line : lines)
        if (line) static_cast<void>(ExtractCharacters(*line, 0, nullptr, &held, 0));
}

void CodesOfHeld(const HeldCharacters& held, std::vector<uint16_t>& codes) {
    // The codes are added behind those already in the vector, one per held record, so positions in
    // the two correspond.
    codes.reserve(codes.size() + held.Count());
    for (const TextCharacter& c : held.Characters())
        codes.push_back(c.code == 0 && c.advance < 0.0 ? uint16_t(10) : c.code);
}

bool CopyIntoHeld(const TE_RECORD& line, uint32_t index, uint32_t count, HeldCharacters& held) {
    const size_t before = held.Count();
    // The walk stops at count records: what a whole extraction trimmed back to count would leave.
    static_cast<void>(Extract(line, index, nullptr, &held, 0, count));
    // When the line runs out early the answer is false, but the records copied so far stay in the
    // queue with their holds.
    return held.Count() - before == count;
}

bool CutIntoHeld(TE_RECORD& line, uint32_t index, uint32_t count, HeldCharacters& held) {
    // The copies take their own holds before the line loses its records, so a style used only here
    // never drops to no holds in between. On a false answer the line is untouched.
    if (!CopyIntoHeld(line, index, count, held)) return false;
    DeleteCharacters(held.Layout(), line, index, count);
    return true;
}

void DeleteCharacters(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint32_t count) {
    const uint32_t characters = uint32_t(std::max<int32_t>(GetLastCharIndex(line), 0));
    uint32_t removed = 0;
    // Going from the last index down, a removal does not shift the records still to be removed.
    // The 64-bit sum keeps index plus count from wrapping.
    if (count > 0)
        for (uint64_t k = uint64_t(index) + count; k-- > index;)
            if (k < characters) {
                RemoveCharacter(layout, line, uint32_t(k));
                ++removed;
            }
    // Fewer removals than asked for means the range reached the terminator. With 5 characters,
    // index 3 and count 4, only 4 and 3 are removed, 2 is less than 4, and the line no longer ends
    // hard.
    if (removed < count && !line.characters.empty()) line.characters.back().advance = 0.0;
    line.remeasure |= 16;
    LineEdited(layout, line);
    SyncTerminatorAttributes(layout, line);
    static_cast<void>(RemeasureTextObject(layout, line));
}

bool InsertHeldCharacters(LayoutRecord& layout, TE_RECORD& line, uint32_t index, HeldCharacters& held,
                          bool all, bool close) {
    const uint32_t flags = line.remeasure;
    const size_t lineCharacters = size_t(std::max<int32_t>(GetLastCharIndex(line), 0));
    // With 50 held, a line of 12 characters takes the limited way and a line of 60 the whole one.
    const bool whole = all || held.Count() <= kHeldInsertionLimit || lineCharacters >= held.Count();
    // The line's rest joins behind the held records, so the queue still reads in text order once
    // part of it has gone in.
    if (!whole) CutRestOfLine(line, index, held);
    uint32_t at = index;
    size_t room = whole ? SIZE_MAX : kHeldInsertionLimit;
    while (!held.Empty() && room > 0) {
        if (IsHardLineEnd(held.Characters().front())) {
            // What follows the insertion point belongs after the break, so it goes to the back of
            // the queue. The cut can turn the line's end soft, so the hard end is set after it.
            // The held line end is then dropped, as the line's own terminator stands for it.
            if (whole) CutRestOfLine(line, at, held);
            SetLineHardEnd(line);
            held.DropFront();
            break;
        }
        // The records up to the next hard line end (or the room left) go in as one run, in the places
        // one record after another would take: the line's records after them move once, not once each.
        const std::deque<TextCharacter>& queue = held.Characters();
        // The front record is no hard line end and there is room, so the run is at least 1 and the
        // loop always advances.
        size_t run = 0;
        while (run < queue.size() && run < room && !IsHardLineEnd(queue[run])) ++run;
        at = PutRecords(line, at, held, run);
        room -= run;
    }
    LineEdited(layout, line);
    if (close) MarkLineLayoutStale(line);
    // The flags return to their state on entry, except that bit 16, which a cut above raises, is
    // kept.
    line.remeasure = flags | (line.remeasure & 16u);
    SyncTerminatorAttributes(layout, line);
    // True means that no limit applied, not that the queue is empty: a hard line end leaves the
    // records behind it held.
    return whole;
}

bool ReplaceLineText(LayoutRecord& layout, uint32_t lineId, const char16_t* text, uint32_t count) {
    TE_RECORD* line = LookupTextObject(layout, lineId);
    if (!line) return false;
    TextCharacter terminator;
    if (!line->characters.empty()) {
        // The terminator is set aside with its holds, so the release loop below must not see it. A
        // line without records gets a default one.
        terminator = line->characters.back();
        line->characters.pop_back();
    }
    for (const TextCharacter& c : line->characters) Release(layout, c);
    line->characters.clear();
    // The new records carry style 0 and text description 0 and take no holds. A null text leaves
    // just the terminator.
    for (uint32_t i = 0; text && i < count; ++i)
        if (text[i] >= 32 || text[i] == 9) line->characters.emplace_back(uint16_t(text[i]), 0, 0);
    line->characters.push_back(terminator);
    line->contentChanged = 1;
    line->positionChanged = 1;
    LineEdited(layout, *line);
    return true;
}

void InsertOneCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint16_t code, uint32_t style,
                        uint32_t textDescription) {
    const uint32_t at = PutRecord(line, index, TextCharacter(code, style, textDescription));
    // The clamped index is used, since the record may have gone in before the index asked for.
    // Without the text description the record stays unmeasured.
    if (const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(textDescription))
        MeasureCharacter(layout, line.characters[at], *td, line.verticalText != 0);
    LineEdited(layout, line);
}

std::optional<InsertionAttributes> InsertionAttributesAt(TextChain& chain, int32_t chainOffset) {
    // A negative offset gives none at once. At offset 2 within a line the record looked at is
    // index 1, the one before the insertion point.
    for (int32_t offset = chainOffset; offset >= 0; --offset) {
        const ObjectOffset at = ObjectOffsetOf(chain, offset);
        const size_t k = FindObjectInChain(chain, at.object);
        if (k >= chain.lines.size() || !chain.lines[k]) return std::nullopt;
        const TE_RECORD& line = *chain.lines[k];
        const TextCharacter* record = nullptr;
        if (offset == 0) {
            if (!line.characters.empty()) record = &line.characters.front();
        } else if (at.offset > 0) {
            if (size_t(at.offset) <= line.characters.size()) record = &line.characters[size_t(at.offset) - 1];
        } else if (k > 0 && chain.lines[k - 1] && !chain.lines[k - 1]->characters.empty()) {
            record = &chain.lines[k - 1]->characters.back();
        }
        if (!record) return std::nullopt;
        if (record->style != 0 && record->textDescription != 0)
            return InsertionAttributes{record->style, record->textDescription};
        if (record->style != 0 || record->textDescription != 0 || offset == 0) return std::nullopt;
    }
    return std::nullopt;
}

ObjectOffset SplitAtLineEnd(LayoutRecord& layout, TE_RECORD& line, uint32_t index) {
    TextChain* chain = FindChainOfObject(layout, line.chainKey);
    if (!chain) return ObjectOffset{};
    size_t k = FindObjectInChain(*chain, line.GetId());
    if (k >= chain->lines.size()) return ObjectOffset{};
    TE_RECORD* before = k > 0 ? chain->lines[k - 1] : &line;
    if (before) before->contentChanged = 1;
    HeldCharacters held(layout);
    const int32_t taken = ExtractCharacters(line, index, nullptr, &held, 0);
    line.contentChanged = 1;
    if (taken > 0) DeleteCharacters(layout, line, index, uint32_t(taken));
    // Set after the deletion, which turns the end soft when the old hard end was among the records
    // taken.
    SetLineHardEnd(line);
    ObjectOffset result;
    TE_RECORD* current = &line;
    // Splitting "ab" with a hard end at 1, before a line "cd", holds b and the hard end. The next
    // line takes both, its "cd" goes to the queue, and another pass puts that into the line after.
    // The index is looked up again for each line reached.
    while (!held.Empty()) {
        k = FindObjectInChain(*chain, current->GetId());
        TE_RECORD* next =
            k + 1 < chain->lines.size() ? chain->lines[k + 1] : AppendLineAfter(layout, *current);
        // Without a further line the loop gives up, and the queue's destructor releases what is
        // still held.
        if (!next) break;
        static_cast<void>(InsertHeldCharacters(layout, *next, 0, held, true, true));
        next->contentChanged = 1;
        LineEdited(layout, *next);
        if (result.object == 0) result = ObjectOffset{next->GetId(), 0};
        current = next;
    }
    if (result.object == 0 && k + 1 < chain->lines.size() && chain->lines[k + 1])
        result = ObjectOffset{chain->lines[k + 1]->GetId(), 0};
    return result;
}

} // namespace restrel
