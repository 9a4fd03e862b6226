// The image builder's UDF writer: the descriptor sink, 8/16-bit names, metadata sizing, the volume and
// file-set structures read back with the descriptor classes, and a UDF-only image written through the
// file target and judged by udfinfo, 7z, udfclient and udfdump.
#include "dvd/image/udf/UDFBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/StreamRest.h"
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
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/tree/AVTree.h"

namespace {

// Image sectors and partition blocks have the same size, so block b of the partition lies at
// sector 257 + b throughout these tests.
constexpr uint32_t kBuilderSector = 2048;
// 2021-10-28 14:30:00, one hour east of Greenwich.
const char kBuilderDate[] = "2021102814300000+04";

// Copies one sector out of an image. A sector that is not wholly inside the bytes comes back as
// zeros instead of reading past the end: with 4096 bytes, sector 1 gives bytes 2048 to 4095 and
// sector 2 gives a zero block. A zero result therefore does not prove that the sector was written;
// WriteVolume checks the write positions for that.
std::vector<uint8_t> BuilderBlock(const std::vector<uint8_t>& bytes, uint64_t sector) {
    if ((sector + 1) * kBuilderSector > bytes.size()) return std::vector<uint8_t>(kBuilderSector, 0);
    return std::vector<uint8_t>(bytes.begin() + sector * kBuilderSector,
                                bytes.begin() + (sector + 1) * kBuilderSector);
}

// Reads a little-endian 32-bit value; at + 3 must be inside the bytes. The top byte is widened to
// unsigned before the shift, since 0x80 or more shifted by 24 would not fit in an int. The bytes
// 2C 01 00 00 give 0x12C = 300.
uint32_t BuilderLE32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}

// ---- The descriptor sink

TEST(DescriptorSink, ATerminatingDescriptorCarriesTheCurrentBlockAsItsTagLocation) {
    MemoryStream stream;
    DescriptorSink sink;
    // The second argument is the base block and the third the block that writing starts in; only
    // the latter ends up in the tags.
    sink.Start(&stream, 0, 300);
    TerminatingDesc terminating;
    ASSERT_EQ(sink.WriteDescriptor(terminating, 2048), 0);
    // The 16 tag bytes are identifier 8, version 2, checksum 0x28, serial number 0, CRC 0, CRC
    // length 0x01F0 = 496 and location 0x012C = 300. The checksum is the sum of the other 15 bytes
    // modulo 256: 8 + 2 + 240 + 1 + 44 + 1 = 296, which leaves 40 = 0x28. The CRC is 0 because the
    // 496 bytes it covers are all zero.
    const std::vector<uint8_t> expected = {0x08, 0x00, 0x02, 0x00, 0x28, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0xF0, 0x01, 0x2C, 0x01, 0x00, 0x00};
    ASSERT_EQ(stream.Data().size(), 2048u);
    EXPECT_EQ(std::vector<uint8_t>(stream.Data().begin(), stream.Data().begin() + 16), expected);
    EXPECT_TRUE(
        std::all_of(stream.Data().begin() + 16, stream.Data().end(), [](uint8_t b) { return b == 0; }));
    // A slot of 2048 bytes fills the block exactly, so the sink already stands at the start of the
    // next one.
    EXPECT_EQ(sink.CurrentBlock(), 301u);
    EXPECT_EQ(sink.ByteOffset(), 0u);
}

TEST(DescriptorSink, TheUnallocatedSpaceDescriptorIs24BytesWithCrcLength8InItsBlock) {
    MemoryStream stream;
    DescriptorSink sink;
    sink.Start(&stream, 0, 36);
    UnallocatedSpaceDesc unallocated;
    unallocated.sequenceNumber.Set(4);
    // The length is 16 tag bytes, 4 for the sequence number and 4 for the count of allocation
    // descriptors, which is 0. The CRC covers what follows the tag, hence 24 - 16 = 8; the zeros
    // that fill up the slot are not part of it.
    EXPECT_EQ(unallocated.DescriptorLength(), 24u);
    ASSERT_EQ(sink.WriteDescriptor(unallocated, 2048), 0);
    const std::vector<uint8_t>& bytes = stream.Data();
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), 8); // CRC length
    EXPECT_EQ(BuilderLE32(bytes, 12), 36u);     // tag location
    EXPECT_EQ(BuilderLE32(bytes, 16), 4u);      // sequence number
    EXPECT_EQ(BuilderLE32(bytes, 20), 0u);      // no allocation descriptors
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
    // Of the 2050 bytes, 2048 fill block 3 and 2 go into block 4, so the sink carries both the
    // block and the offset forward inside a single call.
    ASSERT_EQ(sink.WriteZeros(2050), 0);
    EXPECT_EQ(sink.CurrentBlock(), 4u);
    EXPECT_EQ(sink.ByteOffset(), 2u);
    ASSERT_EQ(sink.PadToBlock(), 0); // 2046 zero bytes
    EXPECT_EQ(stream.Data().size(), 4096u);
    EXPECT_EQ(sink.CurrentBlock(), 5u);
    // Padding at offset 0 must write nothing; otherwise contents that end exactly on a block would
    // gain an empty block that the measured counts do not include.
    ASSERT_EQ(sink.PadToBlock(), 0); // nothing at a block boundary
    EXPECT_EQ(stream.Data().size(), 4096u);
    // A file identifier takes its own length and records the block it starts in.
    FileIdentifierDesc identifier(EncodedText{"VIDEO_TS", kNarrowEncoding});
    // The slot is the identifier's own length, so the next identifier could follow directly: 38
    // fixed bytes, 1 compression byte and 8 characters make 47, rounded up to 48.
    ASSERT_EQ(sink.WriteDescriptor(identifier, identifier.DescriptorLength()), 0);
    EXPECT_EQ(stream.Data().size(), 4096u + 48);
    // The location sits at byte 12 of the tag. It is 5, the block the identifier starts in, as the
    // two paddings left the sink at the start of block 5.
    EXPECT_EQ(BuilderLE32(stream.Data(), 4096 + 12), 5u);
    EXPECT_EQ(sink.ByteOffset(), 48u);
    // The base block is still the value given to Start, while the current block has moved from 3
    // to 5.
    EXPECT_EQ(sink.BaseBlock(), 257u);
}

TEST(DescriptorSink, FailuresWriteNothingOrPassTheStreamsCodeOn) {
    {
        MemoryStream stream;
        DescriptorSink sink;
        sink.Start(&stream, 0, 0);
        TerminatingDesc terminating;
        // A slot may be at most one block; 2049 is refused before the descriptor is looked at for
        // output.
        EXPECT_EQ(sink.WriteDescriptor(terminating, 2049), kSinkDescriptorTooLong);
        FileEntry entry(1, kShortAds); // 184 bytes do not fit in a slot of 100
        EXPECT_EQ(sink.WriteDescriptor(entry, 100), kUdfDoesNotFit);
        // After both refusals the stream is empty and the block has not moved, so a refused
        // descriptor leaves no gap in the numbering.
        EXPECT_TRUE(stream.Data().empty());
        EXPECT_EQ(sink.CurrentBlock(), 0u);
    }
    {
        MemoryStream stream;
        // The first descriptor takes bytes 0 to 2047 and passes; the second takes 2048 to 4095,
        // which includes the failing byte 3000.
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
    // Without Start the sink has no stream, and the write must report that instead of using a null
    // pointer.
    DescriptorSink unbound;
    TerminatingDesc terminating;
    EXPECT_EQ(unbound.WriteDescriptor(terminating, 2048), kStreamFailed);
}

// ---- 8-bit or 16-bit names

TEST(ShortOrWideString, LengthsBytesAndTheBigEndianCopy) {
    // The first byte list is the text as held in memory, the second the order that goes to the
    // disc. asNarrow holds the text converted to 8 bits, or "-" where no conversion is checked.
    struct Row {
        ShortOrWideString name;
        bool narrow;
        size_t bytes;
        std::vector<uint8_t> copied;
        std::vector<uint8_t> bigEndian;
        std::string asNarrow;
    };
    // A 16-bit text counts two bytes per unit even if all its characters would fit in 8 bits:
    // u"AB" has 4 bytes. Its units are copied low byte first, so U+03A9 gives A9 03, and the
    // big-endian copy turns that into 03 A9. An 8-bit text has no byte order and comes back
    // unchanged.
    const Row rows[] = {
        {ShortOrWideString(std::string("AB")), true, 2, {'A', 'B'}, {'A', 'B'}, "AB"},
        {ShortOrWideString(std::u16string(u"AB")), false, 4, {'A', 0, 'B', 0}, {0, 'A', 0, 'B'}, "AB"},
        {ShortOrWideString(std::u16string(u"\u00E9\u03A9")),
         false,
         4,
         {0xE9, 0, 0xA9, 0x03},
         {0, 0xE9, 0x03, 0xA9},
         "-"},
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
        // U+03A9 lies above 255 and has no 8-bit form, so the row that contains it makes no claim
        // about the narrow text.
        if (row.asNarrow != "-") {
            EXPECT_EQ(row.name.AsNarrowText(), row.asNarrow);
        }
    }
    ShortOrWideString name(std::string("OLD"));
    // Assigning one width must empty the other, because a leftover text would make the length and
    // the copied bytes ambiguous.
    name.AssignWide(u"NEW");
    EXPECT_FALSE(name.IsNarrow());
    EXPECT_TRUE(name.Narrow().empty());
    name.AssignNarrow("LAST");
    EXPECT_TRUE(name.IsNarrow());
    EXPECT_TRUE(name.Wide().empty());
    EXPECT_EQ(name.ByteLength(), 4u);
}

// ---- Trees of directory entries

// A directory tree of its own document, with a project whose image script gives the options.
class BuilderTree {
public:
    // The member initialisers have already run when this body starts, so the trees exist; the
    // prototypes are registered before the project editor is bound and before the first field is
    // set.
    BuilderTree() {
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        project = DREditor(projectRoot->AsMultiNode(), AVUndoAccessor());
        script = project.GetImageScript();
        Image::ImageOptions options;
        script.GetOptions(options).SetProjectType(static_cast<eProjectType>(0));
        top.SetName("Untitled");
        top.SetNameUdf(u"Untitled");
        top.SetIsDirectory(true);
        // The root needs a date of its own, since the volume descriptors take their recording time
        // from this entry's tree.
        top.SetRecordingDate(kBuilderDate);
        SetVolumeId(u"CORVANE_TEST");
    }
    // The id is stored under the root entry: params is a local editor, and what it sets must reach
    // the tree to be seen by WriteVolumeDescriptors, which is handed only the stream and top. Set
    // it before writing.
    void SetVolumeId(const std::u16string& id) {
        Image::VolumeParams params;
        Image::GetVolumeParams(top, params);
        params.SetVolumeId(id);
    }
    // Appends an entry at the end of the folder, and the order of the calls is the order of the
    // recorded identifiers. Sectors are rounded up: 5000 bytes give (5000 + 2047) / 2048 = 3, and
    // 0 bytes give 0. Extents are left unset; a test sets them on the returned editor or lets the
    // allocator do it.
    Image::DirEntry Add(Image::DirEntry& folder, const std::u16string& name, bool directory,
                        uint64_t size = 0, uint64_t resource = 0) {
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
        // This is a reference to the builder's own counts, which the writers use later, not a
        // local copy. They are reset first because MeasureDirectory adds to what it finds. The
        // same pass stores directory sizes and link counts in the tree, so it has to run before
        // any writing.
        UDFBuilder::MetadataCounts& counts = builder.Counts();
        counts = UDFBuilder::MetadataCounts();
        builder.MeasureDirectory(top, counts.metadataBlocks, counts.directories, counts.files);
        return counts;
    }

    // Standing first, it is constructed before the other members and destroyed after them, so the
    // fixed zone holds for the whole life of the tree.
    udftest::ScopedTimeZone zone{"UTC0"};
    NodePtr projectRoot = roottest::ParseTree("DR = { }");
    DREditor project;
    Image::ImageScript script;
    // Must be declared before top, whose initialiser takes its nodes from here; members are
    // initialised in the order of their declaration.
    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

// Tests get top, script and Add as their own members, and GoogleTest makes a new fixture for each
// test, so no tree carries over.
class UdfBuilderTree : public ::testing::Test, public BuilderTree {};

TEST_F(UdfBuilderTree, AnEmptyRootTakesFourMetadataBlocks) {
    UDFBuilder builder;
    const UDFBuilder::MetadataCounts counts = Measure(builder);
    EXPECT_EQ(counts.metadataBlocks, 4u); // file set, terminator, root entry, one block of identifiers
    EXPECT_EQ(counts.directories, 1u);
    EXPECT_EQ(counts.files, 0u);
    // The 40 bytes are the parent identifier alone: 38 fixed bytes and no name, rounded up to a
    // multiple of 4.
    EXPECT_EQ(top.GetDirectorySizeUdf(), 40u);
    // An empty folder has one link, from its parent identifier; each folder directly inside it
    // adds another.
    EXPECT_EQ(top.GetLinkCount(), 1u);
}

TEST_F(UdfBuilderTree, EachNameTakesItsIdentifiersBytesRoundedToFour) {
    struct Row {
        std::u16string name;
        uint32_t bytes;
    };
    // An identifier has 38 fixed bytes, 1 compression byte and n name bytes, rounded up to a
    // multiple of 4, which equals n + 42 rounded down. For the last row 127 units are 254 bytes,
    // and 254 + 42 = 296; with the compression byte the name is 255 bytes long, the most that its
    // one-byte length can hold.
    const Row rows[] = {
        {u"ABCDEFGHIJ", 52},                   // (10 + 42) rounded down to 4
        {u"ABCDEFGHI\u0100", 60},              // 16-bit: (20 + 42) rounded down to 4
        {u"A", 40},                            // 38 + 2, already a multiple of 4
        {u"\u00E9t\u00E9", 44},                // below 256: 8-bit
        {std::u16string(200, u'\u0101'), 296}, // cut to 127 units as the identifier records it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.name));
        // Every row gets a folder of its own, so the size is that of the parent identifier and
        // this one name.
        NodePtr single{new AVTree(InternName("DirEntry"))};
        Image::DirEntry folder{
            EditorLocator{single->AsMultiNode(), single->AsMultiNode(), AVUndoAccessor(), nullptr}};
        folder.SetIsDirectory(true);
        Add(folder, row.name, false, 10);
        UDFBuilder builder;
        uint32_t blocks = 2, directories = 0, files = 0;
        builder.MeasureDirectory(folder, blocks, directories, files);
        EXPECT_EQ(folder.GetDirectorySizeUdf(), 40u + row.bytes);
        // To the 2 blocks passed in come the folder's entry, one block of identifiers and the
        // file's entry, 5 in all.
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
    for (int i = 0; i < 43; ++i)
        Add(sub,
            u"FILE" + std::u16string(1, char16_t(u'A' + i % 26)) + u"0" +
                std::u16string(1, char16_t(u'0' + i / 26)) + u".X",
            false, 1);
    UDFBuilder builder;
    const UDFBuilder::MetadataCounts counts = Measure(builder);
    // The 43 names differ although they are equally long: i = 0 gives FILEA00.X and i = 26 gives
    // FILEA01.X.
    EXPECT_EQ(sub.GetDirectorySizeUdf(), 40u + 43 * 48);
    EXPECT_EQ(counts.directories, 4u);
    // A resource area has a file entry of its own and counts as a file, so readme.txt adds 2;
    // A.VOB adds 1 and SUB 43.
    EXPECT_EQ(counts.files, 1u + 2 + 43);
    // Root: 1 block + entry; MOVIE: 1 + 1 + 1 file; readme: 2 entries (counted with root);
    // DATA: 1 + 1; SUB: 2 blocks + 1 + 43 files.
    EXPECT_EQ(counts.metadataBlocks, 2u + (1 + 1 + 2) + (1 + 1 + 1) + (1 + 1) + (2 + 1 + 43));
    // The root has its parent identifier's link and one each from MOVIE and DATA; files add none.
    EXPECT_EQ(top.GetLinkCount(), 3u);
    EXPECT_EQ(data.GetLinkCount(), 2u);
    EXPECT_EQ(sub.GetLinkCount(), 1u);
    // The last argument picks the depth below the root. A level deeper than the tree gives 0,
    // which can serve as the end of a walk over the levels.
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
        // The steps depend on each other: measuring gives the number of blocks, that gives the
        // total, and the total must be set before the volume descriptors are written because the
        // partition's length comes from it.
        Measure(builder);
        UDFBuilder::VolumeLayout layout;
        // Rounds the metadata up to 16 sectors on top of 272, so the total is a multiple of 16
        // with room for the metadata from sector 257. Four blocks give 272 + 16 = 288, and 17
        // blocks give 272 + 32 = 304.
        layout.totalSectors = 272 + 16 * ((builder.Counts().metadataBlocks + 15) / 16);
        builder.SetVolumeLayout(layout);
        MemoryStream stream;
        // WriteVolumeDescriptors starts at the stream's position, which has to be sector 32; the
        // sectors before it are the caller's affair.
        EXPECT_EQ(stream.SetWritePos(32 * kBuilderSector), 0);
        EXPECT_EQ(builder.WriteVolumeDescriptors(&stream, top), 0);
        // The volume area ends right behind the anchor in sector 256, which is where the partition
        // begins, so the file set can be written without moving the stream.
        EXPECT_EQ(stream.GetWritePos(), 257 * int64_t{kBuilderSector});
        EXPECT_EQ(builder.WriteFileSet(&stream, top, builder.PartitionStart()), 0);
        // The writer must use exactly the number of blocks measured; one more or less would shift
        // the metadata against the extents assigned behind it.
        EXPECT_EQ(stream.GetWritePos(), int64_t{257 + builder.Counts().metadataBlocks} * kBuilderSector);
        return stream.Data();
    }
};

TEST_F(UdfBuilderMemory, VolumeIdentifiersAreCutToTheirFieldsAndAWideOneStaysWide) {
    struct Row {
        std::u16string id;
        uint8_t compression;
        uint8_t primaryLength;     // length byte of the 32-byte identifiers
        uint8_t logicalLength;     // length byte of the 128-byte identifiers
        std::vector<uint8_t> head; // the first recorded characters
    };
    // The 40 characters are too long for a 32-byte field but fit in a 128-byte one. A field gives
    // one byte to the compression and its last to the length, leaving 30 bytes for 30 narrow
    // characters or 15 wide units, so the length byte is 31 in both rows. In the long field 1 + 40
    // and 1 + 20 * 2 both give 41.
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
        // The volume identifier occupies bytes 24 to 55 of the primary volume descriptor:
        // compression first, then the characters, and the length in the last byte.
        const std::vector<uint8_t> primary = BuilderBlock(image, 32);
        EXPECT_EQ(primary[24], row.compression);
        EXPECT_EQ(primary[24 + 31], row.primaryLength);
        EXPECT_TRUE(std::equal(row.head.begin(), row.head.end(), primary.begin() + 25));
        // The volume set identifier: 8 hex digits, 8 blanks, the identifier, in the identifier's width.
        EXPECT_EQ(primary[72], row.compression);
        // Wide units are stored high byte first, so the byte to compare is the second of its unit;
        // adding unit - 1 reaches it. The first blank is at 72 + 1 + 8 = 81 in the narrow row and
        // at 72 + 1 + 16 + 1 = 90 in the wide one.
        const size_t unit = row.compression == 16 ? 2 : 1;
        EXPECT_EQ(primary[72 + 1 + 8 * unit + (unit - 1)], ' ');
        EXPECT_EQ(primary[72 + 1 + 16 * unit + (unit - 1)], row.compression == 16 ? 0xA9 : 'A');
        // The 16 characters in front count towards the length: 1 + 56 = 57 for the narrow row and
        // 1 + 36 * 2 = 73 for the wide one. The limit of 126 is the field without its compression
        // and length bytes.
        EXPECT_EQ(primary[72 + 127], 1 + std::min<size_t>(126, (16 + row.id.size()) * unit));
        EXPECT_EQ(BuilderBlock(image, 33)[116 + 127], row.logicalLength); // logical volume information
        EXPECT_EQ(BuilderBlock(image, 35)[84 + 127], row.logicalLength);  // logical volume
        // The reserve sequence starts at sector 48 and has the order of the main one at 32, so the
        // copy of sector 35 is in 51.
        EXPECT_EQ(BuilderBlock(image, 51)[84 + 127], row.logicalLength);  // its reserve copy
        const std::vector<uint8_t> fileSet = BuilderBlock(image, 257);
        // The file set descriptor repeats the logical volume identifier in a long field at 112 and
        // has its own identifier in a short field at 304, so both cuts show up in one block.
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
    // The extents follow one another without a gap: the 6144 bytes of VIDEO_TS.IFO take sectors
    // 300 to 302, readme.txt takes 303, its resource area the three sectors from 304, and z.txt
    // comes at 307.
    readme.SetExtent(303);
    readme.SetResourceExtent(304);
    after.SetExtent(307);
    const std::vector<uint8_t> image = WriteVolume(builder);
    const uint32_t P = builder.PartitionStart();
    ASSERT_EQ(P, 257u);
    const UDFBuilder::MetadataCounts counts = builder.Counts();
    // Root: one block of identifiers, its entry, two entries for readme.txt and one for z.txt.
    // MOVIE: identifiers, its entry and one file. With the first two blocks that makes 10.
    EXPECT_EQ(counts.metadataBlocks, 2u + (1 + 1 + 2 + 1) + (1 + 1 + 1)); // root, MOVIE

    // The volume area: both sequences, the integrity sequence, the anchor.
    PrimaryVolumeDesc primary;
    primary.Read(BuilderBlock(image, 48));
    EXPECT_EQ(primary.GetStatus(), 0);
    // The reserve copy carries its own sector in the tag, so it cannot be a plain byte copy of
    // sector 32.
    EXPECT_EQ(primary.Tag().location, 48u);
    EXPECT_EQ(primary.interchangeLevel.Get(), 2u);
    EXPECT_EQ(primary.flags.Flag(), false);
    EXPECT_EQ(primary.recordingTime.year.Get(), 2021u);
    EXPECT_EQ(primary.recordingTime.hour.Get(), 14u);
    // The date's +04 counts quarter hours, 4 * 15 = 60 minutes. The hour above stays at the local
    // 14 and is not converted.
    EXPECT_EQ(primary.recordingTime.TimeZone(), 60);
    PartitionDesc partition;
    partition.Read(BuilderBlock(image, 34));
    EXPECT_EQ(partition.GetStatus(), 0);
    EXPECT_EQ(partition.accessType.Get(), 1u);
    EXPECT_EQ(partition.startingLocation.Get(), P);
    // The partition leaves out the last sector, which belongs to the closing anchor: 288 - 257 - 1
    // = 30 blocks.
    EXPECT_EQ(partition.length.Get(), builder.Layout().totalSectors - P - 1);
    EXPECT_EQ(partition.contents.Identifier(), "+NSR02");
    LogicalVolumeDesc logical(1);
    logical.Read(BuilderBlock(image, 35));
    EXPECT_EQ(logical.GetStatus(), 0);
    // The fixed part has 440 bytes, and the one partition map adds 6.
    EXPECT_EQ(logical.DescriptorLength(), 446u);
    // The extent covers two blocks, the file set descriptor and the terminating descriptor behind
    // it.
    EXPECT_EQ(logical.fileSetLocation.length.Length(), 4096u);
    EXPECT_EQ(logical.integritySequence.second.Get(), 64u);
    // Both write-protect flags of the domain must be set; udfinfo reports them as softwriteprotect
    // and hardwriteprotect in the image test.
    EXPECT_EQ(logical.domainIdentifier.domainFlags.Get(0) != 0 &&
                  logical.domainIdentifier.domainFlags.Get(1) != 0,
              true);
    UnallocatedSpaceDesc unallocated;
    unallocated.Read(BuilderBlock(image, 36));
    EXPECT_EQ(unallocated.GetStatus(), 0);
    EXPECT_EQ(unallocated.Tag().crcLength, 8u);
    TerminatingDesc end;
    // The reserve sequence uses six sectors from 48 on, so its terminator is in 53.
    end.Read(BuilderBlock(image, 53));
    EXPECT_EQ(end.GetStatus(), 0);
    LogicalVolumeIntegrityDesc integrity(1, 0);
    integrity.Read(BuilderBlock(image, 64));
    EXPECT_EQ(integrity.GetStatus(), 0);
    // 80 fixed bytes, 4 each for the partition's free space and size, and 46 of implementation use
    // make 134.
    EXPECT_EQ(integrity.DescriptorLength(), 134u);
    // Type 1 marks the volume as closed, that is, cleanly finished.
    EXPECT_EQ(integrity.integrityType.Get(), 1u);
    // This is the next free unique id. Entries below the root use their block number plus 16, the
    // highest here being 9 + 16 = 25, so 10 + 16 = 26 is above all of them.
    EXPECT_EQ(integrity.uniqueId.GetUint64(), uint64_t{counts.metadataBlocks} + 16);
    EXPECT_EQ(integrity.fileCount.Get(), counts.files);
    EXPECT_EQ(integrity.directoryCount.Get(), 2u);
    EXPECT_EQ(integrity.sizeTable.At(0).Get(), partition.length.Get());
    // The revision is binary-coded decimal: 0x0102 stands for UDF 1.02.
    EXPECT_EQ(integrity.minimumReadRevision.Get(), 0x0102u);
    AnchorVolumeDesc anchor;
    anchor.Read(BuilderBlock(image, 256));
    EXPECT_EQ(anchor.GetStatus(), 0);
    EXPECT_EQ(anchor.mainSequence.second.Get(), 32u);
    EXPECT_EQ(anchor.reserveSequence.second.Get(), 48u);
    // These sectors lie in the unused stretches: behind the used part of the main and the reserve
    // sequence, and between the integrity sequence and the anchor. They must hold zeros, so that a
    // reader finds no stray descriptor there.
    for (uint64_t zero : {38u, 47u, 54u, 63u, 66u, 255u})
        EXPECT_EQ(BuilderBlock(image, zero), std::vector<uint8_t>(kBuilderSector, 0)) << zero;

    // The partition: block 2 root entry, 3 root identifiers, 4 MOVIE, 5 readme, 6 its resource
    // entry, 7 z.txt, 8 MOVIE's identifiers, 9 VIDEO_TS.IFO.
    FileSetDesc fileSet;
    fileSet.Read(BuilderBlock(image, P));
    EXPECT_EQ(fileSet.GetStatus(), 0);
    // Block numbers count from the start of the partition; blocks 0 and 1 are the file set
    // descriptor and its terminator, which puts the root's entry at 2.
    EXPECT_EQ(fileSet.rootDirectoryIcb.location.block.Get(), 2u);
    FileEntry rootEntry(1, kShortAds);
    rootEntry.Read(BuilderBlock(image, P + 2));
    ASSERT_EQ(rootEntry.GetStatus(), 0);
    // The root's id is 0, the one exception to block number plus 16.
    EXPECT_EQ(rootEntry.uniqueId.GetUint64(), 0u);
    EXPECT_EQ(rootEntry.icbTag.fileType.Get(), 4u);
    // One link is the root's own parent identifier, the other the identifier of MOVIE.
    EXPECT_EQ(rootEntry.fileLinkCount.Get(), 2u);
    // 24 bytes of header and 52 of free space make 76; a CGMS attribute would add 56 to give 132.
    EXPECT_EQ(rootEntry.extendedAttributesLength.Get(), 76u); // no CGMS attribute
    EXPECT_EQ(rootEntry.allocationDescriptors.ShortAt(0)->position.Get(), 3u);
    // The extent gives the exact number of identifier bytes, not whole blocks, so readers stop
    // before the padding.
    EXPECT_EQ(rootEntry.allocationDescriptors.ShortAt(0)->length.Length(), top.GetDirectorySizeUdf());
    // The tree keeps the block of each folder's entry; the identifiers that name the folder or act
    // as its parent point to this number.
    EXPECT_EQ(top.GetDirectoryNumberUdf(), 2u);
    EXPECT_EQ(movie.GetDirectoryNumberUdf(), 4u);

    // The root's identifiers: parent → 2 (its own entry), MOVIE → 4, readme → 5, z.txt → 7.
    const std::vector<uint8_t> rootIds = BuilderBlock(image, P + 3);
    size_t at = 0;
    const uint32_t icbs[] = {2, 4, 5, 7};
    // Bit 0 marks a hidden entry, bit 1 a directory and bit 3 the parent. The first identifier is
    // both parent and directory, 8 + 2 = 0x0A, and readme.txt is the hidden one.
    const uint32_t flags[] = {0x0A, 0x02, 0x01, 0x00};
    for (int i = 0; i < 4; ++i) {
        FileIdentifierDesc identifier;
        identifier.Read(std::span<const uint8_t>(rootIds).subspan(at));
        ASSERT_EQ(identifier.GetStatus(), 0) << i;
        EXPECT_EQ(identifier.Tag().location, 3u);
        EXPECT_EQ(identifier.icb.location.block.Get(), icbs[i]) << i;
        // Get(n) yields the bit in its own position, so the three values can be joined with OR and
        // compared with the byte as recorded.
        EXPECT_EQ(identifier.characteristics.Get(0) | identifier.characteristics.Get(1) |
                      identifier.characteristics.Get(3),
                  flags[i])
            << i;
        // The identifiers lie back to back, so the length of one gives the start of the next: 40
        // for the parent, 44 for MOVIE, 52 for readme.txt and 44 for z.txt, 180 in all.
        at += identifier.DescriptorLength();
    }
    EXPECT_EQ(at, top.GetDirectorySizeUdf());

    FileEntry movieEntry(1, kShortAds);
    movieEntry.Read(BuilderBlock(image, P + 4));
    ASSERT_EQ(movieEntry.GetStatus(), 0);
    EXPECT_EQ(movieEntry.uniqueId.GetUint64(), 4u + 16);
    EXPECT_EQ(movieEntry.extendedAttributesLength.Get(), 132u); // CGMS attribute of an AV folder
    // The CGMS attribute starts at 76, behind the header and the free space, and its byte 50 holds
    // the copy information; a folder records 0 there.
    EXPECT_EQ(movieEntry.extendedAttributes.Data()[76 + 50], 0);

    FileEntry readmeEntry(1, kShortAds);
    readmeEntry.Read(BuilderBlock(image, P + 5));
    ASSERT_EQ(readmeEntry.GetStatus(), 0);
    EXPECT_EQ(readmeEntry.icbTag.fileType.Get(), 5u);
    // 0x1084 sets the read bit for others (0x0004), the group (0x0080) and the owner (0x1000), and
    // nothing that allows writing.
    EXPECT_EQ(readmeEntry.permissions.Get(0), 0x1084u);
    // The file's entry leads to its resource entry, which must be the very next block.
    EXPECT_EQ(readmeEntry.extendedAttributeIcb.location.block.Get(), 6u);
    EXPECT_EQ(readmeEntry.uniqueId.GetUint64(), 5u + 16);
    EXPECT_EQ(readmeEntry.informationLength.GetUint64(), 100u);
    // Positions in a file entry are relative to the partition while the tree holds image sectors,
    // so P is taken off: 303 - 257 = 46.
    EXPECT_EQ(readmeEntry.allocationDescriptors.ShortAt(0)->position.Get(), 303u - P);
    EXPECT_EQ(readmeEntry.allocationDescriptors.ShortAt(0)->length.Length(), 100u);
    // Extended attributes: header (tag location = the entry's block), free space, CGMS of "no header".
    ExtendedAttrHeaderDesc header;
    header.Read(std::span<const uint8_t>(readmeEntry.extendedAttributes.Data(), 24));
    EXPECT_EQ(header.GetStatus(), 0);
    EXPECT_EQ(header.Tag().location, 5u);
    EXPECT_EQ(header.implementationAttributesLocation.Get(), 24u);
    // The offset of the application attributes equals the length of the whole attribute space, as
    // there are none of them.
    EXPECT_EQ(header.applicationAttributesLocation.Get(), 132u);
    EAHeaderReader attribute;
    EXPECT_EQ(attribute.Parse(std::span<const uint8_t>(readmeEntry.extendedAttributes.Data() + 24, 52)), 0);
    EXPECT_EQ(attribute.identifier.Identifier(), "*UDF FreeEASpace");
    EXPECT_EQ(attribute.attributeLength.Get(), 52u);
    // The second attribute begins where the first one's length ends, at 24 + 52 = 76, and runs to
    // 132.
    EXPECT_EQ(attribute.Parse(std::span<const uint8_t>(readmeEntry.extendedAttributes.Data() + 76, 56)), 0);
    EXPECT_EQ(attribute.identifier.Identifier(), "*UDF DVD CGMS Info");
    EXPECT_EQ(readmeEntry.extendedAttributes.Data()[76 + 50], 0);

    FileEntry resourceEntry(1, kShortAds);
    resourceEntry.Read(BuilderBlock(image, P + 6));
    ASSERT_EQ(resourceEntry.GetStatus(), 0);
    // File type 8 marks an entry that holds extended attributes, where readme.txt itself has type
    // 5, a plain sequence of bytes.
    EXPECT_EQ(resourceEntry.icbTag.fileType.Get(), 8u);
    EXPECT_EQ(resourceEntry.permissions.Get(0), 0x7FFFu);
    // No identifier names the resource entry, so it has no links; it is reached only through the
    // attribute ICB of its file.
    EXPECT_EQ(resourceEntry.fileLinkCount.Get(), 0u);
    // 6 + 15 is the same id as 5 + 16: the resource entry shares the unique id of its file, which
    // stands one block earlier.
    EXPECT_EQ(resourceEntry.uniqueId.GetUint64(), 6u + 15);
    EXPECT_EQ(resourceEntry.extendedAttributesLength.Get(), 0u);
    // 2098 is the header block of 2048 bytes plus the 50 bytes that open the fork attribute. 3000
    // + 2098 = 5098 bytes need 3 blocks.
    const uint32_t k = (3000 + 2098 + 2047) / 2048;
    EXPECT_EQ(resourceEntry.logicalBlocksRecorded.GetUint64(), k);
    // The length covers whole blocks, 6144 bytes, not just the 5098 in use.
    EXPECT_EQ(resourceEntry.informationLength.GetUint64(), k * 2048u);
    EXPECT_EQ(resourceEntry.allocationDescriptors.ShortAt(0)->position.Get(), 304u - P);

    FileEntry ifoEntry(1, kShortAds);
    ifoEntry.Read(BuilderBlock(image, P + 9));
    ASSERT_EQ(ifoEntry.GetStatus(), 0);
    // The 2 is shifted to bits 4 and 5, giving 0x20, and the sector header adds 0x80.
    EXPECT_EQ(ifoEntry.extendedAttributes.Data()[76 + 50], 0xA0); // CGMS 2 with a sector header
    // The four bytes at 52 of the attribute hold the protection system type as a little-endian
    // number, here the 1 set above.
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
    // The parent identifier has no name and takes 40 bytes, so the first real identifier starts
    // there.
    ifoId.Read(std::span<const uint8_t>(movieIds).subspan(40));
    EXPECT_EQ(ifoId.GetStatus(), 0);
    EXPECT_EQ(ifoId.icb.location.block.Get(), 9u);
}

TEST_F(UdfBuilderMemory, AFileBeyondTheLongestExtentIsRecordedAsConsecutiveExtents) {
    // Only metadata is written in these tests, so a file of more than 5 GiB costs no memory. The
    // length of an extent has 30 bits, so the largest one of whole sectors has 2^30 - 2048 bytes;
    // five of those leave 5 * 2048 + 10 = 10250 bytes for a sixth.
    Image::DirEntry big = Add(top, u"big.bin", false, (uint64_t{5} << 30) + 10);
    big.SetExtent(1000);
    UDFBuilder builder;
    const std::vector<uint8_t> image = WriteVolume(builder);
    FileEntry entry(6, kShortAds);
    // Block 4 is the file's entry, behind the file set, its terminator, the root's entry and the
    // root's identifiers.
    entry.Read(BuilderBlock(image, 257 + 4));
    ASSERT_EQ(entry.GetStatus(), 0);
    ASSERT_EQ(entry.allocationDescriptors.Count(), 6u);
    uint64_t total = 0;
    uint32_t expectedPosition = 1000 - 257;
    for (uint16_t i = 0; i < 6; ++i) {
        const ShortAd* ad = entry.allocationDescriptors.ShortAt(i);
        EXPECT_EQ(ad->position.Get(), expectedPosition) << i;
        // Only the last extent may end inside a sector; a partial one before it would put the
        // following bytes at the wrong place.
        EXPECT_EQ(ad->length.Length() % 2048 == 0, i < 5) << i;
        // The next extent must start where this one ends, so the file stays one unbroken run on
        // the disc.
        expectedPosition += ad->length.Length() / 2048;
        total += ad->length.Length();
    }
    EXPECT_EQ(total, big.GetCookedSize());
    EXPECT_EQ(entry.informationLength.GetUint64(), big.GetCookedSize());
}

TEST_F(UdfBuilderMemory, IdentifiersRunAcrossBlockEndsAndTheContentsEndOnABlock) {
    // 40 + 43 identifiers of 48 bytes: 2104 bytes in two blocks, 1992 zero bytes after them.
    for (int i = 0; i < 43; ++i) {
        std::u16string name = u"NAME_" + std::u16string(1, char16_t(u'A' + i % 26)) +
                              std::u16string(1, char16_t(u'0' + i / 26)) + u".X";
        // The returned editor is a temporary, but the extent it sets is stored in the tree and
        // outlives it.
        Add(top, name, false, 1).SetExtent(400 + i);
    }
    UDFBuilder builder;
    const std::vector<uint8_t> image = WriteVolume(builder);
    EXPECT_EQ(top.GetDirectorySizeUdf(), 2104u);
    // The 48 blocks are the file set's 2, the root's 2 blocks of identifiers, its entry and 43
    // file entries.
    EXPECT_EQ(builder.Counts().metadataBlocks, 2u + 2 + 1 + 43);
    FileEntry rootEntry(1, kShortAds);
    rootEntry.Read(BuilderBlock(image, 257 + 2));
    ASSERT_EQ(rootEntry.GetStatus(), 0);
    EXPECT_EQ(rootEntry.logicalBlocksRecorded.GetUint64(), 2u);
    EXPECT_EQ(rootEntry.allocationDescriptors.ShortAt(0)->position.Get(), 3u);
    // The two blocks are joined before parsing because one identifier lies across their border:
    // the one for i = 41 starts at 40 + 41 * 48 = 2008 and ends at 2056.
    std::vector<uint8_t> contents = BuilderBlock(image, 257 + 3);
    const std::vector<uint8_t> second = BuilderBlock(image, 257 + 4);
    contents.insert(contents.end(), second.begin(), second.end());
    size_t at = 40;
    for (uint32_t i = 0; i < 43; ++i) {
        FileIdentifierDesc identifier;
        identifier.Read(std::span<const uint8_t>(contents).subspan(at));
        ASSERT_EQ(identifier.GetStatus(), 0) << i;
        // The tag names the block in which the identifier starts, so the one that crosses the
        // border still says 3, and only the last, at 2056, says 4.
        EXPECT_EQ(identifier.Tag().location, at < 2048 ? 3u : 4u) << i;
        EXPECT_EQ(identifier.icb.location.block.Get(), 5u + i) << i; // the entries follow the contents
        at += identifier.DescriptorLength();
    }
    EXPECT_EQ(at, 2104u);
    EXPECT_TRUE(std::all_of(contents.begin() + 2104, contents.end(), [](uint8_t b) { return b == 0; }));
    FileEntry last(1, kShortAds);
    // The last of the 43 entries is in block 5 + 42 = 47, the final one of the 48 counted.
    last.Read(BuilderBlock(image, 257 + 5 + 42));
    ASSERT_EQ(last.GetStatus(), 0);
    EXPECT_EQ(last.allocationDescriptors.ShortAt(0)->position.Get(), 400u + 42 - 257);
}

TEST_F(UdfBuilderMemory, AStreamFailureEndsTheWriterWithTheStreamsCode) {
    Add(top, u"a.txt", false, 10);
    UDFBuilder builder;
    Measure(builder);
    UDFBuilder::VolumeLayout layout;
    layout.totalSectors = 288;
    builder.SetVolumeLayout(layout);
    // The three positions strike different kinds of output: inside a descriptor of the main
    // sequence, at the start of the integrity descriptor, and in the zeros before the anchor. Each
    // must stop the writer and hand back the stream's own code.
    for (const int64_t failAt : {int64_t{33} * 2048 + 5, int64_t{64} * 2048, int64_t{200} * 2048}) {
        MemoryStream stream;
        ASSERT_EQ(stream.SetWritePos(32 * kBuilderSector), 0);
        stream.FailWritesAt(failAt, -16055);
        EXPECT_EQ(builder.WriteVolumeDescriptors(&stream, top), -16055);
    }
    MemoryStream stream;
    ASSERT_EQ(stream.SetWritePos(257 * kBuilderSector), 0);
    // Sector 260 is block 3, the root's identifiers. They take 40 + 44 = 84 bytes, so byte 100
    // falls into the zeros that fill up the block, and that write's result has to be passed on
    // too.
    stream.FailWritesAt(int64_t{260} * 2048 + 100, -16055);
    EXPECT_EQ(builder.WriteFileSet(&stream, top, 257), -16055);
    // A total that leaves no room for a partition is refused before anything is written.
    layout.totalSectors = 257;
    // With 257 sectors the image would end just where the partition has to start. The check must
    // come first, so that a refusal leaves the stream empty.
    builder.SetVolumeLayout(layout);
    MemoryStream untouched;
    EXPECT_EQ(builder.WriteVolumeDescriptors(&untouched, top), kStreamFailed);
    EXPECT_TRUE(untouched.Data().empty());
}

TEST(UDFBuilderAnchor, TheClosingAnchorGoesToTheSectorOfTheWritePositionAndOnlyOnASectorBoundary) {
    UDFBuilder builder;
    MemoryStream unaligned;
    // Position 1000 is not a multiple of 2048, so no sector number can be given to the tag and
    // nothing is written.
    ASSERT_EQ(unaligned.SetWritePos(1000), 0);
    EXPECT_EQ(builder.WriteClosingAnchor(&unaligned), kStreamFailed);
    EXPECT_TRUE(unaligned.Data().empty());
    EXPECT_EQ(builder.WriteClosingAnchor(nullptr), kStreamFailed);
    MemoryStream stream;
    // The builder has neither counts nor a layout here: the anchor depends on the write position
    // alone.
    ASSERT_EQ(stream.SetWritePos(int64_t{1023} * 2048), 0);
    ASSERT_EQ(builder.WriteClosingAnchor(&stream), 0);
    ASSERT_EQ(stream.Data().size(), 1024u * 2048);
    AnchorVolumeDesc anchor;
    anchor.Read(BuilderBlock(stream.Data(), 1023));
    EXPECT_EQ(anchor.GetStatus(), 0);
    EXPECT_EQ(anchor.Tag().location, 1023u);
    // Both sequences are 16 sectors long, 16 * 2048 = 32768 bytes, and start at the same sectors,
    // 32 and 48, as in the anchor at 256.
    EXPECT_EQ(anchor.mainSequence.first.Get(), 32768u);
    EXPECT_EQ(anchor.mainSequence.second.Get(), 32u);
    EXPECT_EQ(anchor.reserveSequence.first.Get(), 32768u);
    EXPECT_EQ(anchor.reserveSequence.second.Get(), 48u);
}

TEST(UDFBuilderResource, TheResourceHeaderFillsTheFirstBlockAndOpensTheForkAttribute) {
    struct Row {
        uint64_t bytes;
        uint32_t blocks;
    };
    // The blocks are (bytes + 2098) / 2048, rounded up. The middle rows sit on either side of a
    // border: 4046 + 2098 = 6144 is exactly 3 blocks, and 4047 needs a fourth.
    const Row rows[] = {{1, 2}, {3000, 3}, {4046, 3}, {4047, 4}, {2048 * 10, 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        // The buffer starts with a value other than zero, so fields that the writer has to clear
        // cannot pass by accident.
        std::vector<uint8_t> buffer(UDFBuilder::kResourceHeaderBytes, 0xEE);
        ASSERT_EQ(UDFBuilder::WriteResourceHeader(row.bytes, 77, buffer), 0);
        ExtendedAttrHeaderDesc header;
        header.Read(std::span<const uint8_t>(buffer.data(), 24));
        EXPECT_EQ(header.GetStatus(), 0);
        EXPECT_EQ(header.Tag().location, 77u);
        EXPECT_EQ(header.implementationAttributesLocation.Get(), 24u);
        EXPECT_EQ(header.applicationAttributesLocation.Get(), row.blocks * 2048u);
        EAHeaderReader attribute;
        // The free space runs from 24 to 2048, which puts the fork attribute at the start of the
        // second block.
        ASSERT_EQ(attribute.Parse(std::span<const uint8_t>(buffer.data() + 24, 2024)), 0);
        EXPECT_EQ(attribute.identifier.Identifier(), "*UDF FreeEASpace");
        EXPECT_EQ(attribute.attributeLength.Get(), 2024u);
        ASSERT_EQ(attribute.Parse(std::span<const uint8_t>(buffer.data() + 2048, 50)), 0);
        EXPECT_EQ(attribute.identifier.Identifier(), "*UDF Mac ResourceFork");
        // The attribute reaches to the end of the area, so its length is every block but the
        // first.
        EXPECT_EQ(attribute.attributeLength.Get(), (row.blocks - 1) * 2048u);
        // Two checksum bytes come before the fork, so the exact length of the data can be
        // recovered even though the attribute itself is rounded to blocks.
        EXPECT_EQ(attribute.length, 2 + row.bytes);
    }
    // A buffer one byte too short must be refused, not filled in part.
    std::vector<uint8_t> shorter(UDFBuilder::kResourceHeaderBytes - 1);
    EXPECT_EQ(UDFBuilder::WriteResourceHeader(10, 0, shorter), kUdfDoesNotFit);
}

// ---- A UDF-only image through the file target, judged by outside programs

// Deterministic contents of a file of the test image.
std::vector<uint8_t> BuilderContent(uint32_t seed, uint64_t size) {
    // i * 7 alone repeats every 256 bytes and would make all sectors of a file alike. The i / 251
    // term breaks that: byte 2048 is the seed plus 8, where byte 0 is the seed. A misplaced sector
    // therefore shows, and the seed tells files apart.
    std::vector<uint8_t> bytes(size);
    for (uint64_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + seed);
    return bytes;
}

// A byte run of the image at a sector.
struct BuilderRegion {
    // Counted from the start of the image, not of the partition. The bytes need not fill whole
    // sectors.
    uint64_t sector;
    std::vector<uint8_t> bytes;
};

class UdfBuilderImage : public filespectest::FileSpecDrive, public BuilderTree {
protected:
    std::vector<uint8_t> HostBytes(const std::string& name) const {
        std::ifstream in(Host() / name, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }
    // Fills up to an absolute byte of the image and does nothing if the stream is already there.
    // It cannot go back: a stream beyond the target gives kStreamFailed, which is how overlapping
    // regions are noticed. The gap is passed as 32 bits, so it must stay below 4 GiB.
    static int32_t ZerosTo(rt_stream* out, uint64_t byte) {
        const int64_t at = out->GetWritePos();
        if (at < 0 || uint64_t(at) > byte) return kStreamFailed;
        uint32_t written = 0;
        return out->WriteZeros(static_cast<uint32_t>(byte - uint64_t(at)), &written);
    }
    // An empty run, such as the contents of zero.bin, succeeds without calling the stream.
    static int32_t Bytes(rt_stream* out, const std::vector<uint8_t>& bytes) {
        uint32_t written = 0;
        return bytes.empty() ? 0 : out->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    }
};

TEST_F(UdfBuilderImage, AUdfOnlyImageReadsBackInOutsidePrograms) {
    // A missing program fails the test instead of skipping it, so the outside checks cannot drop
    // out unnoticed.
    for (const char* tool : {"udfinfo", "7z", "udfclient", "udfdump"})
        ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
    Image::DirEntry movie = Add(top, u"MOVIE", true);
    movie.SetIsAV(true);
    Image::DirEntry ifo = Add(movie, u"VIDEO_TS.IFO", false, 6144);
    ifo.SetNeedsSectorHeader(true);
    ifo.SetCgms(3);
    Add(movie, u"VTS_01_1.VOB", false, 70000);
    Image::DirEntry readme = Add(top, u"readme.txt", false, 100, 3000);
    // The first character needs a 16-bit identifier, so the programs read both widths from one
    // folder. The empty folder and the file of 0 bytes below are the other edge cases.
    Add(top, u"\u03A9mega.txt", false, 5000);
    Image::DirEntry data = Add(top, u"DATA", true);
    Image::DirEntry sub = Add(data, u"SUB", true);
    Add(data, u"empty", true);
    Add(sub, u"deep.bin", false, 2049);
    Add(sub, u"zero.bin", false, 0);

    UDFBuilder builder;
    const UDFBuilder::MetadataCounts counts = Measure(builder);
    // The start is needed for the allocation, before any volume descriptor is written; it is
    // compared with PartitionStart once they are.
    const uint32_t P = builder.LayoutPartitionStart();
    ASSERT_EQ(P, 257u);
    // File data starts at the first sector behind the metadata, so the tree must be measured in
    // full before the allocator is made.
    ExtentAllocator allocator(script, P + counts.metadataBlocks);
    allocator.AssignExtents(top);
    UDFBuilder::VolumeLayout layout;
    // One sector is added for the closing anchor, and the sum is rounded up to a multiple of 16: a
    // counter of 319 gives 320, and 320 gives 336.
    layout.totalSectors = (allocator.GetCounter() + 1 + 15) / 16 * 16;
    builder.SetVolumeLayout(layout);
    const uint64_t total = layout.totalSectors;

    // What lies after the metadata: every file's bytes and resource area, in sector order.
    std::vector<Image::DirEntryInfo> files;
    allocator.CheckExtents(top, files);
    std::vector<BuilderRegion> regions;
    uint32_t seed = 1;
    for (const Image::DirEntryInfo& file : files) {
        regions.push_back({file.GetExtent(), BuilderContent(seed++, file.GetCookedSize())});
        if (file.GetResourceSize() == 0) continue;
        std::vector<uint8_t> area(UDFBuilder::kResourceHeaderBytes);
        // The header's tag takes a block of the partition, so P is taken off, while the region
        // below keeps the image sector.
        EXPECT_EQ(UDFBuilder::WriteResourceHeader(file.GetResourceSize(), file.GetResourceExtent() - P, area),
                  0);
        const std::vector<uint8_t> fork = BuilderContent(99, file.GetResourceSize());
        area.insert(area.end(), fork.begin(), fork.end());
        regions.push_back({file.GetResourceExtent(), area});
    }
    // ZerosTo only moves forward, so the regions must be in ascending order; the loop above puts a
    // resource area directly behind its own file's region.
    std::sort(regions.begin(), regions.end(),
              [](const BuilderRegion& a, const BuilderRegion& b) { return a.sector < b.sector; });

    FileSpec path("T:\\udf.img");
    {
        // The target lives only in this block, so it is finished and destroyed before the image is
        // read back.
        FileTarget target(Image::ImageSink(), path, 0, nullptr, 2621440);
        target.BeginImage(int64_t(total * kBuilderSector), 0, kBuilderSector);
        target.Preroll(0, 0);
        rt_stream* out = target.GetStream();
        ASSERT_EQ(ZerosTo(out, 16 * kBuilderSector), 0);
        // These three sectors, 16 to 18, announce a UDF volume. Byte 0 is the type 0, bytes 1 to 5
        // hold the identifier and byte 6 the version 1. The builder does not write them, so the
        // test has to.
        for (const char* identifier : {"BEA01", "NSR02", "TEA01"}) {
            std::vector<uint8_t> sector(kBuilderSector, 0);
            std::copy(identifier, identifier + 5, sector.begin() + 1);
            sector[6] = 1;
            ASSERT_EQ(Bytes(out, sector), 0);
        }
        ASSERT_EQ(ZerosTo(out, 32 * kBuilderSector), 0);
        ASSERT_EQ(builder.WriteVolumeDescriptors(out, top), 0);
        ASSERT_EQ(builder.PartitionStart(), P);
        ASSERT_EQ(builder.WriteFileSet(out, top, P), 0);
        // This is the sector the allocator started from; any difference would let metadata and
        // file data overlap or drift apart.
        ASSERT_EQ(out->GetWritePos(), int64_t(P + counts.metadataBlocks) * kBuilderSector);
        for (const BuilderRegion& region : regions) {
            // Zeros close the last partial sector of the previous region as well as any gap before
            // this one.
            ASSERT_EQ(ZerosTo(out, region.sector * kBuilderSector), 0);
            ASSERT_EQ(Bytes(out, region.bytes), 0);
        }
        // The closing anchor belongs in the last sector, total - 1, and WriteClosingAnchor takes
        // its place from the stream.
        ASSERT_EQ(ZerosTo(out, (total - 1) * kBuilderSector), 0);
        ASSERT_EQ(builder.WriteClosingAnchor(out), 0);
        target.EndImage();
    }
    const std::vector<uint8_t> image = HostBytes("udf.img");
    ASSERT_EQ(image.size(), total * kBuilderSector);
    EXPECT_EQ(total % 16, 0u);
    const std::string img = (Host() / "udf.img").string();

    // udfinfo checks no CRC and exits 0 on broken images: its warnings must be absent too.
    int status = 0;
    const std::string info = outsidetool::Run("udfinfo '" + img + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    const std::string pspace = "start=257, blocks=" + std::to_string(total - P - 1) + ", type=PSPACE\n";
    const std::string lastAnchor = "start=" + std::to_string(total - 1) + ", blocks=1, type=ANCHOR\n";
    for (const std::string& line :
         {std::string("label=CORVANE_TEST\n"), std::string("udfrev=1.02\n"),
          std::string("integrity=closed\n"), std::string("accesstype=readonly\n"),
          std::string("softwriteprotect=yes\n"), std::string("hardwriteprotect=yes\n"),
          "numfiles=" + std::to_string(counts.files) + "\n",
          "numdirs=" + std::to_string(counts.directories) + "\n",
          std::string("start=32, blocks=16, type=MVDS\n"), std::string("start=48, blocks=16, type=RVDS\n"),
          std::string("start=64, blocks=1, type=LVID\n"), std::string("start=256, blocks=1, type=ANCHOR\n"),
          pspace, lastAnchor})
        EXPECT_NE(info.find(line), std::string::npos) << line << info;
    // The closing anchor must be the last line of the report, so no block of the image is listed
    // behind it.
    EXPECT_EQ(info.substr(info.size() - lastAnchor.size()), lastAnchor) << info;

    // 7z refuses a bad tag or CRC with exit status 2.
    const std::string listing = outsidetool::Run("7z l -tUdf '" + img + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << listing;
    // Size, then bytes in whole blocks, then the path.
    for (const char* line :
         {" 70000        71680  MOVIE/VTS_01_1.VOB\n", " 6144         6144  MOVIE/VIDEO_TS.IFO\n",
          " 100         2048  readme.txt\n", " 2049         4096  DATA/SUB/deep.bin\n",
          " 0            0  DATA/SUB/zero.bin\n", "D....                            DATA/empty\n",
          " 5000         6144  \xCE\xA9mega.txt\n", "6 files, 4 folders"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;

    // udfclient takes files out of the volume; they must equal what the image holds at their extents.
    const std::string fullVsid = [&] {
        const size_t at = info.find("fullvsid=");
        return at == std::string::npos ? std::string() : info.substr(at + 9, info.find('\n', at) - at - 9);
    }();
    // The set id is read from udfinfo because its first 8 hex digits come from the builder; the
    // other three names equal the volume id.
    const std::string mount = fullVsid + ":CORVANE_TEST:CORVANE_TEST:CORVANE_TEST";
    const std::string out = (Host() / "got").string();
    std::filesystem::create_directory(out);
    // The second cd begins with a slash because the session is inside MOVIE by then. The files
    // arrive in the directory from which udfclient is started, and the timeout ends a session that
    // waits for more input.
    const std::string commands =
        "cd \"" + mount + "/MOVIE\"\nget VTS_01_1.VOB\ncd \"/" + mount + "/DATA/SUB\"\nget deep.bin\nquit\n";
    const std::string session = outsidetool::Run("cd '" + out + "' && printf '%s' '" + commands +
                                                     "' | timeout 60 udfclient -b 2048 '" + img + "' 2>&1",
                                                 &status);
    for (const auto& [name, folder, file] :
         {std::tuple<std::string, std::string, std::u16string>{"VTS_01_1.VOB", "MOVIE", u"VTS_01_1.VOB"},
          {"deep.bin", "DATA\\SUB", u"deep.bin"}}) {
        // Stays invalid if no file has the name, which the assertion below reports instead of
        // comparing an empty range.
        Image::DirEntryInfo found;
        for (const Image::DirEntryInfo& candidate : files)
            if (candidate.GetNameUdf() == file) found = candidate;
        ASSERT_TRUE(found.IsValid()) << name;
        const std::vector<uint8_t> got = HostBytes("got/" + name);
        const auto start = image.begin() + int64_t(found.GetExtent()) * kBuilderSector;
        // The length is the exact file size, so bytes of padding in the extracted file would fail
        // as well.
        EXPECT_EQ(got, std::vector<uint8_t>(start, start + int64_t(found.GetCookedSize())))
            << name << session;
    }

    // udfdump walks the file set and lists every file below the root directory.
    const std::string dump = outsidetool::Run("timeout 60 udfdump -t -b 2048 '" + img + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << dump;
    for (const char* path :
         {":Rootdir/MOVIE/VTS_01_1.VOB", ":Rootdir/DATA/SUB/deep.bin", ":Rootdir/readme.txt"})
        EXPECT_NE(dump.find(path), std::string::npos) << path << "\n" << dump;

    // The resource area: its entry follows the file's and records ceil((R + 2098) / 2048) blocks at
    // "resource_extent" - P; the area starts with the header the builder wrote.
    FileEntry resourceEntry(1, kShortAds);
    bool foundResource = false;
    // Starts behind the file set and its terminator. Blocks of identifiers do not read as file
    // entries and are skipped; only readme.txt has a resource area, so the first entry of type 8
    // is the one sought.
    for (uint32_t block = 2; block < counts.metadataBlocks && !foundResource; ++block) {
        FileEntry entry(1, kShortAds);
        entry.Read(BuilderBlock(image, P + block));
        if (entry.GetStatus() != 0 || entry.icbTag.fileType.Get() != 8) continue;
        resourceEntry.Read(BuilderBlock(image, P + block));
        foundResource = true;
        FileEntry owner(1, kShortAds);
        // The entry one block earlier must be that of readme.txt: it points to this block and has
        // the length of 100 bytes.
        owner.Read(BuilderBlock(image, P + block - 1));
        EXPECT_EQ(owner.GetStatus(), 0);
        EXPECT_EQ(owner.extendedAttributeIcb.location.block.Get(), block);
        EXPECT_EQ(owner.informationLength.GetUint64(), 100u);
    }
    ASSERT_TRUE(foundResource);
    EXPECT_EQ(resourceEntry.logicalBlocksRecorded.GetUint64(), (3000u + 2098 + 2047) / 2048);
    EXPECT_EQ(resourceEntry.allocationDescriptors.ShortAt(0)->position.Get(), readme.GetResourceExtent() - P);
    std::vector<uint8_t> header(UDFBuilder::kResourceHeaderBytes);
    // The same size and block must give the same 2098 bytes again, so the rebuilt header can be
    // compared directly with the one in the image.
    ASSERT_EQ(UDFBuilder::WriteResourceHeader(3000, readme.GetResourceExtent() - P, header), 0);
    EXPECT_TRUE(std::equal(header.begin(), header.end(),
                           image.begin() + int64_t(readme.GetResourceExtent()) * kBuilderSector));
}

} // namespace
