// UDF volume reader: mounting over the ISO 9660 bridge, file entries, directory streams, attributes and
// channels.
#include "dvd/files/api/fsapi/dvd/udf/UdfVolume.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"
#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/image/udf/UdfFileStructures.h"
#include "dvd/platform/base/system/DateEpoch.h"
#include "dvd/platform/base/text/TextConversion.h"

namespace {

constexpr const char* kUdfEntrySource = "api\\fsapi\\dvd\\udf\\udf_dir_ent";
constexpr const char* kUdfChannelSource = "api\\fsapi\\dvd\\udf\\udf_filechan";
constexpr uint32_t kUdfBlockBytes = 2048;
// Sectors of the main volume descriptor sequence as the image builder lays it out.
constexpr uint32_t kUdfSequenceStart = 32;
constexpr std::size_t kUdfNameLimit = 75;
// Fixed part of a file identifier descriptor, and the least bytes looked at before one.
constexpr uint32_t kFidFixedBytes = 38;
constexpr uint32_t kFidLookAhead = 40;
// The extended attribute header descriptor that starts the attribute area.
constexpr uint32_t kEAHeaderBytes = 24;
constexpr uint32_t kEACommonHeaderBytes = 12;
// An attribute whose length is 0 or runs past its area.
constexpr int32_t kFsEntityGarbled = -16014;
constexpr uint8_t kUdfDirectoryFileType = 4;

uint32_t PaddedTo4(uint64_t value) {
    return static_cast<uint32_t>((value + 3) / 4 * 4);
}

} // namespace

// Reads a directory's file identifier descriptors in order through a 4096-byte window.
class UdfDirStream {
public:
    UdfDirStream(UDF_VOLUME* volume, uint64_t dataLength, uint32_t start)
        : volume_(volume), dataLength_(dataLength), start_(start) {}

    int32_t start() {
        consumed_ = 0;
        readPos_ = 0;
        fill_ = 0;
        count_ = 0;
        return fillBuffer();
    }
    // The next identifier into `fid`; -16019 at the end of the directory.
    int32_t next(FileIdentifierDesc& fid) {
        if (consumed_ >= dataLength_) return last_ = kFsFileNotFound;
        if (unread() < kFidLookAhead) {
            if (const int32_t rc = fillBuffer()) return rc;
        }
        if (unread() >= 16) {
            DescriptorTag tag;
            tag.ReadAt(buffer_ + readPos_);
            if (UdfTagChecksum(buffer_ + readPos_) != tag.checksum) return last_ = kUdfTagChecksum;
            if (tag.identifier != kTagFileIdentifier) return last_ = kUdfWrongIdentifier;
            if (unread() < 16u + tag.crcLength) {
                if (const int32_t rc = fillBuffer()) return rc;
            }
        }
        fid.Read(std::span<const uint8_t>(buffer_ + readPos_, unread()));
        if (const int32_t status = fid.GetStatus()) return last_ = status;
        const uint32_t size =
            PaddedTo4(uint64_t{kFidFixedBytes} + fid.ImplementationUseLength() + fid.IdentifierLength());
        // Padding missing at the very end of the data is not looked for.
        const uint32_t advance = std::min(size, unread());
        consumed_ += advance;
        readPos_ += advance;
        ++count_;
        return last_ = kFsNoError;
    }
    // Positions the stream so that the next identifier is number `index`.
    int32_t seek(int32_t index, FileIdentifierDesc& fid) {
        if (index < count_) {
            if (const int32_t rc = start()) return rc;
        }
        while (count_ < index) {
            if (const int32_t rc = next(fid)) return rc;
        }
        return kFsNoError;
    }

private:
    uint32_t unread() const { return fill_ - readPos_; }
    // Moves the unread bytes to the front and reads behind them as much of the directory as is left,
    // at most 2048 bytes and never past the window.
    int32_t fillBuffer() {
        const uint32_t keep = unread();
        std::memmove(buffer_, buffer_ + readPos_, keep);
        readPos_ = 0;
        fill_ = keep;
        const uint64_t next = consumed_ + keep;
        const uint64_t left = dataLength_ > next ? dataLength_ - next : 0;
        const uint32_t wanted =
            static_cast<uint32_t>(std::min<uint64_t>({left, kUdfBlockBytes, sizeof buffer_ - keep}));
        if (wanted == 0) return last_ = kFsNoError;
        const int32_t rc = volume_->readBytes(buffer_ + keep, wanted, uint64_t{start_} + next);
        if (rc == kFsNoError) fill_ += wanted;
        return last_ = rc;
    }

    UDF_VOLUME* volume_;
    uint64_t dataLength_;
    uint32_t start_;
    uint64_t consumed_ = 0;
    uint32_t readPos_ = 0;
    int32_t count_ = 0;
    uint8_t buffer_[2 * kUdfBlockBytes] = {};
    uint32_t fill_ = 0;
    int32_t last_ = 0;
};

// Walks the attributes of a file entry's extended attribute area after its header descriptor.
class UdfExtAttrIterator {
public:
    UdfExtAttrIterator(const uint8_t* area, uint32_t length) : area_(area), length_(length) {}

    // The next attribute's bytes and length; -16019 at the end.
    int32_t next(const uint8_t** bytes, uint32_t* length) {
        if (offset_ >= length_) return last_ = kFsFileNotFound;
        EAHeaderReader reader;
        const std::span<const uint8_t> rest(area_ + offset_, length_ - offset_);
        if (const int32_t rc = reader.Parse(rest)) return last_ = rc;
        if (const int32_t rc = reader.Validate()) return last_ = rc;
        const uint32_t size = reader.attributeLength.Get();
        if (size == 0 || size > rest.size()) return last_ = kFsEntityGarbled;
        *bytes = rest.data();
        *length = size;
        offset_ += size;
        ++index_;
        return last_ = kFsNoError;
    }
    int32_t seek(int32_t index) {
        if (index < index_) offset_ = 0, index_ = 0;
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        while (index_ < index) {
            if (const int32_t rc = next(&bytes, &length)) return rc;
        }
        return kFsNoError;
    }

private:
    const uint8_t* area_;
    uint32_t length_;
    uint32_t offset_ = 0;
    int32_t index_ = 0;
    int32_t last_ = 0;
};

// ---- UDF_VOLUME

UDF_VOLUME::UDF_VOLUME(rt_stream* device)
    : BASE_VOLUME(kVolumeTypeUdf), bridge_(new (std::nothrow) DVD_VOLUME(device)) {}

UDF_VOLUME::~UDF_VOLUME() = default;

int32_t UDF_VOLUME::checkInit() {
    return kFsNoError;
}

uint32_t UDF_VOLUME::getFeatures() {
    return kUdfVolumeFeatures;
}

int32_t UDF_VOLUME::mount() {
    if (mounted != 0) return setRetval(kFsNoError, false);
    if (bridge_ == nullptr) return setRetval(kFsOutOfMemory, false);
    bridge_->setQuiet(isQuiet());
    if (const int32_t rc = bridge_->mount()) return setRetval(rc, false);
    if (const int32_t rc = readVolumeStructure()) return setRetval(rc, false);
    mounted = 1;
    return setRetval(kFsNoError, false);
}

int32_t UDF_VOLUME::unmount() {
    return setRetval(kFsNoError, false);
}

int32_t UDF_VOLUME::getSectorInfo(uint32_t* headerSize, uint32_t* trailerSize) {
    *headerSize = 0;
    *trailerSize = 0;
    if (bridge_ == nullptr) return setRetval(kFsOutOfMemory, false);
    return setRetval(bridge_->getSectorInfo(headerSize, trailerSize), false);
}

int32_t UDF_VOLUME::GetPartitionStart(uint32_t* start) {
    *start = partitionStart_;
    return setRetval(kFsNoError, false);
}

int32_t UDF_VOLUME::GetPartitionSize(uint32_t* size) {
    *size = partitionLength_;
    return setRetval(kFsNoError, false);
}

int32_t UDF_VOLUME::readBytes(void* buffer, uint32_t length, uint64_t position) {
    if (bridge_ == nullptr) return setRetval(kFsOutOfMemory, false);
    return setRetval(bridge_->readBytes(buffer, length, position, false), false);
}

int32_t UDF_VOLUME::writeBytes(const void* buffer, uint32_t length, uint64_t position) {
    if (bridge_ == nullptr) return setRetval(kFsOutOfMemory, false);
    return setRetval(bridge_->writeBytes(buffer, length, position, false), false);
}

int32_t UDF_VOLUME::readSector(uint8_t* buffer, uint32_t sector) {
    return readBytes(buffer, kUdfBlockBytes, uint64_t{sector} * kUdfBlockBytes);
}

int32_t UDF_VOLUME::readPartitionBlock(uint8_t* buffer, uint32_t block) {
    return readBytes(buffer, kUdfBlockBytes, (uint64_t{partitionStart_} + block) * kUdfBlockBytes);
}

int32_t UDF_VOLUME::readDescriptorAt(TaggedDescriptor& descriptor, uint32_t sector) {
    uint8_t block[kUdfBlockBytes];
    if (const int32_t rc = readSector(block, sector)) return rc;
    descriptor.Read(std::span<const uint8_t>(block, kUdfBlockBytes));
    return setRetval(descriptor.GetStatus(), false);
}

int32_t UDF_VOLUME::readDescriptorInPartition(TaggedDescriptor& descriptor, uint32_t block) {
    uint8_t bytes[kUdfBlockBytes];
    if (const int32_t rc = readPartitionBlock(bytes, block)) return rc;
    descriptor.Read(std::span<const uint8_t>(bytes, kUdfBlockBytes));
    return setRetval(descriptor.GetStatus(), false);
}

int32_t UDF_VOLUME::readVolumeStructure() {
    PrimaryVolumeDesc primary;
    if (const int32_t rc = readDescriptorAt(primary, kUdfSequenceStart)) return rc;
    const EncodedText& identifier = primary.volumeIdentifier.Text();
    // The recorded bytes start with the compression identifier.
    name = identifier.bytes.size() > 1 ? identifier.bytes.substr(1, 95) : std::string();
    ImplementUseVolumeDesc implementationUse;
    if (const int32_t rc = readDescriptorAt(implementationUse, kUdfSequenceStart + 1)) return rc;
    PartitionDesc partition;
    if (const int32_t rc = readDescriptorAt(partition, kUdfSequenceStart + 2)) return rc;
    partitionStart_ = partition.startingLocation.Get();
    partitionLength_ = partition.length.Get();
    totalBlocks = partitionLength_;
    LogicalVolumeDesc logical(1);
    if (const int32_t rc = readDescriptorAt(logical, kUdfSequenceStart + 3)) return rc;
    blockSize = logical.logicalBlockSize.Get();
    const uint32_t fileSetBlock = logical.fileSetLocation.location.block.Get();
    UnallocatedSpaceDesc unallocated;
    if (const int32_t rc = readDescriptorAt(unallocated, kUdfSequenceStart + 4)) return rc;
    TerminatingDesc terminating;
    if (const int32_t rc = readDescriptorAt(terminating, kUdfSequenceStart + 5)) return rc;
    FileSetDesc fileSet;
    if (const int32_t rc = readDescriptorInPartition(fileSet, fileSetBlock)) return rc;
    root_dirid = root_parid = static_cast<int32_t>(fileSet.rootDirectoryIcb.location.block.Get());
    freeBlocks = 0;
    fourthCapacity = 0;
    return kFsNoError;
}

int32_t UDF_VOLUME::getDirEntry(int32_t block, BASE_DIR_ENTRY* entry) {
    auto* udfEntry = dynamic_cast<UDF_DIR_ENTRY*>(entry);
    if (udfEntry == nullptr) return setRetval(kFsParameterError, false);
    udfEntry->attach(this);
    if (const int32_t rc = readDescriptorInPartition(udfEntry->fileEntry(), static_cast<uint32_t>(block)))
        return rc;
    udfEntry->fillFromFileEntry(block == root_dirid ? root_parid : 0, block, std::string());
    return setRetval(kFsNoError, false);
}

// ---- UDF_DIR_ENTRY

UDF_DIR_ENTRY::UDF_DIR_ENTRY()
    : BASE_DIR_ENTRY(kVolumeTypeUdf), fileEntry_(std::make_unique<FileEntry>(0, kShortAds)) {}

UDF_DIR_ENTRY::~UDF_DIR_ENTRY() = default;

int32_t UDF_DIR_ENTRY::checkInit() {
    if (volume == nullptr || udf_ == nullptr) return setRetval(kFsNotInitialized, false);
    if (!udf_->isMountedFlag()) return setRetval(kFsVolumeNotMounted, false);
    return kFsNoError;
}

void UDF_DIR_ENTRY::attach(UDF_VOLUME* udfVolume) {
    SetVolume(udfVolume);
    udf_ = udfVolume;
}

int32_t UDF_DIR_ENTRY::getPath(uint32_t capacity, char* buffer) {
    if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
    notImplemented("getPathName", kUdfEntrySource, __LINE__, __DATE__, __TIME__, VolumeTypeName(volumeType));
    return setRetval(kFsNotImplemented, false);
}

void UDF_DIR_ENTRY::firstExtent(uint32_t* block, uint32_t* length) const {
    *block = 0;
    *length = 0;
    const ADTable& table = fileEntry_->allocationDescriptors;
    if (const ShortAd* shortAd = table.ShortAt(0)) {
        *block = shortAd->position.Get();
        *length = shortAd->length.Length();
    } else if (const LongAd* longAd = table.LongAt(0)) {
        *block = longAd->location.block.Get();
        *length = longAd->length.Length();
    } else if (const ExtAd* extAd = table.ExtAt(0)) {
        *block = extAd->location.block.Get();
        *length = extAd->length.Length();
    }
}

int32_t UDF_DIR_ENTRY::dataExtents(std::vector<IsoDataExtent>& extents) const {
    extents.clear();
    const ADTable& table = fileEntry_->allocationDescriptors;
    uint64_t left = fileEntry_->informationLength.GetUint64();
    for (std::size_t i = 0; i < table.Count() && left > 0; ++i) {
        uint32_t block = 0;
        uint32_t length = 0;
        uint32_t type = 0;
        if (const ShortAd* shortAd = table.ShortAt(i)) {
            block = shortAd->position.Get();
            length = shortAd->length.Length();
            type = shortAd->length.Type();
        } else if (const LongAd* longAd = table.LongAt(i)) {
            block = longAd->location.block.Get();
            length = longAd->length.Length();
            type = longAd->length.Type();
        } else if (const ExtAd* extAd = table.ExtAt(i)) {
            block = extAd->location.block.Get();
            length = extAd->length.Length();
            type = extAd->length.Type();
        } else {
            break;
        }
        if (type == 3) return kFsDirectoryGarbled;
        if (length == 0) break;
        const uint64_t used = std::min<uint64_t>(length, left);
        const uint64_t start =
            type == 0 ? (uint64_t{udf_->partitionStart()} + block) * kUdfBlockBytes : kIsoZeroExtent;
        extents.push_back({start, used});
        left -= used;
    }
    if (extents.empty()) {
        uint32_t block = 0;
        uint32_t length = 0;
        firstExtent(&block, &length);
        extents.push_back({(uint64_t{udf_->partitionStart()} + block) * kUdfBlockBytes, length});
    }
    return kFsNoError;
}

void UDF_DIR_ENTRY::fillFromFileEntry(int32_t parentID, int32_t ownID, const std::string& entryName) {
    stream_.reset();
    attributes_.reset();
    fexists = true;
    name = entryName.substr(0, kUdfNameLimit);
    isFolder = fileEntry_->icbTag.fileType.Get() == kUdfDirectoryFileType;
    if (parentID == 0 && fileEntry_->icbTag.parentIcb.block.Get() != 0 && udf_ != nullptr) {
        IndirectEntry indirect;
        if (udf_->readDescriptorInPartition(indirect, fileEntry_->icbTag.parentIcb.block.Get()) == kFsNoError)
            parentID = static_cast<int32_t>(indirect.indirectIcb.location.block.Get());
    }
    parentID_ = parentID;
    dirID = ownID;
    const int64_t modified = SecondsSinceDateEpoch(fileEntry_->modificationTime.ToTime());
    creationDate = modifiedDate = static_cast<int32_t>(std::clamp<int64_t>(modified, INT32_MIN, INT32_MAX));
    userID = fileEntry_->uid.Get();
    groupID = fileEntry_->gid.Get();
    access = fileEntry_->permissions.Get(0) | (fileEntry_->permissions.Get(1) << 15);
    entryCount = fileCount = fileEntry_->icbTag.maximumEntries.Get();
    const uint64_t size = fileEntry_->informationLength.GetUint64();
    logicalSizeHigh = static_cast<uint32_t>(size >> 32);
    logicalSizeLow = static_cast<uint32_t>(size);
}

int32_t UDF_DIR_ENTRY::getMediaByteLocation(uint64_t* location) {
    *location = 0;
    if (const int32_t rc = guard()) return rc;
    uint32_t block = 0;
    uint32_t length = 0;
    firstExtent(&block, &length);
    *location = uint64_t{block} * kUdfBlockBytes;
    return setRetval(kFsNoError, false);
}

int32_t UDF_DIR_ENTRY::open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) {
    if (granted != nullptr) *granted = 0;
    if (channel != nullptr) *channel = nullptr;
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = fileOnly()) return rc;
    if (mode == 0 || channel == nullptr) return setRetval(kFsParameterError, false);
    std::vector<IsoDataExtent> extents;
    if (const int32_t rc = dataExtents(extents)) return setRetval(rc, false);
    BASE_FILE_CHANNEL* made = nullptr;
    try {
        made = new (std::nothrow) UDF_FILE_CHANNEL(udf_, dirID, mode, std::move(extents));
    } catch (const std::bad_alloc&) {
    }
    if (made == nullptr) return setRetval(kFsOutOfMemory, false);
    *channel = made;
    if (granted != nullptr) *granted = mode;
    return setRetval(kFsNoError, false);
}

int32_t UDF_DIR_ENTRY::startStream() {
    if (stream_ != nullptr) return kFsNoError;
    uint32_t block = 0;
    uint32_t length = 0;
    firstExtent(&block, &length);
    const uint64_t start = (uint64_t{udf_->partitionStart()} + block) * kUdfBlockBytes;
    // Directories lie in the first 4 GiB.
    if (start > UINT32_MAX) return setRetval(kFsBadAddress, false);
    stream_.reset(new (std::nothrow) UdfDirStream(udf_, fileEntry_->informationLength.GetUint64(),
                                                  static_cast<uint32_t>(start)));
    if (stream_ == nullptr) return setRetval(kFsOutOfMemory, false);
    if (const int32_t rc = stream_->start()) {
        stream_.reset();
        return setRetval(rc, false);
    }
    return kFsNoError;
}

int32_t UDF_DIR_ENTRY::fillChild(BASE_DIR_ENTRY* child, const FileIdentifierDesc& identifier) {
    auto* udfChild = dynamic_cast<UDF_DIR_ENTRY*>(child);
    if (udfChild == nullptr) return setRetval(kFsParameterError, false);
    const uint32_t block = identifier.icb.location.block.Get();
    if (const int32_t rc = udf_->readDescriptorInPartition(udfChild->fileEntry(), block))
        return setRetval(rc, false);
    udfChild->attach(udf_);
    const std::string& bytes = identifier.GetFileIdentifier().bytes;
    udfChild->fillFromFileEntry(dirID, static_cast<int32_t>(block),
                                bytes.empty() ? std::string() : bytes.substr(1));
    return kFsNoError;
}

int32_t UDF_DIR_ENTRY::lookup(const char* wanted, BASE_DIR_ENTRY* entry, uint32_t flags) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    if (wanted == nullptr || entry == nullptr) return setRetval(kFsParameterError, false);
    FileIdentifierDesc fid;
    if (stream_ == nullptr) {
        if (const int32_t rc = startStream()) return rc;
    } else if (const int32_t rc = stream_->seek(0, fid)) {
        return setRetval(rc, false);
    }
    const std::size_t wantedLength = std::strlen(wanted);
    for (;;) {
        if (const int32_t rc = stream_->next(fid)) return setRetval(rc, false);
        const std::string& bytes = fid.GetFileIdentifier().bytes;
        if (bytes.empty() || bytes.size() - 1 != wantedLength) continue;
        // Without case through the engine's one fold (ASCII letters), not the C library's, which
        // follows the host process's locale.
        const bool same = flags != 0 ? bytes.compare(1, std::string::npos, wanted) == 0
                                     : EqualNoCase(bytes.substr(1), wanted);
        if (same) return setRetval(fillChild(entry, fid), false);
    }
}

int32_t UDF_DIR_ENTRY::getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) {
    const int32_t wanted = *count;
    *count = 0;
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    if (index < 0 || (wanted > 0 && entries == nullptr)) return setRetval(kFsParameterError, false);
    if (fileEntry_->informationLength.GetUint64() == 0 || wanted <= 0) return setRetval(kFsNoError, false);
    if (const int32_t rc = startStream()) return rc;
    FileIdentifierDesc fid;
    int32_t rc = stream_->seek(index, fid);
    while (rc == kFsNoError && *count < wanted) {
        rc = stream_->next(fid);
        if (rc != kFsNoError) break;
        rc = fillChild(entries[*count], fid);
        if (rc == kFsNoError) ++*count;
    }
    return setRetval(rc == kFsFileNotFound ? kFsNoError : rc, false);
}

int32_t UDF_DIR_ENTRY::getEAEntries(int32_t index, int32_t* count, BASE_EXT_ATTR** attributes) {
    const int32_t wanted = *count;
    *count = 0;
    if (const int32_t rc = guard()) return rc;
    const uint32_t areaLength = fileEntry_->extendedAttributesLength.Get();
    if (areaLength <= kEAHeaderBytes || wanted <= 0) return setRetval(kFsNoError, false);
    if (index < 0 || attributes == nullptr) return setRetval(kFsParameterError, false);
    if (attributes_ == nullptr) {
        attributes_.reset(new (std::nothrow) UdfExtAttrIterator(
            fileEntry_->extendedAttributes.Data() + kEAHeaderBytes, areaLength - kEAHeaderBytes));
        if (attributes_ == nullptr) return setRetval(kFsOutOfMemory, false);
    }
    int32_t rc = attributes_->seek(index);
    while (rc == kFsNoError && *count < wanted) {
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        rc = attributes_->next(&bytes, &length);
        if (rc != kFsNoError) break;
        auto* attribute = dynamic_cast<UDF_EXT_ATTR*>(attributes[*count]);
        if (attribute == nullptr) {
            rc = kFsParameterError;
            break;
        }
        rc = attribute->setBytes(bytes, length);
        if (rc == kFsNoError) ++*count;
    }
    return setRetval(rc == kFsFileNotFound ? kFsNoError : rc, false);
}

// ---- UDF_EXT_ATTR

UDF_EXT_ATTR::UDF_EXT_ATTR() : BASE_EXT_ATTR(kVolumeTypeUdf), header_(std::make_unique<EAHeaderReader>()) {}

UDF_EXT_ATTR::~UDF_EXT_ATTR() = default;

int32_t UDF_EXT_ATTR::setBytes(const uint8_t* bytes, uint32_t length) {
    try {
        bytes_.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return setRetval(kFsOutOfMemory, false);
    }
    if (const int32_t rc = header_->Parse(bytes_)) return setRetval(rc, false);
    return setRetval(header_->Validate(), false);
}

int32_t UDF_EXT_ATTR::attrType(uint32_t* type) {
    *type = header_->attributeType.Get();
    return setRetval(kFsNoError, false);
}

int32_t UDF_EXT_ATTR::attrSubtype(uint8_t* subtype) {
    *subtype = header_->attributeSubtype.Get();
    return setRetval(kFsNoError, false);
}

int32_t UDF_EXT_ATTR::attrDataLength(uint32_t* length) {
    const uint32_t whole = PaddedTo4(uint64_t{header_->fixedHeaderLength} + header_->length);
    *length = whole > kEACommonHeaderBytes ? whole - kEACommonHeaderBytes : 0;
    return setRetval(kFsNoError, false);
}

int32_t UDF_EXT_ATTR::getAttrID(char* text, uint32_t capacity) {
    if (text == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    const std::string identifier = header_->identifier.Identifier();
    const std::size_t length = std::min<std::size_t>(identifier.size(), capacity - 1);
    std::memcpy(text, identifier.data(), length);
    text[length] = '\0';
    return setRetval(kFsNoError, false);
}

int32_t UDF_EXT_ATTR::read(void* buffer, uint32_t length, uint32_t* count) {
    uint32_t dataLength = 0;
    attrDataLength(&dataLength);
    // Never past the bytes held.
    const uint32_t held = bytes_.size() > kEACommonHeaderBytes
                              ? static_cast<uint32_t>(bytes_.size()) - kEACommonHeaderBytes
                              : 0;
    *count = std::min({length, dataLength, held});
    if (*count > 0) std::memcpy(buffer, bytes_.data() + kEACommonHeaderBytes, *count);
    return setRetval(kFsNoError, false);
}

// ---- UDF_FILE_CHANNEL

UDF_FILE_CHANNEL::UDF_FILE_CHANNEL(UDF_VOLUME* udfVolume, int32_t fileID, uint32_t openFlags,
                                   std::vector<IsoDataExtent> extents)
    : ISO9660_FILE_CHANNEL(udfVolume, udfVolume->bridge(), kVolumeTypeDvdHfsFile, fileID, openFlags,
                           std::move(extents)) {}

UDF_FILE_CHANNEL::~UDF_FILE_CHANNEL() = default;

int32_t UDF_FILE_CHANNEL::getEof(uint64_t* length) {
    return BASE_FILE_CHANNEL::getEof(length);
}

const char* UDF_FILE_CHANNEL::sourcePath() const {
    return kUdfChannelSource;
}
