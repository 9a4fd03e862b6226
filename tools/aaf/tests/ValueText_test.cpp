// Tests of the scalar text forms against the packed little-endian structures they fill.
#include "tools/aaf/ValueText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <size_t N> std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& packed) {
    return std::vector<uint8_t>(packed.begin(), packed.end());
}

// Identification's AUID, {06010107-1300-0000-060E2B3401010102}, packed.
const std::vector<uint8_t> kIdentification = {0x07, 0x01, 0x01, 0x06, 0x00, 0x13, 0x00, 0x00,
                                              0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02};

TEST(ValueText, IntegersReadWithAutomaticBaseAndKeepTheirLow32Bits) {
    const struct {
        const char16_t* text;
        int32_t value;
        size_t used;
    } cases[] = {
        {u"0x7f", 127, 4},      {u"300", 300, 3},   {u"-1", -1, 2}, {u"010", 8, 3},
        {u"  42 ", 42, 4},      {u"x", 0, 0},       {u"", 0, 0},    {u"0xFFFFFFFF", -1, 10},
        {u"4294967297", 1, 10}, {u"5\u00e9", 5, 1},
    };
    for (const auto& c : cases) {
        size_t used = 99;
        EXPECT_EQ(aafReadInteger(c.text, &used), c.value);
        EXPECT_EQ(used, c.used);
    }
}

TEST(ValueText, BothAuidFormsGiveTheSameIdentifierAndBrokenTextGivesNil) {
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"{06010107-1300-0000-060e-2b3401010102}", true},
        {u"[060e2b34.0101.0102.06010107.13000000]", true},
        {u"  [060E2B34.0101.0102.06010107.13000000", true},
        {u"\t{06010107-1300-0000-060E-2B3401010102", true},
        {u"[060e2b34.0101", false},
        {u"{06010107-1300-0000-060e}", false},
        {u"06010107-1300-0000-060e-2b3401010102", false},
        {u"[", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        const aaf::AUID id = aafReadAuid(c.text);
        EXPECT_EQ(Bytes(aafPackAuid(id)), c.valid ? kIdentification : std::vector<uint8_t>(16, 0));
    }
}

TEST(ValueText, AMobIdentifierTakesItsMaterialAfterTheFifthComma) {
    const std::vector<uint8_t> label = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01,
                                        0x01, 0x01, 0x01, 0x01, 0x0F, 0x00};
    std::vector<uint8_t> expected = label;
    expected.insert(expected.end(), {0x13, 0x00, 0x01, 0xFF});
    expected.insert(expected.end(), kIdentification.begin(), kIdentification.end());
    EXPECT_EQ(Bytes(aafReadMobId(u"[060a2b34.0101.0101.01010f00] , 13 , 00 , 01 , ff , "
                                 u"{06010107-1300-0000-060e-2b3401010102}")),
              expected);
    EXPECT_EQ(Bytes(aafReadMobId(
                  u"  [060a2b34.0101.0101.01010f00],13,00,01,ff,[060e2b34.0101.0102.06010107.13000000]")),
              expected);
    // Four commas: the fields that stand are read, the material stays nil.
    std::vector<uint8_t> short_ = label;
    short_.insert(short_.end(), {0x13, 0x00, 0x01, 0xFF});
    short_.resize(32, 0);
    EXPECT_EQ(Bytes(aafReadMobId(u"[060a2b34.0101.0101.01010f00], 13, 00, 01, ff")), short_);
    EXPECT_EQ(Bytes(aafReadMobId(u"junk")), std::vector<uint8_t>(32, 0));
}

TEST(ValueText, RationalsAndTimeStampsPackTheirFields) {
    EXPECT_EQ(Bytes(aafReadRational(u" 5 , 0x10 ")), (std::vector<uint8_t>{5, 0, 0, 0, 16, 0, 0, 0}));
    EXPECT_EQ(Bytes(aafReadRational(u"-30000,1001")),
              (std::vector<uint8_t>{0xD0, 0x8A, 0xFF, 0xFF, 0xE9, 3, 0, 0}));
    // Without its denominator a rational is over 1, never over 0 (which readers cannot divide by).
    EXPECT_EQ(Bytes(aafReadRational(u"25")), (std::vector<uint8_t>{25, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Bytes(aafReadRational(u"3/4")), (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Bytes(aafReadRational(u"")), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));

    EXPECT_EQ(Bytes(aafReadTimeStamp(u"May 2, 2003 19:04:25.00")),
              (std::vector<uint8_t>{0xD3, 0x07, 5, 2, 19, 4, 25, 0}));
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"Dec 31, 1999 23:59:59.99")),
              (std::vector<uint8_t>{0xCF, 0x07, 12, 31, 23, 59, 59, 99}));
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"may 2, 2003 19:04:25.00")),
              (std::vector<uint8_t>{0xD3, 0x07, 0, 2, 19, 4, 25, 0}));
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"Jan 300, 70000")),
              (std::vector<uint8_t>{0x70, 0x11, 1, 44, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(aafReadTimeStamp(u"")), std::vector<uint8_t>(8, 0));
}

} // namespace
