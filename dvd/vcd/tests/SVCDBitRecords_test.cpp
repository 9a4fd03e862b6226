// The (S)VCD control files' bit records: BCD disc times of sector numbers, the stream-content byte,
// play items and list offsets, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/control/SVCDBitRecords.h"
#include "dvd/vcd/control/SVCDUnits.h"

namespace {

template <class Record> std::vector<uint8_t> Bytes(Record& record) {
    std::ostringstream out;
    record.Write(out, false);
    const std::string text = out.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(SVCDBitRecords, SectorNumbersBecomeBcdMinutesSecondsFrames) {
    struct Row {
        uint32_t sector;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {4499, {0x00, 0x59, 0x74}},
        {4500, {0x01, 0x00, 0x00}},
        {0, {0x00, 0x00, 0x00}},
        {75 * 61 + 12, {0x01, 0x01, 0x12}},
    };
    for (const Row& row : rows) {
        TRK_PLAYTIMEs time;
        time.Bind(nullptr, nullptr);
        time.SetSector(row.sector);
        EXPECT_EQ(Bytes(time), row.bytes) << row.sector;
        SVD_SCAN_POINTs point;
        point.Bind(nullptr, nullptr);
        point.SetSector(row.sector);
        EXPECT_EQ(Bytes(point), row.bytes) << row.sector;
    }
    ENTRIES_NO entry;
    entry.Bind(nullptr, nullptr);
    entry.Set(12, 4499);
    EXPECT_EQ(Bytes(entry), (std::vector<uint8_t>{0x12, 0x00, 0x59, 0x74}));
}

// The last address a disc time names, 99:59:74, and the track number 99 are written; one sector or
// one track more has no two-digit BCD minutes or number and is refused, for every record that stores
// one, rather than written as the digits 0xA0 (no BCD number at all).
TEST(SVCDBitRecords, DiscTimesAndTrackNumbersPastTwoBcdDigitsAreRefused) {
    EXPECT_EQ(kSVCDAddressableSectors, 450000u);
    const struct {
        uint32_t value;
        int bcd; // -1: refused
    } digits[] = {{0, 0x00},  {9, 0x09},  {10, 0x10}, {59, 0x59},
                  {74, 0x74}, {99, 0x99}, {100, -1},  {4500, -1}};
    for (const auto& row : digits) {
        if (row.bcd >= 0) {
            EXPECT_EQ(SVCDToBCD(row.value), row.bcd) << row.value;
        } else {
            EXPECT_THROW(SVCDToBCD(row.value), KV_X) << row.value;
        }
    }
    const uint32_t last = kSVCDAddressableSectors - 1;
    const std::vector<uint8_t> lastTime{0x99, 0x59, 0x74};
    TRK_PLAYTIMEs time;
    time.Bind(nullptr, nullptr);
    time.SetSector(last);
    EXPECT_EQ(Bytes(time), lastTime);
    EXPECT_THROW(time.SetSector(last + 1), KV_X);
    SVD_SCAN_POINTs point;
    point.Bind(nullptr, nullptr);
    point.SetSector(last);
    EXPECT_EQ(Bytes(point), lastTime);
    EXPECT_THROW(point.SetSector(last + 1), KV_X);
    ENTRIES_NO entry;
    entry.Bind(nullptr, nullptr);
    entry.Set(99, last);
    EXPECT_EQ(Bytes(entry), (std::vector<uint8_t>{0x99, 0x99, 0x59, 0x74}));
    EXPECT_THROW(entry.Set(99, last + 1), KV_X);
    EXPECT_THROW(entry.Set(100, 0), KV_X);
    // A playing time is held at the last time a disc names, not refused.
    time.SetSeconds(1.0e6);
    EXPECT_EQ(Bytes(time), lastTime);
}

TEST(SVCDBitRecords, StreamContentByteKeepsEachFieldsLowBits) {
    struct Row {
        uint32_t ogt, flag, video, audio;
        uint8_t byte;
    };
    const Row rows[] = {
        {3, 1, 7, 2, 0xFE},
        {0, 0, 0, 0, 0x00},
        {1, 0, 3, 1, 0x4D},
        {7, 3, 15, 6, 0xFE}, // wider values keep their low bits: 3, 1, 7, 2
    };
    for (const Row& row : rows) {
        TRK_Contents track;
        track.Bind(nullptr, nullptr);
        track.Set(row.ogt, row.flag, row.video, row.audio);
        EXPECT_EQ(Bytes(track), std::vector<uint8_t>{row.byte});
        SPI_Contents segment;
        segment.Bind(nullptr, nullptr);
        segment.Set(row.ogt, row.flag, row.video, row.audio);
        EXPECT_EQ(Bytes(segment), std::vector<uint8_t>{row.byte});
    }
}

TEST(SVCDBitRecords, PlayItemsAndOffsetsAreBigEndianWords) {
    PLAY_ITEMS item;
    item.Bind(nullptr, nullptr);
    item.playItem.Set(0x0203);
    EXPECT_EQ(Bytes(item), (std::vector<uint8_t>{0x02, 0x03}));
    SELECT_OFFSETS offset;
    offset.Bind(nullptr, nullptr);
    offset.listOffset.Set(0xFFFF);
    EXPECT_EQ(Bytes(offset), (std::vector<uint8_t>{0xFF, 0xFF}));
}

} // namespace
