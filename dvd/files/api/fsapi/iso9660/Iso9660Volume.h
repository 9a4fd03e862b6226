// Volumes read from an ISO 9660 image: the shared reader with its sector layouts, the plain view and the
// Joliet view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/BaseVolume.h"

class rt_stream;

// Size of a logical sector of every volume read here.
inline constexpr uint32_t kIsoSectorBytes = 2048;
// Largest header and trailer that a sector layout keeps.
inline constexpr uint32_t kIsoMaxHeaderBytes = 12;
inline constexpr uint32_t kIsoMaxTrailerBytes = 8;
// Volume features of every reader here: bits 0 and 6.
inline constexpr uint32_t kIsoVolumeFeatures = 65;

// The shared reader. It maps logical 2048-byte sectors onto the three image layouts (plain
// 2048-byte sectors, 2064-byte data frames with a 12-byte header and 4-byte trailer, 2054-byte
// sectors with a 6-byte header), finds and checks the primary volume descriptor, and moves bytes.
// It is not mounted by itself: mount, unmount, getDirEntry, readPathTable and GetPartitionSize
// answer "not implemented" (source "api\fsapi\iso9660\iso9660_volume").
//
// Every byte comes from the device (not owned; it must outlive the volume) by positioned reads; a
// failing read answers the device's code and a short one -16053. Directory identifiers are 32-bit
// byte positions of the image, so directories must lie in its first 4 GiB.
class ISO9660_VOLUME : public BASE_VOLUME {
public:
    ISO9660_VOLUME(rt_stream* device, int32_t volumeType);
    ~ISO9660_VOLUME() override;

    int32_t checkInit() override;
    uint32_t getFeatures() override;
    int32_t mount() override;
    int32_t unmount() override;
    int32_t getDirEntry(int32_t dirID, BASE_DIR_ENTRY* entry) override;
    // The current header and trailer sizes.
    int32_t getSectorInfo(uint32_t* headerSize, uint32_t* trailerSize) override;
    // The sizes and the stored header (12-byte buffer) and trailer (8-byte buffer) bytes; either
    // buffer may be null.
    int32_t getSectorTags(uint32_t* headerSize, uint32_t* trailerSize, uint8_t* header,
                          uint8_t* trailer) override;
    // Stores the sizes and bytes (null bytes give zeros); 6/0 selects the 2054-byte layout and
    // 12/4 the 2064-byte layout; any other pair of non-zero sizes, or a size beyond 12 (header) or
    // 8 (trailer), answers "not implemented" and changes nothing. A layout once selected stays;
    // 0/0 makes the mapping the identity.
    int32_t setSectorInfo(uint32_t headerSize, uint32_t trailerSize, const uint8_t* header,
                          const uint8_t* trailer) override;
    int32_t GetPartitionStart(uint32_t* start) override;
    int32_t GetPartitionSize(uint32_t* size) override;
    // Finds the primary descriptor at sector 16 of a plain, 2064-byte or 2054-byte image (setting
    // the layout), prints a line to standard output for each field that breaks the standard (the
    // volume still mounts), and takes block size, volume size and name from it. -16001 when no
    // layout has "CD001" there.
    virtual int32_t readPrimaryDescriptor();
    virtual int32_t readPathTable();

    // Reads `length` bytes at the logical byte position through the sector layout; with `raw`, or
    // in the plain layout, the position is physical and the read goes straight to the device.
    int32_t readBytes(void* buffer, uint32_t length, uint64_t position, bool raw);
    // Writes through the sector layout: whole 2048-byte sectors at a sector boundary, each framed by
    // the stored header and trailer (-16071 for a length or position that is not whole sectors).
    // With `raw`, or in the plain layout, the write goes straight to the device.
    int32_t writeBytes(const void* buffer, uint32_t length, uint64_t position, bool raw);
    int32_t writeBytesDirect(const void* buffer, uint32_t length, uint64_t position);
    // The parent of the directory whose extent starts at byte `dirID`: the extent of its second
    // record, as a byte position.
    int32_t readParentDirID(int32_t dirID, int32_t* parentID);

    // Bytes a physical sector takes: 2048 plus header and trailer.
    uint32_t physicalSectorBytes() const { return kIsoSectorBytes + headerSize_ + trailerSize_; }
    uint32_t headerSize() const { return headerSize_; }
    bool isMountedFlag() const { return mounted != 0; }
    const uint8_t* primaryDescriptor() const { return primary_; }
    rt_stream* device() const { return device_; }

protected:
    // The "not implemented" line under this reader's source path, then setRetval(-16063).
    int32_t notImplementedIso(const char* operation, int32_t line);
    // Loads `size` bytes at sector `sector` as the path table (-16001 for a table larger than the
    // volume; memory taken only as the bytes are read).
    int32_t loadPathTable(uint32_t size, uint32_t sector);
    // Block size and volume size from a checked descriptor; the free-block and fourth counters cleared.
    void takeVolumeInformation(const uint8_t* descriptor);
    void releasePathTable() {
        pathTable_.clear();
        pathTable_.shrink_to_fit();
    }

    uint8_t primary_[kIsoSectorBytes] = {};
    std::vector<uint8_t> pathTable_; // kept from mount to unmount; lookups do not use it

private:
    int32_t readDevice(void* buffer, uint32_t length, uint64_t position);

    rt_stream* device_;
    bool frames2064_ = false;
    bool sectors2054_ = false;
    uint32_t headerSize_ = 0;
    uint32_t trailerSize_ = 0;
    uint8_t header_[kIsoMaxHeaderBytes] = {};
    uint8_t trailer_[kIsoMaxTrailerBytes] = {};
    // Staging of mapped writes; made on the first one, one per volume.
    std::vector<uint8_t> staging_;
};

// The plain ISO 9660 view (volume type 6): 8-bit names of the primary hierarchy. The root has the
// identifier 0 and the parent identifier -1. Also the bridge that every UDF volume mounts first.
class DVD_VOLUME : public ISO9660_VOLUME {
public:
    explicit DVD_VOLUME(rt_stream* device);

    // Primary descriptor, then its type-M path table; already mounted: 0 at once.
    int32_t mount() override;
    // Frees the path table; -16066 when not mounted.
    int32_t unmount() override;
    // Fills the entry from the root record of the primary descriptor (dirid 0) or from the record
    // at byte `dirID` of the image.
    int32_t getDirEntry(int32_t dirID, BASE_DIR_ENTRY* entry) override;
    int32_t readPathTable() override;
};

// The Joliet view (volume type 15): 16-bit names from the supplementary descriptor whose escape
// field names UCS-2 level 1, 2 or 3. Its root has its extent's byte position as both identifier and
// parent identifier. Wide texts keep the big-endian byte order in which the medium stores them.
class JOLIET_VOLUME : public ISO9660_VOLUME {
public:
    explicit JOLIET_VOLUME(rt_stream* device);

    // Primary descriptor, Joliet descriptor (-16049 when the set ends without one), path table.
    int32_t mount() override;
    int32_t unmount() override;
    // The name's units in stored byte order, at most capacity - 1, the last place a zero unit.
    int32_t getNameW(char16_t* buffer, uint32_t capacity) override;
    int32_t getDirEntry(int32_t dirID, BASE_DIR_ENTRY* entry) override;
    int32_t readPathTable() override;

    const uint8_t* jolietDescriptor() const { return joliet_; }

private:
    int32_t readJolietDescriptor();

    uint8_t joliet_[kIsoSectorBytes] = {};
    std::u16string wideName_;
};
