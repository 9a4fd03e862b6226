// Tests of the code-page conversion stand-in: the ANSI code page, 1252's full byte range and the
// East Asian code pages used by translated message files.
#include "outside/win32/CodePages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string Encode(uint32_t codePage, const std::u16string& text) {
    const int32_t size =
        win32::WideCharToMultiByte(codePage, text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
    std::string out(static_cast<std::size_t>(size), '\0');
    EXPECT_EQ(size, win32::WideCharToMultiByte(codePage, text.data(), static_cast<int32_t>(text.size()),
                                               out.data(), size));
    return out;
}

std::u16string Decode(uint32_t codePage, const std::string& bytes) {
    const int32_t size =
        win32::MultiByteToWideChar(codePage, bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    EXPECT_EQ(size, win32::MultiByteToWideChar(codePage, bytes.data(), static_cast<int32_t>(bytes.size()),
                                               out.data(), size));
    return out;
}

// Puts the ANSI code page back to 1252 whatever a test does.
struct RestoreAnsi {
    ~RestoreAnsi() { win32::SetAnsiCodePage(1252); }
};

TEST(CodePages, AnsiIs1252UntilChanged) {
    RestoreAnsi restore;
    EXPECT_EQ(1252u, win32::GetACP());
    EXPECT_FALSE(win32::SetAnsiCodePage(12345));
    EXPECT_EQ(1252u, win32::GetACP());
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    EXPECT_EQ(932u, win32::GetACP());
    // U+3042 HIRAGANA A is 82 A0 in code page 932; 0 and unknown numbers follow the setting.
    EXPECT_EQ("\x82\xA0", Encode(0, u"\u3042"));
    EXPECT_EQ("\x82\xA0", Encode(4711, u"\u3042"));
    ASSERT_TRUE(win32::SetAnsiCodePage(1252));
    EXPECT_EQ("\x80", Encode(0, u"\u20AC"));
}

// A character the code page lacks becomes the caller's default character, or '?' without one; the
// size asked first counts the default's bytes.
TEST(CodePages, MissingCharactersBecomeTheDefaultCharacter) {
    const char16_t text[] = u"a\u4E00b";
    EXPECT_EQ(4, win32::WideCharToMultiByte(1252, text, -1, nullptr, 0, "x"));
    char out[4] = {};
    EXPECT_EQ(4, win32::WideCharToMultiByte(1252, text, -1, out, 4, "x"));
    EXPECT_STREQ("axb", out);
    EXPECT_EQ(4, win32::WideCharToMultiByte(1252, text, -1, out, 4, ""));
    EXPECT_STREQ("a?b", out);
    EXPECT_EQ("a?b", Encode(1252, u"a\u4E00b"));
    // The C1 control units keep their own bytes whatever the default.
    EXPECT_EQ(2, win32::WideCharToMultiByte(1252, u"\u0081", -1, out, 4, "x"));
    EXPECT_EQ('\x81', out[0]);
}

TEST(CodePages, KnownCodePages) {
    for (uint32_t codePage : {1252u, 932u, 936u, 949u, 950u}) {
        EXPECT_TRUE(win32::IsValidCodePage(codePage)) << codePage;
    }
    for (uint32_t codePage : {0u, 1u, 437u, 65001u}) {
        EXPECT_FALSE(win32::IsValidCodePage(codePage)) << codePage;
    }
}

// Every byte of 1252 converts to a unit and back to itself, the five unassigned bytes included.
TEST(CodePages, Cp1252EveryByteRoundTrips) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string narrow(1, static_cast<char>(byte));
        const std::u16string wide = Decode(1252, narrow);
        ASSERT_EQ(1u, wide.size()) << byte;
        EXPECT_EQ(narrow, Encode(1252, wide)) << byte;
    }
}

struct CodePageRow {
    uint32_t codePage;
    std::u16string wide;
    std::string bytes;
};

// Bytes written from the code pages' published tables.
TEST(CodePages, TableOfCharacters) {
    const CodePageRow rows[] = {
        {1252, u"A\u00E9\u20AC", "A\xE9\x80"},
        {1252, u"\u0153\u2122", "\x9C\x99"},
        {1252, u"\u0081\u008D", "\x81\x8D"}, // unassigned bytes keep their value
        {932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
        {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {949, u"\uD55C", "\xC7\xD1"},
        {950, u"\u4E2D", "\xA4\xA4"},
    };
    for (const CodePageRow& row : rows) {
        EXPECT_EQ(row.bytes, Encode(row.codePage, row.wide)) << row.codePage;
        EXPECT_EQ(row.wide, Decode(row.codePage, row.bytes)) << row.codePage;
    }
}

TEST(CodePages, MissingCharactersBecomeQuestionMarks) {
    // U+4E2D is not in 1252; a lone surrogate has no form anywhere; a pair counts once.
    EXPECT_EQ("a?b", Encode(1252, u"a\u4E2Db"));
    EXPECT_EQ("?x", Encode(1252, std::u16string(1, char16_t(0xD800)) + u"x"));
    EXPECT_EQ("?", Encode(1252, u"\U0001F600"));
    // A lead byte of 932 cut off by the end of the input.
    EXPECT_EQ(u"a?", Decode(932, "a\x93"));
}

TEST(CodePages, TerminatedSourceAndBufferSizes) {
    const char16_t text[] = u"abc";
    EXPECT_EQ(4, win32::WideCharToMultiByte(1252, text, -1, nullptr, 0));
    char small[3];
    EXPECT_EQ(0, win32::WideCharToMultiByte(1252, text, -1, small, 3));
    char exact[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(4, win32::WideCharToMultiByte(1252, text, -1, exact, 4));
    EXPECT_STREQ("abc", exact);
    char16_t wide[4];
    EXPECT_EQ(4, win32::MultiByteToWideChar(1252, "abc", -1, wide, 4));
    EXPECT_EQ(std::u16string(u"abc"), std::u16string(wide));
    EXPECT_EQ(0, win32::WideCharToMultiByte(1252, nullptr, 3, nullptr, 0));
    EXPECT_EQ(0, win32::MultiByteToWideChar(1252, "abc", 0, nullptr, 0));
}

} // namespace

// Lead bytes of the double-byte code pages, at the edges of their ranges.
TEST(CodePages, LeadBytes) {
    const struct {
        uint32_t codePage;
        uint8_t byte;
        bool lead;
    } rows[] = {{932, 0x80, false}, {932, 0x81, true}, {932, 0x9F, true},  {932, 0xA0, false},
                {932, 0xDF, false}, {932, 0xE0, true}, {932, 0xFC, true},  {932, 0xFD, false},
                {936, 0x81, true},  {949, 0xFE, true}, {950, 0xFF, false}, {950, 0x40, false},
                {1252, 0x81, false}};
    for (const auto& row : rows)
        EXPECT_EQ(win32::IsDBCSLeadByteEx(row.codePage, row.byte), row.lead)
            << row.codePage << " " << int(row.byte);
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    EXPECT_TRUE(win32::IsDBCSLeadByte(0x81));
    ASSERT_TRUE(win32::SetAnsiCodePage(1252));
    EXPECT_FALSE(win32::IsDBCSLeadByte(0x81));
}

TEST(CodePagesTest, SystemDefaultLanguageAndItsTestSwitch) {
    EXPECT_EQ(win32::GetSystemDefaultLangID(), 0x0409);
    win32::SetSystemDefaultLangIDForTesting(0x0411);
    EXPECT_EQ(win32::GetSystemDefaultLangID() & 0x3FF, 0x11);
    win32::SetSystemDefaultLangIDForTesting(0x0409);
}

// Each conversion starts afresh, whatever the one before it on the same thread left half done (a
// lead byte cut off at the end), and threads convert at once in several code pages.
TEST(CodePages, ConversionsStartAfreshOnEveryThread) {
    const auto convert = [] {
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(Decode(932, "\x82"), u"?");
            EXPECT_EQ(Decode(932, "\x82\xA0"), u"\u3042");
            EXPECT_EQ(Encode(932, u"\u3042a"), "\x82\xA0"
                                               "a");
            EXPECT_EQ(Encode(1252, u"\u20AC\u3042"), "\x80?");
            EXPECT_EQ(Decode(1252, "\x80"), u"\u20AC");
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) threads.emplace_back(convert);
    convert();
    for (std::thread& thread : threads) thread.join();
}

// What a destructor at a thread's end converts (a thread-local of the caller's, or on the main thread
// a static object at exit, made before the thread first converted and so destroyed after the
// thread's own descriptors): both directions still convert, with the right text.
struct ConvertsAtThreadEnd {
    std::string* encoded = nullptr;
    std::u16string* decoded = nullptr;
    ~ConvertsAtThreadEnd() {
        if (encoded != nullptr) *encoded = Encode(932, u"\u3042a");
        if (decoded != nullptr) *decoded = Decode(1252, "\x80");
    }
};

TEST(CodePages, ConversionsInDestructorsAtTheThreadsEnd) {
    std::string encoded;
    std::u16string decoded;
    std::thread([&] {
        thread_local ConvertsAtThreadEnd late;
        late.encoded = &encoded;
        late.decoded = &decoded;
        EXPECT_EQ(Decode(932, "\x82\xA0"), u"\u3042");
        EXPECT_EQ(Encode(1252, u"\u20AC"), "\x80");
    }).join();
    EXPECT_EQ(encoded, "\x82\xA0"
                       "a");
    EXPECT_EQ(decoded, u"\u20AC");
}
