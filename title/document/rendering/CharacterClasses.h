// Where words begin and where a line may break, from one classification of characters applied to pairs
// of neighbouring character records. The classes and the upper-casing of small capitals ignore the
// process locale: they always use the built-in UTF-8 character types.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/TextChains.h"

namespace restrel {

// 0 a hard line end or a tab, 1 punctuation, 3 a space or a soft line end, 2 anything else (a lone
// surrogate unit among them).
int CharacterClass(const TextCharacter& c);
// A word starts at b (which follows a) when the classes share no bit or b's class is lower.
bool IsWordStart(const TextCharacter& a, const TextCharacter& b);
// A line may break before b: at a tab, or before punctuation or an ordinary character after a space.
bool IsBreakOpportunity(const TextCharacter& a, const TextCharacter& b);

// The first index of a line (terminator included) before which it may break, -1 for none; with a
// preceding character (the previous line's last) index 0 counts too.
int32_t FirstBreakOpportunity(const std::vector<TextCharacter>& line, const TextCharacter* preceding);
// The ascending indexes of the word starts and of the break opportunities of a line, the preceding
// character in the place before index 0 (a cleared record when there is none).
std::vector<uint32_t> WordStarts(const std::vector<TextCharacter>& line, const TextCharacter& preceding);
std::vector<uint32_t> BreakOpportunities(const std::vector<TextCharacter>& line,
                                         const TextCharacter& preceding);
// The context a line gives the next: its hard terminator, else its last character before the
// terminator, else a cleared record.
TextCharacter LastCharacterOfLine(const std::vector<TextCharacter>* line);

// The upper case of a character code, as small capitals measure and draw it.
uint16_t UpperCaseCode(uint16_t code);

} // namespace restrel
