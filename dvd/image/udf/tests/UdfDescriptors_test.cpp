// Tests of the tagged UDF descriptors: tag bytes, CRC, checks on reading, lengths, round trips and
// blocks whose declared sizes do not fit.
#include "dvd/image/udf/UdfDescriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvd/image/udf/tests/UdfFieldsTestSupport.h"

namespace {

using udftest::TextBytes;

constexpr std::size_t kBlock = 2048;

std::vector<uint8_t> WriteBlock(TaggedDescriptor& descriptor, uint32_t location) {
    std::vector<uint8_t> block(kBlock, 0);
    descriptor.Write(block, location);
    return block;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count) {
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + from + count);
}

TEST(UdfTagTest, TerminatingDescriptorAtSector300) {
    TerminatingDesc terminating;
    const std::vector<uint8_t> block = WriteBlock(terminating, 300);
    EXPECT_EQ(Slice(block, 0, 16), (std::vector<uint8_t>{0x08, 0x00, 0x02, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00,
                                                         0x00, 0xF0, 0x01, 0x2C, 0x01, 0x00, 0x00}));
    EXPECT_EQ(Slice(block, 16, kBlock - 16), std::vector<uint8_t>(kBlock - 16, 0));
    EXPECT_EQ(terminating.GetStatus(), 0);
}

TEST(UdfTagTest, CrcOfTheNineDigits) {
    const std::string digits = "123456789";
    EXPECT_EQ(UdfCrc(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x31C3);
    EXPECT_EQ(UdfCrc(nullptr, 0), 0);
}

TEST(UdfTagTest, UnallocatedSpaceDescriptorIs24BytesWithCrcLength8) {
    UnallocatedSpaceDesc unallocated;
    EXPECT_EQ(unallocated.DescriptorLength(), 24u);
    const std::vector<uint8_t> block = WriteBlock(unallocated, 0);
    EXPECT_EQ(Slice(block, 0, 24),
              (std::vector<uint8_t>{0x07, 0x00, 0x02, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(UdfTagTest, ReadingChecksChecksumIdentifierAndCrc) {
    PrimaryVolumeDesc primary;
    primary.sequenceNumber.Set(5);
    const std::vector<uint8_t> good = WriteBlock(primary, 32);
    AnchorVolumeDesc anchor;
    const std::vector<uint8_t> anchorBlock = WriteBlock(anchor, 256);
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        const std::vector<uint8_t>* source;
        int32_t status;
    } rows[] = {
        {"unchanged", [](std::vector<uint8_t>&) {}, &good, kUdfGood},
        {"body byte", [](std::vector<uint8_t>& b) { b[100] ^= 1; }, &good, kUdfCrcMismatch},
        {"last covered byte", [](std::vector<uint8_t>& b) { b[511] ^= 0x80; }, &good, kUdfCrcMismatch},
        {"byte beyond the CRC length", [](std::vector<uint8_t>& b) { b[600] ^= 1; }, &good, kUdfGood},
        {"tag serial number", [](std::vector<uint8_t>& b) { b[6] ^= 1; }, &good, kUdfTagChecksum},
        {"tag location", [](std::vector<uint8_t>& b) { b[12] ^= 1; }, &good, kUdfTagChecksum},
        {"checksum itself", [](std::vector<uint8_t>& b) { b[4] ^= 1; }, &good, kUdfTagChecksum},
        {"anchor read as primary", [](std::vector<uint8_t>&) {}, &anchorBlock, kUdfWrongIdentifier},
        {"all zero", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.end(), 0); }, &good,
         kUdfWrongIdentifier},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> block = *row.source;
        row.change(block);
        PrimaryVolumeDesc back;
        back.Read(block);
        EXPECT_EQ(back.GetStatus(), row.status);
        // The object stays a primary volume descriptor whatever it read.
        EXPECT_EQ(back.Tag().identifier, kTagPrimaryVolume);
    }
}

TEST(UdfTagTest, AStatusStopsWritingUntilReset) {
    PrimaryVolumeDesc primary;
    std::vector<uint8_t> block(kBlock, 0);
    primary.Read(block); // identifier 0 instead of 1
    ASSERT_EQ(primary.GetStatus(), kUdfWrongIdentifier);
    primary.Write(block, 32);
    EXPECT_EQ(block, std::vector<uint8_t>(kBlock, 0));
    primary.Reset();
    EXPECT_EQ(primary.GetStatus(), 0);
    primary.Write(block, 32);
    // Without a new length the CRC length and the CRC are 0.
    EXPECT_EQ(Slice(block, 8, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(block[24], 8); // defaults applied again: "empty"
    primary.SetDescriptorLength(512);
    std::vector<uint8_t> again(kBlock, 0);
    primary.Write(again, 32);
    EXPECT_EQ(again[10] | (again[11] << 8), 496);
}

TEST(UdfTagTest, ABufferShorterThanTheDescriptorIsRefused) {
    PrimaryVolumeDesc primary;
    std::vector<uint8_t> small(100, 0);
    primary.Write(small, 0);
    EXPECT_EQ(primary.GetStatus(), kUdfDoesNotFit);
    EXPECT_EQ(small, std::vector<uint8_t>(100, 0));
}

TEST(UdfVolumeDescriptorTest, LengthsOfTheVariableDescriptors) {
    LogicalVolumeDesc logical(1);
    EXPECT_EQ(logical.DescriptorLength(), 446u);
    EXPECT_EQ(logical.Tag().crcLength, 430);
    EXPECT_EQ(logical.mapTableLength.Get(), 6u);
    const std::vector<uint8_t> block = WriteBlock(logical, 35);
    EXPECT_EQ(Slice(block, 440, 6), (std::vector<uint8_t>{1, 6, 0, 0, 0, 0}));

    LogicalVolumeIntegrityDesc integrity(1, 0);
    EXPECT_EQ(integrity.DescriptorLength(), 134u);
    EXPECT_EQ(integrity.Tag().crcLength, 118);
    EXPECT_EQ(integrity.implementationUseLength.Get(), 46u);
    EXPECT_EQ(integrity.implementationIdentifier.marker.Get(), 1);

    integrity.SetMarker(0);
    integrity.Resize(1, 2);
    EXPECT_EQ(integrity.DescriptorLength(), 134u + 4 + 32);
    EXPECT_EQ(integrity.implementationUseLength.Get(), 46u + 4 + 32);
    EXPECT_EQ(integrity.extensionLength.Get(), 32u);
}

TEST(UdfVolumeDescriptorTest, PrimaryVolumeDefaultsInBytes) {
    PrimaryVolumeDesc primary;
    const std::vector<uint8_t> block = WriteBlock(primary, 32);
    std::vector<uint8_t> identifier{8, 'e', 'm', 'p', 't', 'y'};
    identifier.resize(31, 0);
    identifier.push_back(6);
    EXPECT_EQ(Slice(block, 24, 32), identifier);
    EXPECT_EQ(Slice(block, 60, 12), (std::vector<uint8_t>{3, 0, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Slice(block, 201, 23), TextBytes("OSTA Compressed Unicode"));
    EXPECT_EQ(Slice(block, 265, 23), TextBytes("OSTA Compressed Unicode"));
    EXPECT_EQ(Slice(block, 389, 17), TextBytes("*Tarnlockwell 1.0"));
    EXPECT_EQ(block[388 + 26], 0);
    EXPECT_EQ(block[488], 1);
    EXPECT_EQ(block[377] >> 4, 1); // time stamp type 1
}

TEST(UdfVolumeDescriptorTest, PartitionAndLogicalVolumeDefaultsInBytes) {
    PartitionDesc partition;
    std::vector<uint8_t> block = WriteBlock(partition, 34);
    EXPECT_EQ(block[20], 1);
    EXPECT_EQ(Slice(block, 25, 6), TextBytes("+NSR02"));
    EXPECT_EQ(block[184], 3);

    LogicalVolumeDesc logical(1);
    block = WriteBlock(logical, 35);
    EXPECT_EQ(Slice(block, 217, 19), TextBytes("*OSTA UDF Compliant"));
    EXPECT_EQ(Slice(block, 240, 2), (std::vector<uint8_t>{0x02, 0x01}));

    OSTAVolumeDesc information;
    block = WriteBlock(information, 33);
    EXPECT_EQ(block[0], 4);
    EXPECT_EQ(Slice(block, 21, 12), TextBytes("*UDF LV Info"));
    EXPECT_EQ(Slice(block, 44, 2), (std::vector<uint8_t>{0x02, 0x01}));
}

// Fills a descriptor, writes it, reads it into a fresh object and writes that again: status 0, the
// fields checked by `same` equal, and the very same bytes.
template <class Descriptor>
void ExpectRoundTrip(Descriptor& written, const std::function<std::unique_ptr<Descriptor>()>& make,
                     const std::function<void(const Descriptor&, const Descriptor&)>& same) {
    const std::vector<uint8_t> block = WriteBlock(written, 77);
    ASSERT_EQ(written.GetStatus(), 0);
    std::unique_ptr<Descriptor> read = make();
    read->Read(block);
    ASSERT_EQ(read->GetStatus(), 0);
    EXPECT_EQ(read->Tag().location, 77u);
    same(written, *read);
    EXPECT_EQ(WriteBlock(*read, 77), block);
}

TEST(UdfVolumeDescriptorTest, EveryDescriptorWrittenThenReadIsEqual) {
    {
        AnchorVolumeDesc anchor;
        anchor.mainSequence.first.Set(32768);
        anchor.mainSequence.second.Set(32);
        anchor.reserveSequence.second.Set(48);
        ExpectRoundTrip<AnchorVolumeDesc>(
            anchor, [] { return std::make_unique<AnchorVolumeDesc>(); },
            [](const AnchorVolumeDesc& a, const AnchorVolumeDesc& b) {
                EXPECT_EQ(a.mainSequence.GetUint64(), b.mainSequence.GetUint64());
                EXPECT_EQ(a.reserveSequence.second.Get(), b.reserveSequence.second.Get());
            });
    }
    {
        PrimaryVolumeDesc primary;
        primary.volumeIdentifier.SetText(MakeEncodedText(u"DISC\u0101"));
        primary.volumeSetIdentifier.SetText(MakeEncodedText(u"0123456789ABCDEF"));
        primary.volumeSequenceNumber.Set(1);
        primary.maximumVolumeSequenceNumber.Set(1);
        primary.applicationIdentifier.SetIdentifier("*app");
        ExpectRoundTrip<PrimaryVolumeDesc>(
            primary, [] { return std::make_unique<PrimaryVolumeDesc>(); },
            [](const PrimaryVolumeDesc& a, const PrimaryVolumeDesc& b) {
                EXPECT_EQ(b.volumeIdentifier.Text().encoding, kRecordedEncoding);
                EXPECT_EQ(b.volumeIdentifier.Text().bytes, std::string("\x10\0D\0I\0S\0C\x01\x01", 11));
                EXPECT_EQ(b.volumeSetIdentifier.Text().bytes, "\x08"
                                                              "0123456789ABCDEF");
                EXPECT_EQ(a.volumeIdentifier.LengthByte(), b.volumeIdentifier.LengthByte());
                EXPECT_EQ(a.applicationIdentifier.Identifier(), b.applicationIdentifier.Identifier());
                EXPECT_EQ(a.recordingTime.year.Get(), b.recordingTime.year.Get());
                EXPECT_EQ(a.recordingTime.TimeZone(), b.recordingTime.TimeZone());
                EXPECT_TRUE(b.flags.Flag());
            });
    }
    {
        ImplementUseVolumeDesc generic;
        generic.sequenceNumber.Set(2);
        generic.implementationUse.Data()[10] = 0x5A;
        ExpectRoundTrip<ImplementUseVolumeDesc>(
            generic, [] { return std::make_unique<ImplementUseVolumeDesc>(); },
            [](const ImplementUseVolumeDesc& a, const ImplementUseVolumeDesc& b) {
                EXPECT_EQ(a.sequenceNumber.Get(), b.sequenceNumber.Get());
                EXPECT_EQ(b.implementationUse.Data()[10], 0x5A);
            });
    }
    {
        OSTAVolumeDesc information;
        information.logicalVolumeIdentifier.SetText(MakeEncodedText(u"X"));
        information.lvInfo1.SetText(MakeEncodedText(u"info one"));
        ExpectRoundTrip<OSTAVolumeDesc>(
            information, [] { return std::make_unique<OSTAVolumeDesc>(); },
            [](const OSTAVolumeDesc&, const OSTAVolumeDesc& b) {
                EXPECT_EQ(b.logicalVolumeIdentifier.Text().bytes, "\x08X");
                EXPECT_EQ(b.lvInfo1.LengthByte(), 9);
                EXPECT_EQ(b.implementationIdentifier.Identifier(), "*UDF LV Info");
            });
    }
    {
        PartitionDesc partition;
        partition.partitionNumber.Set(0);
        partition.startingLocation.Set(257);
        partition.length.Set(1000);
        partition.contentsUse.freedSpaceBitmap.position.Set(9);
        ExpectRoundTrip<PartitionDesc>(
            partition, [] { return std::make_unique<PartitionDesc>(); },
            [](const PartitionDesc& a, const PartitionDesc& b) {
                EXPECT_EQ(a.startingLocation.Get(), b.startingLocation.Get());
                EXPECT_EQ(a.length.Get(), b.length.Get());
                EXPECT_EQ(b.contents.Identifier(), "+NSR02");
                EXPECT_EQ(b.contentsUse.freedSpaceBitmap.position.Get(), 9u);
            });
    }
    {
        LogicalVolumeDesc logical(2);
        logical.logicalBlockSize.Set(2048);
        logical.logicalVolumeIdentifier.SetText(MakeEncodedText(u"LV"));
        logical.fileSetLocation.length.SetLength(4096);
        logical.maps.At(1).partitionNumber.Set(1);
        logical.domainIdentifier.SetWriteProtection(3);
        ExpectRoundTrip<LogicalVolumeDesc>(
            logical, [] { return std::make_unique<LogicalVolumeDesc>(1); },
            [](const LogicalVolumeDesc&, const LogicalVolumeDesc& b) {
                EXPECT_EQ(b.maps.Count(), 2);
                EXPECT_EQ(b.DescriptorLength(), 452u);
                EXPECT_EQ(b.maps.At(1).partitionNumber.Get(), 1);
                EXPECT_EQ(b.logicalBlockSize.Get(), 2048u);
                EXPECT_EQ(b.fileSetLocation.length.Length(), 4096u);
                EXPECT_EQ(b.domainIdentifier.domainFlags.Get(0), 1u);
                EXPECT_EQ(b.domainIdentifier.domainFlags.Get(1), 2u);
            });
    }
    {
        UnallocatedSpaceDesc unallocated;
        unallocated.sequenceNumber.Set(4);
        ExpectRoundTrip<UnallocatedSpaceDesc>(
            unallocated, [] { return std::make_unique<UnallocatedSpaceDesc>(); },
            [](const UnallocatedSpaceDesc&, const UnallocatedSpaceDesc& b) {
                EXPECT_EQ(b.sequenceNumber.Get(), 4u);
            });
    }
    {
        TerminatingDesc terminating;
        ExpectRoundTrip<TerminatingDesc>(
            terminating, [] { return std::make_unique<TerminatingDesc>(); },
            [](const TerminatingDesc&, const TerminatingDesc&) {});
    }
    for (uint8_t marker : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(marker);
        LogicalVolumeIntegrityDesc integrity(2, 0);
        integrity.SetMarker(marker);
        integrity.Resize(2, marker == 0 ? 3 : 0);
        integrity.integrityType.Set(1);
        integrity.uniqueId.SetUint64(16);
        integrity.freeSpaceTable.At(1).Set(11);
        integrity.sizeTable.At(0).Set(1000);
        integrity.fileCount.Set(7);
        integrity.directoryCount.Set(3);
        integrity.minimumReadRevision.Set(0x0102);
        if (marker == 0) integrity.extension.LongAt(2)->location.block.Set(99);
        ExpectRoundTrip<LogicalVolumeIntegrityDesc>(
            integrity, [] { return std::make_unique<LogicalVolumeIntegrityDesc>(1, 0); },
            [marker](const LogicalVolumeIntegrityDesc& a, const LogicalVolumeIntegrityDesc& b) {
                EXPECT_EQ(b.freeSpaceTable.Count(), 2);
                EXPECT_EQ(b.freeSpaceTable.At(1).Get(), 11u);
                EXPECT_EQ(b.sizeTable.At(0).Get(), 1000u);
                EXPECT_EQ(b.fileCount.Get(), 7u);
                EXPECT_EQ(b.directoryCount.Get(), 3u);
                EXPECT_EQ(b.uniqueId.GetUint64(), 16u);
                EXPECT_EQ(b.DescriptorLength(), a.DescriptorLength());
                if (marker == 0) {
                    ASSERT_EQ(b.extension.Count(), 3);
                    EXPECT_EQ(b.extension.LongAt(2)->location.block.Get(), 99u);
                }
            });
    }
}

// A valid tag over the block's first `crcLength` + 16 bytes, with the given identifier.
void SealTag(std::vector<uint8_t>& block, uint16_t identifier, uint16_t crcLength) {
    DescriptorTag tag;
    tag.identifier = identifier;
    tag.crcLength = crcLength;
    tag.crc = UdfCrc(block.data() + 16, crcLength);
    tag.WriteAt(block.data());
    block[4] = UdfTagChecksum(block.data());
}

void PutLE32At(std::vector<uint8_t>& block, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(UdfVolumeDescriptorTest, DeclaredSizesBeyondTheBlockAreRefusedBeforeReading) {
    const struct {
        const char* name;
        std::size_t blockSize;
        std::function<void(std::vector<uint8_t>&)> prepare;
        std::function<std::unique_ptr<TaggedDescriptor>()> make;
    } rows[] = {
        {"map count 0xFFFFFFFF", kBlock,
         [](std::vector<uint8_t>& b) {
             PutLE32At(b, 268, 0xFFFFFFFF);
             SealTag(b, kTagLogicalVolume, 430);
         },
         [] { return std::make_unique<LogicalVolumeDesc>(1); }},
        {"map count one past the block", kBlock,
         [](std::vector<uint8_t>& b) {
             PutLE32At(b, 268, (kBlock - 440) / 6 + 1);
             SealTag(b, kTagLogicalVolume, 430);
         },
         [] { return std::make_unique<LogicalVolumeDesc>(1); }},
        {"partition count 0x20000000", kBlock,
         [](std::vector<uint8_t>& b) {
             PutLE32At(b, 72, 0x20000000);
             SealTag(b, kTagLogicalVolumeIntegrity, 118);
         },
         [] { return std::make_unique<LogicalVolumeIntegrityDesc>(1, 0); }},
        {"extension length past the block", kBlock,
         [](std::vector<uint8_t>& b) {
             PutLE32At(b, 72, 1);
             std::memcpy(b.data() + 89, "*Tarnlockwell 1.0", 17);
             b[88 + 26] = 0; // marker 0: extension follows
             PutLE32At(b, 88 + 46, 0x7FFFFFF0);
             SealTag(b, kTagLogicalVolumeIntegrity, 118);
         },
         [] { return std::make_unique<LogicalVolumeIntegrityDesc>(1, 0); }},
        {"CRC length past the block", 600,
         [](std::vector<uint8_t>& b) {
             SealTag(b, kTagTerminating, 496);
             b[10] = 0xFF;
             b[11] = 0xFF;
             b[4] = UdfTagChecksum(b.data());
         },
         [] { return std::make_unique<TerminatingDesc>(); }},
        {"block shorter than the tag", 10, [](std::vector<uint8_t>&) {},
         [] { return std::make_unique<TerminatingDesc>(); }},
        {"block shorter than the descriptor", 100,
         [](std::vector<uint8_t>& b) { SealTag(b, kTagPrimaryVolume, 80); },
         [] { return std::make_unique<PrimaryVolumeDesc>(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> block(row.blockSize, 0);
        row.prepare(block);
        std::unique_ptr<TaggedDescriptor> descriptor = row.make();
        descriptor->Read(block);
        EXPECT_EQ(descriptor->GetStatus(), kUdfDoesNotFit);
    }
}

TEST(UdfVolumeDescriptorTest, UnknownIntegrityImplementationReadsNoExtension) {
    std::vector<uint8_t> block(kBlock, 0);
    PutLE32At(block, 72, 1);
    std::memcpy(block.data() + 89, "*Someone Else", 13);
    PutLE32At(block, 88 + 46, 0x7FFFFFF0); // ignored: not this implementation's layout
    SealTag(block, kTagLogicalVolumeIntegrity, 118);
    LogicalVolumeIntegrityDesc integrity(1, 0);
    integrity.Read(block);
    EXPECT_EQ(integrity.GetStatus(), 0);
    EXPECT_EQ(integrity.extensionLength.Get(), 0u);
    EXPECT_EQ(integrity.extension.Count(), 1);
}

} // namespace
