// Character classes, word starts and break opportunities of lines, and the upper-casing of small
// capitals, whatever the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "title/document/rendering/CharacterClasses.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::TextCharacter;
using Indexes = std::vector<uint32_t>;

// Lines built from short strings are checked for where words start and where they may break, and
// single characters for their class and upper case. Word starts and breaks depend on the character
// before the line, so the tests pass that context in, either cleared or taken from a previous line
// by LastCharacterOfLine.
std::vector<TextCharacter> Characters(const std::u16string& text, bool hardEnd) {
    return document_test::Line(text, hardEnd).characters;
}

TEST(CharacterClasses, WordStartsAndBreaksOfLines) {
    struct Case {
        const char* name;
        std::u16string text;
        bool hardEnd;
        Indexes words, breaks;
        int32_t firstBreak; // without a preceding character
    };
    // In "ab cd" the c at index 3 starts a word and may follow a break. A hard end counts as a
    // word start of its own, here index 5, but not as a break. A comma starts a word without
    // allowing a break, as "a,b" shows.
    const Case cases[] = {
        {"a b, soft end", u"ab cd", false, {0, 3}, {0, 3}, 3},
        {"a b, hard end", u"ab cd", true, {0, 3, 5}, {0, 3}, 3},
        {"tab", u"a\tb", false, {0, 1, 2}, {0, 1}, 1},
        {"a,b", u"a,b", false, {0, 1, 2}, {0}, -1},
        {"a ,", u"a ,", false, {0, 2}, {0, 2}, 2},
        {"one long word", u"abcdefgh", false, {0}, {0}, -1},
        {"two spaces", u"a  b", false, {0, 3}, {0, 3}, 3},
    };
    const TextCharacter cleared;
    for (const Case& c : cases) {
        const std::vector<TextCharacter> line = Characters(c.text, c.hardEnd);
        EXPECT_EQ(restrel::WordStarts(line, cleared), c.words) << c.name;
        EXPECT_EQ(restrel::BreakOpportunities(line, cleared), c.breaks) << c.name;
        EXPECT_EQ(restrel::FirstBreakOpportunity(line, nullptr), c.firstBreak) << c.name;
        // With a cleared preceding character index 0 counts as a break; with a null one the search
        // passes over it.
        EXPECT_EQ(restrel::FirstBreakOpportunity(line, &cleared), c.breaks.empty() ? c.firstBreak : 0)
            << c.name;
    }
    EXPECT_EQ(restrel::FirstBreakOpportunity({}, &cleared), -1);
}

TEST(CharacterClasses, ClassesIgnoreTheProcessLocale) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    // Class 1 for 0x00AB below therefore cannot come from iswpunct in this locale.
    ASSERT_EQ(std::iswpunct(0x00AB), 0) << "the plain C locale knows no guillemets";
    struct Case {
        uint16_t code;
        double advance;
        int expected;
    };
    // For code 0 the advance decides: -1.0 gives class 0, while 0.0 and 12.5 give class 3.
    // Surrogate codes are classed like letters and digits.
    const Case cases[] = {
        {0, -1.0, 0},  {9, 0.0, 0},      {'.', 0.0, 1},    {0x00AB, 0.0, 1}, {0x3001, 0.0, 1},
        {' ', 0.0, 3}, {0, 0.0, 3},      {0, 12.5, 3},     {'a', 0.0, 2},    {0x00E9, 0.0, 2},
        {'7', 0.0, 2}, {0xD800, 0.0, 2}, {0xDFFF, 0.0, 2},
    };
    for (const Case& c : cases) {
        TextCharacter character(c.code, 0, 0);
        character.advance = c.advance;
        EXPECT_EQ(restrel::CharacterClass(character), c.expected) << std::hex << c.code;
    }
    EXPECT_EQ(restrel::UpperCaseCode(0x00E9), 0x00C9);
    EXPECT_EQ(restrel::UpperCaseCode('q'), 'Q');
    // A lone surrogate has no upper case and comes back unchanged, as does a digit.
    EXPECT_EQ(restrel::UpperCaseCode(0xD801), 0xD801);
    EXPECT_EQ(restrel::UpperCaseCode('5'), '5');
}

TEST(CharacterClasses, TheLastCharacterAPreviousLineGives) {
    const std::vector<TextCharacter> soft = Characters(u"ab", false), hard = Characters(u"ab", true),
                                     empty = Characters(u"", false);
    // A soft end is passed over and gives the b before it, whereas a hard end is itself the last
    // character, known by its advance. An empty line and a null one give a cleared character.
    EXPECT_EQ(restrel::LastCharacterOfLine(&soft).code, 'b');
    EXPECT_EQ(restrel::LastCharacterOfLine(&hard).advance, restrel::kHardLineEnd);
    EXPECT_EQ(restrel::LastCharacterOfLine(&empty).code, 0);
    EXPECT_EQ(restrel::LastCharacterOfLine(nullptr).advance, 0.0);
    // After a hard end the next line starts a word and may break at its first character.
    const std::vector<TextCharacter> next = Characters(u"x", false);
    const TextCharacter context = restrel::LastCharacterOfLine(&hard);
    EXPECT_EQ(restrel::WordStarts(next, context), (Indexes{0}));
    EXPECT_EQ(restrel::FirstBreakOpportunity(next, &context), -1);
}

} // namespace
