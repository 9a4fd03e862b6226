// Display-control command records: bytes of each command, line and pixel controls, sizes and counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/SubpictureCommands.h"

namespace {

using SpcBytes = std::vector<uint8_t>;

// With `layOutFirst` the record recomputes its counts before writing; without it, the stored
// fields go out as they are. That matters wherever a test has set a size by hand.
SpcBytes SpcWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return SpcBytes(text.begin(), text.end());
}

// A null cursor binds the record to no existing bytes: its fields start at zero and its lists
// empty. Bind takes the cursor's address, hence the named variable.
template <class R> void SpcBindFresh(R& record, BSPMolecule* parent = nullptr) {
    uint8_t* none = nullptr;
    record.Bind(&none, parent);
}

// Lines 2 to 10 with one pixel control at column 16 and the values 1..8.
void SpcFillEntry(PXCD& entry, BSPMolecule* parent) {
    // Binding comes first because it empties the control list; the resize below would otherwise be
    // undone.
    SpcBindFresh(entry, parent);
    entry.info.firstLine.Set(2);
    entry.info.lastLine.Set(10);
    entry.controls.resize(1);
    // The reference is taken after the resize, which may move the elements. A control added by
    // resizing still needs a bind of its own, with the entry as parent.
    PX_CTLI& control = entry.controls[0];
    SpcBindFresh(control, &entry);
    control.column.Set(16);
    BSPAtom* values[] = {&control.value1, &control.value2, &control.value3, &control.value4,
                         &control.value5, &control.value6, &control.value7, &control.value8};
    // The eight values are four bits each, so 1 to 8 are written as 12 34 56 78.
    for (uint32_t i = 0; i < 8; ++i) values[i]->Set(i + 1);
}

struct SpcCase {
    const char* name;
    // A plain function pointer suffices because the lambdas below capture nothing.
    SpcBytes (*make)();
    SpcBytes expected;
};

TEST(SubpictureCommandRecords, CommandsWriteTheirBytes) {
    const std::vector<SpcCase> cases = {
        {"SET_DAREA 0, 719, 2, 479",
         [] {
             SET_DAREA r;
             SpcBindFresh(r);
             r.code.Set(5);
             // Each pair of coordinates shares three bytes, 12 bits apiece: 0 and 719 (0x2CF) give
             // 00 02 CF, 2 and 479 (0x1DF) give 00 21 DF.
             r.startX.Set(0);
             r.endX.Set(719);
             r.startY.Set(2);
             r.endY.Set(479);
             return SpcWritten(r, true);
         },
         {0x05, 0x00, 0x02, 0xCF, 0x00, 0x21, 0xDF}},
        {"SET_COLOR 1, 2, 3, 4",
         [] {
             SET_COLOR r;
             SpcBindFresh(r);
             r.code.Set(3);
             r.e2.Set(1);
             r.e1.Set(2);
             r.pattern.Set(3);
             r.background.Set(4);
             return SpcWritten(r, true);
         },
         {0x03, 0x12, 0x34}},
        {"SET_CONTR F, 0, F, 0 with a value wider than its field",
         [] {
             SET_CONTR r;
             SpcBindFresh(r);
             r.code.Set(4);
             // Only the low four bits are kept, so 0x1F is written as F and does not spill into a
             // neighbour. The two fields not set here stay 0 from the bind.
             r.e2.Set(0x1F);
             r.pattern.Set(15);
             return SpcWritten(r, true);
         },
         {0x04, 0xF0, 0xF0}},
        {"SET_DSPXA 0x1234, 0xABCD",
         [] {
             SET_DSPXA r;
             SpcBindFresh(r);
             r.code.Set(6);
             r.topField.Set(0x1234);
             r.bottomField.Set(0xABCD);
             return SpcWritten(r, true);
         },
         {0x06, 0x12, 0x34, 0xAB, 0xCD}},
        {"STA_DSP",
         [] {
             STA_DSP r;
             SpcBindFresh(r);
             r.code.Set(1);
             return SpcWritten(r, true);
         },
         {0x01}},
        {"CMD_END",
         [] {
             CMD_END r;
             SpcBindFresh(r);
             r.code.Set(0xFF);
             return SpcWritten(r, true);
         },
         {0xFF}},
        {"PXCD lines 2-10, one control at column 16, values 1..8",
         [] {
             PXCD r;
             // The helper never sets the control count, so the layout before writing must supply
             // it: the 1 in 0x10 is the count, and the remaining 12 bits, 0x00A, are the last
             // line.
             SpcFillEntry(r, nullptr);
             return SpcWritten(r, true);
         },
         {0x00, 0x02, 0x10, 0x0A, 0x00, 0x10, 0x12, 0x34, 0x56, 0x78}},
    };
    for (const SpcCase& c : cases) EXPECT_EQ(c.make(), c.expected) << c.name;
}

// The same field has two meanings in turn: the number of entries after Layout, then the command's
// byte size less one.
TEST(SubpictureCommandRecords, ColourChangeSizeFieldCountsThenHoldsByteSizeLessOne) {
    CHG_COLCON command;
    SpcBindFresh(command);
    command.code.Set(7);
    command.entries.resize(1);
    SpcFillEntry(command.entries[0], &command);

    // One code byte, two size bytes, four bytes of line data and six for the one pixel control
    // make 13.
    EXPECT_EQ(command.Size(0), 13u);
    const uint32_t end = command.Layout(0, &command);
    EXPECT_EQ(end, 13u);
    EXPECT_EQ(command.size.Get(), 1u); // Layout stores the entry count
    command.size.Set(end - 1);         // what the command writer stores
    EXPECT_EQ(command.size.Get(), 12u);
    const SpcBytes expected = {0x07, 0x00, 0x0C, 0x00, 0x02, 0x10, 0x0A, 0x00, 0x10, 0x12, 0x34, 0x56, 0x78};
    // Written without a new layout, which would put the entry count 1 back in place of the 12.
    EXPECT_EQ(SpcWritten(command, false), expected);
}

TEST(SubpictureCommandRecords, LayoutStoresPixelControlCountWhateverItHeld) {
    PXCD entry;
    SpcBindFresh(entry);
    // A count that contradicts the empty list; Layout must take the list's length and not this
    // value.
    entry.info.count.Set(15);
    EXPECT_EQ(entry.Layout(0, nullptr), 4u);
    EXPECT_EQ(entry.info.count.Get(), 0u);
    SpcFillEntry(entry, nullptr);
    entry.controls.resize(2);
    SpcBindFresh(entry.controls[1], &entry);
    // Size returns the end offset for a given start: 7, plus 4 for the line data, plus two
    // controls of 6 bytes, is 23.
    EXPECT_EQ(entry.Size(7), 7u + 4u + 12u);
    EXPECT_EQ(entry.Layout(0, nullptr), 16u);
    EXPECT_EQ(entry.info.count.Get(), 2u);
}

TEST(SubpictureCommandRecords, NullCursorBindGivesEmptyListsAndBytesBindSizesThem) {
    PXCD fresh;
    SpcBindFresh(fresh);
    EXPECT_TRUE(fresh.controls.empty());
    EXPECT_EQ(SpcWritten(fresh, false), SpcBytes(4, 0));

    // Bound onto bytes, a line entry takes its control count from the count nibble.
    uint8_t bytes[] = {0x00, 0x02, 0x30, 0x0A};
    uint8_t* cursor = bytes;
    PXCD onBytes;
    onBytes.Bind(&cursor, nullptr);
    // The cursor moves past the four bytes of line data only, although three controls are now in
    // the list.
    EXPECT_EQ(cursor, bytes + 4);
    EXPECT_EQ(onBytes.controls.size(), 3u);
    EXPECT_EQ(onBytes.info.lastLine.Get(), 10u);

    // Clear zeroes the code and every field, keeping the list lengths.
    CHG_COLCON command;
    SpcBindFresh(command);
    command.code.Set(7);
    command.entries.resize(1);
    SpcFillEntry(command.entries[0], &command);
    command.Clear();
    EXPECT_EQ(command.code.Get(), 0u);
    ASSERT_EQ(command.entries.size(), 1u);
    EXPECT_EQ(command.entries[0].controls.size(), 1u);
    // This value was 8 before, so the zero shows that Clear reaches down through the entries to
    // their controls.
    EXPECT_EQ(command.entries[0].controls[0].value8.Get(), 0u);
}

} // namespace
