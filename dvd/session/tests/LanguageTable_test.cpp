// Tests of the language table offered to the author.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "dvd/session/streams/LanguageTable.h"

namespace languagetable_test {

// Rows as the table lists them: index, the two letters of the code, the name.
struct Row {
    uint32_t index;
    const char* letters;
    const char* name;
};

// Rows run in order of name, not of code: "de" at 38 comes after "en" at 28, so a search by code
// cannot rely on sorted codes.
constexpr Row kRows[] = {
    {0, "ab", "Abkhazian"},
    {5, "ar", "Arabian"},
    {9, "az", "Azerbajani"},
    {28, "en", "English"},
    {38, "de", "German"},
    {44, "iw", "Hebrew"},
    {48, "in", "Indonesian"},
    {66, "lv", "Latvian, Lettish"},
    {84, "ps", "Pashto, Pushto"},
    {109, "sw", "Suahili"},
    {110, "su", "Sudanese"},
    {129, "vo",
     "Volap\x9F"
     "k"},
    {133, "ji", "Yiddish"},
    {135, "zu", "Zulu"},
};

// Packs the first letter into the high byte and the second into the low one: "en" is 0x65 and
// 0x6E, giving 0x656E. Exactly two characters are read, so a row needs at least two letters.
uint16_t Code(const char* letters) {
    return static_cast<uint16_t>((static_cast<unsigned char>(letters[0]) << 8) |
                                 static_cast<unsigned char>(letters[1]));
}

TEST(LanguageTable, RowsAsListed) {
    EXPECT_EQ(LanguageTable::Count(), 136u);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(LanguageTable::CodeAt(row.index), Code(row.letters));
        std::string name;
        LanguageTable::NameAt(row.index, name);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(LanguageTable::IndexOfCode(Code(row.letters)), row.index);
        EXPECT_EQ(LanguageTable::Get()[row.index].name, std::string(row.name));
    }
    // Literal values pin the byte order without going through Code, whose own mistake the loop
    // above could share with the table.
    EXPECT_EQ(LanguageTable::CodeAt(0), 0x6162);
    EXPECT_EQ(LanguageTable::CodeAt(28), 0x656E);
    // The one byte outside ASCII.
    std::string volapuk;
    LanguageTable::NameAt(129, volapuk);
    // Position 5 follows "Volap". Where plain char is signed the byte would be negative, hence the
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(volapuk[5]), 0x9F);
}

TEST(LanguageTable, EveryCodeIsTwoLowerCaseLettersAndUnique) {
    std::set<uint16_t> codes;
    for (uint32_t i = 0; i < LanguageTable::Count(); ++i) {
        const uint16_t code = LanguageTable::CodeAt(i);
        EXPECT_TRUE(code >> 8 >= 'a' && code >> 8 <= 'z') << i;
        EXPECT_TRUE((code & 0xFF) >= 'a' && (code & 0xFF) <= 'z') << i;
        // A repeated code makes insert report false; IndexOfCode could then return only one of the
        // two rows.
        EXPECT_TRUE(codes.insert(code).second) << i;
    }
}

TEST(LanguageTable, UnknownCodesAndIndexesAreRefused) {
    // 0x7878 is "xx" and 0x454E is "EN": upper case is not folded to the listed "en".
    for (const uint16_t code : {uint16_t{0}, uint16_t{0x7878}, uint16_t{0x454E}, uint16_t{0xFFFF}}) {
        try {
            LanguageTable::IndexOfCode(code);
            ADD_FAILURE() << code;
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "Illegal Language");
        }
    }
    std::string name = "kept";
    // With 136 rows the last valid index is 135.
    EXPECT_THROW(LanguageTable::CodeAt(136), std::out_of_range);
    EXPECT_THROW(LanguageTable::NameAt(0xFFFFFFFF, name), std::out_of_range);
    // The failed lookup must leave the caller's string as it was.
    EXPECT_EQ(name, "kept");
}

} // namespace languagetable_test
