// Tests of the font engine's byte records: the initialised description, both reference forms and
// names cut at their fields, and the metric records' little-endian bytes.
#include "title/fonts/tirrel/FontRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using tirrel::FontDescription;

// Checks the font records at byte level: values go in through the typed setters and writers and
// come out as raw bytes, or raw bytes go in and are read through the accessors. Buffers are first
// filled with a pattern such as 0xAB or 0xEE, so a byte that was zeroed can be told from one that
// was left alone. The expected arrays pin the layout, so moving or resizing a field breaks them.
TEST(FontRecords, InitialisedDescriptionBytes) {
    FontDescription record;
    std::memset(record.data(), 0xAB, tirrel::kFontDescriptionSize);
    record.Initialise();
    std::vector<uint8_t> expected(tirrel::kPublicDescriptionSize, 0);
    // size 288, version 1, verticalCompanion 2 at offset 272; names, styles, technology, key all zero.
    expected[0] = 0x20;
    // The size 288 is 0x120, stored low byte first as 0x20, 0x01.
    expected[1] = 0x01;
    expected[4] = 0x01;
    expected[272] = 0x02;
    EXPECT_EQ(std::vector<uint8_t>(record.data(), record.data() + tirrel::kPublicDescriptionSize), expected);
    for (size_t i = tirrel::kPublicDescriptionSize; i < tirrel::kFontDescriptionSize; ++i)
        ASSERT_EQ(record.data()[i], 0xAB) << "the reference is left as it is, byte " << i;
}

TEST(FontRecords, FieldsAreLittleEndianAtTheirOffsets) {
    FontDescription record;
    record.Initialise();
    record.SetFullName(u"Ab");
    record.SetFamilyName(u"C");
    record.SetStyleName(u"D");
    record.set(tirrel::description::kKey, 0x01020304);
    const uint8_t* bytes = record.data();
    // The full name starts at byte 8 and holds 64 units, or 128 bytes, which puts the family name
    // at 136; its 32 units then put the style name at 200.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 8, bytes + 14), (std::vector<uint8_t>{'A', 0, 'b', 0, 0, 0}));
    EXPECT_EQ(bytes[136], 'C');
    EXPECT_EQ(bytes[200], 'D');
    EXPECT_EQ(std::vector<uint8_t>(bytes + 284, bytes + 288), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(record.StyleIndex(), 0);
    record.set(tirrel::description::kBold, 3); // only bit 0 counts
    record.set(tirrel::description::kItalic, 5);
    // 3 and 5 both have bit 0 set, so the face counts as bold and italic, index 3. An italic value
    // of 5 thus still means italic.
    EXPECT_EQ(record.StyleIndex(), 3);
}

TEST(FontRecords, NamesStopAtTheirFieldsEnd) {
    FontDescription record;
    std::memset(record.data(), 'x', tirrel::kFontDescriptionSize); // no terminator anywhere
    // Two 'x' bytes make one unit 0x7878, and reading stops after the field's 64 units instead of
    // running into the family name.
    EXPECT_EQ(record.FullName(), std::u16string(64, u'\u7878'));
    EXPECT_EQ(record.FamilyName().size(), 32u);
    EXPECT_EQ(record.StyleName().size(), 32u);
    EXPECT_EQ(tirrel::reference::Name(record.reference()).size(), 387u); // 0x7878 >= 32: short form

    // An over-long name is cut to leave its terminator.
    record.SetFamilyName(std::u16string(40, u'F'));
    // The field has 32 units: 31 letters are kept and the last one is the terminator.
    EXPECT_EQ(record.FamilyName(), std::u16string(31, u'F'));
}

TEST(FontRecords, ReferenceFormsToldApartBySecondWord) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool isLong;
        uint16_t slant, weight;
        std::u16string name;
    };
    // A second word below 32 marks the long form, so 31 is the last long value and a space, 32,
    // already begins a short name. In the long form 0x90, 0x01 is weight 400 and 0xBC, 0x02 is
    // 700; the short form has neither slant nor weight and reports 0 for both.
    const Row rows[] = {
        {"long upright", {6, 0, 7, 0, 0x90, 0x01, 0xC8, 0, 'A', 0, 'b', 0, 0, 0}, true, 7, 400, u"Ab"},
        {"long italic bold", {5, 0, 6, 0, 0xBC, 0x02, 0xC8, 0, 'Z', 0, 0, 0}, true, 6, 700, u"Z"},
        {"second word 31", {6, 0, 31, 0, 0, 0, 0, 0, 'q', 0, 0, 0}, true, 31, 0, u"q"},
        {"short: a space", {6, 0, ' ', 0, 'A', 0, 0, 0}, false, 0, 0, u" A"},
        {"short", {5, 0, 'A', 0, 'b', 0, 0, 0}, false, 0, 0, u"Ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = row.bytes;
        bytes.resize(tirrel::kFontReferenceSize, 0);
        EXPECT_EQ(tirrel::reference::IsLong(bytes.data()), row.isLong);
        EXPECT_EQ(tirrel::reference::SlantCode(bytes.data()), row.slant);
        EXPECT_EQ(tirrel::reference::Weight(bytes.data()), row.weight);
        EXPECT_EQ(tirrel::reference::Name(bytes.data()), row.name);
    }

    std::vector<uint8_t> written(tirrel::kFontReferenceSize, 0xEE);
    tirrel::reference::WriteLong(written.data(), 6, 7, 400, u"Ab");
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 14),
              (std::vector<uint8_t>{6, 0, 7, 0, 0x90, 0x01, 0xC8, 0, 'A', 0, 'b', 0, 0, 0}));
    EXPECT_EQ(written.back(), 0); // the name's field is zero-filled to its end

    // A long name without a terminator within its 768 bytes is read as 384 units.
    std::vector<uint8_t> unterminated(tirrel::kFontReferenceSize, 'n');
    // The second word must be made small first: left as 0x6E6E it would select the short form,
    // whose name starts at byte 2 and runs to 387 units.
    unterminated[2] = 7;
    unterminated[3] = 0;
    EXPECT_EQ(tirrel::reference::Name(unterminated.data()).size(), 384u);
}

TEST(FontRecords, MetricRecordBytes) {
    uint8_t chars[12];
    tirrel::CharMetrics{1, -2, 3, -4, 5, 0}.Write(chars);
    // Each value takes 16 bits in two's complement, low byte first: -2 is 0xFFFE, stored as 0xFE,
    // 0xFF.
    EXPECT_EQ(std::vector<uint8_t>(chars, chars + 12),
              (std::vector<uint8_t>{1, 0, 0xFE, 0xFF, 3, 0, 0xFC, 0xFF, 5, 0, 0, 0}));
    EXPECT_EQ(tirrel::CharMetrics::Read(chars), (tirrel::CharMetrics{1, -2, 3, -4, 5, 0}));

    uint8_t line[20];
    // Four 32-bit values and two 16-bit ones make up the 20 bytes.
    tirrel::FontLineMetrics{-1, 2, 3, 4, 0, 255}.Write(line);
    EXPECT_EQ(
        std::vector<uint8_t>(line, line + 20),
        (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 255, 0}));

    uint8_t glyph[20];
    tirrel::GlyphMetrics{1, 2, -3, 4, 5, 6}.Write(glyph);
    EXPECT_EQ(std::vector<uint8_t>(glyph, glyph + 20),
              (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 5, 0, 6, 0}));

    std::vector<uint8_t> run(tirrel::kGlyphRunSize, 0xEE);
    tirrel::GlyphRun glyphs;
    glyphs.codes[1] = 0x4142;
    // The last position sits at 512 + 4 * 255 = 1532, directly before the advances at 1536. The
    // 256 codes of two bytes fill the first 512 bytes, and the three arrays of 32-bit values take
    // 1024 bytes apiece.
    glyphs.positions[255] = 7;
    glyphs.advances[0] = 8;
    glyphs.indices[1] = 1;
    glyphs.count = 2;
    glyphs.Write(run.data());
    EXPECT_EQ(run[2], 0x42);
    EXPECT_EQ(run[3], 0x41);
    EXPECT_EQ(run[512 + 4 * 255], 7);
    EXPECT_EQ(run[1536], 8);
    EXPECT_EQ(run[2560 + 4], 1);
    EXPECT_EQ(run[3584], 2);
    // These bytes after the count must be written as zero over the 0xEE fill.
    EXPECT_EQ(run[3588], 0);
    EXPECT_EQ(run[3591], 0);
}

} // namespace
