// Tests of the UDF field types: byte layouts, bit groups, d-strings, time stamps and tables.
#include "dvd/image/udf/UdfFields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "dvd/image/udf/tests/UdfFieldsTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

using udftest::ScopedTimeZone;
using udftest::TextBytes;

// Writes a field into a zero-filled buffer of `size` bytes at offset 0.
template <class Field> std::vector<uint8_t> WrittenBytes(const Field& field, std::size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    field.Write(bytes.data());
    return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(UdfDstringTest, WritesTheRecordedFormOfEachEncoding) {
    std::u16string wide = u"ABCDEFGHIJKLMNOPQRS";
    wide.push_back(u'\u0100'); // 20 units, one above 255
    std::vector<uint8_t> wideBytes{16};
    for (int i = 0; i < 15; ++i) {
        wideBytes.push_back(static_cast<uint8_t>(wide[i] >> 8));
        wideBytes.push_back(static_cast<uint8_t>(wide[i] & 0xFF));
    }
    const struct {
        const char* name;
        EncodedText text;
        bool clear;
        std::vector<uint8_t> expected;
    } rows[] = {
        {"empty",
         {"empty", kNarrowEncoding},
         false,
         Concat({{8}, TextBytes("empty"), std::vector<uint8_t>(25, 0), {6}})},
        {"wide cut to 15 units", MakeEncodedText(wide), false, Concat({wideBytes, {31}})},
        {"cleared", {"gone", kNarrowEncoding}, true, std::vector<uint8_t>(32, 0)},
        {"8-bit cut to 30",
         {std::string(40, 'x'), kNarrowEncoding},
         false,
         Concat({{8}, std::vector<uint8_t>(30, 'x'), {31}})},
        {"recorded bytes kept",
         {std::string("\x10\x00\x41", 3), kRecordedEncoding},
         false,
         Concat({{16, 0, 0x41}, std::vector<uint8_t>(28, 0), {4}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Dstring field(0, 32);
        field.SetText(row.text);
        if (row.clear) field.ClearText();
        EXPECT_EQ(WrittenBytes(field, 32), row.expected);
    }
}

TEST(UdfDstringTest, ReadsTheRecordedBytesAndStaysInsideItsField) {
    std::vector<uint8_t> bytes = Concat({{8}, TextBytes("empty"), std::vector<uint8_t>(25, 0), {6}});
    Dstring field(0, 32);
    field.Read(bytes.data(), kRecordedEncoding);
    EXPECT_EQ(field.LengthByte(), 6);
    EXPECT_EQ(field.Text().bytes, std::string("\x08") + "empty");
    EXPECT_EQ(field.Text().encoding, kRecordedEncoding);
    // A length byte above the field reads the 31 character bytes and no further.
    bytes[31] = 200;
    field.Read(bytes.data(), kRecordedEncoding);
    EXPECT_EQ(field.LengthByte(), 200);
    EXPECT_EQ(field.Text().bytes.size(), 31u);
    EXPECT_EQ(field.AsString(), std::string("\x08") + "empty");
}

TEST(UdfTextTest, EncodedTextIsNarrowWhenEveryUnitFitsAByte) {
    const EncodedText narrow = MakeEncodedText(u"VIDEO_TS");
    EXPECT_EQ(narrow.encoding, kNarrowEncoding);
    EXPECT_EQ(narrow.bytes, "VIDEO_TS");
    const EncodedText wide = MakeEncodedText(u"a\u0100");
    EXPECT_EQ(wide.encoding, kWideEncoding);
    EXPECT_EQ(wide.bytes, std::string("a\0\0\x01", 4));
}

TEST(UdfTimeStampTest, TimeZoneWordKeepsADayAndMarksTheRestUnspecified) {
    const struct {
        int32_t minutes;
        int32_t stored;
        uint16_t word;
    } rows[] = {
        {60, 60, 0x103C},      {1440, 1440, 0x15A0},   {-1440, -1440, 0x1A60},
        {1441, -2047, 0x1801}, {-1441, -2047, 0x1801}, {-60, -60, 0x1FC4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.minutes);
        TimeStamp stamp(0);
        stamp.SetTimeZone(row.minutes);
        EXPECT_EQ(stamp.TimeZone(), row.stored);
        const std::vector<uint8_t> bytes = WrittenBytes(stamp, 12);
        EXPECT_EQ(bytes[0] | (bytes[1] << 8), row.word);
        TimeStamp back(0);
        back.Read(bytes.data());
        EXPECT_EQ(back.TimeZone(), row.stored);
        EXPECT_EQ(back.Type(), 1u);
    }
}

TEST(UdfTimeStampTest, SetFromTimeRecordsTheLocalFieldsAndTheZone) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::time_t winter = 1610000000; // 2021-01-07 06:13:20 UTC
    TimeStamp stamp(0);
    stamp.SetFromTime(winter);
    const std::vector<uint8_t> bytes = WrittenBytes(stamp, 12);
    const std::vector<uint8_t> expected{0x3C, 0x10, 0xE5, 0x07, 1, 7, 7, 13, 20, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    const std::time_t summer = 1625140800; // 2021-07-01 12:00:00 UTC, 14:00 local summer time
    stamp.SetFromTime(summer);
    EXPECT_EQ(stamp.TimeZone(), 120);
    EXPECT_EQ(stamp.hour.Get(), 14);
}

// The zone of a moment is its own offset, in a season's middle and on either side of a change
// (where the zone is not steady for the days around the moment).
TEST(UdfTimeStampTest, ZoneOfAMomentIsItsOwnOffset) {
    struct Row {
        const char* zone;
        std::time_t moment;
        int32_t minutes;
    };
    const Row rows[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1610000000, 60},  // 2021-01-07, winter
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1625140800, 120}, // 2021-07-01, summer
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1616891400, 60},  // 2021-03-28 00:30 UTC, half an hour before
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1616895000, 120}, // 01:30 UTC, half an hour after
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1635640200, 120}, // 2021-10-31 00:30 UTC, before
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1635643800, 60},  // 01:30 UTC, after
        {"<+0545>-5:45", 1610000000, 345},
        {"<-0330>3:30", 1610000000, -210},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.moment));
        ScopedTimeZone zone(row.zone);
        EXPECT_EQ(TimeStamp::ZoneOf(row.moment), row.minutes);
    }
    EXPECT_EQ(TimeStamp::ZoneOf(static_cast<std::time_t>(-1)), kNoTimeZone);
}

TEST(UdfTimeStampTest, ToTimeGivesBackTheMomentInEitherSeason) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    for (std::time_t t : {std::time_t{1610000000}, std::time_t{1625140800}}) {
        SCOPED_TRACE(t);
        TimeStamp stamp(0);
        stamp.SetFromTime(t);
        EXPECT_EQ(stamp.ToTime(), t);
    }
}

TEST(UdfTimeStampTest, ToTimeCorrectsAStampOfAnotherZone) {
    ScopedTimeZone zone("UTC0");
    TimeStamp stamp(0);
    stamp.year.Set(2021);
    stamp.month.Set(1);
    stamp.day.Set(7);
    stamp.hour.Set(7);
    stamp.SetTimeZone(60); // 07:00 at UTC+1 is 06:00 UTC
    EXPECT_EQ(stamp.ToTime(), std::time_t{1609999200});
    stamp.SetTimeZone(kNoTimeZone); // no zone: taken as local time
    EXPECT_EQ(stamp.ToTime(), std::time_t{1610002800});
}

TEST(UdfTimeStampTest, ToTimeEndsForATimeInsideASpringForwardGap) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TimeStamp stamp(0);
    stamp.year.Set(2021);
    stamp.month.Set(3);
    stamp.day.Set(28);
    stamp.hour.Set(2);
    stamp.minute.Set(30);
    stamp.SetTimeZone(kNoTimeZone);
    const std::time_t gapStartUtc = 1616893200; // 2021-03-28 01:00 UTC
    const std::time_t result = stamp.ToTime();
    EXPECT_GE(result, gapStartUtc - 3600);
    EXPECT_LE(result, gapStartUtc + 3600);
}

TEST(UdfTimeStampTest, ClearLeavesTypeOneAndZeros) {
    TimeStamp stamp(0);
    stamp.SetFromTime(1610000000);
    stamp.Clear();
    std::vector<uint8_t> expected(12, 0);
    expected[1] = 0x10;
    EXPECT_EQ(WrittenBytes(stamp, 12), expected);
}

TEST(UdfBitGroupTest, ASetFlagReadsBackAsItsBit) {
    RegID id(0);
    id.flags.Set(1, 1); // protected
    std::vector<uint8_t> bytes = WrittenBytes(id, 32);
    EXPECT_EQ(bytes[0], 0x02);
    RegID back(0);
    back.Read(bytes.data());
    EXPECT_EQ(back.flags.Get(1), 2u);
    EXPECT_EQ(back.flags.Get(0), 0u);

    FlagWord16 word(0);
    word.SetFlag(true);
    word.Set(1, 0x1234);
    bytes = WrittenBytes(word, 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x69, 0x24}));
    FlagWord16 wordBack(0);
    wordBack.Read(bytes.data());
    EXPECT_EQ(wordBack.Get(0), 1u);
    EXPECT_EQ(wordBack.Get(1), 0x1234u);
}

TEST(UdfBitGroupTest, WritingKeepsTheBitsOfOtherSubFieldsInTheBuffer) {
    std::vector<uint8_t> bytes{0xFF, 0xFF};
    FlagWord16 word(0);
    word.Write(bytes.data()); // clears the flag bit and the rest
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x00}));
    std::array<uint8_t, 4> length{};
    TypedLength32 typed(0);
    typed.SetLength(2048);
    typed.SetType(1);
    typed.WriteAt(length.data());
    EXPECT_EQ(length, (std::array<uint8_t, 4>{0x00, 0x08, 0x00, 0x40}));
    typed.SetLength(0xFFFFFFFF); // masked to 30 bits
    typed.SetType(3);
    typed.WriteAt(length.data());
    EXPECT_EQ(length, (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(UdfRegIdTest, VariantsWriteTheirIdentifiersAndSuffixes) {
    DomainRegID domain(0);
    std::vector<uint8_t> expected = Concat({{0},
                                            TextBytes("*OSTA UDF Compliant"),
                                            std::vector<uint8_t>(4, 0),
                                            {0x02, 0x01, 0x00},
                                            std::vector<uint8_t>(5, 0)});
    EXPECT_EQ(WrittenBytes(domain, 32), expected);
    const struct {
        int32_t mode;
        uint8_t flags;
    } modes[] = {{1, 0x02}, {2, 0x01}, {3, 0x03}, {0, 0x00}, {7, 0x00}};
    for (const auto& row : modes) {
        SCOPED_TRACE(row.mode);
        domain.SetWriteProtection(3);
        domain.SetWriteProtection(row.mode);
        EXPECT_EQ(WrittenBytes(domain, 32)[26], row.flags);
    }

    ImplRegID implementation(0);
    implementation.marker.Set(1);
    expected = Concat({{0},
                       TextBytes("*Tarnlockwell 1.0"),
                       std::vector<uint8_t>(6, 0),
                       {0, 0, 1},
                       std::vector<uint8_t>(5, 0)});
    EXPECT_EQ(WrittenBytes(implementation, 32), expected);
    implementation.SetIdentifier("other");
    implementation.Clear();
    EXPECT_EQ(implementation.Identifier(), "*Tarnlockwell 1.0");
    EXPECT_EQ(implementation.marker.Get(), 0);

    OSTARegID osta(0);
    osta.SetIdentifier("*UDF LV Info");
    expected = Concat({{0},
                       TextBytes("*UDF LV Info"),
                       std::vector<uint8_t>(11, 0),
                       {0x02, 0x01},
                       std::vector<uint8_t>(6, 0)});
    EXPECT_EQ(WrittenBytes(osta, 32), expected);
    // Identifiers longer than 23 bytes are cut.
    osta.SetIdentifier(std::string(30, 'z'));
    EXPECT_EQ(osta.Identifier(), std::string(23, 'z'));
}

TEST(UdfCharSpecTest, OstaCs0IsRecognisedOnlyExactly) {
    CharSpec fresh(0);
    EXPECT_TRUE(IsOstaCs0(fresh));
    std::vector<uint8_t> bytes = WrittenBytes(fresh, 64);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1, bytes.begin() + 24),
              TextBytes("OSTA Compressed Unicode"));
    CharSpec changed(0);
    bytes[5] = 'x';
    changed.Read(bytes.data());
    EXPECT_FALSE(IsOstaCs0(changed));
    CharSpec otherType(0);
    otherType.type.Set(1);
    EXPECT_FALSE(IsOstaCs0(otherType));
}

TEST(UdfTableTest, CountForLengthByKind) {
    const struct {
        int32_t kind;
        uint32_t count;
    } rows[] = {{kShortAds, 5}, {kLongAds, 2}, {kExtAds, 2}, {kEmbeddedData, 40}, {4, 0}, {-1, 0}};
    for (const auto& row : rows) EXPECT_EQ(ADTable::CountForLength(40, row.kind), row.count) << row.kind;
}

TEST(UdfTableTest, AtBeyondTheCountGivesTheDefaultEntry) {
    Uint32Table table(0, 2);
    table.At(1).Set(7);
    EXPECT_EQ(table.At(2).Get(), 0u);
    EXPECT_EQ(table.At(1).Get(), 7u);
    Uint32Table empty(0, 0);
    EXPECT_EQ(empty.Width(), 0u);
    EXPECT_EQ(empty.At(0).Get(), 0u);
    PartMapTable maps(0, 1);
    EXPECT_EQ(maps.At(5).type.Get(), 1);
    EXPECT_EQ(maps.At(5).length.Get(), 6);
}

TEST(UdfTableTest, AllocationDescriptorsRoundTripForEveryKind) {
    ADTable longs(4, 2, kLongAds);
    longs.LongAt(0)->length.SetLength(2048);
    longs.LongAt(0)->location.block.Set(257);
    longs.LongAt(1)->length.SetType(1);
    longs.LongAt(1)->flags.SetFlag(true);
    EXPECT_EQ(longs.ShortAt(0), nullptr);
    EXPECT_EQ(longs.LongAt(2), nullptr);
    std::vector<uint8_t> bytes(4 + 32, 0);
    longs.Write(bytes.data());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 14),
              (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bytes[4 + 19], 0x40);
    EXPECT_EQ(bytes[4 + 26], 0x01);
    ADTable back(4, 2, kLongAds);
    back.Read(bytes.data());
    EXPECT_EQ(back.LongAt(0)->location.block.Get(), 257u);
    EXPECT_EQ(back.LongAt(1)->flags.Get(0), 1u);

    ADTable embedded(0, 0, kEmbeddedData);
    embedded.ResizeForLength(3, kEmbeddedData);
    EXPECT_EQ(embedded.Count(), 3);
    std::memcpy(embedded.Embedded().Data(), "abc", 3);
    EXPECT_EQ(embedded.Width(), 3u);
    std::vector<uint8_t> data(3, 0);
    embedded.Write(data.data());
    EXPECT_EQ(data, TextBytes("abc"));

    ADTable unknown(0, 4, 9);
    EXPECT_EQ(unknown.Count(), 0);
    EXPECT_EQ(unknown.Width(), 0u);
    EXPECT_EQ(unknown.Validate(), 0);
}

TEST(UdfBytesTest, ResizeKeepsThePrefixAndZeroFillsGrowth) {
    Bytes field(0, 4);
    field.SetText("abcd");
    field.Resize(6);
    EXPECT_EQ(WrittenBytes(field, 6), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 0}));
    field.Resize(2);
    EXPECT_EQ(field.AsString(), "ab");
    EXPECT_EQ(field.Validate(), 0);
}

TEST(UdfBytesTest, SameBytesNeedsEqualLengths) {
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {1, 2, 3, 4};
    EXPECT_FALSE(SameBytes(a, 3, b, 4));
    EXPECT_TRUE(SameBytes(a, 3, b, 3));
    EXPECT_FALSE(SameBytes(a, 3, b + 1, 3));
}

TEST(UdfWordPairTest, HoldsA64BitIntegerLowWordFirst) {
    WordPair pair(0);
    pair.SetUint64(0x0000000200000010ull);
    EXPECT_EQ(WrittenBytes(pair, 8), (std::vector<uint8_t>{0x10, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(pair.GetUint64(), 0x0000000200000010ull);
}

} // namespace

namespace {

TEST(UdfTextTest, DumpWideTextPrintsTheNarrowTextAndEveryUnit) {
    debugcapture::Start();
    DumpWideText(u"ab");
    DumpWideText(u"a\u0101");
    // A text with a unit above 255 has no narrow form: only its units are printed.
    EXPECT_EQ(debugcapture::Take(), "ab(61 62 )(61 101 )");
}

} // namespace
