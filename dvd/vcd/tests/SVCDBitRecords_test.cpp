// The (S)VCD control files' bit records: BCD disc times of sector numbers, the stream-content byte,
// play items and list offsets, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/vcd/control/SVCDBitRecords.h"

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
