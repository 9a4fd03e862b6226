// The UDF volume reader: a bridge volume's UDF side, its entries, file channel and extended attributes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/BaseExtAttr.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"

class DVD_VOLUME;
class EAHeaderReader;
class FileEntry;
class FileIdentifierDesc;
class TaggedDescriptor;
class rt_stream;

// Volume features of the UDF reader: bits 4 and 6.
inline constexpr uint32_t kUdfVolumeFeatures = 80;

// A UDF 1.02 bridge volume (volume type 10). It mounts the ISO 9660 side first (an owned
// DVD_VOLUME over the same stream, which also finds the sector layout: every byte goes through
// it), then takes the main volume descriptor sequence at the fixed sectors 32-37 (primary,
// implementation use, partition, logical volume, unallocated space, terminating), and the file set
// descriptor named by the logical volume. Directory and file identifiers are logical block numbers
// of file entries relative to the partition start; file entries lie in the first 4 GiB, file data
// anywhere. Descriptor failures answer the descriptor's status (4 checksum, 7 CRC, 8 wrong tag,
// 90 an area past its block); device failures the device's code.
class UDF_VOLUME : public BASE_VOLUME {
public:
    explicit UDF_VOLUME(rt_stream* device);
    ~UDF_VOLUME() override;

    int32_t checkInit() override;
    uint32_t getFeatures() override;
    // The bridge, then the volume structure; already mounted: 0 at once.
    int32_t mount() override;
    // 0 and nothing changed: the volume stays mounted.
    int32_t unmount() override;
    // Fills a UDF_DIR_ENTRY from the file entry at partition block `block`.
    int32_t getDirEntry(int32_t block, BASE_DIR_ENTRY* entry) override;
    // The bridge's sector layout.
    int32_t getSectorInfo(uint32_t* headerSize, uint32_t* trailerSize) override;
    int32_t GetPartitionStart(uint32_t* start) override;
    int32_t GetPartitionSize(uint32_t* size) override;

    // The bridge's mapped transfers at logical byte positions.
    int32_t readBytes(void* buffer, uint32_t length, uint64_t position);
    int32_t writeBytes(const void* buffer, uint32_t length, uint64_t position);
    // 2048 bytes of a volume sector, or of a block of the partition.
    int32_t readSector(uint8_t* buffer, uint32_t sector);
    int32_t readPartitionBlock(uint8_t* buffer, uint32_t block);
    // Reads the block into the descriptor and answers its status.
    int32_t readDescriptorAt(TaggedDescriptor& descriptor, uint32_t sector);
    int32_t readDescriptorInPartition(TaggedDescriptor& descriptor, uint32_t block);
    int32_t readVolumeStructure();

    DVD_VOLUME* bridge() const { return bridge_.get(); }
    uint32_t partitionStart() const { return partitionStart_; }
    bool isMountedFlag() const { return mounted != 0; }

private:
    std::unique_ptr<DVD_VOLUME> bridge_;
    uint32_t partitionStart_ = 0;
    uint32_t partitionLength_ = 0;
};

class UdfDirStream;
class UdfExtAttrIterator;

// An entry of a UDF volume, backed by its file entry. Listings keep their place between calls
// (a directory stream made on first use), as does the walk over extended attributes; both are
// dropped when the entry is filled again.
class UDF_DIR_ENTRY : public BASE_DIR_ENTRY {
public:
    UDF_DIR_ENTRY();
    ~UDF_DIR_ENTRY() override;

    // -16041 without a volume or UDF volume, -16066 when the UDF volume is not mounted.
    int32_t checkInit() override;
    // Not implemented (source "api\fsapi\dvd\udf\udf_dir_ent").
    int32_t getPath(uint32_t capacity, char* buffer) override;
    // First extent block x 2048, relative to the partition start.
    int32_t getMediaByteLocation(uint64_t* location) override;
    // Files only (-16062); flags 0 give -16071; the channel spans the first extent.
    int32_t open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) override;
    // Folders only (-16039). Compares the identifier after its compression byte: flags non-zero
    // exactly, else without case; entries with an empty identifier are passed over. -16019 when
    // none matches.
    int32_t lookup(const char* name, BASE_DIR_ENTRY* entry, uint32_t flags) override;
    // Folders only (-16039). Fills the entries with the identifiers from `index` on, the parent
    // (empty name) included; the end answers 0 with the count filled.
    int32_t getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) override;
    // The extended attributes from `index` on (each a UDF_EXT_ATTR); the end answers 0 with the
    // count filled. An attribute whose length is 0 or runs past the area answers -16014.
    int32_t getEAEntries(int32_t index, int32_t* count, BASE_EXT_ATTR** attributes) override;

    // Holds the volume (counted) and its UDF reader.
    void attach(UDF_VOLUME* udfVolume);
    FileEntry& fileEntry() { return *fileEntry_; }
    // Sets the entry from its file entry: name (at most 75 bytes), folder flag, identifiers,
    // dates, owner, permissions, entry counts, the information length.
    void fillFromFileEntry(int32_t parentID, int32_t ownID, const std::string& entryName);
    int32_t getParentID() const { return parentID_; }
    // Block and length of the first allocation descriptor; 0 and 0 when there is none.
    void firstExtent(uint32_t* block, uint32_t* length) const;
    // Every allocation descriptor of the file entry in order, as byte extents of the medium, cut to
    // the entry's information length; extents allocated but not recorded read as zeros. -16012 for
    // a descriptor that continues the list elsewhere (not written by the engine, not followed).
    int32_t dataExtents(std::vector<IsoDataExtent>& extents) const;

private:
    // Reads the file entry of the identifier's ICB into `child` and fills it.
    int32_t fillChild(BASE_DIR_ENTRY* child, const FileIdentifierDesc& identifier);
    int32_t startStream();

    UDF_VOLUME* udf_ = nullptr; // not counted: the base's volume reference keeps it
    std::unique_ptr<FileEntry> fileEntry_;
    int32_t parentID_ = 0;
    std::unique_ptr<UdfDirStream> stream_;
    std::unique_ptr<UdfExtAttrIterator> attributes_;
};

// One extended attribute, parsed from a copy of its bytes.
class UDF_EXT_ATTR : public BASE_EXT_ATTR {
public:
    UDF_EXT_ATTR();
    ~UDF_EXT_ATTR() override;

    int32_t attrType(uint32_t* type) override;
    int32_t attrSubtype(uint8_t* subtype) override;
    // The fixed part of the type plus its variable length, rounded up to 4, less 12.
    int32_t attrDataLength(uint32_t* length) override;
    int32_t getAttrID(char* text, uint32_t capacity) override;
    // Copies min(length, attrDataLength) bytes after the 12-byte header.
    int32_t read(void* buffer, uint32_t length, uint32_t* count) override;

    // Parses the attribute's bytes (copied); answers the header reader's status.
    int32_t setBytes(const uint8_t* bytes, uint32_t length);

private:
    std::unique_ptr<EAHeaderReader> header_;
    std::vector<uint8_t> bytes_;
};

// An open file of a UDF volume: the window of its first extent, always read and written through
// the bridge's sector mapping (source "api\fsapi\dvd\udf\udf_filechan").
class UDF_FILE_CHANNEL : public ISO9660_FILE_CHANNEL {
public:
    // The file's data is the extents in order (its allocation descriptors).
    UDF_FILE_CHANNEL(UDF_VOLUME* udfVolume, int32_t dirID, uint32_t openFlags,
                     std::vector<IsoDataExtent> extents);
    ~UDF_FILE_CHANNEL() override;

    // The base's answer: not implemented.
    int32_t getEof(uint64_t* length) override;

protected:
    bool rawTransfer(uint32_t) const override { return false; }
    // UDF files may be larger than 4 GiB whatever the volume's features say.
    bool takesLargePositions() const override { return true; }
    const char* sourcePath() const override;
};
