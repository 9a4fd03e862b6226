// Text positions as the caller keeps them: conversion between the chain form and the (id, offset)
// form, comparison, stepping and moving a position through its chain by character, word, line and
// chain, and the characters between two positions. None of these changes the layout.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"
#include "title/document/model/TextEditing.h"

namespace restrel {

// Navigation directions after translation, and kinds.
enum NavigationDirection : uint32_t { kForward = 4, kBackward = 5, kNextLine = 6, kPreviousLine = 7 };
enum NavigationKind : uint32_t {
    kByLineCharacter = 0,
    kByChainCharacter = 1,
    kByWord = 2,
    kToLineEnd = 3,
    kToChainEnd = 4
};
// A screen direction (0 left, 1 right, 2 up, 3 down) in reading terms for the text's orientation;
// 4 to 7 stay, other codes are returned as they are.
uint32_t TranslateDirection(uint32_t direction, bool vertical);

// The chain offset of the next (previous) word start from a chain position; found is false when there
// is none (a start at the position itself counts as none).
int32_t NextWordStart(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset, bool& found);
int32_t PreviousWordStart(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset, bool& found);

int32_t GetTextRange(LayoutRecord* layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                     int32_t endOffset, char16_t* buffer, uint32_t capacity);
uint8_t NextTextPosition(LayoutRecord* layout, TextCaret* caret);
uint8_t PreviousTextPosition(LayoutRecord* layout, TextCaret* caret);
uint8_t ResolveTextPosition(LayoutRecord* layout, uint32_t id, int32_t offset, uint32_t* chain,
                            int32_t* chainOffset);
uint8_t NormalizeTextPosition(LayoutRecord* layout, uint32_t chain, int32_t chainOffset, uint16_t* id,
                              int32_t* offset);
uint8_t TextPositionsEqual(LayoutRecord* layout, uint32_t chain, int32_t chainOffset, uint32_t id,
                           int32_t offset);
uint8_t MoveTextPosition(LayoutRecord* layout, TextCaret* caret, uint32_t direction, uint32_t kind);

} // namespace restrel
