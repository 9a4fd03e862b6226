// The edits that move characters between the lines of a chain: extracting a range into a queue of
// held characters, inserting held characters, deleting a range, replacing a line's text, inserting one
// character, the attributes an insertion takes, and splitting a line at a hard line end.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/Layout.h"

namespace restrel {

// Characters taken out of lines, in text order. Each held record keeps one hold on its style and its
// text description, as a record in a line does, so that a style whose characters are all held stays
// alive; the holds move into the line that receives the record, and the queue releases what it still
// holds when it goes.
class HeldCharacters {
public:
    explicit HeldCharacters(LayoutRecord& layout) : layout_(layout) {}
    HeldCharacters(const HeldCharacters&) = delete;
    HeldCharacters& operator=(const HeldCharacters&) = delete;
    ~HeldCharacters();

    LayoutRecord& Layout() const { return layout_; }
    size_t Count() const { return characters_.size(); }
    bool Empty() const { return characters_.empty(); }
    const std::deque<TextCharacter>& Characters() const { return characters_; }
    // Appends a copy of the record, with holds of its own.
    void AppendCopy(const TextCharacter& record);
    // Drops the records from index count on, releasing their holds.
    void TrimTo(size_t count);
    // Hands the front record, with its holds, to the caller.
    TextCharacter TakeFront();
    // Drops the front record and its holds.
    void DropFront();
    // Forgets the first n records without releasing them: their holds went with copies of them.
    void ForgetFront(size_t n);
    // Moves the records from index first on to the front, before those held earlier.
    void MoveTailToFront(size_t first);

private:
    LayoutRecord& layout_;
    std::deque<TextCharacter> characters_;
};

inline bool IsHardLineEnd(const TextCharacter& c) {
    return c.code == 0 && c.advance == kHardLineEnd;
}

// Extract flags: 1 leaves tabs out, 2 takes records of code 0 even when they are no hard line end.
enum ExtractFlag : uint32_t { kExtractSkipTabs = 1, kExtractNullRecords = 2 };
// Walks the records from the index to the line's end (the terminator too), appending those it takes
// to the held characters and their codes to the text (a record of code 0 as 10 when its advance is
// negative, else as 0). Answers the text's length less one when a text is given, else the held count,
// else 0; nothing is taken from an index at or past the record count.
int32_t ExtractCharacters(const TE_RECORD& line, uint32_t from, std::u16string* text, HeldCharacters* held,
                          uint32_t flags);
// Every line of the list, whole, in list order.
void ExtractLines(const std::vector<TE_RECORD*>& lines, HeldCharacters& held);
// The codes of the held records, a hard line end as 10.
void CodesOfHeld(const HeldCharacters& held, std::vector<uint16_t>& codes);

// At most count records from the index; true when exactly count were taken.
bool CopyIntoHeld(const TE_RECORD& line, uint32_t index, uint32_t count, HeldCharacters& held);
// The same, then the range deleted from the line when the copy succeeded.
bool CutIntoHeld(TE_RECORD& line, uint32_t index, uint32_t count, HeldCharacters& held);
// Removes the characters of [index, index + count) that lie before the terminator; when the range ran
// into the terminator, the line's end turns soft. The line is then measured again.
void DeleteCharacters(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint32_t count);
// Inserts held characters at the index: all of them (with all, when 20 or fewer are held, or when the
// line has at least as many characters as are held), else the rest of the line joins the queue and at
// most 20 go in, and the answer is false. A held hard line end ends the line there and stops the
// insertion. With close the line is laid out again.
bool InsertHeldCharacters(LayoutRecord& layout, TE_RECORD& line, uint32_t index, HeldCharacters& held,
                          bool all, bool close);
inline constexpr size_t kHeldInsertionLimit = 20;

// The line's characters become the codes of text at or above 32 and its tabs, under the line's old
// terminator; other control codes are dropped. False when no line has the id.
bool ReplaceLineText(LayoutRecord& layout, uint32_t lineId, const char16_t* text, uint32_t count);
// A record of the code, style and text description at the index (at most before the terminator),
// measured. The caller holds the references for it.
void InsertOneCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint16_t code, uint32_t style,
                        uint32_t textDescription);

struct InsertionAttributes {
    uint32_t style = 0;
    uint32_t textDescription = 0;
};
// The style and text description of the character before the chain offset; at a line's start the
// previous line's terminator, at offset 0 the first record. A record with neither steps one offset
// back; a record with only one of the two (or neither at offset 0) gives none.
std::optional<InsertionAttributes> InsertionAttributesAt(TextChain& chain, int32_t chainOffset);

// Moves the line's characters from the index on to the next line of the chain (or to new lines one
// line step below), the line ending hard. Answers the line that received them at offset 0; (0, 0)
// when the line has no chain or nothing moved.
ObjectOffset SplitAtLineEnd(LayoutRecord& layout, TE_RECORD& line, uint32_t index);

} // namespace restrel
