// Tests of the tape sense readers: the information field and the position conditions.
#include "dvd/operations/devices/TapeSense.h"

#include "dvd/platform/devices/Command.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// A fixed-format sense record with the given bytes set.
block_device::sense_data Sense(std::initializer_list<std::pair<int, uint8_t>> bytes) {
    uint8_t raw[32] = {};
    for (const auto& [index, value] : bytes) raw[index] = value;
    block_device::sense_data record;
    record.Set(raw);
    return record;
}

TEST(TapeSense, InformationIsBytesThreeToSixSignedBigEndian) {
    const struct {
        uint8_t b3, b4, b5, b6;
        int32_t expected;
    } rows[] = {
        {0x00, 0x00, 0x00, 0x00, 0},          {0x00, 0x00, 0x01, 0xF4, 500},
        {0x12, 0x34, 0x56, 0x78, 0x12345678}, {0xFF, 0xFF, 0xFF, 0xCE, -50},
        {0x80, 0x00, 0x00, 0x00, INT32_MIN},
    };
    for (const auto& row : rows) {
        const auto record = Sense({{0, 0xF0}, {3, row.b3}, {4, row.b4}, {5, row.b5}, {6, row.b6}});
        EXPECT_EQ(GetSenseInformation(record), row.expected);
    }
    EXPECT_EQ(GetSenseInformation(block_device::sense_data()), 0); // a cleared record
}

TEST(TapeSense, PositionConditionsNeedValidSenseWithoutIliAndAsc00) {
    const struct {
        uint8_t byte0, byte2, asc, ascq;
        bool expected;
    } rows[] = {
        {0xF0, 0x80, 0x00, 0x01, true},  // filemark (FM bit, key 0)
        {0xF0, 0x40, 0x00, 0x02, true},  // end of partition or medium
        {0xF0, 0x00, 0x00, 0x04, true},  // beginning of partition or medium
        {0xF0, 0x08, 0x00, 0x05, true},  // end of data (blank check)
        {0x80, 0x00, 0x00, 0x01, true},  // only the valid bit of byte 0 counts
        {0x70, 0x80, 0x00, 0x01, false}, // not valid
        {0xF0, 0xA0, 0x00, 0x01, false}, // ILI set
        {0xF0, 0x00, 0x00, 0x00, false}, {0xF0, 0x00, 0x00, 0x03, false}, // setmark: not one of the four
        {0xF0, 0x00, 0x00, 0x06, false}, {0xF0, 0x03, 0x11, 0x01, false}, // another ASC
    };
    for (const auto& row : rows) {
        const auto record = Sense({{0, row.byte0}, {2, row.byte2}, {12, row.asc}, {13, row.ascq}});
        EXPECT_EQ(IsTapePositionCondition(record), row.expected)
            << int(row.byte0) << " " << int(row.byte2) << " " << int(row.asc) << " " << int(row.ascq);
    }
    EXPECT_FALSE(IsTapePositionCondition(block_device::sense_data()));
}

} // namespace
