// Stream attribute records: bit positions of every kind of record, the fixed tables inside their bytes and
// the attribute block's placement and copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dvd/ifo/Attributes.h"

namespace {

using AtrBytes = std::vector<uint8_t>;

// Copies the bytes of the fixed part out of a bound record. The copy matters because the cases
// below return it from functions whose record is a local.
template <class R> AtrBytes AtrOf(R& record) {
    return AtrBytes(record.Data(), record.Data() + record.FixedSize());
}

struct AtrCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    AtrBytes (*make)();
    AtrBytes expected;
};

// Each case binds a new record to its own zeroed storage, so fields left unset must show up as
// zero bits and a field placed at the wrong bit changes the expected bytes.
TEST(AttributesBytes, RecordsPlaceTheirFields) {
    const std::vector<AtrCase> cases = {
        {"title audio: PCM 24-bit 96 kHz 6 channels en",
         [] {
             VTS_AST_ATR a;
             a.Bind(nullptr, nullptr);
             // Coding 4 in the top three bits gives 0x80 and audioType 1 adds 0x04, together byte
             // 0 = 0x84.
             a.coding.Set(4);
             a.multichannel.Set(0);
             a.audioType.Set(1);
             a.applicationMode.Set(0);
             // Byte 1 is quantization 2 as 0x80, frequency 1 as 0x10 and channelsMinus1 5 as 0x05:
             // 0x95.
             a.quantization.Set(2);
             a.frequency.Set(1);
             a.channelsMinus1.Set(5);
             // The two ASCII letters "en", stored high byte first in bytes 2 and 3.
             a.language.Set(0x656E);
             a.codeExtension.Set(0);
             return AtrOf(a);
         },
         {0x84, 0x95, 0x65, 0x6E, 0x00, 0x00, 0x00, 0x00}},
        {"title audio: code extension and application byte",
         [] {
             VTS_AST_ATR a;
             a.Bind(nullptr, nullptr);
             a.codeExtension.Set(1);
             // The value 7 fills the upper half of the last byte as 0x70 and flag2 is its lowest
             // bit, hence 0x71.
             a.application.field1.Set(7);
             a.application.flag2.Set(1);
             return AtrOf(a);
         },
         {0, 0, 0, 0, 0, 0x01, 0, 0x71}},
        {"menu video: 16:9 625/50 MPEG-2 display mode 1, 720 wide",
         [] {
             VTSM_V_ATR v;
             v.Bind(nullptr, nullptr);
             // Four 2-bit fields share the first byte: 01 01 11 01 is 0x5D.
             v.coding.Set(1);
             v.system.Set(1);
             v.aspect.Set(3);
             v.displayModes.Set(1);
             return AtrOf(v);
         },
         {0x5D, 0x00}},
        {"title video: captions, 352 half height, letterboxed, film mode",
         [] {
             VTS_V_ATR v;
             v.Bind(nullptr, nullptr);
             // The caption flags give 0xC0, resolution 3 gives 0x18, and the letterbox and film
             // flags add 0x05: 0xDD in the second byte.
             v.caption1.Set(1);
             v.caption2.Set(1);
             v.resolution.Set(3);
             v.letterboxed.Set(1);
             v.filmMode.Set(1);
             return AtrOf(v);
         },
         {0x00, 0xDD}},
        {"title subpicture count 32",
         [] {
             VTS_SPST_Ns n;
             n.Bind(nullptr, nullptr);
             n.count.Set(32);
             return AtrOf(n);
         },
         {0x00, 0x20}},
        {"title audio count 8",
         [] {
             VTS_AST_Ns n;
             n.Bind(nullptr, nullptr);
             n.count.Set(8);
             return AtrOf(n);
         },
         {0x00, 0x08}},
        {"menu audio: AC-3 48 kHz 2 channels",
         [] {
             VTSM_AST_ATR a;
             a.Bind(nullptr, nullptr);
             a.coding.Set(6);
             a.quantization.Set(3);
             a.channelsMinus1.Set(1);
             return AtrOf(a);
         },
         {0xC0, 0xC1, 0, 0, 0, 0, 0, 0}},
        {"title subpicture: type 1, fr, extension 9",
         [] {
             VTS_SPST_ATR s;
             s.Bind(nullptr, nullptr);
             // Coding 7 in the top three bits is 0xE0, and the type in the lowest bits makes it
             // 0xE1.
             s.coding.Set(7);
             s.subpictureType.Set(1);
             s.language.Set(0x6672);
             s.codeExtension.Set(9);
             return AtrOf(s);
         },
         {0xE1, 0x00, 0x66, 0x72, 0x00, 0x09}},
        {"menu subpicture coding mode",
         [] {
             VTSM_SPST_ATR s;
             s.Bind(nullptr, nullptr);
             s.coding.Set(1);
             return AtrOf(s);
         },
         {0x20, 0, 0, 0, 0, 0}},
        {"multichannel groups and bytes",
         [] {
             VTS_MU_AST_ATR m;
             m.Bind(nullptr, nullptr);
             // Groups A, B and C with the same index share one byte as 2, 2 and 4 bits: 11 01 1010
             // is 0xDA. The 16 plain bytes follow the eight group bytes, so bytes[15] is byte 23,
             // the last.
             m.groupA[0].Set(3);
             m.groupB[0].Set(1);
             m.groupC[0].Set(0xA);
             m.groupC[7].Set(0xF);
             m.bytes[0].Set(0x11);
             m.bytes[15].Set(0xFF);
             return AtrOf(m);
         },
         {0xDA, 0, 0, 0, 0, 0, 0, 0x0F, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
    };
    for (const AtrCase& c : cases) EXPECT_EQ(c.make(), c.expected) << c.name;
}

TEST(AttributesTables, EntriesLieInsideTheTableBytes) {
    VTS_SPST_ATRT table;
    table.Bind(nullptr, nullptr);
    ASSERT_EQ(table.entries.size(), 32u);
    // 32 entries of 6 bytes; the last one therefore starts at 31 * 6 = 186.
    EXPECT_EQ(AtrOf(table), AtrBytes(192, 0));
    // Reading a field of an unbound record throws, so this also shows that binding the table bound
    // its entries.
    for (auto& e : table.entries) EXPECT_EQ(e.language.Get(), 0u);
    EXPECT_EQ(table.entries[31].Data() - table.Data(), 186);
    // Written through the entry and read back through the table: byte 186 + 5 = 191 shows that
    // both view the same storage.
    table.entries[31].codeExtension.Set(0x42);
    EXPECT_EQ(table.Data()[191], 0x42);

    VTS_AST_ATRT audio;
    audio.Bind(nullptr, nullptr);
    ASSERT_EQ(audio.entries.size(), 8u);
    EXPECT_EQ(audio.entries[7].Data() - audio.Data(), 56);
    audio.entries[2].coding.Set(4);
    audio.entries[2].application.flag1.Set(1);
    // Clearing the table must also reset bits that were set through an entry.
    audio.Clear();
    EXPECT_EQ(AtrOf(audio), AtrBytes(64, 0));
}

TEST(AttributesBlock, BoundAt256ItCoversBytes256To1023) {
    // The 0xEE filling around the block reveals a write outside its 768 bytes.
    std::vector<uint8_t> area(2048, 0xEE);
    // Binding onto an outside area keeps the bytes found there, so the block is zeroed by hand for
    // the exact byte checks below.
    std::memset(area.data() + 256, 0, 768);
    uint8_t* cursor = area.data() + 256;
    VTS_ATRI block;
    block.Bind(&cursor, nullptr);
    // The cursor moves past the 768 bytes of the block, from 256 to 1024.
    EXPECT_EQ(cursor, area.data() + 1024);
    // Offset 536 in the block. Eight entries of 24 bytes end at 728, which leaves the 40 reserved
    // bytes.
    EXPECT_EQ(block.multichannel.Data() - area.data(), 792);
    EXPECT_EQ(block.menuSubpictureCount.Data() - area.data(), 256 + 84);
    EXPECT_EQ(block.video.Data() - area.data(), 256 + 256);
    EXPECT_EQ(block.audio.Data() - area.data(), 256 + 260);
    EXPECT_EQ(block.subpictures.Data() - area.data(), 256 + 342);

    block.menuVideo.coding.Set(1);
    block.menuAudioCount.count.Set(1);
    block.subpictureCount.count.Set(32);
    // The last entry starts at 792 + 7 * 24 = 960 and this byte is its 23rd offset, so it lands at
    // 983.
    block.multichannel.entries[7].bytes[15].Set(0xAB);
    EXPECT_EQ(area[256], 0x40);
    EXPECT_EQ(area[256 + 3], 0x01);
    EXPECT_EQ(area[256 + 341], 0x20);
    EXPECT_EQ(area[1023 - 40], 0xAB); // last byte of the multichannel table, before 40 reserved bytes
    EXPECT_EQ(area[255], 0xEE);
    EXPECT_EQ(area[1024], 0xEE);

    // Although the source views the outside area, the copy gets storage of its own with equal
    // bytes.
    VTS_ATRI copy(block);
    ASSERT_TRUE(copy.IsBound());
    EXPECT_NE(copy.Data(), block.Data());
    EXPECT_EQ(AtrOf(copy), AtrOf(block));

    block.Clear();
    EXPECT_EQ(AtrOf(block), AtrBytes(768, 0));
    EXPECT_EQ(area[255], 0xEE);
}

} // namespace
