// Checks of the UDF descriptor classes against volumes made by outside programs (genisoimage -udf and
// mkudffs): their volume descriptor sequences, integrity descriptors and anchors read with status 0,
// write back to the same bytes, and any flipped byte under the CRC gives a checksum or CRC status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/image/udf/UdfFileStructures.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

constexpr std::size_t kUdfImageSector = 2048;

// A scratch folder removed at the end of the test.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/udf_outside_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (!path_.empty()) outsidetool::Run("rm -rf '" + path_ + "'");
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(in));
}

std::vector<uint8_t> SectorOf(const std::vector<uint8_t>& image, std::size_t sector) {
    if ((sector + 1) * kUdfImageSector > image.size()) return {};
    return std::vector<uint8_t>(image.begin() + sector * kUdfImageSector,
                                image.begin() + (sector + 1) * kUdfImageSector);
}

// The descriptor object for the kind a block's tag names.
std::unique_ptr<TaggedDescriptor> DescriptorFor(const std::vector<uint8_t>& block) {
    const uint16_t identifier = static_cast<uint16_t>(block[0] | (block[1] << 8));
    switch (identifier) {
    case kTagPrimaryVolume:
        return std::make_unique<PrimaryVolumeDesc>();
    case kTagAnchor:
        return std::make_unique<AnchorVolumeDesc>();
    case kTagImplementationUse:
        if (std::string(reinterpret_cast<const char*>(block.data()) + 21, 12) == "*UDF LV Info")
            return std::make_unique<OSTAVolumeDesc>();
        return std::make_unique<ImplementUseVolumeDesc>();
    case kTagPartition:
        return std::make_unique<PartitionDesc>();
    case kTagLogicalVolume:
        return std::make_unique<LogicalVolumeDesc>(1);
    case kTagUnallocatedSpace:
        return std::make_unique<UnallocatedSpaceDesc>();
    case kTagTerminating:
        return std::make_unique<TerminatingDesc>();
    case kTagLogicalVolumeIntegrity:
        return std::make_unique<LogicalVolumeIntegrityDesc>(1, 0);
    case kTagFileSet:
        return std::make_unique<FileSetDesc>();
    case kTagFileIdentifier:
        return std::make_unique<FileIdentifierDesc>();
    case kTagIndirectEntry:
        return std::make_unique<IndirectEntry>();
    case kTagFileEntry:
        return std::make_unique<FileEntry>(0, kShortAds);
    case kTagExtendedAttributeHeader:
        return std::make_unique<ExtendedAttrHeaderDesc>();
    default:
        return nullptr;
    }
}

// Reads one descriptor (at the start of `block`) with the class of its kind and checks status, tag
// location, the bytes written back (when the class holds every field of the block) and the status
// after each flipped byte. Answers the descriptor's length (0 on failure).
std::size_t CheckDescriptor(const std::vector<uint8_t>& block, uint16_t kind, uint32_t location) {
    std::unique_ptr<TaggedDescriptor> descriptor = DescriptorFor(block);
    if (descriptor == nullptr) {
        ADD_FAILURE() << "no descriptor class for kind " << (block[0] | (block[1] << 8));
        return 0;
    }
    EXPECT_EQ(descriptor->Tag().identifier, kind);
    descriptor->Read(block);
    EXPECT_EQ(descriptor->GetStatus(), 0);
    if (descriptor->GetStatus() != 0) return 0;
    EXPECT_EQ(descriptor->Tag().location, location);
    {
        const uint32_t sector = location;

        const std::size_t covered = 16u + (block[10] | (block[11] << 8));
        EXPECT_EQ(descriptor->Tag().crcLength + 16u, covered);
        const auto* unallocated = dynamic_cast<const UnallocatedSpaceDesc*>(descriptor.get());
        const bool holdsAll = unallocated == nullptr || unallocated->allocationDescriptorCount.Get() == 0;
        if (holdsAll) {
            std::vector<uint8_t> again(kUdfImageSector, 0);
            descriptor->Write(again, sector);
            EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + covered),
                      std::vector<uint8_t>(block.begin(), block.begin() + covered));
        }

        int wrong = 0;
        for (std::size_t at = 0; at < covered; ++at) {
            std::vector<uint8_t> flipped = block;
            flipped[at] ^= 0x10;
            std::unique_ptr<TaggedDescriptor> again = DescriptorFor(block);
            again->Read(flipped);
            const int32_t status = again->GetStatus();
            const int32_t expected = at < 16 ? kUdfTagChecksum : kUdfCrcMismatch;
            if (status != expected && ++wrong <= 3)
                ADD_FAILURE() << "byte " << at << " flipped gives " << status << ", not " << expected;
        }
    }
    return descriptor->DescriptorLength();
}

// Every listed sector holds one descriptor whose tag location is its sector number.
void CheckSectors(const std::vector<uint8_t>& image, const std::vector<std::size_t>& sectors,
                  const std::vector<uint16_t>& kinds) {
    ASSERT_EQ(sectors.size(), kinds.size());
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        SCOPED_TRACE("sector " + std::to_string(sectors[i]));
        const std::vector<uint8_t> block = SectorOf(image, sectors[i]);
        ASSERT_FALSE(block.empty());
        EXPECT_NE(CheckDescriptor(block, kinds[i], static_cast<uint32_t>(sectors[i])), 0u);
    }
}

// Descriptors of the file structure, one per partition block; tag locations count from the partition.
void CheckPartitionBlocks(const std::vector<uint8_t>& image, std::size_t partitionStart,
                          const std::vector<uint32_t>& locations, const std::vector<uint16_t>& kinds) {
    ASSERT_EQ(locations.size(), kinds.size());
    for (std::size_t i = 0; i < locations.size(); ++i) {
        SCOPED_TRACE("partition block " + std::to_string(locations[i]));
        const std::vector<uint8_t> block = SectorOf(image, partitionStart + locations[i]);
        ASSERT_FALSE(block.empty());
        EXPECT_NE(CheckDescriptor(block, kinds[i], locations[i]), 0u);
    }
}

// The descriptors of a directory block of partition block `location`, one after another: answers
// their identifiers as recorded.
std::vector<std::string> CheckIdentifiers(const std::vector<uint8_t>& image, std::size_t partitionStart,
                                          uint32_t location, std::size_t count) {
    const std::vector<uint8_t> block = SectorOf(image, partitionStart + location);
    std::vector<std::string> names;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count && at + 40 <= block.size(); ++i) {
        SCOPED_TRACE("identifier " + std::to_string(i));
        // Each identifier read from a block of its own that begins with it.
        const std::vector<uint8_t> rest(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
        const std::size_t length = CheckDescriptor(rest, kTagFileIdentifier, location);
        if (length == 0) break;
        FileIdentifierDesc identifier;
        identifier.Read(rest);
        names.push_back(identifier.GetFileIdentifier().bytes);
        at += length;
    }
    return names;
}

TEST(UdfOutsideTest, GenisoimageVolumeStructureReads) {
    ASSERT_TRUE(outsidetool::OnPath("genisoimage")) << "genisoimage is missing (scripts/packages.txt)";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string& dir = scratch.Path();
    int status = 0;
    outsidetool::Run("mkdir -p '" + dir + "/src/DIR' && printf 'hello udf\\n' > '" + dir +
                         "/src/DIR/a.txt' && " + "genisoimage -quiet -udf -J -V X -o '" + dir + "/g.iso' '" +
                         dir + "/src' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> image = ReadFileBytes(dir + "/g.iso");
    CheckSectors(image, {32, 33, 34, 35, 36, 37, 48, 49, 50, 51, 52, 53, 64, 65, 256},
                 {1, 4, 5, 6, 7, 8, 1, 4, 5, 6, 7, 8, 9, 8, 2});

    // A few values the outside program put there.
    PrimaryVolumeDesc primary;
    primary.Read(SectorOf(image, 32));
    EXPECT_EQ(primary.volumeIdentifier.Text().bytes, "\x08X");
    PartitionDesc partition;
    partition.Read(SectorOf(image, 34));
    EXPECT_EQ(partition.startingLocation.Get(), 257u);
    EXPECT_EQ(partition.contents.Identifier(), "+NSR02");
    LogicalVolumeDesc logical(1);
    logical.Read(SectorOf(image, 35));
    EXPECT_EQ(logical.logicalBlockSize.Get(), 2048u);
    EXPECT_EQ(logical.domainIdentifier.Identifier(), "*OSTA UDF Compliant");
    EXPECT_EQ(logical.maps.Count(), 1);
    AnchorVolumeDesc anchor;
    anchor.Read(SectorOf(image, 256));
    EXPECT_EQ(anchor.mainSequence.second.Get(), 32u);
    EXPECT_EQ(anchor.reserveSequence.second.Get(), 48u);

    // The file structure in the partition at 257: file set, root entry, root identifiers, DIR's entry
    // and identifiers, a.txt's entry.
    CheckPartitionBlocks(image, 257, {0, 2, 4, 6}, {256, 261, 261, 261});
    FileSetDesc fileSet;
    fileSet.Read(SectorOf(image, 257));
    EXPECT_EQ(fileSet.rootDirectoryIcb.location.block.Get(), 2u);
    FileEntry root(0, kShortAds);
    root.Read(SectorOf(image, 259));
    EXPECT_EQ(root.icbTag.fileType.Get(), 4); // directory
    ASSERT_EQ(root.allocationDescriptors.Count(), 1);
    EXPECT_EQ(root.allocationDescriptors.ShortAt(0)->position.Get(), 3u);
    EXPECT_EQ(CheckIdentifiers(image, 257, 3, 2), (std::vector<std::string>{"", "\x08"
                                                                                "DIR"}));
    EXPECT_EQ(CheckIdentifiers(image, 257, 5, 2), (std::vector<std::string>{"", "\x08"
                                                                                "a.txt"}));
    FileEntry file(0, kShortAds);
    file.Read(SectorOf(image, 263));
    EXPECT_EQ(file.informationLength.GetUint64(), 10u);
}

TEST(UdfOutsideTest, MkudffsVolumeStructureReads) {
    ASSERT_TRUE(outsidetool::OnPath("mkudffs")) << "mkudffs is missing (udftools in scripts/packages.txt)";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string image = scratch.Path() + "/m.img";
    int status = 0;
    outsidetool::Run("mkudffs -b 2048 -m hd -r 1.02 --ad=short '" + image + "' 4096 2>&1", &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(image);
    ASSERT_EQ(bytes.size(), 4096 * kUdfImageSector);
    CheckSectors(bytes, {96, 97, 98, 99, 100, 101, 128, 129, 256, 4095}, {1, 6, 5, 7, 4, 8, 9, 8, 2, 2});

    LogicalVolumeIntegrityDesc integrity(1, 0);
    integrity.Read(SectorOf(bytes, 128));
    ASSERT_EQ(integrity.GetStatus(), 0);
    EXPECT_EQ(integrity.freeSpaceTable.Count(), 1);
    EXPECT_EQ(integrity.minimumReadRevision.Get(), 0x0102);
    EXPECT_EQ(integrity.integrityType.Get(), 1u);

    // File set and root directory in the partition at 257.
    CheckPartitionBlocks(bytes, 257, {1, 2}, {256, 261});
    EXPECT_EQ(CheckIdentifiers(bytes, 257, 3, 1), std::vector<std::string>{""});
}

} // namespace
