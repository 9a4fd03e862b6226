// Fonts of the module and of a layout over the font engine and the test font folder: the module font
// table against fc-list, layout font numbers, opening the layout's font (counted through a wrapped
// engine table), resolution of wanted fonts and the font-map repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "title/document/model/Bytes.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/TableRecords.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::EngineDescription;
using restrel::FontEngineCalls;
using restrel::Module;

// What the wrapped engine table saw.
struct Seen {
    // Counters run from the last time a test assigned a fresh Seen to g_seen, so a test that
    // counts calls resets it right before the calls it judges.
    int opens = 0, metrics = 0, releases = 0;
    std::vector<uint32_t> openFlags;
    bool reverse = false; // list the fonts in reverse order
};
// The wrapping lambdas capture nothing, so both their counts and the real table they forward to
// have to live at namespace scope.
Seen g_seen;
FontEngineCalls g_real;

// Copies the real table and replaces four entries; the other calls go straight to the engine.
// g_real must be filled first, because it is copied here and read again whenever a wrapper runs.
FontEngineCalls Wrapped() {
    FontEngineCalls calls = g_real;
    calls.openFont = [](tirrel::FontCatalog* c, const uint8_t* r, int32_t s, uint32_t f) {
        // Counted before forwarding, so an open that fails in the engine is counted too.
        ++g_seen.opens;
        g_seen.openFlags.push_back(f);
        return g_real.openFont(c, r, s, f);
    };
    calls.getFontMetrics = [](tirrel::FontHandle* font, uint8_t* out) {
        ++g_seen.metrics;
        g_real.getFontMetrics(font, out);
    };
    calls.releaseFont = [](tirrel::FontCatalog* c, tirrel::FontHandle* font) {
        ++g_seen.releases;
        g_real.releaseFont(c, font);
    };
    calls.getFontInfo = [](tirrel::FontCatalog* c, int32_t i, uint8_t* out, uint32_t byKey) {
        // The mirrored position changes the order of the listing and nothing in the entries: with
        // 10 fonts, position 0 reads the engine's entry 9 and position 9 reads entry 0.
        const int32_t n = g_real.getFontCount(c, 0);
        return g_real.getFontInfo(c, g_seen.reverse ? n - 1 - i : i, out, byKey);
    };
    return calls;
}

using document_test::Family;

using document_test::SetFamily;

class FontsTest : public document_test::StartedModule {
protected:
    // The order matters: g_real is set before Wrapped() copies it, and the wrapped table is
    // installed before the base class starts the module, so the start already runs over the
    // wrappers.
    void SetUp() override {
        g_seen = Seen{};
        g_real = restrel::TirrelEngineCalls();
        previous_ = restrel::SetEngineCalls(Wrapped());
        StartedModule::SetUp();
        layout_ = NewLayout();
        ASSERT_NE(layout_, nullptr);
    }
    // Undoes SetUp backwards: the base class finishes while the wrapped table is still installed,
    // and the earlier table returns after that.
    void TearDown() override {
        StartedModule::TearDown();
        restrel::SetEngineCalls(previous_);
    }
    // The module index of the regular (or the bold) face of a family; -1 when it is not listed.
    static int32_t IndexOf(const std::u16string& family, bool bold = false) {
        return document_test::ModuleFontIndex(family, bold);
    }
    // Goes through FontNumberOfIndex, so the layout's font map gains an entry for the font if it
    // has none. The index must be valid, since one out of range gives the number 1, which names no
    // font. The height of 100 keeps the baseline arithmetic easy to follow.
    restrel::TextDescriptionRecord Td(int32_t index, bool bold = false) {
        restrel::TextDescriptionRecord td;
        td.fontKey = restrel::FontNumberOfIndex(*layout_, index);
        td.bold = bold ? 1 : 0;
        td.txHeight = 100.0;
        return td;
    }
    LDLayout layout_ = nullptr;
    FontEngineCalls previous_{};
};

TEST_F(FontsTest, TheModuleTableListsTheOutlineFacesOfTheConfiguration) {
    // fc-list reads the same configuration file as the test font folder and prints a line per
    // face, so counting newlines counts faces. The two files that the module table leaves out are
    // subtracted when fc-list names them.
    const std::string fcList = ruskade_test::CommandOutput(
        "FONTCONFIG_FILE=" + ruskade_test::InstallTestFontFolder().ConfFile() + " fc-list : file");
    ASSERT_FALSE(fcList.empty()) << "fc-list (fontconfig) is missing";
    size_t listed = size_t(std::count(fcList.begin(), fcList.end(), '\n'));
    for (const char* skipped : {"bitmap.bdf", "truncated.ttf"})
        if (fcList.find(skipped) != std::string::npos) --listed;
    EXPECT_EQ(Module().fonts.size(), listed) << fcList;
    EXPECT_EQ(Module().settings->fontCount, int32_t(listed));
    for (const std::u16string family : {u"DejaVu Sans", u"Nimbus Sans", u"C059", u"IPAGothic"})
        EXPECT_GE(IndexOf(family), 0) << std::string(family.begin(), family.end());
    EXPECT_GE(IndexOf(u"DejaVu Sans", true), 0);
    // The key map answers each entry's index; the reference starts with the entry's type word.
    for (size_t i = 0; i < Module().fonts.size(); ++i) {
        // A key missing from the map throws in at(), and two entries sharing a key would fail for
        // one of them, since the map holds a single index per key.
        EXPECT_EQ(Module().fontIds.at(Module().fonts[i].key), int32_t(i));
        EXPECT_NE(Module().fonts[i].TypeWord(), 0);
    }
}

TEST_F(FontsTest, FontNumbersOfIndexes) {
    const int32_t count = int32_t(Module().fonts.size());
    // Taken before the refused indexes, to show that answering 1 for them adds nothing to the
    // layout's font map.
    const size_t mapped = layout_->tables.fonts.size();
    EXPECT_EQ(restrel::FontNumberOfIndex(*layout_, count), 1);
    EXPECT_EQ(restrel::FontNumberOfIndex(*layout_, -1), 1);
    EXPECT_EQ(layout_->tables.fonts.size(), mapped);
    // The clamped variant pulls an index past the end back to the last font: count + 7 becomes
    // count - 1.
    const int32_t last = restrel::FontNumberOfIndexClamped(*layout_, count + 7);
    EXPECT_EQ(restrel::FontIndexOfNumber(*layout_, last), count - 1);
    EXPECT_EQ(restrel::FontNumberOfIndex(*layout_, count - 1), last); // the same key: the same number
    // Handing out numbers opens no font.
    EXPECT_EQ(layout_->state->openFontIndex, -1);
    EXPECT_EQ(restrel::FontIndexOfNumber(*layout_, -4000), -1);
}

TEST_F(FontsTest, TheSameFontWithTheSameFlagsOpensOnce) {
    const int32_t dejavu = IndexOf(u"DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    const restrel::TextDescriptionRecord td = Td(dejavu);
    // Drops what set-up and the lookups above counted, so the figures below belong to the
    // OpenLayoutFont calls alone.
    g_seen = Seen{};
    ASSERT_TRUE(restrel::OpenLayoutFont(*layout_, &td, false));
    ASSERT_TRUE(restrel::OpenLayoutFont(*layout_, &td, false));
    EXPECT_EQ(g_seen.opens, 1);
    // DejaVu Sans at 2048 units: ascent 2989 and descent 483 lie outside the window around 2048, so
    // the repeat reads them again.
    EXPECT_EQ(g_seen.metrics, 2);
    EXPECT_EQ(layout_->state->fontAscent, 2989);
    EXPECT_EQ(layout_->state->fontDescent, 483);
    EXPECT_EQ(Module().fonts[size_t(dejavu)].ascent, 2989);
    // Other flags open again, releasing the open one.
    ASSERT_TRUE(restrel::OpenLayoutFont(*layout_, &td, true));
    EXPECT_EQ(g_seen.opens, 2);
    EXPECT_EQ(g_seen.releases, 1);
    // The description is not bold, so the flag that comes from the last argument stands alone.
    EXPECT_EQ(g_seen.openFlags.back(), restrel::kGlyphSwitch);
}

TEST_F(FontsTest, BoldIsDroppedForAFamilyWithoutABoldFace) {
    struct Case {
        std::u16string family;
        uint32_t flags;
    } cases[] = {{u"C059", 0}, {u"DejaVu Sans", restrel::kBoldStyle}};
    for (const Case& c : cases) {
        const int32_t index = IndexOf(c.family);
        ASSERT_GE(index, 0);
        const restrel::TextDescriptionRecord td = Td(index, true);
        // Cleared on each pass so that the one entry expected below is this family's open. Both
        // cases ask for bold; the flags handed to the engine tell whether it was kept.
        g_seen.openFlags.clear();
        ASSERT_TRUE(restrel::OpenLayoutFont(*layout_, &td, false));
        ASSERT_EQ(g_seen.openFlags.size(), 1u);
        EXPECT_EQ(g_seen.openFlags[0], c.flags) << std::string(c.family.begin(), c.family.end());
    }
}

TEST_F(FontsTest, AFontNumberResolvesAfterARebuildInAnotherOrder) {
    const int32_t c059 = IndexOf(u"C059");
    ASSERT_GE(c059, 0);
    const uint32_t key = Module().fonts[size_t(c059)].key;
    // The number is taken before the rebuild and resolved after it. It has to lead to the same
    // key, not to the same index.
    const int32_t number = restrel::FontNumberOfIndex(*layout_, c059);
    g_seen.reverse = true;
    // A rebuild that fills the table is expected to answer false, so the result must not be read
    // as a success flag.
    ASSERT_FALSE(restrel::BuildModuleFontTable());
    const int32_t moved = restrel::FontIndexOfNumber(*layout_, number);
    ASSERT_GE(moved, 0);
    // Needs C059 to land on a different index. The mirror leaves the middle of an odd list in
    // place: with 9 fonts, 9 - 1 - 4 = 4.
    EXPECT_NE(moved, c059);
    EXPECT_EQ(Module().fonts[size_t(moved)].key, key);
    g_seen.reverse = false;
    ASSERT_FALSE(restrel::BuildModuleFontTable());
}

TEST_F(FontsTest, TheRepairResetsUsedDescriptionsOfLostKeysAndCleansTheMap) {
    auto& table = layout_->tables.textDescriptions;
    layout_->tables.fonts.clear();
    // The second field repeats the negative number in 16 bits: -1 is stored as 65535, -2 as 65534
    // and -4 as 65532. Number -3 is left out on purpose and plays the lost key.
    layout_->tables.fonts[-1] = {Module().fonts[0].key, uint16_t(-1), 0};
    layout_->tables.fonts[-2] = {Module().fonts[1].key, uint16_t(-2), 1};
    layout_->tables.fonts[-4] = {Module().fonts[2].key, uint16_t(-4), 2}; // no description holds -4
    // The rows differ in key and use count. Lost key -3 becomes 1 where the description is used
    // (5000) and stays where it is not (5001). Mapped keys stay, and so does the positive key 7,
    // although it is used and not in the map.
    struct Row {
        uint32_t id;
        int32_t key;
        uint32_t uses;
        int32_t repaired;
    } rows[] = {{5000, -3, 1, 1}, {5001, -3, 0, -3}, {5002, -1, 1, -1}, {5003, -2, 0, -2}, {5004, 7, 1, 7}};
    for (const Row& row : rows) {
        restrel::TextDescriptionRecord* td = table.Insert(row.id);
        ASSERT_NE(td, nullptr);
        td->id = row.id;
        td->fontKey = row.key;
        td->contentUses = row.uses;
    }
    restrel::RepairFontMapping(*layout_);
    for (const Row& row : rows) EXPECT_EQ(table.Find(row.id)->fontKey, row.repaired) << row.id;
    EXPECT_EQ(layout_->tables.fonts.count(-4), 0u);
    EXPECT_EQ(layout_->tables.fonts.count(-1), 1u);
    // The sole holder of -2 has no uses, yet the entry survives: being held by a description is
    // enough, used or not.
    EXPECT_EQ(layout_->tables.fonts.count(-2), 1u);
    EXPECT_EQ(layout_->state->openFontIndex, -1);
}

TEST_F(FontsTest, AFreeFontKeyIsSoughtFromMinusOneToMinusTheCountLessOne) {
    // The font table belongs to the module, not to this layout, so the full list is kept and put
    // back at the end.
    const std::vector<restrel::ModuleFontEntry> all = Module().fonts;
    // Four fonts make the search cover -1, -2 and -3, which the loop below fills completely.
    Module().fonts.resize(4);
    auto& table = layout_->tables.textDescriptions;
    table.entries.clear();
    layout_->tables.fonts.clear();
    for (int32_t key : {-1, -2, -3}) {
        layout_->tables.fonts[key] = {};
        // The ids follow from the keys: -1 gives 6001, -2 gives 6002 and -3 gives 6003, which is
        // why 6002 is the holder of -2 further down.
        restrel::TextDescriptionRecord* td = table.Insert(uint32_t(6000 - key));
        td->id = uint32_t(6000 - key);
        td->fontKey = key;
    }
    EXPECT_EQ(restrel::FindFreeFontKey(*layout_), 0); // -4 is not tried
    table.Find(6002)->fontKey = 9;                    // nothing holds -2 now
    // The font map still has an entry for -2, so a key counts as free by the descriptions, not by
    // the map. An answer of 0 means that none is free.
    EXPECT_EQ(restrel::FindFreeFontKey(*layout_), -2);
    Module().fonts.resize(1);
    // Key -2 is still unheld, but with one font the count less one is 0 and the range is empty.
    EXPECT_EQ(restrel::FindFreeFontKey(*layout_), 0);
    Module().fonts = all;
}

// Builds a type spec with the size as a double at byte 16 and the font description from byte 80
// on. The bold word at 264 of that description is therefore byte 344 of the spec.
restrel::TypeSpecBytes Spec(const std::u16string& family, uint32_t bold) {
    restrel::TypeSpecBytes spec = restrel::FreshTypeSpec();
    restrel::SetDouble(spec.data(), 16, 60.0);
    SetFamily(spec.data() + 80, family);
    restrel::SetWord(spec.data() + 80, 264, bold);
    return spec;
}

TEST_F(FontsTest, ResolvingAnUninstalledFamilyGivesTheDefaultFontAndRemembersIt) {
    const size_t before = layout_->defaults.missingFonts.size();
    restrel::TextDescriptionRecord td;
    // A marker value: the refused call below must leave the description as it was.
    td.txWidth = -1.0;
    // The last argument decides about a substitute: false refuses an uninstalled family and
    // records nothing, true takes the default font and adds the family to the missing fonts.
    EXPECT_FALSE(restrel::ResolveTypeSpec(*layout_, td, Spec(u"Nowhere Sans", 0), false));
    EXPECT_EQ(td.txWidth, -1.0);
    EXPECT_EQ(layout_->defaults.missingFonts.size(), before);
    ASSERT_TRUE(restrel::ResolveTypeSpec(*layout_, td, Spec(u"Nowhere Sans", 0), true));
    EXPECT_EQ(layout_->defaults.missingFonts.size(), before + 1);
    // The reference is one-based, the position in missingFonts plus one, which leaves 0 to mean
    // that the font was found.
    EXPECT_EQ(td.missingFont, before + 1);
    EXPECT_EQ(td.txHeight, 60.0);
    EXPECT_EQ(restrel::FontIndexOfNumber(*layout_, td.fontKey), restrel::GetDefaultFontIndex(*layout_));
    // A family field without its terminator is read to the field's end only.
    std::u16string unterminated(32, u'Q');
    ASSERT_TRUE(restrel::ResolveTypeSpec(*layout_, td, Spec(unterminated, 0), true));
    // A second unknown name gets its own entry beside the first.
    EXPECT_EQ(layout_->defaults.missingFonts.size(), before + 2);
}

TEST_F(FontsTest, AnInstalledFamilyResolvesAndKeepsOrWidensItsBoldWord) {
    struct Case {
        std::u16string family;
        // C059 has no bold face, so its wanted 1 comes back as 5, the wanted bit with 4 added.
        // DejaVu Sans has one and keeps 1.
        uint32_t wantedBold, resolvedBold;
    } cases[] = {{u"C059", 1, 5}, {u"DejaVu Sans", 1, 1}, {u"DejaVu Sans", 0, 0}};
    for (const Case& c : cases) {
        const restrel::TypeSpecBytes spec = Spec(c.family, c.wantedBold);
        EngineDescription result{};
        ASSERT_TRUE(restrel::MatchFontDescription(result, spec.data() + 80));
        EXPECT_EQ(Family(result.data()), c.family);
        EXPECT_EQ(restrel::Word(result.data(), 264), c.resolvedBold)
            << std::string(c.family.begin(), c.family.end());
        restrel::TextDescriptionRecord td;
        ASSERT_TRUE(restrel::ResolveTypeSpec(*layout_, td, spec, true));
        EXPECT_EQ(td.missingFont, 0u);
        // The description takes just the lowest bit of the resolved word: 5 & 1 = 1, so C059 still
        // counts as bold here.
        EXPECT_EQ(td.bold, int32_t(c.resolvedBold & 1));
    }
}

TEST_F(FontsTest, BaselineOffsetsWithAndWithoutMetrics) {
    const int32_t dejavu = IndexOf(u"DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    restrel::TextDescriptionRecord td = Td(dejavu);
    td.leading = 4.0;
    // 100 x 2989 / (2989 + 483 + 1) + 4.
    EXPECT_DOUBLE_EQ(restrel::BaselineOffset(*layout_, td, false), 100.0 * 2989.0 / 3473.0 + 4.0);
    const std::vector<restrel::ModuleFontEntry> all = Module().fonts;
    Module().fonts.clear(); // no font: no metrics
    EXPECT_EQ(restrel::BaselineOffset(*layout_, td, false), 96.0);
    Module().fonts = all;
}

TEST_F(FontsTest, AMissingFontNumberIsReplacedByTheFirstFont) {
    restrel::TextDescriptionRecord* td = layout_->tables.textDescriptions.Insert(7000);
    td->id = 7000;
    td->fontKey = -30; // not in the font map
    restrel::TE_RECORD line;
    restrel::FixMissingFont(*layout_, line, 7000);
    // Looked up again by id, and resolved through the font map to index 0, the first font of the
    // module table.
    EXPECT_EQ(restrel::FontIndexOfNumber(*layout_, layout_->tables.textDescriptions.Find(7000)->fontKey), 0);
    EXPECT_EQ(line.remeasure & 2, 2u);
    // Cleared by hand so that a second replacement would show up as the bit being set again.
    line.remeasure = 0;
    restrel::FixMissingFont(*layout_, line, 7000); // resolves now: nothing
    EXPECT_EQ(line.remeasure, 0u);
}

} // namespace
