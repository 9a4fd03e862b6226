// Pack and packet header bytes: templates, SCR and time-stamp encoding, bit helpers, PES header fields.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dvd/planning/PackHeaders.h"

namespace {

std::vector<uint8_t> Bytes(const uint8_t* p, std::size_t n) {
    return std::vector<uint8_t>(p, p + n);
}

TEST(PackHeaders, TemplatesHoldTheirFixedBytes) {
    std::array<uint8_t, 1100> buf{};
    // The 0x55 fill tells written bytes from untouched ones: a zero read back was put there by the
    // template, and a 0x55 marks where the template has ended.
    buf.fill(0x55);
    WritePackHeader(buf.data());
    EXPECT_EQ(Bytes(buf.data(), 14),
              (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xBA, 0, 0, 0, 0, 0, 0, 0x01, 0x89, 0xC3, 0xF8}));
    WriteSystemHeader(buf.data());
    EXPECT_EQ(Bytes(buf.data(), 24),
              (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x00, 0xE1, 0x7F,
                                    0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02}));
    buf.fill(0x55);
    WritePCIPacketHeader(buf.data());
    // Bytes 4 and 5 hold the length of what follows them: 0x03D4 is 980, which with the 6 bytes up
    // to there makes 986. The DSI packet's 0x03FA is 1018, which makes 1024.
    EXPECT_EQ(Bytes(buf.data(), 8), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00, 0x00}));
    EXPECT_EQ(buf[985], 0x00);
    EXPECT_EQ(buf[986], 0x55); // 986 bytes in all
    buf.fill(0x55);
    WriteDSIPacketHeader(buf.data());
    EXPECT_EQ(Bytes(buf.data(), 8), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01, 0x00}));
    EXPECT_EQ(buf[1023], 0x00);
    EXPECT_EQ(buf[1024], 0x55);
    buf.fill(0x55);
    WritePESHeader(buf.data());
    EXPECT_EQ(Bytes(buf.data(), 10),
              (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x55}));
}

TEST(PackHeaders, ClockReferenceAndTimeStampOfOneSecond) {
    std::array<uint8_t, 14> pack{};
    WriteSCR(pack.data(), 27'000'000);
    EXPECT_EQ(Bytes(pack.data() + 4, 6), (std::vector<uint8_t>{0x44, 0x00, 0x16, 0xFC, 0x84, 0x01}));
    // Extension 299 (ticks not a multiple of 300) goes into bytes 8 and 9.
    WriteSCR(pack.data(), 27'000'299);
    // 299 is 2 * 128 + 43: the 2 goes into the low bits of byte 8 (0x84 becomes 0x86), and the 43
    // sits above the marker bit of byte 9, 43 * 2 + 1 = 0x57.
    EXPECT_EQ(Bytes(pack.data() + 4, 6), (std::vector<uint8_t>{0x44, 0x00, 0x16, 0xFC, 0x86, 0x57}));
    std::array<uint8_t, 5> stamp{};
    WriteTimeStamp(stamp.data(), 27'000'000, 0x20);
    // 27,000,000 / 300 = 90000 is split into 3, 15 and 15 bits, each group followed by a marker
    // bit of 1. The middle group is 90000 / 32768 = 2, stored as 2 * 2 + 1 = 0x05.
    EXPECT_EQ(Bytes(stamp.data(), 5), (std::vector<uint8_t>{0x21, 0x00, 0x05, 0xBF, 0x21}));
    WriteTimeStamp(stamp.data(), 0, 0x10);
    EXPECT_EQ(Bytes(stamp.data(), 5), (std::vector<uint8_t>{0x11, 0x00, 0x01, 0x00, 0x01}));
    // The largest 32-bit base: bits 31-30 land in byte 0.
    WriteTimeStamp(stamp.data(), int64_t{0xFFFFFFFF} * 300, 0x30);
    EXPECT_EQ(Bytes(stamp.data(), 5), (std::vector<uint8_t>{0x37, 0xFF, 0xFF, 0xFF, 0xFF}));
}

struct BitCase {
    int width;
    int bit;
    std::vector<uint8_t> set;
};

TEST(PackHeaders, BitsOfBigEndianFields) {
    const BitCase cases[] = {
        {8, 0, {0x01}},
        {8, 7, {0x80}},
        {16, 3, {0x00, 0x08}},
        {16, 12, {0x10, 0x00}},
        {32, 0, {0, 0, 0, 0x01}},
        {32, 31, {0x80, 0, 0, 0}},
        {32, 17, {0, 0x02, 0, 0}},
        {16, 16, {0x00, 0x00}}, // outside the field: nothing
    };
    for (const BitCase& c : cases) {
        // The field is exactly width / 8 bytes long and starts at zero. Bit 17 of 32 is bit 1 of
        // the third byte from the end, hence 0x02 at index 1.
        std::vector<uint8_t> field(static_cast<std::size_t>(c.width / 8), 0);
        if (c.width == 8) SetBit8(field.data(), c.bit);
        if (c.width == 16) SetBit16(field.data(), c.bit);
        if (c.width == 32) SetBit32(field.data(), c.bit);
        EXPECT_EQ(field, c.set) << c.width << " " << c.bit;
        if (c.width == 8) ClearBit8(field.data(), c.bit);
        if (c.width == 16) ClearBit16(field.data(), c.bit);
        if (c.width == 32) ClearBit32(field.data(), c.bit);
        EXPECT_EQ(field, std::vector<uint8_t>(field.size(), 0)) << c.width << " " << c.bit;
    }
    std::array<uint8_t, 4> four{};
    EXPECT_EQ(WriteU32BE(four.data(), 0x01020304), four.data() + 4);
    EXPECT_EQ(Bytes(four.data(), 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(PackHeaders, PESHeaderWithTimeStampsAndBufferExtension) {
    std::array<uint8_t, 32> pes{};
    WritePESHeader(pes.data());
    AddPTSDTS(pes.data(), 27'000'000, 27'000'000 - 3003 * 300);
    AddVideoBufferExtension(pes.data());
    // PTS and DTS take 5 bytes each and the buffer extension 3. These fields begin at byte 9,
    // which puts the DTS at 14 and the extension at 19.
    EXPECT_EQ(GetPESHeaderDataLength(pes.data()), 13);
    EXPECT_EQ(pes[7], 0xC1);
    EXPECT_EQ(Bytes(pes.data() + 9, 5), (std::vector<uint8_t>{0x31, 0x00, 0x05, 0xBF, 0x21}));
    EXPECT_EQ(pes[14] & 0xF0, 0x10);
    EXPECT_EQ(Bytes(pes.data() + 19, 3), (std::vector<uint8_t>{0x1E, 0x60, 0xE8}));

    // Writing the template again zeroes the flags and the data length. The Add calls build on
    // both, so the 0x81 and 11 expected below depend on this reset.
    WritePESHeader(pes.data());
    AddPTS(pes.data(), 27'000'000);
    AddAudioBufferExtension(pes.data());
    EXPECT_EQ(pes[7], 0x81);
    EXPECT_EQ(Bytes(pes.data() + 14, 3), (std::vector<uint8_t>{0x1E, 0x40, 0x20}));
    AddPrivate1BufferExtension(pes.data()); // appended after the first extension
    EXPECT_EQ(Bytes(pes.data() + 17, 3), (std::vector<uint8_t>{0x1E, 0x60, 0x3A}));
    EXPECT_EQ(GetPESHeaderDataLength(pes.data()), 11);

    SetFullPESPacketLength(pes.data());
    DecreasePESPacketLength(pes.data(), 8);
    // The full length is therefore 2028, a 2048-byte pack less 14 bytes of pack header and the 6
    // bytes through the length field; 2028 - 8 = 2020 = 0x07E4.
    EXPECT_EQ(GetPESPacketLength(pes.data()), 2020);
    EXPECT_EQ(pes[4], 0x07);
    EXPECT_EQ(pes[5], 0xE4);
    SetScrambling(pes.data(), 2);
    EXPECT_EQ(pes[6], 0xA1);
    SetScrambling(pes.data(), 0);
    EXPECT_EQ(pes[6], 0x81);
}

} // namespace
