// Directory entries and the file channel of the ISO 9660 and Joliet volume readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/BaseFileChannel.h"

class ISO9660_VOLUME;

// Largest directory record: its length is one byte.
inline constexpr uint32_t kIsoMaxRecordBytes = 255;
// Smallest directory record: 33 fixed bytes and an identifier of at least one byte.
inline constexpr uint32_t kIsoMinRecordBytes = 34;
// Open flag asking for the data's physical position (sector header included) as the channel start.
inline constexpr uint32_t kIsoOpenPhysical = 0x100;
// Channel transfer modes: raw physical positions; a write may run past the end.
inline constexpr uint32_t kIsoTransferRaw = 4;
inline constexpr uint32_t kIsoTransferPastEnd = 8;
// Record flag of a file record that another record of the same file follows (a file of 4 GiB or
// more is recorded as several extents, one record each).
inline constexpr uint8_t kIsoMultiExtentFlag = 0x80;

// One piece of a file's data: `length` bytes from byte `start` of the medium; a start of
// kIsoZeroExtent reads as zeros (an extent allocated but not recorded).
struct IsoDataExtent {
    uint64_t start = 0;
    uint64_t length = 0;
};
inline constexpr uint64_t kIsoZeroExtent = UINT64_MAX;

// True when the record at `record`, with `room` bytes left in its block, has a length of at least
// 34 that stays in the block and holds its identifier.
bool IsoRecordFits(const uint8_t* record, uint32_t room);

// Seconds from 2000-01-01 00:00:00 to the 7-byte recording date (years since 1900, month, day,
// hour, minute, second; the GMT offset is ignored), in the Gregorian calendar; negative before 2000.
int64_t IsoRecordingDateToSeconds(const uint8_t* date);

// The UCS-2 big-endian text of `units` units converted to the ANSI code page; empty when it cannot be.
std::string IsoUcs2ToNarrow(const uint8_t* bytes, std::size_t units);

// An entry backed by a copy of its whole ISO 9660 directory record (the record length byte says
// how many bytes). Entries are filled by the volume's getDirEntry, or by lookup and getEntries of
// their parent; an entry so filled gets the byte position of its record as its own identifier and
// the parent directory's identifier as its parent, and keeps the extent of the directory it was
// listed in, so that the walk up to the root (getParent) never depends on the identifiers. Records
// are checked before use: a length below 34, one that runs past its 2048-byte block or one too
// short for its identifier answers -16012.
class ISO9660_DIR_ENTRY : public BASE_DIR_ENTRY {
public:
    explicit ISO9660_DIR_ENTRY(int32_t volumeType);
    ~ISO9660_DIR_ENTRY() override;

    // -16041 without a volume or ISO volume, -16066 when the ISO volume is not mounted.
    int32_t checkInit() override;
    // Extent x (2048 + header + trailer): the physical position of the data's first sector.
    int32_t getMediaByteLocation(uint64_t* location) override;
    // Files only (-16062); flags 0 give -16071. The channel spans the data (start extent x 2048,
    // or the physical position with flag 0x100).
    int32_t open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) override;
    // Finds the child by name (a file's version suffix from its last ";" is not compared); flags
    // non-zero compare exactly, else without case. -16019 when no record matches.
    int32_t lookup(const char* name, BASE_DIR_ENTRY* entry, uint32_t flags) override;
    // Fills the entries with the records from `index` on (self and parent included); -16019 with
    // the count filled when the directory ends first.
    int32_t getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) override;
    // Fills `parent` (an entry of this reader) with the folder that holds this entry: for a folder
    // the one its ".." record names, for a file the folder it was listed in. The root is filled
    // through the volume's getDirEntry; any other folder from its record in its own parent, found
    // by extent, with that record's position as its identifier. A file that was not listed by
    // lookup or getEntries has no known folder: -16019. The root's parent is the root. -16012 when
    // the parent folder does not list the folder.
    int32_t getParent(BASE_DIR_ENTRY* parent) override;

    // The record copy (kIsoMaxRecordBytes + 1 bytes, zero beyond the record).
    const uint8_t* getRecord() const { return record_; }
    // The narrow name of a checked record.
    virtual std::string recordName(const uint8_t* record) const = 0;
    std::string ownRecordName() const { return recordName(record_); }
    int32_t getParentID() const { return parentID_; }
    // Copies a checked record whole.
    void setRecord(const uint8_t* record);
    // A new channel over the entry's ISO volume (count 0), or null when none can be made.
    virtual BASE_FILE_CHANNEL* createChannel(uint32_t flags, std::vector<IsoDataExtent> extents);

    // Holds the volume (counted) and its ISO reader.
    void attach(ISO9660_VOLUME* isoVolume);
    // Sets the entry from its record: name (at most 75 characters, a file's version cut), folder
    // flag, identifiers, dates, for a folder its record counts, the data length.
    int32_t fillFromRecord(int32_t parentID, int32_t ownID);
    // Reads `length` bytes of block `block` of this directory's extent; -16019 past the data.
    int32_t readDirBlock(uint8_t* buffer, uint32_t length, uint32_t block, uint64_t* position);
    // Records in the directory and those without the folder flag (the records after the first of a
    // file of several extents not counted).
    int32_t countEntries(uint32_t* entries, uint32_t* files);
    // Counted on first use rather than when the folder is listed, so that listing a folder reads
    // only that folder.
    int32_t getEntryCount(uint32_t* count) override;
    int32_t getFileCount(uint32_t* count) override;
    // Equal when the first `length` characters match (exactly, or without case); a zero character
    // ends the comparison as equal.
    static bool compareNames(const char* a, const char* b, std::size_t length, bool exact);

protected:
    // Where a walk stands: the directory block and the byte in it of the next record, and whether
    // the record before it was a file record with the multi-extent flag.
    struct RecordCursor {
        uint32_t block = 0;
        uint32_t at = 0;
        bool continues = false;
    };
    // The walk over the records of this directory from `cursor` (the start by default): calls
    // `visit`(record, image byte position) for each entry until it answers false, leaving `cursor`
    // after that record. The records after the first of a file of several extents are passed over.
    // 0 at the end, a read error or -16012 for a bad record.
    template <class Visit> int32_t walkRecords(Visit visit);
    template <class Visit> int32_t walkRecordsFrom(RecordCursor& cursor, Visit visit);
    uint32_t extentLocation() const;
    uint32_t dataLength() const;
    // The file's data: its own extent and those of the records that follow it when it has several.
    uint64_t fileSize() const;
    // Gives `child` this entry's volume, copies the record into it and fills it.
    int32_t fillChild(BASE_DIR_ENTRY* child, const uint8_t* record, uint64_t position);
    // Gives `file` the extents of the records after its first, which lies at image byte `position`
    // of this directory; -16012 when they do not follow as records of the same name.
    int32_t gatherExtents(ISO9660_DIR_ENTRY* file, uint64_t position);
    // Fills `entry` with the folder whose extent starts at sector `extent` (see getParent).
    int32_t fillFolderAt(ISO9660_DIR_ENTRY* entry, uint32_t extent);

    ISO9660_VOLUME* iso_ = nullptr; // not counted: the base's volume reference keeps it
    int32_t parentID_ = 0;
    // First sector of the directory whose listing gave this record; 0 when unknown (getDirEntry).
    uint32_t listedIn_ = 0;
    uint8_t record_[kIsoMaxRecordBytes + 1] = {};
    // The extents (sector, bytes) of the records after the first of a file of several extents.
    std::vector<std::pair<uint32_t, uint32_t>> moreExtents_;
    bool countsKnown_ = false;
    // Where the last getEntries stopped, so that listing a folder entry by entry reads it once.
    int32_t listedUpTo_ = -1;
    RecordCursor listCursor_;
};

// Entries of the plain view (volume type 6): 8-bit names; the self and parent records are named by
// one byte 0 and one byte 1.
class DVD_DIR_ENTRY : public ISO9660_DIR_ENTRY {
public:
    DVD_DIR_ENTRY();
    std::string recordName(const uint8_t* record) const override;
};

// Entries of the Joliet view (volume type 15): names are UCS-2 big-endian; wide texts keep the
// stored byte order (a unit holds the two bytes as the medium stores them). The narrow name is the
// conversion to the ANSI code page, empty when that fails.
class JOLIET_DIR_ENTRY : public ISO9660_DIR_ENTRY {
public:
    JOLIET_DIR_ENTRY();
    // True: wide texts keep the stored byte order.
    bool flavourFlag() override;
    int32_t getNameW(char16_t* buffer, uint32_t capacity) override;
    // Exact match on the units before a file's last stored ";" unit; -16019 when none matches.
    int32_t lookupw(const char16_t* name, BASE_DIR_ENTRY* entry) override;
    std::string recordName(const uint8_t* record) const override;
    // The record's identifier as units in stored byte order.
    std::u16string recordNameW(const uint8_t* record) const;
    std::u16string ownRecordNameW() const { return recordNameW(record_); }

protected:
    // Names and the volume name of at most 64 units, the separator stored as 00 5C, a walk that
    // stops after 32 names, and a path length measured in 256 units.
    FsPathShape pathShapeW() const override;
};

// An open file: a byte window (start, size) of the volume, or several such windows one after the other.
// Transfers with mode 4 use physical positions; a write with mode 8 may run past the end. Asynchronous
// requests are not implemented (source "api\fsapi\iso9660\iso9660_filechan").
class ISO9660_FILE_CHANNEL : public BASE_FILE_CHANNEL {
public:
    // `holder` is the volume the channel counts (the ISO reader itself, or the UDF volume whose
    // bridge it is); bytes move through `isoVolume`.
    ISO9660_FILE_CHANNEL(BASE_VOLUME* holder, ISO9660_VOLUME* isoVolume, int32_t volumeType, int32_t dirID,
                         uint32_t openFlags, uint64_t start, uint64_t size);
    // The file's bytes are the extents in order; its size is the sum of their lengths.
    ISO9660_FILE_CHANNEL(BASE_VOLUME* holder, ISO9660_VOLUME* isoVolume, int32_t volumeType, int32_t dirID,
                         uint32_t openFlags, std::vector<IsoDataExtent> extents);
    ~ISO9660_FILE_CHANNEL() override;

    int32_t getEof(uint64_t* length) override;
    // Cut at the end; *count the bytes given; a length of 0 answers 0.
    int32_t read(void* buffer, uint32_t length, uint32_t* count, uint32_t mode,
                 FsAsyncRequest* request) override;
    int32_t write(const void* buffer, uint32_t length, uint32_t mode, FsAsyncRequest* request) override;
    // 0; the channel holds nothing of its own.
    int32_t close() override;

protected:
    // Where the transfer goes: the ISO reader's mapped operations (UDF channels force the mapping).
    virtual bool rawTransfer(uint32_t mode) const { return (mode & kIsoTransferRaw) != 0; }
    virtual const char* sourcePath() const;

    // Moves `length` bytes at file position `position` between the extents and `buffer`.
    int32_t transfer(uint8_t* readInto, const uint8_t* writeFrom, uint32_t length, uint64_t position,
                     uint32_t mode);

    ISO9660_VOLUME* iso_;
    std::vector<IsoDataExtent> extents_;
    std::vector<uint64_t> extentEnds_; // file position after each extent
    uint64_t size_;
};
