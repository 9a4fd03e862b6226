// Tests of the UDF file structure descriptors and extended attributes: lengths, area setters, file
// identifiers, attribute bytes, the attribute header reader, round trips and blocks that do not fit.
#include "dvd/image/udf/UdfFileStructures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvd/image/udf/tests/UdfFieldsTestSupport.h"

namespace {

using udftest::TextBytes;

// Exercises the UDF descriptor and extended attribute classes on blocks held in memory. The tests
// set fields, write the object into a zeroed 2048-byte block, check bytes at fixed offsets, then
// often read the block into a second object and compare. Area setters answer a code directly,
// while reading reports through GetStatus. Blocks edited by hand need their CRC and tag checksum
// recomputed, or the read would stop at the tag instead of reaching the case under test.
constexpr std::size_t kFileBlock = 2048;

// The block starts as zeros, so two writes of equal descriptors can be compared over all 2048
// bytes, including what lies after the descriptor.
std::vector<uint8_t> WriteFileBlock(TaggedDescriptor& descriptor, uint32_t location) {
    std::vector<uint8_t> block(kFileBlock, 0);
    descriptor.Write(block, location);
    return block;
}

uint32_t LE32(const std::vector<uint8_t>& bytes, std::size_t at) {
    // The top byte is widened before its shift because a byte of 0x80 or more, shifted by 24 as an
    // int, would reach the sign bit. The caller must leave four bytes from `at`.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

TEST(UdfFileEntryTest, LengthByDescriptorKind) {
    FileEntry shortEntry(1, kShortAds);
    // 176 fixed bytes plus one 8-byte short descriptor give 184. The CRC length leaves out the
    // 16-byte tag, hence 168. A long descriptor takes 16 bytes, hence 192 below.
    EXPECT_EQ(shortEntry.DescriptorLength(), 184u);
    EXPECT_EQ(shortEntry.Tag().crcLength, 168);
    EXPECT_EQ(shortEntry.allocationDescriptorsLength.Get(), 8u);
    FileEntry longEntry(1, kLongAds);
    EXPECT_EQ(longEntry.DescriptorLength(), 192u);
    const std::vector<uint8_t> block = WriteFileBlock(longEntry, 2);
    // The ICB tag follows the 16-byte descriptor tag, so its offsets are written as 16 plus the
    // position inside it.
    EXPECT_EQ(block[16 + 4], 4);      // strategy 4
    EXPECT_EQ(block[16 + 8], 1);      // maximum entries 1
    EXPECT_EQ(block[16 + 18], 1);     // allocation type 1 (long)
    EXPECT_EQ(LE32(block, 108), 1u);  // checkpoint
    EXPECT_EQ(LE32(block, 172), 16u); // L_AD
}

TEST(UdfFileEntryTest, ExtendedAttributesLengthAnswers) {
    // With one short descriptor the largest area is 2048 - 176 - 8 = 1864 bytes. 1868 is a whole
    // number of words but would end at 2052, and 2 is refused as a length, not for lack of room.
    const struct {
        uint32_t length;
        int32_t answer;
        uint32_t lea;
        uint32_t entryLength;
    } rows[] = {
        {2, kUdfBadAttributeLength, 0, 184},
        {1864, 0, 1864, 2048},
        {1868, kUdfDoesNotFit, 0, 184},
        {0, 0, 0, 184},
        {100, 0, 100, 284},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        FileEntry entry(1, kShortAds);
        // Starting from a full area shows that a refused length does not keep the old one: after 2
        // or 1868 the entry is back to 184 bytes with L_EA 0.
        entry.SetExtendedAttributesLength(2048, 1864); // a previous area is always dropped first
        EXPECT_EQ(entry.SetExtendedAttributesLength(2048, row.length), row.answer);
        EXPECT_EQ(entry.extendedAttributesLength.Get(), row.lea);
        EXPECT_EQ(entry.DescriptorLength(), row.entryLength);
        EXPECT_EQ(entry.AllocationDescriptorsOffset(), 176u + row.lea);
    }
    FileEntry entry(1, kShortAds);
    ASSERT_EQ(entry.SetExtendedAttributesLength(2048, 1864), 0);
    entry.allocationDescriptors.ShortAt(0)->length.SetLength(0x1234);
    entry.allocationDescriptors.ShortAt(0)->position.Set(77);
    const std::vector<uint8_t> block = WriteFileBlock(entry, 9);
    EXPECT_EQ(entry.GetStatus(), 0);
    // The allocation descriptor comes after the attributes, at 176 + 1864 = 2040, and fills the
    // last 8 bytes of the block: length first, then position, both little-endian.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 2040, block.end()),
              (std::vector<uint8_t>{0x34, 0x12, 0, 0, 77, 0, 0, 0}));
}

TEST(UdfFileEntryTest, AllocationDescriptorsThatDoNotFitAreDropped) {
    FileEntry entry(1, kShortAds);
    // 240 short descriptors need 1920 bytes, and 176 + 1920 = 2096 exceeds the block. The refusal
    // also drops the descriptor made by the constructor, leaving the bare 176 bytes.
    EXPECT_EQ(entry.SetAllocationDescriptors(2048, 240, kShortAds), kUdfDoesNotFit);
    EXPECT_EQ(entry.allocationDescriptorsLength.Get(), 0u);
    EXPECT_EQ(entry.DescriptorLength(), 176u);
    EXPECT_EQ(entry.SetAllocationDescriptors(2048, 3, kLongAds), 0);
    EXPECT_EQ(entry.allocationDescriptorsLength.Get(), 48u);
    // The setter changes the ICB allocation type along with the table; a reader relies on that
    // type to know the size of each descriptor.
    EXPECT_EQ(entry.icbTag.flags.AllocationType(), 1u);
}

TEST(UdfFileEntryTest, WrittenThenReadIsEqual) {
    FileEntry entry(2, kLongAds);
    ASSERT_EQ(entry.SetExtendedAttributesLength(2048, 56), 0);
    entry.extendedAttributes.Data()[0] = 0x48;
    entry.icbTag.fileType.Set(4);
    // Ten flag bits, recorded above the three bits of the allocation type, so they occupy bits 3
    // to 12. The allocation kind must survive this call.
    entry.icbTag.flags.SetFlags(0x3FF);
    entry.uid.Set(0xFFFFFFFF);
    entry.permissions.Set(0, 0x14A5);
    // The value needs more than 32 bits, so a lost upper half would show in the comparison after
    // reading.
    entry.informationLength.SetUint64(0x123456789ull);
    entry.uniqueId.SetUint64(16);
    entry.allocationDescriptors.LongAt(1)->location.block.Set(300);
    const std::vector<uint8_t> block = WriteFileBlock(entry, 4);
    ASSERT_EQ(entry.GetStatus(), 0);
    EXPECT_EQ(block[16 + 19] & 0xE0, 0); // bits 13-15 of the ICB flags
    // Built with another count and another kind on purpose: the two long descriptors found below
    // can only come from the block.
    FileEntry back(0, kShortAds);
    back.Read(block);
    ASSERT_EQ(back.GetStatus(), 0);
    EXPECT_EQ(back.icbTag.AllocationKind(), kLongAds);
    EXPECT_EQ(back.icbTag.flags.Flags(), 0x3FFu);
    EXPECT_EQ(back.allocationDescriptors.Count(), 2);
    EXPECT_EQ(back.allocationDescriptors.LongAt(1)->location.block.Get(), 300u);
    EXPECT_EQ(back.extendedAttributesLength.Get(), 56u);
    EXPECT_EQ(back.extendedAttributes.Data()[0], 0x48);
    EXPECT_EQ(back.informationLength.GetUint64(), 0x123456789ull);
    EXPECT_EQ(back.permissions.Get(0), 0x14A5u);
    EXPECT_EQ(back.DescriptorLength(), entry.DescriptorLength());
    EXPECT_EQ(WriteFileBlock(back, 4), block);
}

TEST(UdfFileEntryTest, AllocationTypesFourToSevenGiveAnEmptyTable) {
    FileEntry entry(1, kShortAds);
    std::vector<uint8_t> block = WriteFileBlock(entry, 0);
    // The type sits in the low bits of this byte. The change breaks the CRC, so the tag has to be
    // sealed again before reading.
    block[16 + 18] = 5; // allocation type 5
    // Reseal the tag: CRC over the body, then the checksum.
    const uint16_t crc = UdfCrc(block.data() + 16, 168);
    block[8] = static_cast<uint8_t>(crc);
    block[9] = static_cast<uint8_t>(crc >> 8);
    // The checksum comes last because it covers the CRC bytes 8 and 9 just stored; it leaves out
    // its own byte 4.
    block[4] = UdfTagChecksum(block.data());
    FileEntry back(1, kShortAds);
    back.Read(block);
    EXPECT_EQ(back.GetStatus(), 0);
    // The object started with one short descriptor, so a count of 0 shows that reading cleared the
    // table. An unsupported type is not an error: the status stays 0 and the kind is -1.
    EXPECT_EQ(back.allocationDescriptors.Count(), 0);
    EXPECT_EQ(back.icbTag.AllocationKind(), -1);
}

TEST(UdfFileIdentifierTest, LengthsAndBytesOfIdentifiers) {
    FileIdentifierDesc video(MakeEncodedText(u"VIDEO_TS"));
    // One compression byte plus eight characters make 9. The descriptor is 38 + 9 = 47 bytes,
    // padded to a multiple of 4.
    EXPECT_EQ(video.IdentifierLength(), 9);
    EXPECT_EQ(video.DescriptorLength(), 48u);
    video.characteristics.Set(1, 1);
    const std::vector<uint8_t> block = WriteFileBlock(video, 3);
    EXPECT_EQ(block[18], 0x02);
    EXPECT_EQ(block[19], 9);
    EXPECT_EQ(block[16], 1); // version
    std::vector<uint8_t> name{8};
    const std::vector<uint8_t> text = TextBytes("VIDEO_TS");
    name.insert(name.end(), text.begin(), text.end());
    name.push_back(0); // padding
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 38, block.begin() + 48), name);

    FileIdentifierDesc parent;
    // An empty name has no compression byte either, so only the 38 fixed bytes are padded, to 40.
    EXPECT_EQ(parent.IdentifierLength(), 0);
    EXPECT_EQ(parent.DescriptorLength(), 40u);

    // 200 characters of two bytes plus the compression byte would take 401 bytes, but the length
    // field is one byte. The cut keeps 127 whole characters: 1 + 2 * 127 = 255.
    std::u16string wide(200, u'\u0101');
    FileIdentifierDesc cut(MakeEncodedText(wide));
    EXPECT_EQ(cut.IdentifierLength(), 255);
    EXPECT_EQ(cut.GetFileIdentifier().bytes.size(), 254u);
    const std::vector<uint8_t> wideBlock = WriteFileBlock(cut, 3);
    EXPECT_EQ(wideBlock[38], 16);
    EXPECT_EQ(wideBlock[39], 0x01); // big-endian units
    EXPECT_EQ(wideBlock[40], 0x01);
    EXPECT_EQ(cut.DescriptorLength(), 296u); // 38 + 255 = 293, padded to 296

    FileIdentifierDesc back;
    back.Read(block);
    ASSERT_EQ(back.GetStatus(), 0);
    // A name read from a block keeps its leading compression byte, unlike the 254 bytes of the
    // name set above. Writing it again must not add a second one.
    EXPECT_EQ(back.GetFileIdentifier().encoding, kRecordedEncoding);
    EXPECT_EQ(back.GetFileIdentifier().bytes, "\x08VIDEO_TS");
    // Get answers the bit in its place, so bit 1 gives 2 and not 1.
    EXPECT_EQ(back.characteristics.Get(1), 2u);
    EXPECT_EQ(WriteFileBlock(back, 3), block);
}

TEST(UdfFileSetTest, DefaultsAndRoundTrip) {
    FileSetDesc fileSet;
    fileSet.logicalVolumeIdentifier.SetText(MakeEncodedText(u"LV"));
    fileSet.fileSetIdentifier.SetText(MakeEncodedText(u"FS"));
    fileSet.rootDirectoryIcb.length.SetLength(2048);
    fileSet.rootDirectoryIcb.location.block.Set(2);
    const std::vector<uint8_t> block = WriteFileBlock(fileSet, 0);
    EXPECT_EQ(block[0], 0x00);
    EXPECT_EQ(block[1], 0x01);
    EXPECT_EQ(block[28], 3);
    EXPECT_EQ(block[32], 1);
    // The domain identifier starts at 416 with its flags byte, so its 19 characters begin at 417.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 417, block.begin() + 436),
              TextBytes("*OSTA UDF Compliant"));
    FileSetDesc back;
    back.Read(block);
    ASSERT_EQ(back.GetStatus(), 0);
    // The literal is split because F is a hexadecimal digit and would otherwise become part of the
    // \x escape.
    EXPECT_EQ(back.fileSetIdentifier.Text().bytes, "\x08"
                                                   "FS");
    EXPECT_EQ(back.rootDirectoryIcb.location.block.Get(), 2u);
    EXPECT_EQ(WriteFileBlock(back, 0), block);

    IndirectEntry indirect;
    indirect.indirectIcb.location.block.Set(5);
    const std::vector<uint8_t> indirectBlock = WriteFileBlock(indirect, 1);
    EXPECT_EQ(indirect.DescriptorLength(), 52u);
    EXPECT_EQ(indirectBlock[16 + 11], 3);
    IndirectEntry indirectBack;
    indirectBack.Read(indirectBlock);
    EXPECT_EQ(indirectBack.GetStatus(), 0);
    EXPECT_EQ(indirectBack.indirectIcb.location.block.Get(), 5u);

    ExtendedAttrHeaderDesc header;
    // 24 is the end of this header itself: a 16-byte tag and two 4-byte locations.
    header.implementationAttributesLocation.Set(24);
    header.applicationAttributesLocation.Set(24);
    EXPECT_EQ(header.DescriptorLength(), 24u);
    const std::vector<uint8_t> headerBlock = WriteFileBlock(header, 1);
    ExtendedAttrHeaderDesc headerBack;
    headerBack.Read(headerBlock);
    EXPECT_EQ(headerBack.GetStatus(), 0);
    EXPECT_EQ(headerBack.applicationAttributesLocation.Get(), 24u);
}

TEST(UdfExtendedAttributeTest, SizesOfEveryKind) {
    // The attribute length is 48 header bytes plus the implementation use, rounded up to 4: 48 + 7
    // = 55 gives 56. A free space of 20 is below the minimum of 48 + 2, so it grows to 52.
    const struct {
        const char* name;
        std::function<std::unique_ptr<ImplementationUseEA>()> make;
        uint32_t implementationUse;
        uint32_t attributeLength;
    } rows[] = {
        {"*UDF FreeEASpace", [] { return std::make_unique<FreeEASpaceEA>(100); }, 52, 100},
        {"*UDF FreeEASpace", [] { return std::make_unique<FreeEASpaceEA>(20); }, 2, 52},
        {"*UDF Mac VolumeInfo", [] { return std::make_unique<MacVolumeInfoEA>(); }, 58, 108},
        {"*UDF Mac FinderInfo", [] { return std::make_unique<MacFinderInfoEA>(true); }, 40, 88},
        {"*UDF Mac FinderInfo", [] { return std::make_unique<MacFinderInfoEA>(false); }, 48, 96},
        {"*UDF Mac UniqueIDTable", [] { return std::make_unique<MacUniqueIDTableEA>(3); }, 32, 80},
        {"*UDF Mac ResourceFork", [] { return std::make_unique<MacResourceForkEA>(5); }, 7, 56},
        {"*UDF DVD CGMS Info", [] { return std::make_unique<CgmsInfoEA>(); }, 8, 56},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<ImplementationUseEA> attribute = row.make();
        EXPECT_EQ(attribute->identifier.Identifier(), row.name);
        EXPECT_EQ(attribute->implementationUseLength.Get(), row.implementationUse);
        EXPECT_EQ(attribute->attributeLength.Get(), row.attributeLength);
        // The nonzero fill exposes header bytes that Write leaves untouched.
        std::vector<uint8_t> bytes(row.attributeLength, 0xEE);
        ASSERT_TRUE(attribute->Write(bytes));
        EXPECT_EQ(LE32(bytes, 0), 2048u);
        EXPECT_EQ(bytes[4], 1);
        EXPECT_EQ(LE32(bytes, 8), row.attributeLength);
        uint32_t sum = 0;
        // The header checksum is the plain sum of the first 48 bytes, stored right behind them. It
        // is at most 48 * 255 = 12240, so the 16-bit mask never cuts it.
        for (int i = 0; i < 48; ++i) sum += bytes[i];
        EXPECT_EQ(bytes[48] | (bytes[49] << 8), sum & 0xFFFF);
        // The header reader agrees and finds the attribute long enough.
        EAHeaderReader reader;
        ASSERT_EQ(reader.Parse(bytes), 0);
        EXPECT_EQ(reader.fixedHeaderLength, 48u);
        EXPECT_EQ(reader.identifier.Identifier(), row.name);
        EXPECT_EQ(reader.Validate(), 0);
        std::vector<uint8_t> small(row.attributeLength - 4, 0);
        EXPECT_FALSE(attribute->Write(small));
    }
}

TEST(UdfExtendedAttributeTest, CgmsInformationByte) {
    // A present value sets bit 7 and goes into bits 4 and 5: 2 gives 0x80 + 0x20 = 0xA0. Zero is
    // therefore distinct from no value, which records 0x00.
    const struct {
        std::optional<uint8_t> value;
        uint8_t byte;
    } rows[] = {{2, 0xA0}, {3, 0xB0}, {0, 0x80}, {std::nullopt, 0x00}};
    for (const auto& row : rows) {
        CgmsInfoEA cgms;
        cgms.SetCgms(row.value);
        cgms.protectionSystemInformation.Set(1);
        std::vector<uint8_t> bytes(56, 0);
        ASSERT_TRUE(cgms.Write(bytes));
        EXPECT_EQ(bytes[50], row.byte);
        EXPECT_EQ(bytes[51], 0);
        EXPECT_EQ(LE32(bytes, 52), 1u);
    }
}

TEST(UdfExtendedAttributeTest, AttributeLengthMustHoldTheDataInWholeWords) {
    CgmsInfoEA cgms;
    // 52 is too short for the 48 + 8 bytes of data, and 58 is long enough but not a multiple of 4.
    // Both leave the old 56 in place.
    EXPECT_EQ(cgms.SetAttributeLength(52), kUdfBadAttributeLength);
    EXPECT_EQ(cgms.SetAttributeLength(58), kUdfBadAttributeLength);
    EXPECT_EQ(cgms.attributeLength.Get(), 56u);
    EXPECT_EQ(cgms.SetAttributeLength(64), 0);
    EXPECT_EQ(cgms.attributeLength.Get(), 64u);
}

TEST(UdfExtendedAttributeTest, HeaderReaderChecksTheLengthItDeclares) {
    // Validate compares fixed plus length with the attribute length: for type 5, 20 + 8 = 28 fits
    // in 28 but not in 24. Type 3 has no length to read, so 99 is ignored, and for the unknown
    // type 77 the whole attribute counts as fixed.
    const struct {
        uint32_t type;
        uint32_t attributeLength;
        uint32_t length;
        uint32_t fixed;
        int32_t validate;
    } rows[] = {
        {5, 24, 8, 20, kUdfBadAttributeLength},  {5, 28, 8, 20, 0},  {1, 20, 0, 17, 0}, {3, 20, 99, 18, 0},
        {12, 24, 4, 24, kUdfBadAttributeLength}, {77, 40, 9, 40, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        std::vector<uint8_t> bytes(64, 0);
        bytes[0] = static_cast<uint8_t>(row.type);
        bytes[4] = 1;
        bytes[8] = static_cast<uint8_t>(row.attributeLength);
        bytes[12] = static_cast<uint8_t>(row.length);
        EAHeaderReader reader;
        ASSERT_EQ(reader.Parse(bytes), 0);
        EXPECT_EQ(reader.fixedHeaderLength, row.fixed);
        EXPECT_EQ(reader.length, row.type == 3 || row.type == 77 ? 0u : row.length);
        EXPECT_EQ(reader.Validate(), row.validate);
    }
    EAHeaderReader reader;
    // Eight bytes end just before the attribute length, which starts at byte 8.
    EXPECT_EQ(reader.Parse(std::vector<uint8_t>(8, 0)), kUdfDoesNotFit);
    std::vector<uint8_t> implementation(30, 0);
    implementation[1] = 0x08; // type 2048 needs 50 bytes
    EXPECT_EQ(reader.Parse(implementation), kUdfDoesNotFit);
}

// A valid tag over the block's first `crcLength` + 16 bytes, with the given identifier.
void SealFileTag(std::vector<uint8_t>& block, uint16_t identifier, uint16_t crcLength) {
    // The body must be final before this call, since the CRC is taken over it. The checksum is
    // computed from the recorded tag bytes and so has to follow WriteAt.
    DescriptorTag tag;
    tag.identifier = identifier;
    tag.crcLength = crcLength;
    tag.crc = UdfCrc(block.data() + 16, crcLength);
    tag.WriteAt(block.data());
    block[4] = UdfTagChecksum(block.data());
}

TEST(UdfFileEntryTest, AreasBeyondTheBlockAreRefusedBeforeReading) {
    // 176 + 0xFFFFFFF0 wraps to 160 in 32 bits and would seem to fit, so the huge rows catch a sum
    // made too narrow. The other rows end at 2049, one byte past the block.
    const struct {
        const char* name;
        uint16_t identifier;
        std::size_t at;
        uint32_t value;
        std::function<std::unique_ptr<TaggedDescriptor>()> make;
    } rows[] = {
        {"L_EA huge", kTagFileEntry, 168, 0xFFFFFFF0,
         [] { return std::make_unique<FileEntry>(1, kShortAds); }},
        {"L_AD huge", kTagFileEntry, 172, 0xFFFFFFF0,
         [] { return std::make_unique<FileEntry>(1, kShortAds); }},
        {"L_EA + L_AD one past", kTagFileEntry, 168, 2048 - 176 + 1,
         [] { return std::make_unique<FileEntry>(1, kShortAds); }},
        {"L_IU past", kTagFileIdentifier, 36, 2048 - 38 + 1,
         [] { return std::make_unique<FileIdentifierDesc>(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> block(kFileBlock, 0);
        // L_IU is only two bytes wide, but its value 2011 has zero upper bytes, so the four-byte
        // store leaves the next bytes at 0.
        for (int i = 0; i < 4; ++i) block[row.at + i] = static_cast<uint8_t>(row.value >> (8 * i));
        SealFileTag(block, row.identifier, 24);
        std::unique_ptr<TaggedDescriptor> descriptor = row.make();
        descriptor->Read(block);
        EXPECT_EQ(descriptor->GetStatus(), kUdfDoesNotFit);
    }
    // A file identifier whose name runs past a short block.
    std::vector<uint8_t> shortBlock(48, 0);
    // The name would end at 38 + 20 = 58 in a block of 48 bytes. The tag is sealed, so the refusal
    // comes from the length.
    shortBlock[19] = 20;
    SealFileTag(shortBlock, kTagFileIdentifier, 24);
    FileIdentifierDesc identifier;
    identifier.Read(shortBlock);
    EXPECT_EQ(identifier.GetStatus(), kUdfDoesNotFit);
}

} // namespace
