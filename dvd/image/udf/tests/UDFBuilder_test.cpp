// The image builder's UDF writer: the descriptor sink, 8/16-bit names, metadata sizing, the volume and
// file-set structures read back with the descriptor classes, and a UDF-only image written through the
// file target and judged by udfinfo, 7z, udfclient and udfdump.
#include "dvd/image/udf/UDFBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/placement/ExtentAllocator.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/image/udf/DescriptorSink.h"
#include "dvd/image/udf/ShortOrWideString.h"
#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/image/udf/UdfFileStructures.h"
#include "dvd/image/udf/tests/UdfFieldsTestSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/streams/tests/MemoryStream.h"
#include "dvd/platform/system/tests/OutsideTools.h"
#include "dvd/platform/text/TextConversion.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kBuilderSector = 2048;
// 2021-10-28 14:30:00, one hour east of Greenwich.
const char kBuilderDate[] = "2021102814300000+04";

std::vector<uint8_t> BuilderBlock(const std::vector<uint8_t>& bytes, uint64_t sector) {
    if ((sector + 1) * kBuilderSector > bytes.size()) return std::vector<uint8_t>(kBuilderSector, 0);
    return std::vector<uint8_t>(bytes.begin() + sector * kBuilderSector,
                                bytes.begin() + (sector + 1) * kBuilderSector);
}

uint32_t BuilderLE32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}

// ---- The descriptor sink

TEST(DescriptorSink, ATerminatingDescriptorCarriesTheCurrentBlockAsItsTagLocation) {
    MemoryStream stream;
    DescriptorSink sink;
    sink.Start(&stream, 0, 300);
    TerminatingDesc terminating;
    ASSERT_EQ(sink.WriteDescriptor(terminating, 2048), 0);
    const std::vector<uint8_t> expected = {0x08, 0x00, 0x02, 0x00, 0x28, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0xF0, 0x01, 0x2C, 0x01, 0x00, 0x00};
    ASSERT_EQ(stream.Data().size(), 2048u);
    EXPECT_EQ(std::vector<uint8_t>(stream.Data().begin(), stream.Data().begin() + 16), expected);
    EXPECT_TRUE(std::all_of(stream.Data().begin() + 16, stream.Data().end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(sink.CurrentBlock(), 301u);
    EXPECT_EQ(sink.ByteOffset(), 0u);
}

TEST(DescriptorSink, TheUnallocatedSpaceDescriptorIs24BytesWithCrcLength8InItsBlock) {
    MemoryStream stream;
    DescriptorSink sink;
    sink.Start(&stream, 0, 36);
    UnallocatedSpaceDesc unallocated;
    unallocated.sequenceNumber.Set(4);
    EXPECT_EQ(unallocated.DescriptorLength(), 24u);
    ASSERT_EQ(sink.WriteDescriptor(unallocated, 2048), 0);
    const std::vector<uint8_t>& bytes = stream.Data();
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), 8);  // CRC length
    EXPECT_EQ(BuilderLE32(bytes, 12), 36u);      // tag location
    EXPECT_EQ(BuilderLE32(bytes, 16), 4u);       // sequence number
    EXPECT_EQ(BuilderLE32(bytes, 20), 0u);       // no allocation descriptors
    EXPECT_TRUE(std::all_of(bytes.begin() + 24, bytes.end(), [](uint8_t b) { return b == 0; }));
    UnallocatedSpaceDesc back;
    back.Read(bytes);
    EXPECT_EQ(back.GetStatus(), 0);
    EXPECT_EQ(back.sequenceNumber.Get(), 4u);
}

TEST(DescriptorSink, RunsCrossBlockEndsAndPaddingEndsTheBlock) {
    MemoryStream stream;
    DescriptorSink sink;
    sink.Start(&stream, 257, 3);
    ASSERT_EQ(sink.WriteZeros(2050), 0);
    EXPECT_EQ(sink.CurrentBlock(), 4u);
    EXPECT_EQ(sink.ByteOffset(), 2u);
    ASSERT_EQ(sink.PadToBlock(), 0); // 2046 zero bytes
    EXPECT_EQ(stream.Data().size(), 4096u);
    EXPECT_EQ(sink.CurrentBlock(), 5u);
    ASSERT_EQ(sink.PadToBlock(), 0); // nothing at a block boundary
    EXPECT_EQ(stream.Data().size(), 4096u);
    // A file identifier takes its own length and records the block it starts in.
    FileIdentifierDesc identifier(EncodedText{"VIDEO_TS", kNarrowEncoding});
    ASSERT_EQ(sink.WriteDescriptor(identifier, identifier.DescriptorLength()), 0);
    EXPECT_EQ(stream.Data().size(), 4096u + 48);
    EXPECT_EQ(BuilderLE32(stream.Data(), 4096 + 12), 5u);
    EXPECT_EQ(sink.ByteOffset(), 48u);
    EXPECT_EQ(sink.BaseBlock(), 257u);
}

TEST(DescriptorSink, FailuresWriteNothingOrPassTheStreamsCodeOn) {
    {
        MemoryStream stream;
        DescriptorSink sink;
        sink.Start(&stream, 0, 0);
        TerminatingDesc terminating;
        EXPECT_EQ(sink.WriteDescriptor(terminating, 2049), kSinkDescriptorTooLong);
        FileEntry entry(1, kShortAds); // 184 bytes do not fit in a slot of 100
        EXPECT_EQ(sink.WriteDescriptor(entry, 100), kUdfDoesNotFit);
        EXPECT_TRUE(stream.Data().empty());
        EXPECT_EQ(sink.CurrentBlock(), 0u);
    }
    {
        MemoryStream stream;
        stream.FailWritesAt(3000, -16055);
        DescriptorSink sink;
        sink.Start(&stream, 0, 0);
        TerminatingDesc first;
        TerminatingDesc second;
        EXPECT_EQ(sink.WriteDescriptor(first, 2048), 0);
        EXPECT_EQ(sink.WriteDescriptor(second, 2048), -16055);
    }
    {
        MemoryStream stream;
        stream.FailWritesAt(5, -16055);
        DescriptorSink sink;
        sink.Start(&stream, 0, 0);
        EXPECT_EQ(sink.WriteZeros(10), -16055);
    }
    DescriptorSink unbound;
    TerminatingDesc terminating;
    EXPECT_EQ(unbound.WriteDescriptor(terminating, 2048), kStreamFailed);
}

// ---- 8-bit or 16-bit names

TEST(ShortOrWideString, LengthsBytesAndTheBigEndianCopy) {
    struct Row {
        ShortOrWideString name;
        bool narrow;
        size_t bytes;
        std::vector<uint8_t> copied;
        std::vector<uint8_t> bigEndian;
        std::string asNarrow;
    };
    const Row rows[] = {
        {ShortOrWideString(std::string("AB")), true, 2, {'A', 'B'}, {'A', 'B'}, "AB"},
        {ShortOrWideString(std::u16string(u"AB")), false, 4, {'A', 0, 'B', 0}, {0, 'A', 0, 'B'}, "AB"},
        {ShortOrWideString(std::u16string(u"\u00E9\u03A9")), false, 4, {0xE9, 0, 0xA9, 0x03},
         {0, 0xE9, 0x03, 0xA9}, "-"},
        {ShortOrWideString(std::u16string(u"\u00E9")), false, 2, {0xE9, 0}, {0, 0xE9}, "\xE9"},
        {ShortOrWideString(std::string()), true, 0, {}, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(row.name.IsNarrow(), row.narrow);
        EXPECT_EQ(row.name.ByteLength(), row.bytes);
        std::vector<uint8_t> copied(row.bytes);
        row.name.CopyBytesTo(copied.data());
        EXPECT_EQ(copied, row.copied);
        const ShortOrWideString swapped = row.name.ToBigEndianCopy();
        std::vector<uint8_t> bigEndian(swapped.ByteLength());
        swapped.CopyBytesTo(bigEndian.data());
        EXPECT_EQ(bigEndian, row.bigEndian);
        if (row.asNarrow != "-") EXPECT_EQ(row.name.AsNarrowText(), row.asNarrow);
    }
    ShortOrWideString name(std::string("OLD"));
    name.AssignWide(u"NEW");
    EXPECT_FALSE(name.IsNarrow());
    EXPECT_TRUE(name.Narrow().empty());
    name.AssignNarrow("LAST");
    EXPECT_TRUE(name.IsNarrow());
    EXPECT_TRUE(name.Wide().empty());
    EXPECT_EQ(name.ByteLength(), 4u);
}

// ---- Trees of directory entries

class UdfBuilderTree : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        project = DREditor(projectRoot->AsMultiNode(), AVUndoAccessor());
        script = project.GetImageScript();
        Image::ImageOptions options;
        script.GetOptions(options).SetProjectType(static_cast<eProjectType>(0));
        top.SetName("Untitled");
        top.SetNameUdf(u"Untitled");
        top.SetIsDirectory(true);
        top.SetRecordingDate(kBuilderDate);
        SetVolumeId(u"CORVANE_TEST");
    }
    void SetVolumeId(const std::u16string& id) {
        Image::VolumeParams params;
        Image::GetVolumeParams(top, params);
        params.SetVolumeId(id);
    }
    Image::DirEntry Add(Image::DirEntry& folder, const std::u16string& name, bool directory, uint64_t size = 0,
                        uint64_t resource = 0) {
        Image::DirEntry entry = folder.GetEntries().AppendNew();
        entry.SetName(WideToUtf8(name));
        entry.SetNameUdf(name);
        entry.SetIsDirectory(directory);
        entry.SetCookedSize(size);
        entry.SetRawSize(size);
        entry.SetSectors(static_cast<uint32_t>((size + kBuilderSector - 1) / kBuilderSector));
        entry.SetResourceSize(resource);
        entry.SetRecordingDate(kBuilderDate);
        return entry;
    }
    // MeasureDirectory over the whole tree, from the builder's preset of 2 metadata blocks.
    UDFBuilder::MetadataCounts Measure(UDFBuilder& builder) {
        UDFBuilder::MetadataCounts& counts = builder.Counts();
        counts = UDFBuilder::MetadataCounts();
        builder.MeasureDirectory(top, counts.metadataBlocks, counts.directories, counts.files);
        return counts;
    }

    udftest::ScopedTimeZone zone{"UTC0"};
    NodePtr projectRoot = roottest::ParseTree("DR = { }");
    DREditor project;
    Image::ImageScript script;
    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

TEST_F(UdfBuilderTree, AnEmptyRootTakesFourMetadataBlocks) {
    UDFBuilder builder;
    const UDFBuilder::MetadataCounts counts = Measure(builder);
    EXPECT_EQ(counts.metadataBlocks, 4u); // file set, terminator, root entry, one block of identifiers
    EXPECT_EQ(counts.directories, 1u);
    EXPECT_EQ(counts.files, 0u);
    EXPECT_EQ(top.GetDirectorySizeUdf(), 40u);
    EXPECT_EQ(top.GetLinkCount(), 1u);
}

TEST_F(UdfBuilderTree, EachNameTakesItsIdentifiersBytesRoundedToFour) {
    struct Row {
        std::u16string name;
        uint32_t bytes;
    };
    const Row rows[] = {
        {u"ABCDEFGHIJ", 52},                          // (10 + 42) rounded down to 4
        {u"ABCDEFGHI\u0100", 60},                     // 16-bit: (20 + 42) rounded down to 4
        {u"A", 40},                                   // 38 + 2, already a multiple of 4
        {u"\u00E9t\u00E9", 44},                       // below 256: 8-bit
        {std::u16string(200, u'\u0101'), 296},        // cut to 127 units as the identifier records it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.name));
        NodePtr single{new AVTree(InternName("DirEntry"))};
        Image::DirEntry folder{
            EditorLocator{single->AsMultiNode(), single->AsMultiNode(), AVUndoAccessor(), nullptr}};
        folder.SetIsDirectory(true);
        Add(folder, row.name, false, 10);
        UDFBuilder builder;
        uint32_t blocks = 2, directories = 0, files = 0;
        builder.MeasureDirectory(folder, blocks, directories, files);
        EXPECT_EQ(folder.GetDirectorySizeUdf(), 40u + row.bytes);
        EXPECT_EQ(blocks, 2u + 1 + 1 + 1);
        EXPECT_EQ(files, 1u);
    }
}

TEST_F(UdfBuilderTree, CountsCoverEveryLevelResourceEntriesAndContentsBlocks) {
    Image::DirEntry movie = Add(top, u"MOVIE", true);
    Add(movie, u"A.VOB", false, 5000);
    Add(top, u"readme.txt", false, 100, 3000);
    Image::DirEntry data = Add(top, u"DATA", true);
    Image::DirEntry sub = Add(data, u"SUB", true);
    // SUB's identifiers: 40 + 43 names of 9 characters (48 bytes each) = 2104 bytes, two blocks.
    for (int i = 0; i < 43; ++i) Add(sub, u"FILE" + std::u16string(1, char16_t(u'A' + i % 26)) + u"0" +
                                              std::u16string(1, char16_t(u'0' + i / 26)) + u".X",
                                     false, 1);
    UDFBuilder builder;
    const UDFBuilder::MetadataCounts counts = Measure(builder);
    EXPECT_EQ(sub.GetDirectorySizeUdf(), 40u + 43 * 48);
    EXPECT_EQ(counts.directories, 4u);
    EXPECT_EQ(counts.files, 1u + 2 + 43);
    // Root: 1 block + entry; MOVIE: 1 + 1 + 1 file; readme: 2 entries (counted with root);
    // DATA: 1 + 1; SUB: 2 blocks + 1 + 43 files.
    EXPECT_EQ(counts.metadataBlocks, 2u + (1 + 1 + 2) + (1 + 1 + 1) + (1 + 1) + (2 + 1 + 43));
    EXPECT_EQ(top.GetLinkCount(), 3u);
    EXPECT_EQ(data.GetLinkCount(), 2u);
    EXPECT_EQ(sub.GetLinkCount(), 1u);
    EXPECT_EQ(builder.CountEntriesAtLevel(top, 0, 0), 4u); // three entries, readme twice
    EXPECT_EQ(builder.CountEntriesAtLevel(top, 0, 1), 2u); // A.VOB, SUB
    EXPECT_EQ(builder.CountEntriesAtLevel(top, 0, 2), 43u);
    EXPECT_EQ(builder.CountEntriesAtLevel(top, 0, 3), 0u);
}

// ---- Volume and file-set structures written into memory

class UdfBuilderMemory : public UdfBuilderTree {
protected:
    // The volume area and the partition's metadata, written from sector 0 of a memory stream.
    std::vector<uint8_t> WriteVolume(UDFBuilder& builder) {
        Measure(builder);
        UDFBuilder::VolumeLayout layout;
        layout.totalSectors = 272 + 16 * ((builder.Counts().metadataBlocks + 15) / 16);
        builder.SetVolumeLayout(layout);
        MemoryStream stream;
        EXPECT_EQ(stream.SetWritePos(32 * kBuilderSector), 0);
        EXPECT_EQ(builder.WriteVolumeDescriptors(&stream, top), 0);
        EXPECT_EQ(stream.GetWritePos(), 257 * int64_t{kBuilderSector});
        EXPECT_EQ(builder.WriteFileSet(&stream, top, builder.PartitionStart()), 0);
        EXPECT_EQ(stream.GetWritePos(), int64_t{257 + builder.Counts().metadataBlocks} * kBuilderSector);
        return stream.Data();
    }
};

TEST_F(UdfBuilderMemory, VolumeIdentifiersAreCutToTheirFieldsAndAWideOneStaysWide) {
    struct Row {
        std::u16string id;
        uint8_t compression;
        uint8_t primaryLength;      // length byte of the 32-byte identifiers
        uint8_t logicalLength;      // length byte of the 128-byte identifiers
        std::vector<uint8_t> head;  // the first recorded characters
    };
    const std::u16string forty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    const std::u16string wide = u"\u03A9MEGA\u03A9MEGA\u03A9MEGA\u03A9MEGA"; // 20 units
    const Row rows[] = {
        {forty, 8, 31, 41, {'A', 'B', 'C'}},
        {wide, 16, 31, 41, {0x03, 0xA9, 0x00, 'M'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.id));
        SetVolumeId(row.id);
        UDFBuilder builder;
        const std::vector<uint8_t> image = WriteVolume(builder);
        const std::vector<uint8_t> primary = BuilderBlock(image, 32);
        EXPECT_EQ(primary[24], row.compression);
        EXPECT_EQ(primary[24 + 31], row.primaryLength);
        EXPECT_TRUE(std::equal(row.head.begin(), row.head.end(), primary.begin() + 25));
        // The volume set identifier: 8 hex digits, 8 blanks, the identifier, in the identifier's width.
        EXPECT_EQ(primary[72], row.compression);
        const size_t unit = row.compression == 16 ? 2 : 1;
        EXPECT_EQ(primary[72 + 1 + 8 * unit + (unit - 1)], ' ');
        EXPECT_EQ(primary[72 + 1 + 16 * unit + (unit - 1)], row.compression == 16 ? 0xA9 : 'A');
        EXPECT_EQ(primary[72 + 127], 1 + std::min<size_t>(126, (16 + row.id.size()) * unit));
        EXPECT_EQ(BuilderBlock(image, 33)[116 + 127], row.logicalLength); // logical volume information
        EXPECT_EQ(BuilderBlock(image, 35)[84 + 127], row.logicalLength);  // logical volume
        EXPECT_EQ(BuilderBlock(image, 51)[84 + 127], row.logicalLength);  // its reserve copy
        const std::vector<uint8_t> fileSet = BuilderBlock(image, 257);
        EXPECT_EQ(fileSet[112 + 127], row.logicalLength);
        EXPECT_EQ(fileSet[304 + 31], row.primaryLength);
        EXPECT_EQ(fileSet[304], row.compression);
    }
}

TEST_F(UdfBuilderMemory, EveryStructureReadsBackWithTheValuesWritten) {
    Image::DirEntry movie = Add(top, u"MOVIE", true);
    movie.SetIsAV(true);
    Image::DirEntry ifo = Add(movie, u"VIDEO_TS.IFO", false, 6144);
    ifo.SetNeedsSectorHeader(true);
    ifo.SetCgms(2);
    ifo.SetProtectionSystemType(1);
    Image::DirEntry readme = Add(top, u"readme.txt", false, 100, 3000);
    readme.SetHidden(true);
    Image::DirEntry after = Add(top, u"z.txt", false, 10);
    UDFBuilder builder;
    // Extents as the allocator would give them after the metadata.
    ifo.SetExtent(300);
    readme.SetExtent(303);
    readme.SetResourceExtent(304);
    after.SetExtent(307);
    const std::vector<uint8_t> image = WriteVolume(builder);
    const uint32_t P = builder.PartitionStart();
    ASSERT_EQ(P, 257u);
    const UDFBuilder::MetadataCounts counts = builder.Counts();
    EXPECT_EQ(counts.metadataBlocks, 2u + (1 + 1 + 2 + 1) + (1 + 1 + 1)); // root, MOVIE

    // The volume area: both sequences, the integrity sequence, the anchor.
    PrimaryVolumeDesc primary;
    primary.Read(BuilderBlock(image, 48));
    EXPECT_EQ(primary.GetStatus(), 0);
    EXPECT_EQ(primary.Tag().location, 48u);
    EXPECT_EQ(primary.interchangeLevel.Get(), 2u);
    EXPECT_EQ(primary.flags.Flag(), false);
    EXPECT_EQ(primary.recordingTime.year.Get(), 2021u);
    EXPECT_EQ(primary.recordingTime.hour.Get(), 14u);
    EXPECT_EQ(primary.recordingTime.TimeZone(), 60);
    PartitionDesc partition;
    partition.Read(BuilderBlock(image, 34));
    EXPECT_EQ(partition.GetStatus(), 0);
    EXPECT_EQ(partition.accessType.Get(), 1u);
    EXPECT_EQ(partition.startingLocation.Get(), P);
    EXPECT_EQ(partition.length.Get(), builder.Layout().totalSectors - P - 1);
    EXPECT_EQ(partition.contents.Identifier(), "+NSR02");
    LogicalVolumeDesc logical(1);
    logical.Read(BuilderBlock(image, 35));
    EXPECT_EQ(logical.GetStatus(), 0);
    EXPECT_EQ(logical.DescriptorLength(), 446u);
    EXPECT_EQ(logical.fileSetLocation.length.Length(), 4096u);
    EXPECT_EQ(logical.integritySequence.second.Get(), 64u);
    EXPECT_EQ(logical.domainIdentifier.domainFlags.Get(0) != 0 && logical.domainIdentifier.domainFlags.Get(1) != 0,
              true);
    UnallocatedSpaceDesc unallocated;
    unallocated.Read(BuilderBlock(image, 36));
    EXPECT_EQ(unallocated.GetStatus(), 0);
    EXPECT_EQ(unallocated.Tag().crcLength, 8u);
    TerminatingDesc end;
    end.Read(BuilderBlock(image, 53));
    EXPECT_EQ(end.GetStatus(), 0);
    LogicalVolumeIntegrityDesc integrity(1, 0);
    integrity.Read(BuilderBlock(image, 64));
    EXPECT_EQ(integrity.GetStatus(), 0);
    EXPECT_EQ(integrity.DescriptorLength(), 134u);
    EXPECT_EQ(integrity.integrityType.Get(), 1u);
    EXPECT_EQ(integrity.uniqueId.GetUint64(), uint64_t{counts.metadataBlocks} + 16);
    EXPECT_EQ(integrity.fileCount.Get(), counts.files);
    EXPECT_EQ(integrity.directoryCount.Get(), 2u);
    EXPECT_EQ(integrity.sizeTable.At(0).Get(), partition.length.Get());
    EXPECT_EQ(integrity.minimumReadRevision.Get(), 0x0102u);
    AnchorVolumeDesc anchor;
    anchor.Read(BuilderBlock(image, 256));
    EXPECT_EQ(anchor.GetStatus(), 0);
    EXPECT_EQ(anchor.mainSequence.second.Get(), 32u);
    EXPECT_EQ(anchor.reserveSequence.second.Get(), 48u);
    for (uint64_t zero : {38u, 47u, 54u, 63u, 66u, 255u})
        EXPECT_EQ(BuilderBlock(image, zero), std::vector<uint8_t>(kBuilderSector, 0)) << zero;

    // The partition: block 2 root entry, 3 root identifiers, 4 MOVIE, 5 readme, 6 its resource
    // entry, 7 z.txt, 8 MOVIE's identifiers, 9 VIDEO_TS.IFO.
    FileSetDesc fileSet;
    fileSet.Read(BuilderBlock(image, P));
    EXPECT_EQ(fileSet.GetStatus(), 0);
    EXPECT_EQ(fileSet.rootDirectoryIcb.location.block.Get(), 2u);
    FileEntry rootEntry(1, kShortAds);
    rootEntry.Read(BuilderBlock(image, P + 2));
    ASSERT_EQ(rootEntry.GetStatus(), 0);
    EXPECT_EQ(rootEntry.uniqueId.GetUint64(), 0u);
    EXPECT_EQ(rootEntry.icbTag.fileType.Get(), 4u);
    EXPECT_EQ(rootEntry.fileLinkCount.Get(), 2u);
    EXPECT_EQ(rootEntry.extendedAttributesLength.Get(), 76u); // no CGMS attribute
    EXPECT_EQ(rootEntry.allocationDescriptors.ShortAt(0)->position.Get(), 3u);
    EXPECT_EQ(rootEntry.allocationDescriptors.ShortAt(0)->length.Length(), top.GetDirectorySizeUdf());
    EXPECT_EQ(top.GetDirectoryNumberUdf(), 2u);
    EXPECT_EQ(movie.GetDirectoryNumberUdf(), 4u);

    // The root's identifiers: parent → 2 (its own entry), MOVIE → 4, readme → 5, z.txt → 7.
    const std::vector<uint8_t> rootIds = BuilderBlock(image, P + 3);
    size_t at = 0;
    const uint32_t icbs[] = {2, 4, 5, 7};
    const uint32_t flags[] = {0x0A, 0x02, 0x01, 0x00};
    for (int i = 0; i < 4; ++i) {
        FileIdentifierDesc identifier;
        identifier.Read(std::span<const uint8_t>(rootIds).subspan(at));
        ASSERT_EQ(identifier.GetStatus(), 0) << i;
        EXPECT_EQ(identifier.Tag().location, 3u);
        EXPECT_EQ(identifier.icb.location.block.Get(), icbs[i]) << i;
        EXPECT_EQ(identifier.characteristics.Get(0) | identifier.characteristics.Get(1) |
                      identifier.characteristics.Get(3),
                  flags[i])
            << i;
        at += identifier.DescriptorLength();
    }
    EXPECT_EQ(at, top.GetDirectorySizeUdf());

    FileEntry movieEntry(1, kShortAds);
    movieEntry.Read(BuilderBlock(image, P + 4));
    ASSERT_EQ(movieEntry.GetStatus(), 0);
    EXPECT_EQ(movieEntry.uniqueId.GetUint64(), 4u + 16);
    EXPECT_EQ(movieEntry.extendedAttributesLength.Get(), 132u); // CGMS attribute of an AV folder
    EXPECT_EQ(movieEntry.extendedAttributes.Data()[76 + 50], 0);

    FileEntry readmeEntry(1, kShortAds);
    readmeEntry.Read(BuilderBlock(image, P + 5));
    ASSERT_EQ(readmeEntry.GetStatus(), 0);
    EXPECT_EQ(readmeEntry.icbTag.fileType.Get(), 5u);
    EXPECT_EQ(readmeEntry.permissions.Get(0), 0x1084u);
    EXPECT_EQ(readmeEntry.extendedAttributeIcb.location.block.Get(), 6u);
    EXPECT_EQ(readmeEntry.uniqueId.GetUint64(), 5u + 16);
    EXPECT_EQ(readmeEntry.informationLength.GetUint64(), 100u);
    EXPECT_EQ(readmeEntry.allocationDescriptors.ShortAt(0)->position.Get(), 303u - P);
    EXPECT_EQ(readmeEntry.allocationDescriptors.ShortAt(0)->length.Length(), 100u);
    // Extended attributes: header (tag location = the entry's block), free space, CGMS of "no header".
    ExtendedAttrHeaderDesc header;
    header.Read(std::span<const uint8_t>(readmeEntry.extendedAttributes.Data(), 24));
    EXPECT_EQ(header.GetStatus(), 0);
    EXPECT_EQ(header.Tag().location, 5u);
    EXPECT_EQ(header.implementationAttributesLocation.Get(), 24u);
    EXPECT_EQ(header.applicationAttributesLocation.Get(), 132u);
    EAHeaderReader attribute;
    EXPECT_EQ(attribute.Parse(std::span<const uint8_t>(readmeEntry.extendedAttributes.Data() + 24, 52)), 0);
    EXPECT_EQ(attribute.identifier.Identifier(), "*UDF FreeEASpace");
    EXPECT_EQ(attribute.attributeLength.Get(), 52u);
    EXPECT_EQ(attribute.Parse(std::span<const uint8_t>(readmeEntry.extendedAttributes.Data() + 76, 56)), 0);
    EXPECT_EQ(attribute.identifier.Identifier(), "*UDF DVD CGMS Info");
    EXPECT_EQ(readmeEntry.extendedAttributes.Data()[76 + 50], 0);

    FileEntry resourceEntry(1, kShortAds);
    resourceEntry.Read(BuilderBlock(image, P + 6));
    ASSERT_EQ(resourceEntry.GetStatus(), 0);
    EXPECT_EQ(resourceEntry.icbTag.fileType.Get(), 8u);
    EXPECT_EQ(resourceEntry.permissions.Get(0), 0x7FFFu);
    EXPECT_EQ(resourceEntry.fileLinkCount.Get(), 0u);
    EXPECT_EQ(resourceEntry.uniqueId.GetUint64(), 6u + 15);
    EXPECT_EQ(resourceEntry.extendedAttributesLength.Get(), 0u);
    const uint32_t k = (3000 + 2098 + 2047) / 2048;
    EXPECT_EQ(resourceEntry.logicalBlocksRecorded.GetUint64(), k);
    EXPECT_EQ(resourceEntry.informationLength.GetUint64(), k * 2048u);
    EXPECT_EQ(resourceEntry.allocationDescriptors.ShortAt(0)->position.Get(), 304u - P);

    FileEntry ifoEntry(1, kShortAds);
    ifoEntry.Read(BuilderBlock(image, P + 9));
    ASSERT_EQ(ifoEntry.GetStatus(), 0);
    EXPECT_EQ(ifoEntry.extendedAttributes.Data()[76 + 50], 0xA0); // CGMS 2 with a sector header
    EXPECT_EQ(BuilderLE32(std::vector<uint8_t>(ifoEntry.extendedAttributes.Data() + 76 + 52,
                                               ifoEntry.extendedAttributes.Data() + 76 + 56),
                          0),
              1u);
    // MOVIE's identifiers: parent → the root's entry (2), VIDEO_TS.IFO → 9.
    const std::vector<uint8_t> movieIds = BuilderBlock(image, P + 8);
    FileIdentifierDesc parent;
    parent.Read(movieIds);
    EXPECT_EQ(parent.GetStatus(), 0);
    EXPECT_EQ(parent.icb.location.block.Get(), 2u);
    FileIdentifierDesc ifoId;
    ifoId.Read(std::span<const uint8_t>(movieIds).subspan(40));
    EXPECT_EQ(ifoId.GetStatus(), 0);
    EXPECT_EQ(ifoId.icb.location.block.Get(), 9u);
}

TEST_F(UdfBuilderMemory, AFileBeyondTheLongestExtentIsRecordedAsConsecutiveExtents) {
    Image::DirEntry big = Add(top, u"big.bin", false, (uint64_t{5} << 30) + 10);
    big.SetExtent(1000);
    UDFBuilder builder;
    const std::vector<uint8_t> image = WriteVolume(builder);
    FileEntry entry(6, kShortAds);
    entry.Read(BuilderBlock(image, 257 + 4));
    ASSERT_EQ(entry.GetStatus(), 0);
    ASSERT_EQ(entry.allocationDescriptors.Count(), 6u);
    uint64_t total = 0;
    uint32_t expectedPosition = 1000 - 257;
    for (uint16_t i = 0; i < 6; ++i) {
        const ShortAd* ad = entry.allocationDescriptors.ShortAt(i);
        EXPECT_EQ(ad->position.Get(), expectedPosition) << i;
        EXPECT_EQ(ad->length.Length() % 2048 == 0, i < 5) << i;
        expectedPosition += ad->length.Length() / 2048;
        total += ad->length.Length();
    }
    EXPECT_EQ(total, big.GetCookedSize());
    EXPECT_EQ(entry.informationLength.GetUint64(), big.GetCookedSize());
}

TEST_F(UdfBuilderMemory, AStreamFailureEndsTheWriterWithTheStreamsCode) {
    Add(top, u"a.txt", false, 10);
    UDFBuilder builder;
    Measure(builder);
    UDFBuilder::VolumeLayout layout;
    layout.totalSectors = 288;
    builder.SetVolumeLayout(layout);
    for (const int64_t failAt : {int64_t{33} * 2048 + 5, int64_t{64} * 2048, int64_t{200} * 2048}) {
        MemoryStream stream;
        ASSERT_EQ(stream.SetWritePos(32 * kBuilderSector), 0);
        stream.FailWritesAt(failAt, -16055);
        EXPECT_EQ(builder.WriteVolumeDescriptors(&stream, top), -16055);
    }
    MemoryStream stream;
    ASSERT_EQ(stream.SetWritePos(257 * kBuilderSector), 0);
    stream.FailWritesAt(int64_t{260} * 2048 + 100, -16055);
    EXPECT_EQ(builder.WriteFileSet(&stream, top, 257), -16055);
    // A total that leaves no room for a partition is refused before anything is written.
    layout.totalSectors = 257;
    builder.SetVolumeLayout(layout);
    MemoryStream untouched;
    EXPECT_EQ(builder.WriteVolumeDescriptors(&untouched, top), kStreamFailed);
    EXPECT_TRUE(untouched.Data().empty());
}

TEST(UDFBuilderResource, TheResourceHeaderFillsTheFirstBlockAndOpensTheForkAttribute) {
    struct Row {
        uint64_t bytes;
        uint32_t blocks;
    };
    const Row rows[] = {{1, 2}, {3000, 3}, {4046, 3}, {4047, 4}, {2048 * 10, 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        std::vector<uint8_t> buffer(UDFBuilder::kResourceHeaderBytes, 0xEE);
        ASSERT_EQ(UDFBuilder::WriteResourceHeader(row.bytes, 77, buffer), 0);
        ExtendedAttrHeaderDesc header;
        header.Read(std::span<const uint8_t>(buffer.data(), 24));
        EXPECT_EQ(header.GetStatus(), 0);
        EXPECT_EQ(header.Tag().location, 77u);
        EXPECT_EQ(header.implementationAttributesLocation.Get(), 24u);
        EXPECT_EQ(header.applicationAttributesLocation.Get(), row.blocks * 2048u);
        EAHeaderReader attribute;
        ASSERT_EQ(attribute.Parse(std::span<const uint8_t>(buffer.data() + 24, 2024)), 0);
        EXPECT_EQ(attribute.identifier.Identifier(), "*UDF FreeEASpace");
        EXPECT_EQ(attribute.attributeLength.Get(), 2024u);
        ASSERT_EQ(attribute.Parse(std::span<const uint8_t>(buffer.data() + 2048, 50)), 0);
        EXPECT_EQ(attribute.identifier.Identifier(), "*UDF Mac ResourceFork");
        EXPECT_EQ(attribute.attributeLength.Get(), (row.blocks - 1) * 2048u);
        EXPECT_EQ(attribute.length, 2 + row.bytes);
    }
    std::vector<uint8_t> shorter(UDFBuilder::kResourceHeaderBytes - 1);
    EXPECT_EQ(UDFBuilder::WriteResourceHeader(10, 0, shorter), kUdfDoesNotFit);
}

} // namespace
