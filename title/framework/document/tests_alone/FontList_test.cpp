// The font list: a container over given descriptions (order, derived keys and flags, kinds, bad
// indices and unreadable descriptions), its iteration, and the process's manager over the document
// library's fonts, judged against what fc-list reports for the pinned test folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/framework/document/FontList.h"
#include "title/layout/Environment.h"

namespace font_list_test {
namespace {

using Lumaret::Implementation::FontContainer;
using Lumaret::Implementation::FontDescription;
using Lumaret::Implementation::FontManager;
using Lumaret::Implementation::FontSource;
using Pair = std::pair<std::u16string, std::u16string>;

// The kinds need the enumerations the environment's start-up registers; the manager needs the
// document library's fonts.
class FontList : public ::testing::Test {
protected:
    // Each assertion leaves this function at its first failure, so the library is not initialised
    // without a ready font folder, and the environment is not started without the library.
    static void SetUpTestSuite() {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready());
        ASSERT_EQ(LDInitialize(), 0);
        GetLumaretEnvironment()->StartUp();
    }
    static void TearDownTestSuite() { LDTerminate(); }
};

// Copies at most N - 1 units and writes no terminator. "Regular" writes seven units and leaves the
// rest as they were, so the array has to hold zeros beyond the text already.
template <size_t N> void Put(std::array<char16_t, N>& units, const std::u16string& text) {
    std::copy_n(text.begin(), std::min(text.size(), N - 1), units.begin());
}

// Four fonts, the third of which cannot be read.
struct Given {
    // The names are literals, so the pointers stay valid for the whole run. The tests expect kinds
    // 5 and 7 to read as TrueType and kind 6 as "Corvane Type 1"; a non-zero bold value, here 3,
    // makes the font bold.
    const char16_t* family;
    const char16_t* style;
    uint32_t bold;
    uint32_t kind;
};
// The rows are deliberately out of order and the unreadable one is not last, so sorting and
// skipping both show in the result.
const Given kGiven[] = {
    {u"B", u"Regular", 0, 5},
    {u"A", u"Italic", 0, 7},
    {u"unreadable", u"", 0, 5},
    {u"A", u"Bold", 3, 6},
};
// The count includes the unreadable font: the source announces 4, and the container has to find
// out through the reader that only 3 can be used.
FontSource GivenSource() {
    return {[] { return int32_t(std::size(kGiven)); },
            [](int32_t index, uint8_t* bytes) -> uint8_t {
                // Answers 0 before touching the bytes, which is how a source reports a font it
                // cannot describe.
                if (index == 2) return 0;
                // The description is a decoded copy. Changes to it reach the caller only through
                // ToBytes below, and fields not set here keep what the incoming bytes held.
                FontDescription d = FontDescription::FromBytes(bytes);
                const Given& g = kGiven[index];
                Put(d.familyName, g.family);
                Put(d.styleName, g.style);
                Put(d.fontName, std::u16string(g.family) + u" " + g.style);
                d.boldBits = g.bold;
                d.kindCode = g.kind;
                // The category records the source index, so a font can be traced back after
                // sorting: "A Bold" comes first in the container but still carries 40 + 3 = 43.
                d.category = 40 + index;
                d.ToBytes(bytes);
                return 1;
            }};
}

// A failed read becomes text instead of a test failure here, so it shows up in the caller's
// comparison. Only the last digit of the answer survives: 130 gives "error 0".
std::u16string Text(Lumaret::ReadOnlyStructure* s, const char* key) {
    char16_t buffer[80] = {};
    Lumaret::WStringBuffer record{80, buffer};
    const int32_t answer = static_cast<Lumaret::KeyAccess::Read::WString*>(s)->Get(key, &record);
    return answer == 0 ? std::u16string(buffer) : u"error " + std::u16string(1, char16_t(u'0' + answer % 10));
}

// Cuts each unit to one char, so the result is faithful for ASCII names only.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// The font structure under "font" of the font at index, with a reference the caller releases.
Lumaret::ReadOnlyStructure* FontAt(Lumaret::FontContainer* container, int32_t index) {
    Lumaret::ReadOnlyStructure* outer = nullptr;
    EXPECT_EQ(container->GetFont(index, &outer), 0);
    Lumaret::ReadOnlyStructure* font = nullptr;
    EXPECT_EQ(
        static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(outer)->GetStructure("font", &font),
        0);
    // The outer structure can go first, because the font is held by the reference that
    // GetStructure gave out.
    outer->Release();
    return font;
}

// Fonts are expected by family and then by style, so both "A" fonts precede "B", and "Bold"
// precedes "Italic" although the source gives them the other way round.
TEST_F(FontList, EntriesSortedWithTheirKeysFlagsAndKinds) {
    FontContainer* const container = FontContainer::Create(GivenSource());
    ASSERT_EQ(container->GetFontCount(), 3);
    struct Expected {
        const char* family;
        const char* style;
        bool bold;
        const char* type;
        int32_t category;
        std::vector<int32_t> flagTypes; // "is bold", "disable bold", "is italic"
    };
    // The last column is what GetType answers for the three flag keys: 110 where the flag is
    // there, -1 where it is not. The font styled "Italic" still has -1 for "is italic", since the
    // source sets no italic field and the style name alone does not raise the flag.
    const Expected expected[] = {
        {"A", "Bold", true, "Corvane Type 1", 43, {110, 110, -1}},
        {"A", "Italic", false, "TrueType", 41, {-1, -1, -1}},
        {"B", "Regular", false, "TrueType", 40, {-1, -1, -1}},
    };
    for (int32_t i = 0; i < 3; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.style);
        Lumaret::ReadOnlyStructure* const font = FontAt(container, i);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Narrow(Text(font, "family")), e.family);
        EXPECT_EQ(Narrow(Text(font, "style")), e.style);
        EXPECT_EQ(Narrow(Text(font, "name")), std::string(e.family) + " " + e.style);
        // Starts as the opposite of the expected value, so a GetBoolean that answers 0 without
        // storing anything fails the next check.
        bool bold = !e.bold;
        EXPECT_EQ(font->GetBoolean("bold", &bold), 0);
        EXPECT_EQ(bold, e.bold);
        int32_t category = 0;
        EXPECT_EQ(font->GetInteger("category", &category), 0);
        EXPECT_EQ(category, e.category);
        char type[40] = {};
        EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(font)->Get("type", type, 40), 0);
        EXPECT_STREQ(type, e.type);
        int32_t structureType = 0;
        EXPECT_TRUE(font->GetStructureType(&structureType));
        EXPECT_EQ(structureType, 0x103E8);
        font->Release();

        Lumaret::ReadOnlyStructure* outer = nullptr;
        ASSERT_EQ(container->GetFont(i, &outer), 0);
        EXPECT_EQ((std::vector<int32_t>{outer->GetType("is bold"), outer->GetType("disable bold"),
                                        outer->GetType("is italic")}),
                  e.flagTypes);
        // The variable still holds the inner font's 0x103E8, so the comparison also shows that
        // this call stored its own answer.
        EXPECT_TRUE(outer->GetStructureType(&structureType));
        EXPECT_EQ(structureType, 0x103FC);
        outer->Release();
    }
    // Valid indices are 0 to 2. One past the end, a negative index and a null output all answer
    // -30, and the failed calls leave the output pointer untouched.
    Lumaret::ReadOnlyStructure* none = nullptr;
    EXPECT_EQ(container->GetFont(3, &none), -30);
    EXPECT_EQ(container->GetFont(-1, &none), -30);
    EXPECT_EQ(container->GetFont(0, nullptr), -30);
    EXPECT_EQ(none, nullptr);
    static_cast<Lumaret::ReferenceCount*>(static_cast<Lumaret::FontContainer*>(container))->Release();
}

TEST_F(FontList, IterationStepsWithinTheFontsAndHandsOutStructures) {
    FontManager manager(GivenSource());
    Lumaret::ReadOnlyDataIterator* const it = manager.CreateIterator();
    ASSERT_NE(it, nullptr);
    // A new iterator already stands on the first font, so there is nothing before it.
    EXPECT_FALSE(it->Previous());
    // The element is a structure: read as a string it has length 0, and read as an integer it
    // answers 130.
    EXPECT_EQ(it->GetType(), 60);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String*>(it)->GetLength(), 0);
    int32_t integer = 0;
    EXPECT_EQ(it->GetInteger(&integer), 130);
    // A braced list is evaluated from left to right, so the answers appear in call order: from
    // font 0 to 1, from 1 to 2, then a refusal at the end.
    EXPECT_EQ((std::vector<bool>{it->Next(), it->Next(), it->Next()}),
              (std::vector<bool>{true, true, false}));
    Lumaret::ReadOnlyStructure* outer = nullptr;
    ASSERT_EQ(it->GetStructure(&outer), 0);
    Lumaret::ReadOnlyStructure* font = nullptr;
    ASSERT_EQ(
        static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(outer)->GetStructure("font", &font),
        0);
    // The refused third step left the iterator on the last font instead of past it, so "B" is
    // still readable.
    EXPECT_EQ(Narrow(Text(font, "family")), "B");
    font->Release();
    outer->Release();
    EXPECT_EQ(it->GetStructure(nullptr), -30);
    it->Release();

    // With a count of 0 the manager gives no iterator at all, not an empty one. The reader is
    // null, so it has to get there without calling it.
    FontManager empty(FontSource{[] { return int32_t(0); }, nullptr});
    EXPECT_EQ(empty.CreateIterator(), nullptr);
}

// What a user picks from: the (family, style) pairs fc-list reports for the pinned folder, less the
// faces the font engine does not offer (the bitmap face and the truncated copy), sorted by unit value.
TEST_F(FontList, TheProcessListIsWhatFcListReports) {
    // The variable assignment in front of the command applies to that command only and points
    // fontconfig at the pinned folder. Index 0 takes the first family and style name of a face
    // that has several, and the doubled backslash leaves the newline escape for fc-list to expand.
    const std::string listed =
        ruskade_test::CommandOutput("FONTCONFIG_FILE=" + ruskade_test::InstallTestFontFolder().ConfFile() +
                                    " fc-list --format '%{file}|%{family[0]}|%{style[0]}\\n'");
    ASSERT_FALSE(listed.empty()) << "fc-list (fontconfig) is missing";
    std::vector<Pair> expected;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("bitmap.bdf") != std::string::npos || line.find("truncated.ttf") != std::string::npos)
            continue;
        // For "/f/a.ttf|A|Bold" the bars are at 8 and 10, which gives family "A" and style "Bold".
        // With no bar at all, first + 1 wraps to 0 and the second search fails too, so the
        // assertion below covers both cases.
        const size_t first = line.find('|'), second = line.find('|', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        const std::string family = line.substr(first + 1, second - first - 1),
                          style = line.substr(second + 1);
        expected.emplace_back(std::u16string(family.begin(), family.end()),
                              std::u16string(style.begin(), style.end()));
    }
    // Pairs compare by family and then by style, the same order the manager has to deliver.
    std::sort(expected.begin(), expected.end());

    Lumaret::FontManager* const manager = Lumaret::Implementation::GetFontManager();
    EXPECT_EQ(Lumaret::Implementation::GetFontManager(), manager) << "built once";
    std::vector<Pair> got;
    Lumaret::ReadOnlyDataIterator* const it = manager->CreateIterator();
    ASSERT_NE(it, nullptr);
    // The body runs before the first Next, because the iterator starts on a font; stepping first
    // would lose it. A non-null iterator means there is at least one.
    do {
        Lumaret::ReadOnlyStructure* outer = nullptr;
        ASSERT_EQ(it->GetStructure(&outer), 0);
        Lumaret::ReadOnlyStructure* font = nullptr;
        ASSERT_EQ(static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(outer)->GetStructure("font",
                                                                                                      &font),
                  0);
        got.emplace_back(Text(font, "family"), Text(font, "style"));
        font->Release();
        outer->Release();
    } while (it->Next());
    it->Release();
    // Checks the manager's own order on the UTF-16 units, before the names are narrowed.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    // The joined names make a mismatch readable in the test output. Comparing whole vectors also
    // catches missing, extra and repeated fonts.
    std::vector<std::string> a, b;
    for (const Pair& p : got) a.push_back(Narrow(p.first) + "/" + Narrow(p.second));
    for (const Pair& p : expected) b.push_back(Narrow(p.first) + "/" + Narrow(p.second));
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace font_list_test
