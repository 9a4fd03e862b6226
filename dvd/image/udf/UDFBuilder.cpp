// The UDF structures of a disc image: metadata sizing, volume descriptors, integrity sequence,
// anchors, file set, file entries with their extended attributes, and directory identifiers.
#include "dvd/image/udf/UDFBuilder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/StreamLocator.h"
#include "dvd/image/placement/ExtentAllocator.h"
#include "dvd/image/udf/ImageFileSystems.h"
#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/image/udf/UdfFields.h"
#include "dvd/image/udf/UdfFileStructures.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/session/streams/EngineTime.h"

namespace {

constexpr uint32_t kBuilderBlock = DescriptorSink::kBlockBytes;
// The fixed sectors follow each other without gaps that are not written: main sequence 32-47,
// reserve sequence 48-63, integrity 64-65, zeros 66-255, anchor 256. WriteVolumeDescriptors writes
// them in one forward run, so moving one of them means changing the zero runs too.
constexpr uint32_t kMainSequenceSector = 32;
constexpr uint32_t kReserveSequenceSector = 48;
constexpr uint32_t kIntegritySector = 64;
constexpr uint32_t kAnchorSector = 256;
constexpr uint32_t kSequenceBytes = 16 * kBuilderBlock;
constexpr uint32_t kIntegrityBytes = 2 * kBuilderBlock;
constexpr uint32_t kRootEntryBlock = 2;
// An identifier without a name has 38 fixed bytes, padded to a multiple of 4. MeasureDirectory
// counts this number while WriteDirectoryIdentifiers writes the descriptor's own length, so the
// two must agree.
constexpr uint32_t kParentIdentifierBytes = 40;
constexpr uint16_t kUdfRevision = 0x0102;
// Unique IDs 0-15 are reserved; an entry at block B gets B + 16.
constexpr uint32_t kUniqueIdBase = 16;
// The longest extent a short allocation descriptor records: below 2^30 and a whole number of blocks.
constexpr uint64_t kMaxExtentBytes = (uint64_t{1} << 30) - kBuilderBlock;

// ICB flags: non-relocatable (bit 4), archive (bit 5), contiguous (bit 9), as the value of bits 3-12.
constexpr uint32_t kEntryIcbFlags = (1u << (4 - 3)) | (1u << (5 - 3)) | (1u << (9 - 3));
constexpr uint32_t kFileTypeDirectory = 4;
constexpr uint32_t kFileTypeFile = 5;
constexpr uint32_t kFileTypeAttributes = 8;
// Each class has five permission bits, with execute lowest and read third: other from bit 0, group
// from bit 5, owner from bit 10. Read for all three is thus bits 2, 7 and 12, and execute adds
// bits 0, 5 and 10.
constexpr uint32_t kReadPermissions = 0x1084;      // owner, group, other: read
constexpr uint32_t kDirectoryPermissions = 0x14A5; // owner, group, other: read and execute
constexpr uint32_t kAllPermissions = 0x7FFF;       // every permission bit
constexpr uint32_t kNoOwner = 0xFFFFFFFFu;

// The extended attribute area of an entry: header descriptor, free space, and the CGMS attribute.
constexpr uint32_t kAttributeHeaderBytes = 24;
constexpr uint32_t kFreeSpaceAttributeBytes = 52;
constexpr uint32_t kCgmsAttributeBytes = 56;
// The resource area's first block: header descriptor and a free-space attribute to its end.
constexpr uint32_t kResourceFreeSpaceBytes = kBuilderBlock - kAttributeHeaderBytes;

// Rounds up: 0 bytes need 0 blocks, 2048 need 1 and 2049 need 2.
uint32_t BlocksFor(uint64_t bytes) {
    return static_cast<uint32_t>((bytes + kBuilderBlock - 1) / kBuilderBlock);
}

// Blocks of a resource area of `bytes` bytes: one block of header, the fork's own 50-byte header and
// the bytes.
uint32_t ResourceAreaBlocks(uint64_t bytes) {
    // With 1998 resource bytes the sum is 2048 + 50 + 1998 = 4096, exactly 2 blocks; one byte more
    // takes a third.
    return BlocksFor(bytes + UDFBuilder::kResourceHeaderBytes);
}

// A file with a resource fork takes two entry blocks, its own and the one right behind it.
// Measuring, reserving, writing and numbering all ask this one test; if they disagreed,
// identifiers would point at the wrong blocks.
bool HasResourceEntry(const Image::DirEntry& entry) {
    return !entry.GetIsDirectory() && entry.GetResourceSize() != 0;
}

// The date and zone of the entry's "recording_date" text.
void StampFromEntry(class TimeStamp& stamp, const Image::DirEntry& entry) {
    const std::string text = entry.GetRecordingDate();
    stamp.SetFromTime(ParseDateTimeText(text));
    stamp.SetTimeZone(ParseDateTimeZone(text));
}

// Bytes of the file identifier that records the name (the same object that writes it measures it).
uint32_t IdentifierBytes(const std::u16string& name) {
    return FileIdentifierDesc(MakeEncodedText(name)).DescriptorLength();
}

// The encoded volume identifier of the root's volume parameters.
EncodedText VolumeIdentifier(Image::DirEntry& root) {
    Image::VolumeParams params;
    Image::GetVolumeParams(root, params);
    return MakeEncodedText(params.GetVolumeId());
}

// The volume set identifier: the time as 8 lower-case hex digits, 8 blanks, then the volume
// identifier. Recorded as 8-bit text when the identifier is, else as 16-bit text.
EncodedText VolumeSetIdentifier(Image::DirEntry& root) {
    char prefix[20];
    // The cast to 32 bits keeps the number at 8 digits, so the text is exactly 16 characters and
    // fits the buffer with its ending zero.
    std::snprintf(prefix, sizeof prefix, "%08x        ",
                  static_cast<unsigned>(static_cast<uint32_t>(std::time(nullptr))));
    std::u16string text(prefix, prefix + 16);
    Image::VolumeParams params;
    Image::GetVolumeParams(root, params);
    text += params.GetVolumeId();
    return MakeEncodedText(text);
}

// Lays the extended attribute area into the entry: header descriptor (tag location = the entry's
// block), free space, and the CGMS attribute when one is given.
int32_t SetEntryAttributes(FileEntry& fileEntry, uint32_t block, const CgmsInfoEA* cgms) {
    // The area takes 24 + 52 = 76 bytes, or 132 with the CGMS attribute.
    const uint32_t length =
        kAttributeHeaderBytes + kFreeSpaceAttributeBytes + (cgms != nullptr ? kCgmsAttributeBytes : 0);
    if (const int32_t status = fileEntry.SetExtendedAttributesLength(kBuilderBlock, length); status != 0)
        return status;
    uint8_t* area = fileEntry.extendedAttributes.Data();
    if (area == nullptr) return kUdfMissingArray;
    ExtendedAttrHeaderDesc header;
    header.implementationAttributesLocation.Set(kAttributeHeaderBytes);
    // The application attributes location is the end of the area, which says that none follow.
    header.applicationAttributesLocation.Set(length);
    header.Write(std::span<uint8_t>(area, kAttributeHeaderBytes), block);
    if (const int32_t status = header.GetStatus(); status != 0) return status;
    uint8_t* at = area + kAttributeHeaderBytes;
    if (!FreeEASpaceEA(kFreeSpaceAttributeBytes).Write(std::span<uint8_t>(at, kFreeSpaceAttributeBytes)))
        return kUdfDoesNotFit;
    at += kFreeSpaceAttributeBytes;
    if (cgms != nullptr && !cgms->Write(std::span<uint8_t>(at, kCgmsAttributeBytes))) return kUdfDoesNotFit;
    return 0;
}

} // namespace

// The status may be null, in which case the reporting methods and checkCancel do nothing. The
// registrations act on the program-wide registry, not on this object, so a second builder only
// repeats them.
UDFBuilder::UDFBuilder(TesmarStatus* status, Image::StreamLocator* locator)
    : status_(status), locator_(locator) {
    RegisterDvdFileSystem();
    RegisterUdfFileSystem();
    RegisterJolietFileSystem();
}

UDFBuilder::~UDFBuilder() = default;

void UDFBuilder::reportProgress(uint64_t bytes) {
    if (status_ != nullptr) status_->SetProgress(static_cast<int64_t>(bytes));
}

void UDFBuilder::setMessage(const TesmarMessage& record) {
    if (status_ != nullptr) status_->SetMessage(record);
}

void UDFBuilder::setMessageText(const std::string& text) {
    if (status_ != nullptr) status_->SetMessageText(text);
}

void UDFBuilder::checkCancel() {
    if (status_ != nullptr) status_->CheckCancel();
}

// The partition begins behind the anchor and the ISO 9660 and Joliet structures. Path table sizes
// count twice because each table is recorded in two byte orders. With path tables of 1 sector and
// directories of 3 sectors for both, the start is 256 + 1 + 2 + 2 + 3 + 3 = 267.
uint32_t UDFBuilder::LayoutPartitionStart() const {
    return kAnchorSector + 1 + 2 * layout_.isoPathTableSectors + 2 * layout_.jolietPathTableSectors +
           layout_.isoDirectorySectors + layout_.jolietDirectorySectors;
}

// Walks the tree with its own stack, so deep nesting does not use up the call stack. It records
// each directory's identifier size and link count, which WriteDirectoryEntry reads later, so
// measuring must come first. The three counters are added to and not reset, and fileCount counts a
// file with a resource fork as 2.
void UDFBuilder::MeasureDirectory(Image::DirEntry& directory, uint32_t& metadataBlocks,
                                  uint32_t& directoryCount, uint32_t& fileCount) {
    std::vector<Image::DirEntry> pending{directory};
    while (!pending.empty()) {
        Image::DirEntry folder = std::move(pending.back());
        pending.pop_back();
        uint32_t size = kParentIdentifierBytes;
        uint32_t subdirectories = 0;
        uint32_t fileBlocks = 0;
        Image::DirEntryArray entries = folder.GetEntries();
        const uint32_t count = entries.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            Image::DirEntry entry = entries.GetEntry(i);
            size += IdentifierBytes(entry.GetNameUdf());
            if (entry.GetIsDirectory()) {
                ++subdirectories;
                pending.push_back(std::move(entry));
            } else {
                fileBlocks += HasResourceEntry(entry) ? 2 : 1;
            }
        }
        folder.SetDirectorySizeUdf(size);
        // One link comes from the identifier that names the directory (for the root, its own
        // parent identifier) and one from the parent identifier in each subdirectory: 3
        // subdirectories give 4.
        folder.SetLinkCount(subdirectories + 1);
        directoryCount += 1;
        fileCount += fileBlocks;
        // Identifiers, file entries and the directory's own entry: 2100 identifier bytes and 5
        // plain files make 2 + 5 + 1 = 8 blocks. A subdirectory adds its own share when it is
        // taken from the stack.
        metadataBlocks += BlocksFor(size) + fileBlocks + 1;
    }
}

// Counts the entry blocks of everything held by directories at targetDepth, where depth is the
// level of the given directory. With both equal it counts the direct children. Files above the
// target level are skipped, and directories there are only descended into.
uint32_t UDFBuilder::CountEntriesAtLevel(Image::DirEntry& directory, uint32_t depth, uint32_t targetDepth) {
    if (depth > targetDepth) return 0;
    uint32_t total = 0;
    std::vector<std::pair<Image::DirEntry, uint32_t>> pending{{directory, depth}};
    while (!pending.empty()) {
        // The pair is moved into a new object before pop_back destroys the element.
        auto [folder, level] = std::move(pending.back());
        pending.pop_back();
        Image::DirEntryArray entries = folder.GetEntries();
        const uint32_t count = entries.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            Image::DirEntry entry = entries.GetEntry(i);
            if (level == targetDepth) {
                total += HasResourceEntry(entry) ? 2 : 1;
            } else if (entry.GetIsDirectory()) {
                pending.emplace_back(std::move(entry), level + 1);
            }
        }
    }
    return total;
}

// Hands out partition-relative blocks by advancing a counter and writes nothing. The sink must
// later reach each block in the same order, since no one seeks to it.
uint32_t UDFBuilder::ReserveBlocks(uint32_t n) {
    const uint32_t block = nextMetadataBlock_;
    nextMetadataBlock_ += n;
    return block;
}

// Writes sectors 32 to 256 in one run, so the stream must stand at sector 32, and layout_ and
// counts_ must already be filled. The partition start and length are kept in members and recorded
// in the descriptors.
int32_t UDFBuilder::WriteVolumeDescriptors(rt_stream* stream, Image::DirEntry& root) {
    partitionStart_ = LayoutPartitionStart();
    // Without this check the unsigned subtraction below would wrap. One sector behind the
    // partition stays outside it: 1000 sectors with a start of 267 give a length of 732, sectors
    // 267 to 998, and leave sector 999 over.
    if (layout_.totalSectors <= partitionStart_) return kStreamFailed;
    partitionLength_ = layout_.totalSectors - partitionStart_ - 1;
    sink_.Start(stream, 0, kMainSequenceSector);

    // Both identifiers are made once, before the loop. The set identifier contains the current
    // time, and the main and reserve sequences must carry the same one even if the clock moves on
    // between them.
    const EncodedText volumeId = VolumeIdentifier(root);
    const EncodedText volumeSetId = VolumeSetIdentifier(root);
    // The first pass fills sectors 32-47 and the second 48-63, each with 6 descriptors and 10 zero
    // blocks. The contents are the same, but the tag locations follow the sink's block and so
    // differ.
    for (int sequence = 0; sequence < 2; ++sequence) {
        PrimaryVolumeDesc primary;
        primary.sequenceNumber.Set(0);
        primary.volumeIdentifier.SetText(volumeId);
        primary.volumeSequenceNumber.Set(1);
        primary.maximumVolumeSequenceNumber.Set(1);
        primary.interchangeLevel.Set(2);
        primary.maximumInterchangeLevel.Set(2);
        primary.characterSetList.Set(1);
        primary.maximumCharacterSetList.Set(1);
        primary.volumeSetIdentifier.SetText(volumeSetId);
        StampFromEntry(primary.recordingTime, root);
        primary.flags.SetFlag(false);

        OSTAVolumeDesc information;
        information.sequenceNumber.Set(1);
        information.logicalVolumeIdentifier.SetText(volumeId);

        PartitionDesc partition;
        partition.sequenceNumber.Set(2);
        partition.flags.SetFlag(true);
        partition.contents.flags.Set(1, 1); // protected
        partition.partitionNumber.Set(0);
        partition.accessType.Set(1); // read-only
        // An absolute sector, while block numbers inside the partition, such as the file set
        // location below, count from this sector.
        partition.startingLocation.Set(partitionStart_);
        partition.length.Set(partitionLength_);

        LogicalVolumeDesc logical(1);
        logical.sequenceNumber.Set(3);
        logical.logicalVolumeIdentifier.SetText(volumeId);
        logical.logicalBlockSize.Set(kBuilderBlock);
        logical.domainIdentifier.SetWriteProtection(3);
        // Two blocks, for the file set descriptor and its terminator, which WriteFileSet puts at
        // partition blocks 0 and 1.
        logical.fileSetLocation.length.SetLength(2 * kBuilderBlock);
        logical.fileSetLocation.location.block.Set(0);
        PartitionMap1& map = logical.maps.At(0);
        map.volumeSequenceNumber.Set(1);
        map.partitionNumber.Set(0);
        logical.integritySequence.first.Set(kIntegrityBytes);
        logical.integritySequence.second.Set(kIntegritySector);

        UnallocatedSpaceDesc unallocated;
        unallocated.sequenceNumber.Set(4);
        TerminatingDesc terminating;

        // The array order is the order on disc; the terminating descriptor has to come last
        // because readers stop there.
        TaggedDescriptor* sequenceDescriptors[] = {&primary, &information, &partition,
                                                   &logical, &unallocated, &terminating};
        for (TaggedDescriptor* descriptor : sequenceDescriptors)
            if (const int32_t code = sink_.WriteDescriptor(*descriptor, kBuilderBlock); code != 0)
                return code;
        if (const int32_t code = sink_.WriteZeros(10 * kBuilderBlock); code != 0) return code;
    }

    LogicalVolumeIntegrityDesc integrity(1, 0);
    StampFromEntry(integrity.recordingTime, root);
    integrity.integrityType.Set(1); // closed
    // The next free unique ID. Entries use their block + 16, so with 100 metadata blocks the
    // highest possible is 99 + 16 = 115 and this records 116.
    integrity.uniqueId.SetUint64(uint64_t{counts_.metadataBlocks} + kUniqueIdBase);
    integrity.freeSpaceTable.At(0).Set(0);
    integrity.sizeTable.At(0).Set(partitionLength_);
    integrity.fileCount.Set(counts_.files);
    integrity.directoryCount.Set(counts_.directories);
    integrity.minimumReadRevision.Set(kUdfRevision);
    integrity.minimumWriteRevision.Set(kUdfRevision);
    integrity.maximumWriteRevision.Set(kUdfRevision);
    if (const int32_t code = sink_.WriteDescriptor(integrity, kBuilderBlock); code != 0) return code;
    TerminatingDesc integrityEnd;
    if (const int32_t code = sink_.WriteDescriptor(integrityEnd, kBuilderBlock); code != 0) return code;
    // 256 - 64 - 2 = 190 zero blocks bring the sink to sector 256, where the anchor must lie for
    // readers to find it.
    if (const int32_t code = sink_.WriteZeros(uint64_t{kAnchorSector - kIntegritySector - 2} * kBuilderBlock);
        code != 0)
        return code;
    return WriteAnchor();
}

// Takes the sector from the stream's write position, which must be a whole number of blocks
// because the tag records only a block number. Base 0 makes that an absolute sector: position
// 2045952 gives 999.
int32_t UDFBuilder::WriteClosingAnchor(rt_stream* stream) {
    if (stream == nullptr) return kStreamFailed;
    const int64_t position = stream->GetWritePos();
    if (position < 0 || position % kBuilderBlock != 0) return kStreamFailed;
    sink_.Start(stream, 0, static_cast<uint32_t>(position / kBuilderBlock));
    return WriteAnchor();
}

// The anchors carry the same two extents of 32768 bytes; they differ through the block that the
// sink puts into the tag.
int32_t UDFBuilder::WriteAnchor() {
    AnchorVolumeDesc anchor;
    anchor.mainSequence.first.Set(kSequenceBytes);
    anchor.mainSequence.second.Set(kMainSequenceSector);
    anchor.reserveSequence.first.Set(kSequenceBytes);
    anchor.reserveSequence.second.Set(kReserveSequenceSector);
    return sink_.WriteDescriptor(anchor, kBuilderBlock);
}

// Writes the file set, then the tree level by level: first all entries of a level, then the
// identifiers of its directories. For a root with two plain files and one small directory, blocks
// 0-1 hold the file set and terminator, 2 the root entry, 3 its identifiers, 4-6 the three entries
// and 7 the subdirectory's identifiers. The stream must stand at the partition's first sector, and
// MeasureDirectory must have run.
int32_t UDFBuilder::WriteFileSet(rt_stream* stream, Image::DirEntry& root, uint32_t partitionStart) {
    sink_.Start(stream, partitionStart, 0);
    nextMetadataBlock_ = 0;
    // Taking blocks 0 and 1 here makes the first reservation of the loop start at 2, the block
    // that the file set names as the root entry.
    ReserveBlocks(2);

    const EncodedText volumeId = VolumeIdentifier(root);
    FileSetDesc fileSet;
    StampFromEntry(fileSet.recordingTime, root);
    fileSet.interchangeLevel.Set(3);
    fileSet.maximumInterchangeLevel.Set(3);
    fileSet.fileSetNumber.Set(0);
    fileSet.fileSetDescriptorNumber.Set(0);
    fileSet.logicalVolumeIdentifier.SetText(volumeId);
    fileSet.fileSetIdentifier.SetText(volumeId);
    fileSet.rootDirectoryIcb.length.SetLength(kBuilderBlock);
    fileSet.rootDirectoryIcb.location.block.Set(kRootEntryBlock);
    fileSet.domainIdentifier.SetWriteProtection(3);
    if (const int32_t code = sink_.WriteDescriptor(fileSet, kBuilderBlock); code != 0) return code;
    TerminatingDesc terminating;
    if (const int32_t code = sink_.WriteDescriptor(terminating, kBuilderBlock); code != 0) return code;

    // The entries of one level, each with the entry block of the directory that holds it. The root
    // is the only entry of level 0; its parent identifier points at its own entry.
    struct LevelEntry {
        Image::DirEntry entry;
        uint32_t parentBlock;
    };
    std::vector<LevelEntry> level{{root, kRootEntryBlock}};
    for (uint32_t depth = 0; !level.empty(); ++depth) {
        uint32_t entryBlocks = 0;
        for (const LevelEntry& item : level) entryBlocks += HasResourceEntry(item.entry) ? 2 : 1;
        // All entry blocks of the level are reserved before the first entry is written, because
        // WriteDirectoryEntry reserves identifier blocks and those must lie behind the whole row
        // of entries.
        ReserveBlocks(entryBlocks);
        for (LevelEntry& item : level) {
            int32_t code = item.entry.GetIsDirectory() ? WriteDirectoryEntry(item.entry, depth)
                                                       : WriteFileEntry(item.entry);
            // The resource entry must follow at once, since the file entry just written points at
            // the block after its own.
            if (code == 0 && HasResourceEntry(item.entry)) code = WriteResourceEntry(item.entry);
            if (code != 0) return code;
        }
        // Every block of this level is reserved by now, so the counter is the first entry block of
        // the next level. Read any earlier, it would miss identifier blocks.
        uint32_t next = nextMetadataBlock_;
        std::vector<LevelEntry> below;
        for (LevelEntry& item : level) {
            if (!item.entry.GetIsDirectory()) continue;
            Image::DirEntryArray entries = item.entry.GetEntries();
            if (const int32_t code = WriteDirectoryIdentifiers(entries, item.parentBlock, next); code != 0)
                return code;
            // WriteDirectoryEntry stored this number in the loop above; the children need it for
            // their parent identifiers.
            const uint32_t ownBlock = item.entry.GetDirectoryNumberUdf();
            const uint32_t count = entries.GetCount();
            // Children are queued in the order in which their identifiers were numbered, so each
            // entry is later written to the block its identifier already names.
            for (uint32_t i = 0; i < count; ++i) below.push_back({entries.GetEntry(i), ownBlock});
        }
        level = std::move(below);
    }
    return 0;
}

// Sets what file, directory and resource entries have in common. File type, permissions, link
// count, sizes and unique ID differ and are left to the caller.
void UDFBuilder::InitFileEntry(const Image::DirEntry& entry, FileEntry& fileEntry) const {
    fileEntry.icbTag.priorDirectEntries.Set(0);
    fileEntry.icbTag.strategyType.Set(4);
    fileEntry.icbTag.strategyParameter.Set(0);
    fileEntry.icbTag.maximumEntries.Set(1);
    fileEntry.icbTag.parentIcb.Clear();
    // The value is 2 + 4 + 64 = 0x46, which stands for bits 4, 5 and 9 of the whole flag field
    // (0x230). The allocation type in bits 0-2 is not part of it.
    fileEntry.icbTag.flags.SetFlags(kEntryIcbFlags);
    fileEntry.uid.Set(kNoOwner);
    fileEntry.gid.Set(kNoOwner);
    StampFromEntry(fileEntry.accessTime, entry);
    StampFromEntry(fileEntry.modificationTime, entry);
    StampFromEntry(fileEntry.attributeTime, entry);
    fileEntry.checkpoint.Set(1);
}

// Writes the entry of a file's data at the sink's current block. That block also goes into the
// attribute header's tag and the unique ID, so it is read before anything is written.
int32_t UDFBuilder::WriteFileEntry(Image::DirEntry& file) {
    const uint32_t block = sink_.CurrentBlock();
    const uint64_t size = file.GetCookedSize();
    // A file beyond the longest extent is recorded as consecutive extents of whole blocks.
    const uint64_t extents = std::max<uint64_t>(1, (size + kMaxExtentBytes - 1) / kMaxExtentBytes);
    // An empty file still gets one extent, of length 0. A file of 4 GiB gets 5: four of 1073739776
    // bytes and one of 8192. The limit keeps the count within the 16 bits of the cast and loop
    // counter below.
    if (extents > UINT16_MAX) return kUdfDoesNotFit;
    FileEntry entry(1, kShortAds);
    InitFileEntry(file, entry);
    entry.icbTag.fileType.Set(kFileTypeFile);
    entry.permissions.Set(0, kReadPermissions);
    entry.fileLinkCount.Set(1);
    if (HasResourceEntry(file)) {
        entry.extendedAttributeIcb.length.SetLength(kBuilderBlock);
        // The resource entry goes into the next block, where WriteFileSet has it written right
        // after this one.
        entry.extendedAttributeIcb.location.block.Set(block + 1);
    }
    entry.informationLength.SetUint64(size);
    entry.logicalBlocksRecorded.SetUint64((size + kBuilderBlock - 1) / kBuilderBlock);
    entry.uniqueId.SetUint64(uint64_t{block} + kUniqueIdBase);

    // A file without sector headers keeps the attribute's initial values, but the attribute is
    // recorded for every file, so the area is 132 bytes long here.
    CgmsInfoEA cgms;
    if (file.GetNeedsSectorHeader()) {
        cgms.SetCgms(static_cast<uint8_t>(file.GetCgms()));
        cgms.protectionSystemInformation.Set(file.GetProtectionSystemType());
    }
    if (const int32_t status = SetEntryAttributes(entry, block, &cgms); status != 0) return status;
    if (const int32_t status =
            entry.SetAllocationDescriptors(kBuilderBlock, static_cast<uint16_t>(extents), kShortAds);
        status != 0)
        return status;
    // The extent is an absolute sector and the descriptor needs a partition block: sector 1267
    // with base 267 gives 1000. A file must not start before the partition, or the difference
    // wraps.
    uint64_t position = uint64_t{file.GetExtent()} - sink_.BaseBlock();
    uint64_t left = size;
    for (uint16_t i = 0; i < extents; ++i) {
        const uint64_t piece = std::min(left, kMaxExtentBytes);
        ShortAd* ad = entry.allocationDescriptors.ShortAt(i);
        ad->length.SetLength(static_cast<uint32_t>(piece));
        ad->position.Set(static_cast<uint32_t>(position));
        // The division is exact for full extents, 524287 blocks each. Only the last piece can
        // round down, and the position is not used after it.
        position += piece / kBuilderBlock;
        left -= piece;
    }
    return sink_.WriteDescriptor(entry, kBuilderBlock);
}

// Writes a directory's entry before its identifiers exist, using the size from MeasureDirectory to
// reserve their blocks. WriteFileSet later writes the identifiers in the same directory order, so
// they land on the blocks recorded here.
int32_t UDFBuilder::WriteDirectoryEntry(Image::DirEntry& directory, uint32_t depth) {
    const uint32_t block = sink_.CurrentBlock();
    FileEntry entry(1, kShortAds);
    InitFileEntry(directory, entry);
    const uint32_t size = directory.GetDirectorySizeUdf();
    const uint32_t blocks = BlocksFor(size);
    const uint32_t contents = ReserveBlocks(blocks);
    directory.SetExtentUdf(contents);
    directory.SetSectorsUdf(blocks);
    // The entry's own block serves as the directory number, which becomes the parent block of its
    // children.
    directory.SetDirectoryNumberUdf(block);

    entry.icbTag.fileType.Set(kFileTypeDirectory);
    entry.permissions.Set(0, kDirectoryPermissions);
    entry.fileLinkCount.Set(static_cast<uint16_t>(directory.GetLinkCount()));
    entry.informationLength.SetUint64(size);
    entry.logicalBlocksRecorded.SetUint64(blocks);
    // The root has unique ID 0, as UDF requires; a directory at block 7 gets 23.
    entry.uniqueId.SetUint64(depth == 0 ? 0 : uint64_t{block} + kUniqueIdBase);

    // A directory of audio-video files carries a CGMS attribute with every field 0.
    const CgmsInfoEA cgms;
    if (const int32_t status = SetEntryAttributes(entry, block, directory.GetIsAV() ? &cgms : nullptr);
        status != 0)
        return status;
    ShortAd* ad = entry.allocationDescriptors.ShortAt(0);
    ad->length.SetLength(size);
    ad->position.Set(contents);
    return sink_.WriteDescriptor(entry, kBuilderBlock);
}

// Describes a file's resource area as an entry of its own, right behind the file entry. The
// recorded length is the whole area, with headers and padding, not the bare resource size.
int32_t UDFBuilder::WriteResourceEntry(Image::DirEntry& file) {
    const uint32_t block = sink_.CurrentBlock();
    FileEntry entry(1, kShortAds);
    InitFileEntry(file, entry);
    entry.icbTag.fileType.Set(kFileTypeAttributes);
    entry.permissions.Set(0, kAllPermissions);
    // No directory identifier names this entry; it is reached only through the file entry's
    // attribute ICB, so it has no links.
    entry.fileLinkCount.Set(0);
    const uint32_t blocks = ResourceAreaBlocks(file.GetResourceSize());
    entry.informationLength.SetUint64(uint64_t{blocks} * kBuilderBlock);
    entry.logicalBlocksRecorded.SetUint64(blocks);
    // This entry lies one block behind its file, so subtracting 1 gives both the same ID: a file
    // at block 5 has 5 + 16 = 21, and its resource entry at block 6 has 6 + 16 - 1 = 21.
    entry.uniqueId.SetUint64(uint64_t{block} + kUniqueIdBase - 1);
    ShortAd* ad = entry.allocationDescriptors.ShortAt(0);
    ad->length.SetLength(blocks * kBuilderBlock);
    ad->position.Set(file.GetResourceExtent() - sink_.BaseBlock());
    return sink_.WriteDescriptor(entry, kBuilderBlock);
}

// Writes one directory's contents: the parent identifier, then one identifier per entry. nextBlock
// runs on through all directories of a level, so the caller must pass the same variable for each
// of them.
int32_t UDFBuilder::WriteDirectoryIdentifiers(Image::DirEntryArray& entries, uint32_t parentBlock,
                                              uint32_t& nextBlock) {
    FileIdentifierDesc parent;
    parent.characteristics.Set(1, 1); // directory
    parent.characteristics.Set(3, 1); // parent
    parent.icb.length.SetLength(kBuilderBlock);
    parent.icb.location.block.Set(parentBlock);
    // Identifiers are written at their own length and may cross a block end; the tag names the
    // block where each begins.
    if (const int32_t code = sink_.WriteDescriptor(parent, parent.DescriptorLength()); code != 0) return code;

    const uint32_t count = entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const Image::DirEntry entry = entries.GetEntry(i);
        FileIdentifierDesc identifier(MakeEncodedText(entry.GetNameUdf()));
        if (entry.GetIsDirectory()) identifier.characteristics.Set(1, 1);
        if (entry.GetHidden()) identifier.characteristics.Set(0, 1);
        identifier.icb.length.SetLength(kBuilderBlock);
        identifier.icb.location.block.Set(nextBlock);
        // A resource entry takes a block but gets no identifier, so the number skips over it.
        nextBlock += HasResourceEntry(entry) ? 2 : 1;
        if (const int32_t code = sink_.WriteDescriptor(identifier, identifier.DescriptorLength()); code != 0)
            return code;
    }
    // The next directory's contents were reserved from a block boundary. The padding fills the
    // last block, so the blocks written match BlocksFor of the measured size.
    return sink_.PadToBlock();
}

// Fills the start of a resource area in the caller's buffer: attribute header at 0, free space
// from 24, fork header at 2048. The fork's bytes are not written here. The block is needed for the
// header's tag, as the sink takes no part.
int32_t UDFBuilder::WriteResourceHeader(uint64_t resourceBytes, uint32_t block, std::span<uint8_t> buffer) {
    if (buffer.size() < kResourceHeaderBytes) return kUdfDoesNotFit;
    // For 3000 resource bytes the area is 2048 + 50 + 3000 = 5098 bytes, rounded up to 3 blocks or
    // 6144, and the fork attribute gets the 4096 bytes behind the first block.
    const uint64_t areaBytes = uint64_t{ResourceAreaBlocks(resourceBytes)} * kBuilderBlock;
    MacResourceForkEA fork(static_cast<uint32_t>(resourceBytes));
    // The fork attribute runs from the second block to the end of the area.
    if (const int32_t status = fork.SetAttributeLength(static_cast<uint32_t>(areaBytes - kBuilderBlock));
        status != 0)
        return status;
    const FreeEASpaceEA freeSpace(kResourceFreeSpaceBytes);
    ExtendedAttrHeaderDesc header;
    header.implementationAttributesLocation.Set(kAttributeHeaderBytes);
    // The sum of all parts, so the location falls on the end of the area when the fork attribute
    // has its full length: 24 + 2024 + 4096 = 6144.
    header.applicationAttributesLocation.Set(
        static_cast<uint32_t>(kAttributeHeaderBytes + kResourceFreeSpaceBytes + fork.attributeLength.Get()));
    // Only the header part is cleared; whatever the buffer holds beyond it stays as it was.
    std::fill(buffer.begin(), buffer.begin() + kResourceHeaderBytes, uint8_t{0});
    header.Write(buffer.first(kAttributeHeaderBytes), block);
    if (const int32_t status = header.GetStatus(); status != 0) return status;
    if (!freeSpace.Write(buffer.subspan(kAttributeHeaderBytes, kResourceFreeSpaceBytes)))
        return kUdfDoesNotFit;
    if (!fork.WriteHeader(buffer.subspan(kBuilderBlock, ImplementationUseEA::kHeaderBytes)))
        return kUdfDoesNotFit;
    return 0;
}
