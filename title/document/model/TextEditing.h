// The text edits of the flat interface: typing at a caret, line breaks, deleting the character before
// a caret or the text between two carets, replacing a character's code or logo, writing per-character
// attributes, and turning a chain's soft line ends hard. Carets are resolved along their chain first;
// results are written back in editing form.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// The caller's caret, packed: (object id, offset) in, (result id, result offset) out.
struct __attribute__((packed)) TextCaret {
    uint16_t objectId;
    int32_t offset;
    uint16_t resultId;
    int32_t resultOffset;
};
static_assert(sizeof(TextCaret) == 12);

uint8_t InsertTextAtCaret(LayoutRecord* layout, TextCaret* caret, const char16_t* text, uint32_t length,
                          uint32_t mode);
uint8_t InsertLineBreak(LayoutRecord* layout, TextCaret* caret);
uint8_t DeletePreviousChar(LayoutRecord* layout, TextCaret* caret);
uint8_t DeleteTextRange(LayoutRecord* layout, TextCaret* start, TextCaret* end);
uint8_t SetCharCode(LayoutRecord* layout, uint32_t id, uint32_t index, uint16_t code);
uint8_t SetCharLogo(LayoutRecord* layout, uint32_t id, int32_t offset, int32_t logo);
int32_t GetCharLogo(LayoutRecord* layout, uint32_t id, int32_t offset);
// The arrays may each be null; answers how many characters were written.
int32_t SetCharAttributes(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                          const double* kerning, const double* postKerning, const double* baselineShift,
                          const int32_t* logos);
uint8_t FixLineBreaks(LayoutRecord* layout, uint32_t chainKey);

} // namespace restrel
