// Tests of the NAV pack builder: the bytes of PCI and DSI at their DVD-Video offsets, from a VOB planned
// in a volume's manager menus, and its errors.
#include "dvd/build/NavPacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/PackList.h"
#include "dvd/build/PackPlanners.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/build/tests/PackerTestReader.h"
#include "dvd/planning/tests/PackTestStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using packertest::MemoryReader;
using packtest::HandAUList;
using packtest::HandUnit;

// In the 27 MHz clock; the pack's presentation times count 90 kHz units of 300 ticks, so one VOBU
// spans 45000 there.
constexpr int64_t kNavVobuTicks = 13500000; // 0.5 s

// Reads a big-endian field. Each byte is widened to unsigned before its shift, since a top byte of
// 0x80 or more shifted by 24 as a plain int would reach the sign bit.
uint32_t NavU32(const uint8_t* pack, uint32_t offset) {
    return uint32_t{pack[offset]} << 24 | uint32_t{pack[offset + 1]} << 16 | uint32_t{pack[offset + 2]} << 8 |
           pack[offset + 3];
}
uint16_t NavU16(const uint8_t* pack, uint32_t offset) {
    return static_cast<uint16_t>(pack[offset] << 8 | pack[offset + 1]);
}

// A volume whose manager menus hold one block of `vobCount` VOBs, each of one cell of `vobus` VOBUs of
// 0.5 s with a NAV pack planned per VOBU.
class NavVolume {
public:
    // Builds the tree before it plans: PlanNAVPacks walks the VOBUs through the iterator and takes
    // its units from the registered list, so cells, VOBUs and units must exist by then. VOB number
    // v plays the part of angle v when the block is multi-angle.
    NavVolume(int vobCount, int32_t blockType, int vobus = 3, uint8_t angleCount = 1,
              bool emptyLastCell = false)
        : block(volume.Manager().Menu().vobs.AppendBlock()) {
        block.BlockType = blockType;
        for (int v = 0; v < vobCount; ++v) {
            CVNode& vob = block.AppendVNode();
            CCellNode& cell = vob.AppendCell();
            cell.ID = 1;
            cell.AngleCount = angleCount;
            for (int i = 0; i < vobus; ++i) {
                CVobuNode& vobu = cell.AppendVOBU();
                vobu.StartTime = i * kNavVobuTicks;
                vobu.PlayTime = kNavVobuTicks;
            }
            cell.PlayTime = vobus * kNavVobuTicks;
            vob.PlayTime = cell.PlayTime;
            // The extra cell gets no VOBU, no NAV unit and no play time; it makes the VOB's last
            // cell empty for the error test.
            if (emptyLastCell) vob.AppendCell();
            AUList* aus =
                vob.AULists().Register(std::make_unique<HandAUList>(kStreamNAV, std::vector<HandUnit>{}), 0);
            // One unit per VOBU, starting with it, so that pack i of the planned list belongs to
            // VOBU i. NavPack relies on this.
            for (int i = 0; i < vobus; ++i)
                AUListAs<HandAUList>(aus).Add(
                    HandUnit{kNavAccessUnitBytes, i * kNavVobuTicks, i * kNavVobuTicks, kNavVobuTicks});
            vob.Streams().insert(KeyIndexPair{kStreamNAV, 0});
            PlanNAVPacks(vob.PackLists(), vob, *aus, VOBUIterator(vob, false));
        }
    }
    // A copy would hold its own volume while its block reference still pointed into the tree of
    // the source.
    NavVolume(const NavVolume&) = delete;
    NavVolume& operator=(const NavVolume&) = delete;

    CVNode& VOB(size_t v = 0) { return block.VOB(v); }
    CVobuNode& VOBU(size_t i, size_t v = 0) { return VOB(v).Cells()[0].VOBUs().at(i); }
    // Steps from the list's first pack without a range check, so i must be below the number of
    // VOBUs.
    PackCursor NavPack(size_t i, size_t v = 0) {
        PackCursor pack = VOB(v).FindPackList({kStreamNAV, 0})->Begin();
        for (size_t k = 0; k < i; ++k) pack.Next();
        return pack;
    }

    // Must stay declared before the block reference: members are initialised in declaration order,
    // and the reference is bound to a block appended to this volume.
    CVolumeNode volume;
    CBlockNode& block;
};

TEST(NavPacker, FieldsLandAtTheirOffsets) {
    NavVolume nav(1, kBlockContiguous);
    nav.volume.SetADPFlag(1);
    nav.VOB().SetVOBID(5);
    nav.VOB().AudioTrackCount = 2;
    // The middle one of three VOBUs, so start, end and cell time all differ from zero and from the
    // VOB's end. Its fields are set after planning and still reach the pack, because the packer
    // reads them when it packs.
    CVobuNode& vobu = nav.VOBU(1);
    vobu.LBNumber = 1234;
    vobu.PackCount = 7;
    vobu.UserOperations = 0xFFFFFFFF;
    vobu.ILVUNum = 1;
    vobu.UnitEnd = true;
    vobu.ILVUEnd = 6;
    PackCursor pack = nav.NavPack(1);
    // 9000 * 300 + 150 ticks: the quotient by 300 becomes the SCR base and the remainder the
    // extension.
    pack.SetSCR(2700000 + 150);
    CNavPacker packer;
    packer.Init(0, 2);
    uint8_t buffer[2048];
    // A nonzero fill makes the checks for zero meaningful: bytes the packer left untouched would
    // still read 0xEE.
    std::memset(buffer, 0xEE, sizeof(buffer));
    packer.Pack(pack, 3, buffer, nullptr);

    EXPECT_EQ(0, std::memcmp(buffer, "\x00\x00\x01\xBA", 4));
    // SCR base 9000, extension 150 in the MPEG-2 pack header bit layout.
    const uint64_t base = (uint64_t{buffer[4] & 0x38u} << 27) | (uint64_t{buffer[4] & 3u} << 28) |
                          (uint64_t{buffer[5]} << 20) | (uint64_t{buffer[6] & 0xF8u} << 12) |
                          (uint64_t{buffer[6] & 3u} << 13) | (uint64_t{buffer[7]} << 5) | (buffer[8] >> 3);
    // The masks and shifts skip the marker bits that MPEG-2 puts between the parts of the SCR,
    // here bit 2 of byte 8 and bit 0 of byte 9.
    const uint32_t extension = (uint32_t{buffer[8] & 3u} << 7) | (buffer[9] >> 1);
    EXPECT_EQ(base, 9000u);
    EXPECT_EQ(extension, 150u);
    // The first three bytes are the multiplex rate followed by two marker bits: 0x0189C3 >> 2 =
    // 25200 units of 50 bytes a second, or 10.08 Mbit/s. The last byte has a stuffing length of
    // zero.
    EXPECT_EQ(0, std::memcmp(buffer + 10, "\x01\x89\xC3\xF8", 4));
    EXPECT_EQ(0, std::memcmp(buffer + 14, "\x00\x00\x01\xBB", 4));
    EXPECT_EQ(buffer[23] >> 2, 2);
    // The packet lengths tie the offsets together: PCI starts at 38 and takes 6 + 0x3D4 bytes,
    // ending at 1024, where DSI takes 6 + 0x3FA bytes and ends at 2048.
    EXPECT_EQ(0, std::memcmp(buffer + 38, "\x00\x00\x01\xBF\x03\xD4\x00", 7));
    EXPECT_EQ(0, std::memcmp(buffer + 1024, "\x00\x00\x01\xBF\x03\xFA\x01", 7));
    EXPECT_EQ(NavU32(buffer, 45), 1234u);
    EXPECT_EQ(NavU32(buffer, 1035), 1234u);
    // DSI repeats the base of the pack's SCR without its extension.
    EXPECT_EQ(NavU32(buffer, 1031), 9000u);
    EXPECT_EQ(NavU16(buffer, 49) & 0xC000, 0);
    // The VOBU asks for all 32 bits; the packer lets through those in this mask.
    EXPECT_EQ(NavU32(buffer, 53), 0x01FDFFF8u);
    EXPECT_EQ(NavU32(buffer, 57), 45000u);
    EXPECT_EQ(NavU32(buffer, 61), 90000u);
    EXPECT_EQ(NavU32(buffer, 65), 0u);          // no sequence end
    // 13500000 / 900900 is 14.98 and is cut to 14, not rounded; BCD 0x14 with the rate bits 0xC0
    // gives 0xD4.
    EXPECT_EQ(NavU32(buffer, 69), 0x000000D4u); // 0.5 s at 29.97 Hz: frame 14 in BCD, 525-line bits
    EXPECT_EQ(NavU32(buffer, 1059), 0x000000D4u);
    // Without a reader the whole highlight area is written as zeros.
    for (uint32_t i = 141; i < 141 + 694; ++i) ASSERT_EQ(buffer[i], 0) << i;
    // An end address is the offset of the last pack from the NAV pack, so 7 packs give 6.
    EXPECT_EQ(NavU32(buffer, 1039), 6u);
    EXPECT_EQ(NavU16(buffer, 1055), 5);
    EXPECT_EQ(buffer[1057], 1);
    EXPECT_EQ(buffer[1058], 1);
    EXPECT_EQ(NavU16(buffer, 1063), 0x9000); // pre-unit, unit end
    EXPECT_EQ(NavU32(buffer, 1065), 6u);
    EXPECT_EQ(NavU32(buffer, 1075), 0u);
    // Three VOBUs of 45000 each.
    EXPECT_EQ(NavU32(buffer, 1079), 135000u); // end of the VOB's last VOBU
    for (uint32_t i = 1083; i < 1211; ++i) ASSERT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(packer.LBN(), 1234u);
}

// Modes 0 to 3 go into the top two bits of the field. Values outside that range give no
// protection; -1 in particular must not be cut down to its low two bits, which would read as mode
// 3.
TEST(NavPacker, AnalogueProtectionBitsByMode) {
    const struct {
        int32_t mode;
        uint16_t bits;
    } cases[] = {{0, 0x0000}, {1, 0x4000}, {2, 0x8000}, {3, 0xC000}, {4, 0x0000}, {-1, 0x0000}};
    for (const auto& c : cases) {
        NavVolume nav(1, kBlockContiguous);
        PackCursor pack = nav.NavPack(0);
        CNavPacker packer;
        packer.Init(c.mode, 1);
        uint8_t buffer[2048] = {};
        packer.Pack(pack, 0, buffer, nullptr);
        EXPECT_EQ(NavU16(buffer, 49), c.bits) << c.mode;
        // The flag comes from the volume and not from the mode: it stays 0 here even for mode 3,
        // while the offsets test has it at 1 with mode 0.
        EXPECT_EQ(buffer[1057], 0); // ADP flag off
    }
}

TEST(NavPacker, SequenceEndTimeAndCellElapsedTime) {
    NavVolume nav(1, kBlockContiguous);
    CVobuNode& vobu = nav.VOBU(2);
    vobu.SeqEnd = true;
    vobu.SeqEndOffset = 9000000;
    PackCursor pack = nav.NavPack(2);
    CNavPacker packer;
    packer.Init(0, 1);
    uint8_t buffer[2048] = {};
    packer.Pack(pack, 0, buffer, nullptr);
    // The offset counts from the VOBU's start at 1 s, so the field holds an absolute time, 120000.
    EXPECT_EQ(NavU32(buffer, 65), (27000000u + 9000000u) / 300);
    EXPECT_EQ(NavU32(buffer, 69), 0x00000140u); // 1 s, frame 0, 625-line bits
}

// The bytes are hours, minutes, seconds and frames, with the rate bits on top of the frames. 3723
// s is 01:02:03; 12 further frames in standard 2 give 0x12 | 0xC0 = 0xD2, and 4 in standard 1 give
// 0x04 | 0x40 = 0x44. A negative time counts as zero.
TEST(NavPacker, CellElapsedTimeInBCD) {
    const struct {
        int64_t ticks;
        int32_t standard;
        uint32_t bcd;
    } cases[] = {
        {0, 1, 0x00000040},
        {0, 2, 0x000000C0},
        {(3723LL * 27000000) + 4 * 1080000, 1, 0x01020344},
        {(3723LL * 27000000) + 12 * 900900, 2, 0x010203D2},
        {(59LL * 60 + 59) * 27000000 + 29 * 900900, 2, 0x005959E9},
        {-5, 2, 0x000000C0},
    };
    for (const auto& c : cases) EXPECT_EQ(CNavPacker::CellElapsedTime(c.ticks, c.standard), c.bcd) << c.ticks;
    // 99:59:59 and 29 frames is the last time the hours' two BCD digits hold; a cell 100 hours in is
    // refused rather than written as 00 hours.
    const int64_t last = ((99LL * 60 + 59) * 60 + 59) * 27000000 + 29 * 900900;
    EXPECT_EQ(CNavPacker::CellElapsedTime(last, 2), 0x995959E9u);
    EXPECT_THROW(CNavPacker::CellElapsedTime(100LL * 3600 * 27000000, 2), KV_X);
    EXPECT_THROW(CNavPacker::CellElapsedTime(100LL * 3600 * 27000000, 1), KV_X);
}

TEST(NavPacker, HighlightEndsBecomeAbsoluteUnlessOpen) {
    NavVolume nav(1, kBlockContiguous);
    PackCursor pack = nav.NavPack(0);
    MemoryReader reader({});
    reader.highlight[0] = 0x00;
    reader.highlight[1] = 0x01;
    // A record with a button count of zero would be dropped whole, and the time checks below would
    // have nothing to see.
    reader.highlight[17] = 1; // one button
    const uint8_t open[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t relative[] = {0x00, 0x00, 0x00, 0x64};
    std::memcpy(reader.highlight.data() + 6, open, 4);      // HLI_E_PTM
    std::memcpy(reader.highlight.data() + 10, relative, 4); // BTN_SL_E_PTM
    CNavPacker packer;
    uint8_t buffer[2048] = {};
    packer.Pack(pack, 0, buffer, &reader);
    // The reader is asked for the highlight of exactly this VOBU's play time.
    EXPECT_EQ(reader.highlightDuration, kNavVobuTicks);
    // The record is copied to byte 141, so its offsets 2, 6 and 10 are found at 143, 147 and 151.
    // An all-ones end means open and stays as it is; adding the start time would wrap it to a
    // finite time.
    EXPECT_EQ(NavU32(buffer, 147), 0xFFFFFFFFu);
    EXPECT_EQ(NavU32(buffer, 151), 100u + NavU32(buffer, 143));

    // The last record of the highlight track comes with the end of its data: the pack is written.
    reader.endsAfterFill = true;
    uint8_t last[2048] = {};
    packer.Pack(pack, 0, last, &reader);
    EXPECT_EQ(NavU32(last, 151), 100u + NavU32(last, 143));
    reader.endsAfterFill = false;

    // A failing read must stop the pack, with the reader's own code kept in the error.
    reader.failRead = 0;
    reader.failCode = -19016;
    try {
        packer.Pack(pack, 0, buffer, &reader);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -19016);
    }
}

TEST(NavPacker, AHighlightRecordWithoutButtonsLeavesNoHighlight) {
    // A menu without buttons: the record has times and a button group but no button (the check a
    // player makes: a highlight status, or a group, needs buttons), so the pack has none of it.
    NavVolume nav(1, kBlockContiguous);
    PackCursor pack = nav.NavPack(0);
    MemoryReader reader({});
    reader.highlight[1] = 0x01;  // HLI_SS
    reader.highlight[9] = 0x64;  // HLI_E_PTM 100
    reader.highlight[14] = 0x10; // one button group
    CNavPacker packer;
    uint8_t buffer[2048] = {};
    packer.Pack(pack, 0, buffer, &reader);
    // Copied as it stands, the record would show at bytes 142, 150 and 155.
    for (uint32_t k = 141; k < 141 + 694; ++k) ASSERT_EQ(buffer[k], 0) << k;
}

TEST(NavPacker, AngleTableRepeatsEntryZeroUpToTheCellsAngleCount) {
    // The cells claim three angles but the block has two VOBs, so entry 2 has no address of its
    // own and takes that of entry 0. Entries from the angle count on are zero.
    NavVolume nav(2, kBlockMultiAngle, 3, 3);
    CVobuNode& vobu = nav.VOBU(0, 1);
    vobu.SetAngleAddress(0, 0x10);
    vobu.SetAngleSize(0, 5);
    vobu.SetAngleAddress(1, 0x20);
    vobu.SetAngleSize(1, 6);
    PackCursor pack = nav.NavPack(0, 1);
    CNavPacker packer;
    uint8_t buffer[2048] = {};
    packer.Pack(pack, 0, buffer, nullptr);
    const uint32_t expectedAddress[9] = {0x10, 0x20, 0x10, 0, 0, 0, 0, 0, 0};
    const uint16_t expectedSize[9] = {5, 6, 5, 0, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 9; ++i) {
        // An entry is a 4-byte address and a 2-byte size; nine of them fill bytes 1211 to 1264.
        EXPECT_EQ(NavU32(buffer, 1211 + 6 * i), expectedAddress[i]) << i;
        EXPECT_EQ(NavU16(buffer, 1215 + 6 * i), expectedSize[i]) << i;
    }
    EXPECT_EQ(NavU16(buffer, 1063) & 0xC000, 0x4000); // interleaved unit, not pre-unit

    NavVolume single(1, kBlockContiguous);
    single.VOBU(0).SetAngleAddress(0, 0x30);
    single.VOBU(0).SetAngleSize(0, 7);
    single.VOBU(0).SetAngleAddress(1, 0x40);
    PackCursor first = single.NavPack(0);
    packer.Pack(first, 0, buffer, nullptr);
    EXPECT_EQ(NavU32(buffer, 1211), 0x30u);
    EXPECT_EQ(NavU16(buffer, 1215), 7);
    // The buffer still holds the table of the first pack, so these bytes are zero because the
    // packer clears them. Entry 1 is dropped although the VOBU has an address for it, since the
    // cell counts one angle.
    for (uint32_t i = 1217; i < 1265; ++i) ASSERT_EQ(buffer[i], 0) << i;
}

TEST(NavPacker, ErrorsOfThePlan) {
    NavVolume nav(1, kBlockContiguous, 3, 1, true); // the VOB's last cell has no VOBU
    CNavPacker packer;
    uint8_t buffer[2048] = {};
    // Leaves an SCR for pack 0 alone: packing pack 1 fails on the missing SCR, while pack 0 gets
    // past that point and reaches the second error.
    nav.VOB().FindPackList({kStreamNAV, 0})->SCRs().resize(1);
    PackCursor second = nav.NavPack(1);
    try {
        packer.Pack(second, 0, buffer, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }

    // The seamless playback fields need the end of the VOB's last VOBU, which the empty last cell
    // cannot supply.
    PackCursor first = nav.NavPack(0);
    try {
        packer.Pack(first, 0, buffer, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_STREQ(e.what(), "Unexpected error while computing seamles playback info.");
    }
}

} // namespace
