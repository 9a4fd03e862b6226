// ISO 9660 and Joliet volumes: descriptor search and checks, sector layouts, mapped reads and writes,
// mounting.
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/ByteOrder.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

using byteorder::GetBE16;
using byteorder::GetBE32;
using byteorder::GetLE16;
using byteorder::GetLE32;

namespace {

// Passed to notImplemented as the source of every operation this reader reports as unimplemented.
constexpr const char* kIsoVolumeSource = "api\\fsapi\\iso9660\\iso9660_volume";
// Sector 16 of a plain image, and the first data byte of sector 16 in the two framed layouts.
constexpr uint64_t kPlainDescriptorAt = 16 * 2048;
constexpr uint64_t kFramedDescriptorAt = 16 * 2064 + 12;
constexpr uint64_t kTaggedDescriptorAt = 16 * 2054 + 6;
// Mapped writes gather at most this many bytes before going to the device: 512 frames of 2064
// bytes plus 16.
constexpr std::size_t kStagingBytes = 512 * 2064 + 16;
// Bytes of the path table read (and allocated) at a time.
constexpr uint32_t kPathTablePiece = 65536;
// 65,535 records of 8 bytes, a 255-byte identifier and its pad byte.
constexpr uint32_t kLargestPathTableBytes = 65535u * (8 + 255 + 1);

// The three sequences that NamesUcs2 accepts as marking a descriptor whose names are UCS-2. They
// differ only in the last byte, and one match is enough.
constexpr uint8_t kEscapeSequences[3][3] = {{0x25, 0x2F, 0x40}, {0x25, 0x2F, 0x43}, {0x25, 0x2F, 0x45}};

// Byte 0 of a descriptor is its type, so the identifier fills bytes 1 to 5. It has no terminating
// zero on the medium, hence a comparison of exactly five bytes.
bool HasStandardIdentifier(const uint8_t* descriptor) {
    return std::memcmp(descriptor + 1, "CD001", 5) == 0;
}

// Prints the line of every field of a primary (prefix "") or supplementary ("SVD ") descriptor that
// breaks the standard. `typeWanted` is 1 or 2.
void PrintDescriptorChecks(const uint8_t* d, const char* prefix, uint8_t typeWanted, const char* flagsName) {
    // These checks only print. A descriptor that fails any of them is still used, so code that
    // relies on a field must test it again, as loadPathTable does with the table size.
    if (d[0] != typeWanted) DebugPrintf("%svolumeDescriptorType is bad\n", prefix);
    if (!HasStandardIdentifier(d)) DebugPrintf("%sstandardIdentifier is bad\n", prefix);
    if (d[6] != 1) DebugPrintf("%svolumeDescriptorVersion is bad\n", prefix);
    if (d[7] != 0) DebugPrintf("%s%s\n", prefix, flagsName);
    for (int i = 0; i < 8; ++i)
        if (d[72 + i] != 0) DebugPrintf("%sunusedField2[%d] is not zero\n", prefix, i);
    // Numbers are recorded twice, little-endian first and big-endian after it. The rest of the
    // reader takes the big-endian copy, so a mismatch printed here tells which value was not used.
    if (GetLE32(d + 80) != GetBE32(d + 84)) DebugPrintf("%svolumeSpaceSize LE and BE do not match\n", prefix);
    // Only a primary descriptor must have zeros in bytes 88 to 119. In a supplementary one the
    // same bytes hold the escape sequences that NamesUcs2 searches.
    if (typeWanted == 1) {
        for (int i = 0; i < 32; ++i)
            if (d[88 + i] != 0) DebugPrintf("unusedField3[%d] is not zero\n", i);
    }
    if (GetLE16(d + 120) != 1) DebugPrintf("%svolumeSetSizeLE is bad\n", prefix);
    if (GetBE16(d + 122) != 1) DebugPrintf("%svolumeSetSizeBE is bad\n", prefix);
    if (GetLE16(d + 124) != 1) DebugPrintf("%svolumeSequenceNumberLE is bad\n", prefix);
    if (GetBE16(d + 126) != 1) DebugPrintf("%svolumeSequenceNumberBE is bad\n", prefix);
    if (GetLE16(d + 128) != 2048) DebugPrintf("%slogicalBlockSizeLE is bad\n", prefix);
    if (GetBE16(d + 130) != 2048) DebugPrintf("%slogicalBlockSizeBE is bad\n", prefix);
    if (GetLE32(d + 132) != GetBE32(d + 136)) DebugPrintf("%spathTableSize LE and BE do not match\n", prefix);
    // The root directory record starts at byte 156 of the descriptor. Its identifier length is
    // therefore at 156 + 32 = 188 and its one-byte identifier, 0 for a directory's own record, at
    // 189.
    if (d[188] != 1 || d[189] != 0) DebugPrintf("%srootDirectoryIdentifier is bad\n", prefix);
    if (d[881] != 1) DebugPrintf("%sfileStructureVersion is not one\n", prefix);
    if (d[882] != 0) DebugPrintf("%sreserved1 is not zero\n", prefix);
    for (int i = 0; i < 653; ++i)
        if (d[1395 + i] != 0) DebugPrintf("%sreserved2[%d] is not zero\n", prefix, i);
}

// Searches the 32-byte escape field at every offset, not only at its start. The last offset tried
// is 29, so the last three bytes compared are 29 to 31 and the search never leaves the field.
bool NamesUcs2(const uint8_t* descriptor) {
    const uint8_t* escapes = descriptor + 88;
    for (int at = 0; at < 30; ++at) {
        for (const auto& sequence : kEscapeSequences) {
            if (std::memcmp(escapes + at, sequence, 3) == 0) return true;
        }
    }
    return false;
}

} // namespace

// ---- ISO9660_VOLUME

ISO9660_VOLUME::ISO9660_VOLUME(rt_stream* device, int32_t type) : BASE_VOLUME(type), device_(device) {}

ISO9660_VOLUME::~ISO9660_VOLUME() = default;

// The line is a parameter so that each caller can pass its own __LINE__ and the report names the
// operation that was called, not this helper.
int32_t ISO9660_VOLUME::notImplementedIso(const char* operation, int32_t line) {
    notImplemented(operation, kIsoVolumeSource, line, __DATE__, __TIME__, VolumeTypeName(volumeType));
    return setRetval(kFsNotImplemented, false);
}

// Answers success whatever the state, even without a device. A missing device shows only when
// bytes are moved, as kFsNotInitialized from readDevice or writeBytesDirect.
int32_t ISO9660_VOLUME::checkInit() {
    return kFsNoError;
}

uint32_t ISO9660_VOLUME::getFeatures() {
    return kIsoVolumeFeatures;
}

// This class supplies the byte, sector and descriptor work. Mounting, path table and entry lookup
// depend on which descriptor is in use, so DVD_VOLUME and JOLIET_VOLUME override this method,
// unmount, getDirEntry and readPathTable.
int32_t ISO9660_VOLUME::mount() {
    return notImplementedIso("mount", __LINE__);
}

int32_t ISO9660_VOLUME::unmount() {
    return notImplementedIso("unmount", __LINE__);
}

int32_t ISO9660_VOLUME::getDirEntry(int32_t, BASE_DIR_ENTRY*) {
    return notImplementedIso("getDirEntry", __LINE__);
}

int32_t ISO9660_VOLUME::readPathTable() {
    return notImplementedIso("readPathTable", __LINE__);
}

int32_t ISO9660_VOLUME::getSectorInfo(uint32_t* headerSize, uint32_t* trailerSize) {
    *headerSize = headerSize_;
    *trailerSize = trailerSize_;
    return setRetval(kFsNoError, false);
}

// Copies exactly as many bytes as the sizes it reports, so each buffer given must hold the current
// header or trailer size. Either buffer may be null when only the sizes are wanted.
int32_t ISO9660_VOLUME::getSectorTags(uint32_t* headerSize, uint32_t* trailerSize, uint8_t* header,
                                      uint8_t* trailer) {
    *headerSize = headerSize_;
    *trailerSize = trailerSize_;
    if (header != nullptr) std::memcpy(header, header_, headerSize_);
    if (trailer != nullptr) std::memcpy(trailer, trailer_, trailerSize_);
    return setRetval(kFsNoError, false);
}

int32_t ISO9660_VOLUME::setSectorInfo(uint32_t headerSize, uint32_t trailerSize, const uint8_t* header,
                                      const uint8_t* trailer) {
    // Two non-zero sizes are accepted only as 12 and 4. One size alone may have any value up to
    // its limit: 8 and 0 pass, 6 and 4 are refused.
    const bool knownPair = (headerSize == 6 && trailerSize == 0) || (headerSize == 12 && trailerSize == 4);
    const bool oneZero = headerSize == 0 || trailerSize == 0;
    // Sizes beyond the kept bytes, or a pair of non-zero sizes of no layout: refused unchanged.
    if (headerSize > kIsoMaxHeaderBytes || trailerSize > kIsoMaxTrailerBytes || (!knownPair && !oneZero))
        return notImplementedIso("setSectorInfo", __LINE__);
    headerSize_ = headerSize;
    trailerSize_ = trailerSize;
    // Both buffers are cleared before the copy, so a null header or trailer means zero bytes in
    // later mapped writes and no bytes of an earlier, longer tag remain.
    std::memset(header_, 0, sizeof header_);
    std::memset(trailer_, 0, sizeof trailer_);
    if (header != nullptr) std::memcpy(header_, header, headerSize);
    if (trailer != nullptr) std::memcpy(trailer_, trailer, trailerSize);
    if (headerSize == 6 && trailerSize == 0) sectors2054_ = true;
    if (headerSize == 12 && trailerSize == 4) frames2064_ = true;
    return setRetval(kFsNoError, false);
}

int32_t ISO9660_VOLUME::GetPartitionStart(uint32_t* start) {
    *start = 0;
    return setRetval(kFsNoError, false);
}

// Sets the size to 0 before reporting the operation as unimplemented, so a caller that ignores the
// result still reads a defined value.
int32_t ISO9660_VOLUME::GetPartitionSize(uint32_t* size) {
    *size = 0;
    return notImplementedIso("GetPartitionSize", __LINE__);
}

// Reads at a physical position, with no sector mapping. It returns its code without passing it to
// setRetval, which is left to the callers: readPrimaryDescriptor must be able to see a failed
// probe and go on.
int32_t ISO9660_VOLUME::readDevice(void* buffer, uint32_t length, uint64_t position) {
    if (device_ == nullptr) return kFsNotInitialized;
    // Written as a subtraction because position + length could wrap around. What passes ends at or
    // below INT64_MAX, so the cast to a signed position is exact.
    if (position > static_cast<uint64_t>(INT64_MAX) - length) return kFsBadAddress;
    uint32_t got = 0;
    const int32_t rc = device_->ReadAt(static_cast<int64_t>(position), buffer, length, &got);
    if (rc != 0) return rc;
    // A short read counts as a failure, even when the device reported none. readPrimaryDescriptor
    // relies on this code to recognise an image that ends before a probed sector.
    return got == length ? kFsNoError : kFsDiskReadError;
}

// Maps logical positions, which count 2048 data bytes per sector, to physical ones that step over
// headers and trailers. With raw set, or with no header and trailer, the position is used as it
// stands. On failure the buffer may already hold the pieces read before it.
int32_t ISO9660_VOLUME::readBytes(void* buffer, uint32_t length, uint64_t position, bool raw) {
    if (raw || headerSize_ + trailerSize_ == 0) {
        return setRetval(readDevice(buffer, length, position), false);
    }
    // A logical position whose physical place would not fit in 63 bits is no place on the medium.
    if (position / kIsoSectorBytes > static_cast<uint64_t>(INT64_MAX) / 4096)
        return setRetval(kFsBadAddress, false);
    auto* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const uint64_t sector = position / kIsoSectorBytes;
        const uint32_t offset = static_cast<uint32_t>(position % kIsoSectorBytes);
        // A piece never crosses a sector's end, because the next sector's data lies behind a
        // trailer and a header. With frames of 2064 bytes and a 12-byte header, position 5000 is
        // sector 2, offset 904: at most 1144 bytes are read, from physical 2 * 2064 + 12 + 904 =
        // 5044.
        const uint32_t piece = std::min(length, kIsoSectorBytes - offset);
        const uint64_t physical = sector * physicalSectorBytes() + headerSize_ + offset;
        if (const int32_t rc = readDevice(out, piece, physical)) return setRetval(rc, false);
        out += piece;
        position += piece;
        length -= piece;
    }
    return setRetval(kFsNoError, false);
}

// Writes at a physical position. A device that accepts fewer bytes than asked without an error
// still gives a failure here, so success means the whole length was taken.
int32_t ISO9660_VOLUME::writeBytesDirect(const void* buffer, uint32_t length, uint64_t position) {
    if (device_ == nullptr) return setRetval(kFsNotInitialized, false);
    if (position > static_cast<uint64_t>(INT64_MAX) - length) return setRetval(kFsBadAddress, false);
    uint32_t written = 0;
    int32_t rc = device_->WriteAt(static_cast<int64_t>(position), buffer, length, &written);
    if (rc == 0 && written != length) rc = -16054; // "Disk write error"
    return setRetval(rc, false);
}

int32_t ISO9660_VOLUME::writeBytes(const void* buffer, uint32_t length, uint64_t position, bool raw) {
    if (raw || headerSize_ + trailerSize_ == 0) return writeBytesDirect(buffer, length, position);
    // A mapped write builds whole frames and does not read the old ones first, so it can replace
    // only complete sectors. Unlike readBytes, it refuses a position or length that is not a
    // multiple of 2048.
    if (length % kIsoSectorBytes != 0 || position % kIsoSectorBytes != 0)
        return setRetval(kFsParameterError, false);
    if (position / kIsoSectorBytes > static_cast<uint64_t>(INT64_MAX) / 4096)
        return setRetval(kFsBadAddress, false);
    // The buffer is allocated on the first mapped write and kept for later ones, so a volume that
    // is only read never pays for it.
    if (staging_.empty()) {
        try {
            staging_.resize(kStagingBytes);
        } catch (const std::bad_alloc&) {
            return setRetval(kFsOutOfMemory, false);
        }
    }
    const uint32_t frame = physicalSectorBytes();
    uint64_t physical = position / kIsoSectorBytes * frame;
    std::size_t staged = 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (uint32_t done = 0; done < length; done += kIsoSectorBytes) {
        // Sends the gathered frames when one more would not fit: after 512 frames of 2064 bytes,
        // or 514 of 2054. An error in a later batch leaves the earlier batches on the medium.
        if (staged + frame > staging_.size()) {
            if (const int32_t rc = writeBytesDirect(staging_.data(), static_cast<uint32_t>(staged), physical))
                return rc;
            physical += staged;
            staged = 0;
        }
        // Each frame is the kept header, 2048 bytes of the caller's data and the kept trailer. The
        // same header and trailer bytes go into every frame; nothing is computed per sector.
        std::memcpy(staging_.data() + staged, header_, headerSize_);
        std::memcpy(staging_.data() + staged + headerSize_, in + done, kIsoSectorBytes);
        std::memcpy(staging_.data() + staged + headerSize_ + kIsoSectorBytes, trailer_, trailerSize_);
        staged += frame;
    }
    if (staged > 0) return writeBytesDirect(staging_.data(), static_cast<uint32_t>(staged), physical);
    return setRetval(kFsNoError, false);
}

int32_t ISO9660_VOLUME::readParentDirID(int32_t dirID, int32_t* parentID) {
    *parentID = 0;
    uint8_t block[kIsoSectorBytes];
    // Identifiers are byte positions kept in a signed 32-bit value. Going through uint32_t keeps
    // those from 2 GiB up to 4 GiB positive; a direct widening would extend the sign.
    const uint64_t position = static_cast<uint32_t>(dirID);
    const uint32_t room = kIsoSectorBytes - static_cast<uint32_t>(position % kIsoSectorBytes);
    if (const int32_t rc = readBytes(block, room, position, false)) return rc;
    // The parent is the second record of the extent.
    if (!IsoRecordFits(block, room)) return setRetval(kFsDirectoryGarbled, false);
    // The first byte of a record is its length, so it is also the distance to the next record. The
    // check above has already shown that it stays within room, so room - second cannot wrap.
    const uint32_t second = block[0];
    if (!IsoRecordFits(block + second, room - second)) return setRetval(kFsDirectoryGarbled, false);
    *parentID = static_cast<int32_t>(GetBE32(block + second + 6) * kIsoSectorBytes);
    return setRetval(kFsNoError, false);
}

// Finds the sector layout by looking for the descriptor in each of the three places, the plain one
// first. It must run before any mapped read during mounting, since the sizes set here are what
// readBytes maps with.
int32_t ISO9660_VOLUME::readPrimaryDescriptor() {
    struct Place {
        uint64_t at;
        uint32_t header;
        uint32_t trailer;
    };
    constexpr Place kPlaces[] = {
        {kPlainDescriptorAt, 0, 0}, {kFramedDescriptorAt, 12, 4}, {kTaggedDescriptorAt, 6, 0}};
    bool found = false;
    for (const Place& place : kPlaces) {
        // Uses readDevice because the layout is not known yet; the places in the table are already
        // physical positions of data bytes.
        const int32_t rc = readDevice(primary_, kIsoSectorBytes, place.at);
        // An image too short for this layout's sector 16 has no descriptor there.
        if (rc == kFsDiskReadError) continue;
        if (rc != 0) return setRetval(rc, false);
        if (HasStandardIdentifier(primary_)) {
            // A plain match leaves the header and trailer sizes as they were, including any given
            // earlier through setSectorInfo.
            if (place.header != 0) {
                headerSize_ = place.header;
                trailerSize_ = place.trailer;
                frames2064_ = place.header == 12;
                sectors2054_ = place.header == 6;
            }
            found = true;
            break;
        }
    }
    if (!found) return setRetval(kFsBadHomeBlock, false);
    PrintDescriptorChecks(primary_, "", 1, "unusedField1 is not zero");
    takeVolumeInformation(primary_);
    // Takes all 32 bytes of the volume name field, with any padding it holds; nothing is trimmed.
    name.assign(reinterpret_cast<const char*>(primary_ + 40), 32);
    return setRetval(kFsNoError, false);
}

// For a Joliet volume this runs twice, first with the primary and then with the supplementary
// descriptor, and the second values stay. loadPathTable needs totalBlocks from here.
void ISO9660_VOLUME::takeVolumeInformation(const uint8_t* descriptor) {
    blockSize = GetBE16(descriptor + 130);
    totalBlocks = GetBE32(descriptor + 84);
    freeBlocks = 0;
    fourthCapacity = 0;
}

// The old table is released first and the new one is moved in only when complete, so a failure
// leaves an empty table, never a partial one. A size of 0 succeeds with an empty table.
int32_t ISO9660_VOLUME::loadPathTable(uint32_t size, uint32_t sector) {
    pathTable_.clear();
    pathTable_.shrink_to_fit();
    // A table larger than the volume is no table of it, and neither is one larger than 65,535
    // records of the longest form (directory numbers are 16-bit): a descriptor that claims more
    // would have the reader fill gigabytes of a sparse or hostile image.
    if (static_cast<uint64_t>(size) > static_cast<uint64_t>(totalBlocks) * kIsoSectorBytes ||
        size > kLargestPathTableBytes)
        return setRetval(kFsBadHomeBlock, false);
    // The volume size is the medium's word too: the table grows piece by piece as it is read, so an
    // image that ends before the table's end costs no more memory than it holds.
    std::vector<uint8_t> table;
    const uint64_t start = static_cast<uint64_t>(sector) * kIsoSectorBytes;
    for (uint32_t done = 0; done < size;) {
        const uint32_t piece = std::min<uint32_t>(size - done, kPathTablePiece);
        try {
            table.resize(std::size_t{done} + piece);
        } catch (const std::bad_alloc&) {
            return setRetval(kFsOutOfMemory, false);
        }
        if (const int32_t rc = readBytes(table.data() + done, piece, start + done, false)) return rc;
        done += piece;
    }
    pathTable_ = std::move(table);
    return setRetval(kFsNoError, false);
}

// ---- DVD_VOLUME

DVD_VOLUME::DVD_VOLUME(rt_stream* device) : ISO9660_VOLUME(device, kVolumeTypeDvdHfsFile) {}

// The descriptor comes first because it gives the layout, the volume size and the table's place.
// The mounted flag is set last, so a failed mount can be tried again; mounting a mounted volume
// reads nothing.
int32_t DVD_VOLUME::mount() {
    if (mounted != 0) return setRetval(kFsNoError, false);
    if (const int32_t rc = readPrimaryDescriptor()) return rc;
    if (const int32_t rc = readPathTable()) return rc;
    mounted = 1;
    return setRetval(kFsNoError, false);
}

// The path table is released before the flag is tested, so a table left by a direct readPathTable
// call is freed even when the answer is that the volume is not mounted.
int32_t DVD_VOLUME::unmount() {
    releasePathTable();
    if (mounted == 0) return setRetval(kFsVolumeNotMounted, false);
    mounted = 0;
    return setRetval(kFsNoError, false);
}

int32_t DVD_VOLUME::readPathTable() {
    return loadPathTable(GetBE32(primary_ + 136), GetBE32(primary_ + 148));
}

namespace {

// Fills an entry of a reader from the root record held in a descriptor, or from the record at the
// identifier's byte position.
int32_t FillDirEntry(ISO9660_VOLUME& volume, BASE_DIR_ENTRY* entry, int32_t dirID, int32_t rootDirID,
                     int32_t rootParentID, const uint8_t* descriptor) {
    auto* isoEntry = dynamic_cast<ISO9660_DIR_ENTRY*>(entry);
    if (isoEntry == nullptr) return volume.setRetval(kFsParameterError, false);
    isoEntry->attach(&volume);
    if (dirID == rootDirID) {
        // With a room of 34 and a smallest record of 34, the root record in the descriptor must be
        // exactly 34 bytes long.
        if (!IsoRecordFits(descriptor + 156, 34)) return volume.setRetval(kFsBadHomeBlock, false);
        isoEntry->setRecord(descriptor + 156);
        return volume.setRetval(isoEntry->fillFromRecord(rootParentID, dirID), false);
    }
    uint8_t record[kIsoMaxRecordBytes + 1] = {};
    const uint64_t position = static_cast<uint32_t>(dirID);
    // A record does not cross a sector boundary, so no more than the rest of the sector is read.
    // An identifier 2000 bytes into its sector leaves 48 bytes, and a longer record there is
    // refused.
    const uint32_t room = std::min<uint32_t>(
        kIsoMaxRecordBytes, kIsoSectorBytes - static_cast<uint32_t>(position % kIsoSectorBytes));
    if (const int32_t rc = volume.readBytes(record, room, position, false)) return rc;
    if (!IsoRecordFits(record, room)) return volume.setRetval(kFsDirectoryGarbled, false);
    int32_t parentID = 0;
    // The parent is read before setRecord, so a failure here leaves the entry's record as it was,
    // although the entry is already attached to this volume.
    if (const int32_t rc = volume.readParentDirID(dirID, &parentID)) return rc;
    isoEntry->setRecord(record);
    return volume.setRetval(isoEntry->fillFromRecord(parentID, dirID), false);
}

} // namespace

int32_t DVD_VOLUME::getDirEntry(int32_t dirID, BASE_DIR_ENTRY* entry) {
    return FillDirEntry(*this, entry, dirID, root_dirid, root_parid, primary_);
}

// ---- JOLIET_VOLUME

JOLIET_VOLUME::JOLIET_VOLUME(rt_stream* device) : ISO9660_VOLUME(device, kVolumeTypeJoliet) {}

// Walks the descriptors from sector 17, after the primary one, until one names UCS-2. It needs
// readPrimaryDescriptor first, for the layout and the volume size. When that size is 17 blocks or
// less it sets no limit, and the walk ends at the set terminator or at a failed read.
int32_t JOLIET_VOLUME::readJolietDescriptor() {
    const uint32_t volumeBlocks = GetBE32(primary_ + 84);
    for (uint32_t sector = 17;; ++sector) {
        // The descriptor set lies inside the volume.
        if (volumeBlocks > 17 && sector >= volumeBlocks) return setRetval(kFsVolumeNotFound, false);
        if (const int32_t rc = readBytes(joliet_, kIsoSectorBytes, uint64_t{sector} * kIsoSectorBytes, false))
            return rc;
        // Type 255 with the standard identifier and version 1 ends the descriptor set: there is no
        // Joliet view on this volume.
        if (joliet_[0] == 255 && HasStandardIdentifier(joliet_) && joliet_[6] == 1)
            return setRetval(kFsVolumeNotFound, false);
        // The extent sector is at byte 6 of the root record, thus 156 + 6 = 162. The root is its
        // own parent, so both identifiers get the same position. They are set for each descriptor
        // passed, so after a failed search they need not belong to a Joliet root.
        root_dirid = root_parid = static_cast<int32_t>(GetBE32(joliet_ + 162) * kIsoSectorBytes);
        if (NamesUcs2(joliet_)) break;
    }
    PrintDescriptorChecks(joliet_, "SVD ", 2, "volumeFlags is not zero");
    takeVolumeInformation(joliet_);
    wideName_.clear();
    for (int unit = 0; unit < 16; ++unit) {
        const uint8_t* at = joliet_ + 40 + 2 * unit;
        if (at[0] == 0 && at[1] == 0) break;
        char16_t stored;
        // Copies the two bytes without swapping them, to keep the stored order. On a little-endian
        // machine a stored 00 41 becomes the unit 0x4100.
        std::memcpy(&stored, at, 2);
        wideName_.push_back(stored);
    }
    name = IsoUcs2ToNarrow(joliet_ + 40, wideName_.size());
    return setRetval(kFsNoError, false);
}

// readPrimaryDescriptor is needed here too, as it finds the sector layout. The path table is read
// last, because its place and the block count that limits it come from the Joliet descriptor.
int32_t JOLIET_VOLUME::mount() {
    if (mounted != 0) return setRetval(kFsNoError, false);
    if (const int32_t rc = readPrimaryDescriptor()) return rc;
    if (const int32_t rc = readJolietDescriptor()) return rc;
    if (const int32_t rc = readPathTable()) return rc;
    mounted = 1;
    return setRetval(kFsNoError, false);
}

int32_t JOLIET_VOLUME::unmount() {
    releasePathTable();
    if (mounted == 0) return setRetval(kFsVolumeNotMounted, false);
    mounted = 0;
    return setRetval(kFsNoError, false);
}

int32_t JOLIET_VOLUME::getNameW(char16_t* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    // One unit is kept for the terminator. A name of 6 units in a buffer of 4 gives 3 units and a
    // zero; the cut is not reported, and a shorter name has the whole rest of the buffer zeroed.
    const std::size_t length = std::min<std::size_t>(wideName_.size(), capacity - 1);
    std::copy_n(wideName_.data(), length, buffer);
    std::fill(buffer + length, buffer + capacity, u'\0');
    return setRetval(kFsNoError, false);
}

int32_t JOLIET_VOLUME::readPathTable() {
    return loadPathTable(GetBE32(joliet_ + 136), GetBE32(joliet_ + 148));
}

int32_t JOLIET_VOLUME::getDirEntry(int32_t dirID, BASE_DIR_ENTRY* entry) {
    return FillDirEntry(*this, entry, dirID, root_dirid, root_parid, joliet_);
}
