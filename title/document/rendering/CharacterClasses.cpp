// Character classes, word starts and break opportunities.
#include "title/document/rendering/CharacterClasses.h"

#include <clocale>
#include <cstddef>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace restrel {

namespace {

// The built-in UTF-8 character types, made once and kept for the process; plain "C" when even those
// are missing.
locale_t CharacterLocale() {
    // Both newlocale calls can fail, so the result may be null, and the functions below test it
    // before they use it.
    static const locale_t types = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return made ? made : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return types;
}

bool IsSurrogate(uint16_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

bool IsHardEnd(const TextCharacter& c) {
    // Code 0 alone marks any line end; the advance of the same record tells a hard end from a soft
    // one.
    return c.code == 0 && c.advance == kHardLineEnd;
}

std::vector<uint32_t> Indexes(const std::vector<TextCharacter>& line, const TextCharacter& preceding,
                              bool (*test)(const TextCharacter&, const TextCharacter&)) {
    std::vector<uint32_t> found;
    // The preceding character stands in for the missing neighbour of index 0, and an empty line
    // gives an empty list.
    for (size_t i = 0; i < line.size(); ++i)
        if (test(i == 0 ? preceding : line[i - 1], line[i])) found.push_back(uint32_t(i));
    return found;
}

} // namespace

int CharacterClass(const TextCharacter& c) {
    // This must come before the test for code 0 below, which would put a hard end into class 3
    // with the spaces.
    if (IsHardEnd(c) || c.code == 9) return 0;
    const locale_t types = CharacterLocale();
    if (!IsSurrogate(c.code) && types && iswpunct_l(wint_t(c.code), types)) return 1;
    if (c.code == 32 || c.code == 0) return 3;
    return 2;
}

bool IsWordStart(const TextCharacter& a, const TextCharacter& b) {
    const int ca = CharacterClass(a), cb = CharacterClass(b);
    // The classes act as bit sets. A letter (2) then a comma (1) share no bit, so a word starts; a
    // space (3) then a letter (2) share one, but 2 is lower, so a word starts too; a letter then a
    // space starts none, which keeps trailing spaces with their word.
    return (ca & cb) == 0 || cb < ca;
}

bool IsBreakOpportunity(const TextCharacter& a, const TextCharacter& b) {
    switch (CharacterClass(b)) {
    case 0:
        // Class 0 also holds the hard end, and a line never breaks before its own terminator.
        return b.code == 9;
    case 1:
    case 2:
        return CharacterClass(a) == 3;
    default:
        return false;
    }
}

int32_t FirstBreakOpportunity(const std::vector<TextCharacter>& line, const TextCharacter* preceding) {
    if (line.empty()) return -1;
    if (preceding && IsBreakOpportunity(*preceding, line[0])) return 0;
    for (size_t i = 1; i < line.size(); ++i)
        if (IsBreakOpportunity(line[i - 1], line[i])) return int32_t(i);
    return -1;
}

std::vector<uint32_t> WordStarts(const std::vector<TextCharacter>& line, const TextCharacter& preceding) {
    return Indexes(line, preceding, &IsWordStart);
}

std::vector<uint32_t> BreakOpportunities(const std::vector<TextCharacter>& line,
                                         const TextCharacter& preceding) {
    return Indexes(line, preceding, &IsBreakOpportunity);
}

TextCharacter LastCharacterOfLine(const std::vector<TextCharacter>* line) {
    if (!line || line->empty()) return TextCharacter{};
    if (IsHardEnd(line->back())) return line->back();
    // The last record is taken for the terminator, so a single soft end leaves no character to
    // hand on.
    if (line->size() == 1) return TextCharacter{};
    return (*line)[line->size() - 2];
}

uint16_t UpperCaseCode(uint16_t code) {
    const locale_t types = CharacterLocale();
    if (IsSurrogate(code) || !types) return code;
    const wint_t upper = towupper_l(wint_t(code), types);
    // A result outside 16 bits cannot be stored in a character record, so the code stays as it
    // was.
    return upper <= 0xFFFF ? uint16_t(upper) : code;
}

} // namespace restrel
