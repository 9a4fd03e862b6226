// The highlight record: its fixed 694 bytes and the byte layout of its general part, colour sets and
// buttons, checked against bytes worked out by hand from the field tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/Highlight.h"

namespace {

// Copying by iterators keeps zero bytes inside the record from cutting the result short, and the
// conversion to uint8_t makes a byte such as 0xFF compare as 255 whatever the sign of char.
std::vector<uint8_t> HighlightBytes(HLI& record) {
    std::ostringstream out;
    record.Write(out, true);
    const std::string text = out.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Half-open range from at to at + n, with no range check, so at + n must not pass the end of
// bytes.
std::vector<uint8_t> HighlightSlice(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t n) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Byte offset of button slot s (from 1) in the record.
constexpr std::size_t HighlightSlotAt(std::size_t s) {
    // 22 bytes of general part and 24 of colour sets come first, then 18 bytes a slot: slot 1
    // starts at 46, slot 2 at 64 and slot 36 at 676, which ends the record at 694.
    return 22 + 24 + (s - 1) * 18;
}

class HighlightRecord : public ::testing::Test {
protected:
    void SetUp() override {
        // Bind has to come before Write: an unbound record throws, as the last test here shows.
        record.Bind(nullptr, nullptr);
        record.Clear();
    }
    HLI record;
};

TEST_F(HighlightRecord, IsAlways694BytesAndZeroWhenCleared) {
    // 22 + 3 * 8 + 36 * 18 = 694.
    EXPECT_EQ(record.Layout(0, &record), 694u);
    EXPECT_EQ(record.colors.sets.size(), 3u);
    EXPECT_EQ(record.buttons.buttons.size(), 36u);
    const std::vector<uint8_t> bytes = HighlightBytes(record);
    ASSERT_EQ(bytes.size(), 694u);
    EXPECT_EQ(bytes, std::vector<uint8_t>(694, 0));

    // Fields written and cleared again: every byte back to zero.
    record.general.startTime.Set(7);
    record.buttons.buttons[35].command.Set64(~0ull);
    record.colors.sets[2].action.contrastBackground.Set(15);
    record.Clear();
    EXPECT_EQ(HighlightBytes(record), std::vector<uint8_t>(694, 0));
}

TEST_F(HighlightRecord, ButtonPositionNeighboursAndCommandBytes) {
    BTNI& button = record.buttons.buttons[0];
    button.position.colorNumber.Set(1);
    button.position.startColumn.Set(100);
    button.position.endColumn.Set(200);
    button.position.autoAction.Set(0);
    button.position.startLine.Set(50);
    button.position.endLine.Set(60);
    button.neighbours.upper.Set(1);
    button.neighbours.lower.Set(2);
    button.neighbours.left.Set(3);
    button.neighbours.right.Set(4);
    button.command.Set64(0x3002000000010000ull);
    // The last slot's auto action mode is the top 2 bits of its fifth byte.
    record.buttons.buttons[35].position.autoAction.Set(1);

    const std::vector<uint8_t> bytes = HighlightBytes(record);
    ASSERT_EQ(bytes.size(), 694u);
    EXPECT_EQ(HighlightSlice(bytes, HighlightSlotAt(1), 18),
              (std::vector<uint8_t>{0x46, 0x40, 0xC8, 0x03, 0x20, 0x3C, 0x01, 0x02, 0x03, 0x04, 0x30, 0x02,
                                    0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
    // Byte 676 + 3 = 679: the value 1 in the top two bits is 0x40.
    EXPECT_EQ(bytes[HighlightSlotAt(36) + 3], 0x40);
    EXPECT_EQ(HighlightSlice(bytes, HighlightSlotAt(2), 18), std::vector<uint8_t>(18, 0));
}

TEST_F(HighlightRecord, GeneralPartAndColourSetBytes) {
    HL_GI& general = record.general;
    general.status.Set(2);
    general.startTime.Set(135000);
    general.endTime.Set(0xFFFFFFFFu);
    general.selectionEndTime.Set(0x01020304);
    general.mode.groups.Set(2);
    general.mode.group1Type.Set(1);
    general.mode.group2Type.Set(2);
    general.mode.group3Type.Set(3);
    general.buttonOffset.Set(0x10);
    general.buttons.Set(36);
    general.numericalButtons.Set(35);
    general.forcedSelect.Set(63);
    general.forcedActivate.Set(5);
    SL_COLI& selection = record.colors.sets[0].selection;
    selection.colorE2.Set(1);
    selection.colorE1.Set(2);
    selection.colorPattern.Set(3);
    selection.colorBackground.Set(4);
    selection.contrastE2.Set(5);
    selection.contrastE1.Set(6);
    selection.contrastPattern.Set(7);
    selection.contrastBackground.Set(8);
    AC_COLI& action = record.colors.sets[2].action;
    action.colorE2.Set(0xF);
    action.contrastBackground.Set(0xA);

    const std::vector<uint8_t> bytes = HighlightBytes(record);
    // 135000 is 0x00020F58, stored high byte first. The group count and the three group types take
    // a nibble apiece, giving 21 23. The 0x00 after 0x23 (35) belongs to no field set above.
    EXPECT_EQ(HighlightSlice(bytes, 0, 22),
              (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x02, 0x0F, 0x58, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                                    0x02, 0x03, 0x04, 0x21, 0x23, 0x10, 0x24, 0x23, 0x00, 0x3F, 0x05}));
    // Distinct values 1 to 8 make a swap of two nibbles visible; the zeros are set 1's untouched
    // action colours.
    EXPECT_EQ(HighlightSlice(bytes, 22, 8), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}));
    // Set 3's action colours are the last four bytes of the colour table.
    EXPECT_EQ(HighlightSlice(bytes, 22 + 20, 4), (std::vector<uint8_t>{0xF0, 0x00, 0x00, 0x0A}));
}

TEST_F(HighlightRecord, CopyKeepsTheButtonCommand) {
    record.buttons.buttons[4].command.Set64(0x2001000000000C05ull);
    record.general.buttons.Set(5);
    // The copy is written below without a Bind call of its own, so it has to take over the bound
    // state as well as the values.
    HLI copy(record);
    EXPECT_EQ(copy.buttons.buttons[4].command.Get64(), 0x2001000000000C05ull);
    EXPECT_EQ(HighlightBytes(copy), HighlightBytes(record));
}

TEST(HighlightRecordUnbound, WriteRefusesAnUnboundRecord) {
    // Stands outside the fixture because SetUp there would bind the record.
    HLI record;
    std::ostringstream out;
    EXPECT_THROW(record.Write(out, false), std::range_error);
}

} // namespace
