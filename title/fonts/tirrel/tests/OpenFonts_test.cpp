// Tests of open fonts through the scripted handler: the handle key, the ten-slot cache, fonts of a
// destroyed catalog, the character-metrics cache, the lowercase test, line metrics, kerning, and the
// handler slot each export reaches.
#include "title/fonts/tirrel/tests/CatalogFixture.h"

#include <cstring>
#include <functional>

#include "title/fonts/tirrel/FontTypeInterface.h"

namespace {

using tirrel::FontHandle;

// The buffer starts zeroed, so bytes WriteLong leaves alone stay zero. The default slant 7 and
// weight 400 set none of the three low key bits. Tests pass data() of the returned temporary
// straight into a call, which is valid until that full expression ends; a stored pointer would
// dangle.
std::vector<uint8_t> Reference(const std::u16string& name, uint16_t slant = 7, uint16_t weight = 400,
                               uint16_t technology = 6) {
    std::vector<uint8_t> bytes(tirrel::kFontReferenceSize, 0);
    tirrel::reference::WriteLong(bytes.data(), technology, slant, weight, name);
    return bytes;
}

class OpenFontsTest : public tirrel_test::CatalogFixture {
protected:
    // The cache is counted without naming a catalog, so fonts left by another test would shift the
    // slots and counts expected here. A failed ASSERT ends SetUp before a catalog is made, and
    // GoogleTest then skips the test body.
    void SetUp() override {
        ASSERT_EQ(tirrel::CachedFontCount(), 0u) << "an earlier test left fonts in the cache";
        catalog_ = MakeCatalog({{u"Arial", u"Regular", u"Arial"}});
    }
    // A successful open gives the caller one reference, which the test must return through
    // Release; the cache may hold another of its own.
    FontHandle* Open(const std::u16string& name, uint32_t style = 0) {
        return tirrel::FEOpenFont(catalog_, Reference(name).data(), 2048, style);
    }
    void Release(FontHandle* font) { tirrel::FEReleaseFont(catalog_, font); }

    tirrel::FontCatalog* catalog_ = nullptr;
};

// The key is the name number times 8 plus three bits: 1 for weight 700 or style bit 2, 2 for style
// bit 8, 4 for slant 6 or 22 or style bit 1. Slant 6, weight 700, style 8 gives 4 + 1 + 2 = 7.
// Style bits 16 and 32 add nothing.
TEST_F(OpenFontsTest, HandleKey) {
    const uint32_t number = tirrel::NameNumber(u"Keyed Face");
    struct Row {
        uint16_t slant, weight;
        uint32_t style;
        uint32_t key;
    };
    const Row rows[] = {
        {7, 400, 0, number * 8},     {6, 400, 0, number * 8 + 4}, {22, 400, 0, number * 8 + 4},
        {7, 700, 0, number * 8 + 1}, {7, 400, 1, number * 8 + 4}, {7, 400, 2, number * 8 + 1},
        {7, 400, 8, number * 8 + 2}, {6, 700, 8, number * 8 + 7}, {7, 400, 16 | 32, number * 8},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(tirrel::FontHandleKey(Reference(u"Keyed Face", row.slant, row.weight).data(), row.style),
                  row.key)
            << row.slant << " " << row.weight << " " << row.style;
    }
    FontHandle* font = tirrel::FEOpenFont(catalog_, Reference(u"Keyed Face", 22, 700).data(), 2048, 8);
    ASSERT_NE(font, nullptr);
    // The key comes from the handle, so a null catalog is accepted here. Slant 22 adds 4, weight
    // 700 adds 1 and style 8 adds 2.
    EXPECT_EQ(tirrel::FEGetFontKey(nullptr, font), number * 8 + 7);
    EXPECT_EQ(font->technology, 6u);
    EXPECT_EQ(font->catalog, catalog_);
    EXPECT_EQ(font->style, 8u);
    Release(font);
}

TEST_F(OpenFontsTest, SameReferenceTwiceIsOneHandleWithThreeReferences) {
    FontHandle* first = Open(u"Twice");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->references, 2); // the caller's and the cache's
    FontHandle* second = Open(u"Twice");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->references, 3);
    // The second open was answered from the cache, so the handler bound the face once.
    EXPECT_EQ(handler().binds, 1);
    // Vertical writing is part of the key: another handle.
    FontHandle* vertical = Open(u"Twice", tirrel::kStyleVertical);
    EXPECT_NE(vertical, first);
    Release(vertical);
    Release(second);
    Release(first);
    // Three references less the two releases leave the cache's own. Reading the handle after the
    // caller's last release is valid only because of that one.
    EXPECT_EQ(first->references, 1); // still cached
    // The vertical handle was opened later and sits in slot 0, which pushes this one to slot 1.
    EXPECT_EQ(tirrel::CachedFont(1), first);
}

TEST_F(OpenFontsTest, CacheHoldsTenAndAHeldCacheTakesNoEleventh) {
    std::vector<FontHandle*> held;
    // Ten different names give ten handles, and the test keeps a reference to each, so no entry is
    // held by the cache alone.
    for (int i = 0; i < 10; ++i) held.push_back(Open(u"Held " + std::u16string(1, char16_t(u'0' + i))));
    EXPECT_EQ(tirrel::CachedFontCount(), 10u);
    EXPECT_EQ(tirrel::CachedFont(0), held[9]); // most recent first

    FontHandle* eleventh = Open(u"Eleventh");
    ASSERT_NE(eleventh, nullptr);
    // With all ten entries still held by callers there is nothing to evict, so the new font gets
    // the caller's reference and no cache reference.
    EXPECT_EQ(eleventh->references, 1); // not cached
    EXPECT_EQ(tirrel::CachedFontCount(), 10u);
    Release(eleventh); // freed at once (ASan tells a later use)

    // A font held by the cache alone makes room: the least recent such one is released.
    Release(held[3]);
    // Fonts 3 and 5 now have just the cache's reference. The slots run from font 9 down to font 0,
    // so font 3 lies further back and is the one to go, while font 5 must survive.
    Release(held[5]);
    const int32_t releases = handler().calls[5];
    FontHandle* twelfth = Open(u"Twelfth");
    EXPECT_EQ(twelfth->references, 2);
    EXPECT_EQ(tirrel::CachedFont(0), twelfth);
    // No caller released anything since the count was taken, so the one extra call to slot 5 is
    // the eviction of a single font.
    EXPECT_EQ(handler().calls[5], releases + 1);
    // held[3] may no longer be dereferenced after its eviction; the loop only compares the
    // pointer.
    for (size_t slot = 0; slot < tirrel::CachedFontCount(); ++slot)
        EXPECT_NE(tirrel::CachedFont(slot), held[3]);
    // A cache hit moves the font to the front.
    EXPECT_EQ(Open(u"Held 5"), held[5]);
    EXPECT_EQ(tirrel::CachedFont(0), held[5]);
    // Returns the reference taken by the reopen. The original one for font 5 went back earlier,
    // which is why the final loop skips 5, and 3 with it, as that font has left the cache.
    Release(held[5]);
    Release(twelfth);
    for (int i = 0; i < 10; ++i)
        if (i != 3 && i != 5) Release(held[size_t(i)]);
}

TEST_F(OpenFontsTest, FontsOfADestroyedCatalogLeaveTheCache) {
    FontHandle* font = Open(u"Shared Face");
    Release(font);
    EXPECT_EQ(tirrel::CachedFontCount(), 1u);
    // The cached handle points to its catalog and handler, so it has to leave the cache with them.
    // Otherwise the next open of the same name, slant, weight and style would match its key and
    // return a handle with stale pointers.
    Destroy(catalog_);
    EXPECT_EQ(tirrel::CachedFontCount(), 0u);

    catalog_ = MakeCatalog({{u"Arial", u"Regular", u"Arial"}});
    FontHandle* again = Open(u"Shared Face");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(handler().binds, 1); // opened afresh by the new catalog's handler
    EXPECT_EQ(again->catalog, catalog_);
    EXPECT_EQ(again->handler, &handler());
    Release(again);
}

TEST_F(OpenFontsTest, UnknownTechnologyAndNullArguments) {
    EXPECT_EQ(tirrel::FEOpenFont(catalog_, Reference(u"Arial", 7, 400, 4).data(), 2048, 0), nullptr);
    EXPECT_EQ(tirrel::FEOpenFont(nullptr, Reference(u"Arial").data(), 2048, 0), nullptr);
    EXPECT_EQ(tirrel::FEOpenFont(catalog_, nullptr, 2048, 0), nullptr);
    // Slot 4 is the handler's open entry. All three bad calls were turned down before reaching it.
    EXPECT_EQ(handler().calls[4], 0);
    // Technology 5 reaches the same handler.
    FontHandle* font = tirrel::FEOpenFont(catalog_, Reference(u"Arial", 7, 400, 5).data(), 2048, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->technology, 5u);
    Release(font);
    tirrel::FEReleaseFont(catalog_, nullptr);
    uint8_t out[20] = {};
    // The output buffer is valid in this call, so the result 0 comes from the null font alone.
    EXPECT_EQ(tirrel::FEGetCharMetrics(nullptr, 65, out), 0);
    EXPECT_EQ(tirrel::FEGetKerning(nullptr, 65, 66), 0);
    EXPECT_EQ(tirrel::FEIsLowercase(nullptr, 97), 0);
    EXPECT_EQ(tirrel::FEGetFontKey(nullptr, nullptr), 0u);
}

// The cache entry of a code is (code >> 8 ^ code) & 255. For 0x0141 that is 0x01 ^ 0x41 = 0x40,
// the same as for 0x0040, so a hit must also compare the stored code.
TEST_F(OpenFontsTest, CharacterMetricsCache) {
    FontHandle* font = Open(u"Metrics Face");
    uint8_t out[12];
    // The 0xEE fill shows that the zeros found below were written by the call.
    std::memset(out, 0xEE, sizeof out);
    // Code 0 meets the zeroed entry 0 and is answered without the handler.
    ASSERT_EQ(tirrel::FEGetCharMetrics(font, 0, out), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(handler().calls[2], 0);

    // 0x0141 and 0x0040 share entry 0x40.
    struct Step {
        uint32_t code;
        int32_t handlerCalls;
    };
    // Trace: 0x0141 misses, then hits; 0x0040 displaces it; 0x0141 has to be measured again;
    // 0x0041 uses entry 0x41, so it misses once and then hits.
    const Step steps[] = {{0x0141, 1}, {0x0141, 1}, {0x0040, 2}, {0x0141, 3}, {0x0041, 4}, {0x0041, 4}};
    for (const Step& step : steps) {
        ASSERT_EQ(tirrel::FEGetCharMetrics(font, step.code, out), 1);
        EXPECT_EQ(handler().calls[2], step.handlerCalls) << std::hex << step.code;
        EXPECT_EQ(tirrel::CharMetrics::Read(out).firstRow, int16_t(step.code & 0xFF));
        // The advance is code / 2, 0xA0 for 0x0141 and 0x20 for 0x0040, so metrics served for the
        // wrong code of a shared entry would show.
        EXPECT_EQ(tirrel::CharMetrics::Read(out).advance, int16_t(step.code / 2));
    }
    // A failing character: 0, and the entry it shares (0x40, holding 0x0040 now) still answers for its
    // own code with its own metrics.
    ASSERT_EQ(tirrel::FEGetCharMetrics(font, 0x0040, out), 1);
    handler().failing.insert(0x0141);
    EXPECT_EQ(tirrel::FEGetCharMetrics(font, 0x0141, out), 0);
    handler().failing.clear();
    // Counted after the failed call. The unchanged count below shows that the failure replaced
    // neither the stored code nor its metrics.
    const int32_t calls = handler().calls[2];
    ASSERT_EQ(tirrel::FEGetCharMetrics(font, 0x0040, out), 1);
    EXPECT_EQ(handler().calls[2], calls);
    EXPECT_EQ(tirrel::CharMetrics::Read(out), (tirrel::CharMetrics{0x40, 40, 7, 1, 0x20, 0}));
    // A code above 0xFFFF is measured each time and never stands in the cache for its low 16 bits.
    const int32_t before = handler().calls[2];
    ASSERT_EQ(tirrel::FEGetCharMetrics(font, 0x10041, out), 1); // entry (0x100 ^ 0x10041) & 255 = 0x41
    ASSERT_EQ(tirrel::FEGetCharMetrics(font, 0x10041, out), 1);
    EXPECT_EQ(handler().calls[2], before + 2);
    ASSERT_EQ(tirrel::FEGetCharMetrics(font, 0x0041, out), 1);
    // 0x10041 and 0x0041 share their low 16 bits and entry 0x41. By the code / 2 rule, metrics of
    // the larger code would give 0x8020, which reads as -32736 in 16 bits, instead of 0x20.
    EXPECT_EQ(tirrel::CharMetrics::Read(out).advance, 0x20);
    Release(font);
}

TEST_F(OpenFontsTest, LowercaseAndCharacterCodes) {
    FontHandle* plain = Open(u"Lower Face");
    struct Row {
        uint32_t code;
        int32_t lower;
    };
    for (const Row& row : {Row{96, 0}, Row{97, 1}, Row{122, 1}, Row{123, 0}, Row{65, 0}})
        EXPECT_EQ(tirrel::FEIsLowercase(plain, row.code), row.lower) << row.code;
    // Without the glyph-code style the bounds are the character codes 97 and 122, so no string is
    // sent to the handler.
    EXPECT_EQ(handler().calls[6], 0);
    // Style bit 4: the bounds are the glyph codes of "a" and "z" (68 and 93 here), asked for once.
    // (Style bit 4 is no part of the key: a font of the same name and slant would come from the cache.)
    FontHandle* glyphs = Open(u"Glyph Lower Face", tirrel::kStyleGlyphCodes);
    for (const Row& row : {Row{67, 0}, Row{68, 1}, Row{93, 1}, Row{94, 0}, Row{97, 0}})
        EXPECT_EQ(tirrel::FEIsLowercase(glyphs, row.code), row.lower) << row.code;
    // Five queries cost one call, because the bounds are kept in the handle's lowercase array.
    // Code 97 is no longer lowercase here, since it lies above the upper bound 93.
    EXPECT_EQ(handler().calls[6], 1);
    EXPECT_EQ(glyphs->lowercase[0], 68);
    EXPECT_EQ(glyphs->lowercase[1], 93);
    Release(glyphs);
    Release(plain);

    EXPECT_EQ(tirrel::FEIsExtendedChar(127), 0);
    EXPECT_EQ(tirrel::FEIsExtendedChar(128), 1);
    EXPECT_EQ(tirrel::FEIsExtendedChar(0xFFFFFFFF), 1);
    // Only the low 16 bits of the code are kept.
    EXPECT_EQ(tirrel::FEGetCharCode(0, 0x12345), 0x2345);
}

TEST_F(OpenFontsTest, LineMetricsSignExtendAscentAndDescent) {
    FontHandle* font = Open(u"Line Face");
    // The array is left unset, so the comparison needs all 20 bytes written: four 32-bit fields,
    // low byte first, then two 16-bit ones. The descent 400 is 0x190, stored as 0x90, 0x01, 0, 0.
    uint8_t out[20];
    tirrel::FEGetFontMetrics(font, out);
    // Ascent 0x1FFFF reads as -1 from its low 16 bits; descent 400, height 2400, em width 1000, 0..255.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 20),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x01, 0, 0, 0x60, 0x09,
                                    0,    0,    0xE8, 0x03, 0,    0,    0, 0, 255,  0}));
    Release(font);
}

TEST_F(OpenFontsTest, KerningFromThePairMap) {
    FontHandle* font = Open(u"Kern Face");
    // The pair is put straight into the handle's map. Pairs are ordered, so V before A finds
    // nothing and gives 0.
    font->kerning[{u'A', u'V'}] = -120;
    EXPECT_EQ(tirrel::FEGetKerning(font, u'A', u'V'), -120);
    EXPECT_EQ(tirrel::FEGetKerning(font, u'V', u'A'), 0);
    EXPECT_EQ(handler().calls[8], 2);
    Release(font);
}

TEST_F(OpenFontsTest, StringGlyphsAndOutlinesPassThrough) {
    FontHandle* font = Open(u"Run Face");
    // The 0xEE fill makes the zero at byte 4 meaningful: codes take two bytes each, so that is the
    // third code, one past the count of 2.
    std::vector<uint8_t> run(tirrel::kGlyphRunSize, 0xEE);
    EXPECT_EQ(tirrel::FEGetStringGlyphs(font, u"ab", 2, run.data()), 20);
    EXPECT_EQ(run[0], 'a' - 29);
    EXPECT_EQ(run[512 + 4], 20); // running position of glyph 1
    EXPECT_EQ(run[3584], 2);
    EXPECT_EQ(run[4], 0); // codes past the count are zero
    const std::u16string longText(257, u'a');
    EXPECT_EQ(tirrel::FEGetStringGlyphs(font, longText.c_str(), 257, run.data()), 0);
    EXPECT_EQ(tirrel::FEGetStringGlyphs(font, u"ab", 0, run.data()), 0);
    EXPECT_EQ(tirrel::FEGetStringGlyphs(font, nullptr, 2, run.data()), 0);
    EXPECT_EQ(tirrel::FEGetStringGlyphs(font, u"ab", 2, nullptr), 0);
    // Only the first call reached the handler. A length of 257 or 0, a null text and a null output
    // were each refused beforehand.
    EXPECT_EQ(handler().calls[6], 1);

    uint8_t metrics[20] = {};
    uint8_t buffer[64] = {};
    // The two unused arguments get different values, 11 and 22, so that swapping them on the way
    // to the handler would be noticed.
    EXPECT_EQ(tirrel::FEGetGlyphOutline(catalog_, font, 0x263A, 11, metrics, 64, buffer, 22), 28);
    EXPECT_EQ(handler().outlineCode, 0x263Au);
    EXPECT_EQ(handler().outlineUnused, 11);
    EXPECT_EQ(handler().outlineSize, 64);
    EXPECT_EQ(handler().outlineBuffer, buffer);
    EXPECT_EQ(handler().outlineUnused2, 22);
    EXPECT_EQ(metrics[0], 0x3A);
    EXPECT_EQ(metrics[1], 0x26);
    EXPECT_EQ(buffer[0], 28);
    EXPECT_EQ(tirrel::FEGetGlyphOutline(catalog_, font, 65, 0, nullptr, 64, buffer, 0), 0);
    Release(font);
}

TEST_F(OpenFontsTest, EachExportReachesItsSlot) {
    // This reference is held through the whole table, so the opens in the rows below find the font
    // in the cache. Slot 4 must still count them, although a cached font is not bound again.
    FontHandle* font = Open(u"Slot Face");
    uint8_t out[tirrel::kGlyphRunSize] = {};
    struct Row {
        const char* what;
        size_t slot;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"FEGetCharMetrics", 2, [&] { tirrel::FEGetCharMetrics(font, 'x', out); }},
        {"FEGetFontMetrics", 3, [&] { tirrel::FEGetFontMetrics(font, out); }},
        {"FEOpenFont", 4, [&] { Release(Open(u"Slot Face")); }},
        {"FEReleaseFont", 5, [&] { Release(Open(u"Slot Face")); }},
        {"FEGetStringGlyphs", 6, [&] { tirrel::FEGetStringGlyphs(font, u"x", 1, out); }},
        {"FEGetGlyphOutline", 7,
         [&] { tirrel::FEGetGlyphOutline(catalog_, font, 'x', 0, out, 0, nullptr, 0); }},
        {"FEGetKerning", 8, [&] { tirrel::FEGetKerning(font, 'x', 'y'); }},
        {"FEFindSubstituteName", 11,
         [&] { tirrel::FEFindSubstituteName(catalog_, u"x", reinterpret_cast<char16_t*>(out)); }},
        {"FERebuildFontList", 0, [&] { tirrel::FERebuildFontList(catalog_, 0); }},
    };
    for (const Row& row : rows) {
        // A copy taken for each row, since the handler's counts go on growing. The check is for
        // growth and not for an exact number, so a row may reach its slot more than once.
        const tirrel_test::SlotCounts before = handler().calls;
        row.call();
        EXPECT_GT(handler().calls[row.slot], before[row.slot]) << row.what;
    }
    // Answered by the engine itself.
    const tirrel_test::SlotCounts before = handler().calls;
    tirrel::FEGetFontKey(catalog_, font);
    tirrel::FEIsLowercase(font, 'a');
    tirrel::FEGetCharCode(0, 'a');
    tirrel::FEIsExtendedChar('a');
    // Compares the counts of all slots, so a call to any of them would fail the test.
    EXPECT_EQ(handler().calls, before);
    Release(font);
}

} // namespace
