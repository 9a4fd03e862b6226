// ISO 9660 and Joliet entries: record walks, lookup, listing, names and dates; the file channel over the
// volume.
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/ByteOrder.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsText.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"
#include "dvd/platform/base/text/TextConversion.h"

namespace {

constexpr const char* kIsoChannelSource = "api\\fsapi\\iso9660\\iso9660_filechan";
// Longest name an entry keeps.
constexpr std::size_t kIsoNameLimit = 75;
constexpr uint8_t kIsoDirectoryFlag = 0x02;
// Units a Joliet path keeps of each name and of the volume name, and the buffer its length is
// measured in.
constexpr uint32_t kJolietPathNameUnits = 64;
constexpr uint32_t kJolietPathLengthUnits = 256;

// Needs a record of at least 26 bytes, which the walks ensure by calling IsoRecordFits first.
bool RecordIsDirectory(const uint8_t* record) {
    return (record[25] & kIsoDirectoryFlag) != 0;
}

// The unit that holds the stored bytes 00 3B (";") in stored order.
char16_t StoredUnit(uint8_t first, uint8_t second) {
    // The copy keeps memory order, so a little-endian host gets 0x3B00 for 00 3B and a big-endian
    // one 0x003B. recordNameW builds its units the same way, so both sides compare without
    // swapping.
    const uint8_t bytes[2] = {first, second};
    char16_t unit;
    std::memcpy(&unit, bytes, 2);
    return unit;
}

// Directory identifiers are 32-bit byte positions: a folder must start in the first 4 GiB.
bool ExtentHasIdentifier(uint32_t extent) {
    // Dividing the limit keeps the test itself from overflowing. With 2048-byte sectors the last
    // sector accepted is 2097151.
    return extent <= UINT32_MAX / kIsoSectorBytes;
}

// The one-byte year spans 1900 to 2155, while 32 bits of seconds around 2000 reach only about 68
// years either way. Dates beyond that stick at the nearest limit instead of wrapping.
int32_t ClampSeconds(int64_t seconds) {
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
}

} // namespace

// Must accept a record before its bytes are used: the walks step by its length byte and copy that
// many bytes. The room is tested before anything is read. The name starts at byte 33, so a 12-byte
// name needs a length of at least 45; 44 is refused.
bool IsoRecordFits(const uint8_t* record, uint32_t room) {
    if (room < kIsoMinRecordBytes) return false;
    const uint32_t length = record[0];
    return length >= kIsoMinRecordBytes && length <= room && 33u + record[32] <= length;
}

// Reads six bytes: year since 1900, month, day, hour, minute, second. 2000-03-01 (100, 3, 1) gives
// era 5 and day 0 of it, 5 * 146097 - 719468 = 11017 days from 1970, less 10957 = 60 days from
// 2000, which is 31 + 29.
int64_t IsoRecordingDateToSeconds(const uint8_t* date) {
    // Days from 2000-01-01 in the proleptic Gregorian calendar (March-based years).
    int64_t year = 1900 + static_cast<int64_t>(date[0]);
    const int64_t month = date[1];
    const int64_t day = date[2];
    // January and February count as the end of the previous year, which puts the leap day last, so
    // no month's offset depends on it.
    if (month <= 2) --year;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t monthFromMarch = (month + 9) % 12;
    // Whole-number form of the days before each month counted from March: April is month 1, and
    // (153 + 2) / 5 = 31.
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t daysFrom1970 = era * 146097 + dayOfEra - 719468;
    // 10957 days lie between 1970-01-01 and 2000-01-01.
    const int64_t daysFrom2000 = daysFrom1970 - 10957;
    return daysFrom2000 * 86400 + int64_t{date[3]} * 3600 + int64_t{date[4]} * 60 + date[5];
}

// Joins each big-endian byte pair into a host unit before converting, so `bytes` must hold 2 *
// units bytes. A failed conversion gives an empty string, which a caller cannot tell from an empty
// name.
std::string IsoUcs2ToNarrow(const uint8_t* bytes, std::size_t units) {
    std::u16string host;
    host.reserve(units);
    for (std::size_t i = 0; i < units; ++i)
        host.push_back(static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]));
    std::string narrow;
    if (!WideToMultiByteString(host, narrow, 0)) return std::string();
    return narrow;
}

// ---- ISO9660_DIR_ENTRY

ISO9660_DIR_ENTRY::ISO9660_DIR_ENTRY(int32_t type) : BASE_DIR_ENTRY(type) {}

ISO9660_DIR_ENTRY::~ISO9660_DIR_ENTRY() = default;

// attach sets both pointers, so an entry that was never attached stops here before iso_ is used.
int32_t ISO9660_DIR_ENTRY::checkInit() {
    if (volume == nullptr || iso_ == nullptr) return setRetval(kFsNotInitialized, false);
    if (!iso_->isMountedFlag()) return setRetval(kFsVolumeNotMounted, false);
    return kFsNoError;
}

// Keeps the same volume twice: once through the base, and once as the typed pointer that the reads
// here go through.
void ISO9660_DIR_ENTRY::attach(ISO9660_VOLUME* isoVolume) {
    SetVolume(isoVolume);
    iso_ = isoVolume;
}

// The record must have passed IsoRecordFits and must not lie inside record_, which is cleared
// before the copy. Everything derived from the previous record is dropped too, so listedIn_ and
// moreExtents_ have to be set after this call, not before.
void ISO9660_DIR_ENTRY::setRecord(const uint8_t* record) {
    std::memset(record_, 0, sizeof record_);
    std::memcpy(record_, record, record[0]);
    listedIn_ = 0;
    moreExtents_.clear();
    countsKnown_ = false;
    listedUpTo_ = -1;
    listCursor_ = RecordCursor();
}

// The record stores this number twice, little-endian at byte 2 and big-endian at byte 6; the
// second copy is read on every host.
uint32_t ISO9660_DIR_ENTRY::extentLocation() const {
    return byteorder::GetBE32(record_ + 6);
}

uint32_t ISO9660_DIR_ENTRY::dataLength() const {
    return byteorder::GetBE32(record_ + 14);
}

// Sums in 64 bits because a file of several pieces can pass 4 GiB. It is complete only once
// gatherExtents has added the later pieces.
uint64_t ISO9660_DIR_ENTRY::fileSize() const {
    uint64_t size = dataLength();
    for (const auto& [extent, length] : moreExtents_) size += length;
    return size;
}

// Answers kFsFileNotFound for a block at or past the directory's length, which the walks take as
// the normal end. With 2048-byte sectors a length of 4096 allows blocks 0 and 1, and block 2 ends
// the walk. The position is set only on success.
int32_t ISO9660_DIR_ENTRY::readDirBlock(uint8_t* buffer, uint32_t length, uint32_t block,
                                        uint64_t* position) {
    if (uint64_t{block} * kIsoSectorBytes >= dataLength()) return setRetval(kFsFileNotFound, false);
    const uint64_t at = uint64_t{extentLocation()} * kIsoSectorBytes + uint64_t{block} * kIsoSectorBytes;
    if (const int32_t rc = iso_->readBytes(buffer, length, at, false)) return setRetval(rc, false);
    *position = at;
    return kFsNoError;
}

template <class Visit> int32_t ISO9660_DIR_ENTRY::walkRecords(Visit visit) {
    RecordCursor cursor;
    return walkRecordsFrom(cursor, visit);
}

// Hands over the first record of each entry, from the cursor on, until the visitor returns false.
// The answer is kFsNoError only when the visitor stopped the walk; running through the whole
// directory answers kFsFileNotFound, so callers must tell that end from a real failure.
template <class Visit> int32_t ISO9660_DIR_ENTRY::walkRecordsFrom(RecordCursor& cursor, Visit visit) {
    uint8_t block[kIsoSectorBytes];
    for (;; ++cursor.block, cursor.at = 0) {
        uint64_t position = 0;
        // -16019: the directory has ended.
        if (const int32_t rc = readDirBlock(block, kIsoSectorBytes, cursor.block, &position)) return rc;
        // Records do not cross sectors, so a zero length byte means the rest of this block is
        // padding and the walk goes on in the next one.
        while (cursor.at < kIsoSectorBytes && block[cursor.at] != 0) {
            const uint8_t* record = block + cursor.at;
            if (!IsoRecordFits(record, kIsoSectorBytes - cursor.at))
                return setRetval(kFsDirectoryGarbled, false);
            // A record is a continuation when the one before it carried the multi-extent flag. For
            // three pieces flagged set, set, clear, only the first is visited. The state lives in
            // the cursor, so it survives a block change and a resumed listing.
            const bool continuation = cursor.continues;
            cursor.continues = !RecordIsDirectory(record) && (record[25] & kIsoMultiExtentFlag) != 0;
            // Moves on before the visit, so a visitor that stops leaves the cursor at the next
            // record. The position passed on takes the length off again.
            cursor.at += record[0];
            if (!continuation && !visit(record, position + (cursor.at - record[0]))) return kFsNoError;
        }
    }
}

// Counts each visited record, the folder's own and parent records included; a file in several
// pieces counts once.
int32_t ISO9660_DIR_ENTRY::countEntries(uint32_t* entries, uint32_t* files) {
    *entries = 0;
    *files = 0;
    const int32_t rc = walkRecords([&](const uint8_t* record, uint64_t) {
        ++*entries;
        if (!RecordIsDirectory(record)) ++*files;
        return true;
    });
    // The visitor never stops the walk, so reaching the end is the success case here.
    return rc == kFsFileNotFound ? kFsNoError : rc;
}

int32_t ISO9660_DIR_ENTRY::getEntryCount(uint32_t* count) {
    *count = 0;
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    if (!countsKnown_) {
        if (const int32_t rc = countEntries(&entryCount, &fileCount)) return setRetval(rc, false);
        // Set only after a full count. A failed walk may leave partial numbers in the fields, and
        // the next call counts again.
        countsKnown_ = true;
    }
    *count = entryCount;
    return kFsNoError;
}

int32_t ISO9660_DIR_ENTRY::getFileCount(uint32_t* count) {
    *count = 0;
    uint32_t entries = 0;
    // getEntryCount fills both counts in one walk, so fileCount is valid once it succeeds.
    if (const int32_t rc = getEntryCount(&entries)) return rc;
    *count = fileCount;
    return kFsNoError;
}

// Works from record_ and moreExtents_, so setRecord and, for a file in pieces, gatherExtents must
// have run before it.
int32_t ISO9660_DIR_ENTRY::fillFromRecord(int32_t parentID, int32_t ownID) {
    fexists = true;
    std::string text = ownRecordName();
    if (text.size() > kIsoNameLimit) text.resize(kIsoNameLimit);
    isFolder = RecordIsDirectory(record_);
    // Only files lose the part from the last semicolon on; a folder keeps its name whole.
    if (!isFolder) {
        const std::string::size_type version = text.rfind(';');
        if (version != std::string::npos) text.resize(version);
    }
    name = text;
    parentID_ = parentID;
    dirID = ownID;
    creationDate = modifiedDate = ClampSeconds(IsoRecordingDateToSeconds(record_ + 18));
    entryCount = fileCount = 0;
    countsKnown_ = false;
    const uint64_t size = fileSize();
    // A size of 5 GiB, 5368709120, splits into high 1 and low 1073741824.
    logicalSizeHigh = static_cast<uint32_t>(size >> 32);
    logicalSizeLow = static_cast<uint32_t>(size);
    return kFsNoError;
}

// Stops at the first NUL of either name, so "A" and "ABC" compare equal even with a length of 3.
// Callers have to check that the lengths agree first, as lookup does.
bool ISO9660_DIR_ENTRY::compareNames(const char* a, const char* b, std::size_t length, bool exact) {
    std::size_t compared = 0;
    while (compared < length && a[compared] != '\0' && b[compared] != '\0') ++compared;
    if (exact) return std::memcmp(a, b, compared) == 0;
    // The engine's one case fold (ASCII letters), never the C library's, whose mapping follows the
    // locale the host process set (Turkish upper-cases 'i' to another letter, Latin-1 locales fold
    // accented letters the writer keeps apart).
    return EqualNoCase(std::string(a, compared), std::string(b, compared));
}

// The order matters: setRecord clears listedIn_ and the extra pieces, so both follow it, and
// fillFromRecord comes last because it computes the size from all pieces. An entry of another
// class is refused before it is changed.
int32_t ISO9660_DIR_ENTRY::fillChild(BASE_DIR_ENTRY* child, const uint8_t* record, uint64_t position) {
    auto* isoChild = dynamic_cast<ISO9660_DIR_ENTRY*>(child);
    if (isoChild == nullptr) return setRetval(kFsParameterError, false);
    isoChild->attach(iso_);
    isoChild->setRecord(record);
    isoChild->listedIn_ = extentLocation();
    if (!RecordIsDirectory(record) && (record[25] & kIsoMultiExtentFlag) != 0) {
        if (const int32_t rc = gatherExtents(isoChild, position)) return setRetval(rc, false);
    }
    // The child's identifier is the byte position of its record, kept as 32 bits. Position
    // 3000000000 becomes -1294967296, and casting back through uint32_t restores it.
    return isoChild->fillFromRecord(dirID, static_cast<int32_t>(static_cast<uint32_t>(position)));
}

// The position must be that of the file's first record inside this directory. It is turned back
// into a block and an offset: with 2048-byte sectors and a directory at 40960, position 43108 is
// 2148 bytes in, so block 1, offset 100.
int32_t ISO9660_DIR_ENTRY::gatherExtents(ISO9660_DIR_ENTRY* file, uint64_t position) {
    const uint64_t start = uint64_t{extentLocation()} * kIsoSectorBytes;
    if (position < start) return kFsDirectoryGarbled;
    RecordCursor cursor;
    cursor.block = static_cast<uint32_t>((position - start) / kIsoSectorBytes);
    cursor.at = static_cast<uint32_t>((position - start) % kIsoSectorBytes);
    // The first record, then every record while the one before it carries the flag; the walk hands
    // over only first records, so the pieces are read here block by block.
    uint8_t block[kIsoSectorBytes];
    bool more = true;
    bool first = true;
    while (more) {
        uint64_t at = 0;
        // If the directory ends while a further piece is still announced, the chain is broken, so
        // the end counts as garbled here and not as a normal finish.
        if (const int32_t rc = readDirBlock(block, kIsoSectorBytes, cursor.block, &at))
            return rc == kFsFileNotFound ? kFsDirectoryGarbled : rc;
        while (more && cursor.at < kIsoSectorBytes && block[cursor.at] != 0) {
            const uint8_t* record = block + cursor.at;
            if (!IsoRecordFits(record, kIsoSectorBytes - cursor.at)) return kFsDirectoryGarbled;
            // The first record's extent is already in record_, so only later ones are added. Each
            // must be a file record with the same name bytes, or pieces of another file would be
            // joined to this one.
            if (!first) {
                if (RecordIsDirectory(record) || record[32] != file->record_[32] ||
                    std::memcmp(record + 33, file->record_ + 33, record[32]) != 0)
                    return kFsDirectoryGarbled;
                file->moreExtents_.emplace_back(byteorder::GetBE32(record + 6),
                                                byteorder::GetBE32(record + 14));
                // More pieces than a directory of 2^32 bytes can hold records for are garbage.
                if (file->moreExtents_.size() > UINT32_MAX / kIsoMinRecordBytes) return kFsDirectoryGarbled;
            }
            first = false;
            more = (record[25] & kIsoMultiExtentFlag) != 0;
            cursor.at += record[0];
        }
        if (more) {
            ++cursor.block;
            cursor.at = 0;
        }
    }
    return kFsNoError;
}

// Finds a folder's own record by its extent: gets the holder's position from the volume, then
// searches the holder's listing for the directory record that points at the extent. `entry` stands
// in for the holder during the search and is filled with the result afterwards.
int32_t ISO9660_DIR_ENTRY::fillFolderAt(ISO9660_DIR_ENTRY* entry, uint32_t extent) {
    // Checked before the multiplication below, which would wrap in 32 bits.
    if (!ExtentHasIdentifier(extent)) return setRetval(kFsDirectoryGarbled, false);
    const int32_t folderID = static_cast<int32_t>(extent * kIsoSectorBytes);
    int32_t holderID = 0;
    if (const int32_t rc = iso_->readParentDirID(folderID, &holderID)) return setRetval(rc, false);
    // Only the root names itself as its parent.
    if (holderID == folderID) {
        int32_t rootDirID = 0;
        int32_t rootParentID = 0;
        if (const int32_t rc = iso_->getRootIDs(&rootDirID, &rootParentID)) return setRetval(rc, false);
        return setRetval(iso_->getDirEntry(rootDirID, entry), false);
    }
    // The holder's own record (its first) gives the extent and length that its walk reads.
    uint8_t holderSelf[kIsoSectorBytes];
    const uint64_t holderAt = static_cast<uint32_t>(holderID);
    if (const int32_t rc = iso_->readBytes(holderSelf, kIsoSectorBytes, holderAt, false))
        return setRetval(rc, false);
    if (!IsoRecordFits(holderSelf, kIsoSectorBytes)) return setRetval(kFsDirectoryGarbled, false);
    entry->attach(iso_);
    entry->setRecord(holderSelf);
    // The visited record lies in the walk's own block buffer, so it is copied out before the walk
    // returns. A zero first byte means that nothing was found, since no accepted record has length
    // 0.
    uint8_t found[kIsoMaxRecordBytes + 1] = {};
    uint64_t foundAt = 0;
    const int32_t rc = entry->walkRecords([&](const uint8_t* record, uint64_t position) {
        // The one-byte names 0 and 1 stand for the folder itself and its parent, so they never
        // name a child.
        const bool selfOrParent = record[32] == 1 && record[33] <= 1;
        if (selfOrParent || !RecordIsDirectory(record) || byteorder::GetBE32(record + 6) != extent)
            return true;
        std::memcpy(found, record, record[0]);
        foundAt = position;
        return false;
    });
    // The holder does not list a folder that names it as parent, so the directory tree contradicts
    // itself.
    if (rc == kFsFileNotFound || (rc == kFsNoError && found[0] == 0))
        return setRetval(kFsDirectoryGarbled, false);
    if (rc != kFsNoError) return setRetval(rc, false);
    entry->setRecord(found);
    // Has to follow setRecord, which resets it to 0.
    entry->listedIn_ = static_cast<uint32_t>(holderAt / kIsoSectorBytes);
    return setRetval(entry->fillFromRecord(holderID, static_cast<int32_t>(static_cast<uint32_t>(foundAt))),
                     false);
}

// A folder's parent is read from the volume through the folder's extent. A file has no such link,
// so it relies on listedIn_, the sector of the folder whose listing filled it.
int32_t ISO9660_DIR_ENTRY::getParent(BASE_DIR_ENTRY* parent) {
    if (const int32_t rc = guard()) return rc;
    auto* isoParent = dynamic_cast<ISO9660_DIR_ENTRY*>(parent);
    if (isoParent == nullptr) return setRetval(kFsParameterError, false);
    uint32_t holder = listedIn_;
    if (isFolder) {
        if (!ExtentHasIdentifier(extentLocation())) return setRetval(kFsDirectoryGarbled, false);
        int32_t holderID = 0;
        const int32_t folderID = static_cast<int32_t>(extentLocation() * kIsoSectorBytes);
        if (const int32_t rc = iso_->readParentDirID(folderID, &holderID)) return setRetval(rc, false);
        holder = static_cast<uint32_t>(holderID) / kIsoSectorBytes;
    }
    // No holder is known, as for a file entry whose record was set without going through a
    // listing.
    if (holder == 0) return setRetval(kFsFileNotFound, false);
    return fillFolderAt(isoParent, holder);
}

int32_t ISO9660_DIR_ENTRY::getMediaByteLocation(uint64_t* location) {
    *location = 0;
    if (const int32_t rc = guard()) return rc;
    *location = uint64_t{extentLocation()} * iso_->physicalSectorBytes();
    return setRetval(kFsNoError, false);
}

// The nothrow form covers only the object itself; the constructor's vectors can still throw
// std::bad_alloc, which open catches. Both cases end as kFsOutOfMemory.
BASE_FILE_CHANNEL* ISO9660_DIR_ENTRY::createChannel(uint32_t flags, std::vector<IsoDataExtent> extents) {
    return new (std::nothrow) ISO9660_FILE_CHANNEL(iso_, iso_, volumeType, dirID, flags, std::move(extents));
}

// Both outputs are cleared before any check, so a failed call leaves a null channel and nothing
// granted. On success the caller gets a plain pointer that the entry does not keep.
int32_t ISO9660_DIR_ENTRY::open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) {
    if (granted != nullptr) *granted = 0;
    if (channel != nullptr) *channel = nullptr;
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = fileOnly()) return rc;
    if (mode == 0 || channel == nullptr) return setRetval(kFsParameterError, false);
    // Scales only the start positions; the extent lengths stay as recorded. The same mode goes on
    // to the channel.
    const uint64_t sectorBytes =
        (mode & kIsoOpenPhysical) != 0 ? iso_->physicalSectorBytes() : kIsoSectorBytes;
    std::vector<IsoDataExtent> extents{{uint64_t{extentLocation()} * sectorBytes, dataLength()}};
    for (const auto& [extent, length] : moreExtents_)
        extents.push_back({uint64_t{extent} * sectorBytes, length});
    BASE_FILE_CHANNEL* made = nullptr;
    try {
        made = createChannel(mode, std::move(extents));
    } catch (const std::bad_alloc&) {
    }
    if (made == nullptr) return setRetval(kFsOutOfMemory, false);
    *channel = made;
    if (granted != nullptr) *granted = mode;
    return setRetval(kFsNoError, false);
}

// The visitor stops at the first match, so a walk that ends by itself already answers
// kFsFileNotFound. On a match the answer is that of fillChild.
int32_t ISO9660_DIR_ENTRY::lookup(const char* wanted, BASE_DIR_ENTRY* entry, uint32_t flags) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    if (wanted == nullptr || entry == nullptr) return setRetval(kFsParameterError, false);
    const std::size_t wantedLength = std::strlen(wanted);
    int32_t result = kFsFileNotFound;
    const int32_t rc = walkRecords([&](const uint8_t* record, uint64_t position) {
        const std::string candidate = recordName(record);
        std::size_t compared = candidate.size();
        if (!RecordIsDirectory(record)) {
            const std::string::size_type version = candidate.rfind(';');
            if (version != std::string::npos) compared = version;
        }
        // For the file "README.TXT;1" the compared length is 10, so "README.TXT" matches and
        // "README.TXT;1", with 12, does not.
        if (compared != wantedLength || !compareNames(candidate.c_str(), wanted, compared, flags != 0))
            return true;
        result = fillChild(entry, record, position);
        return false;
    });
    if (rc != kFsNoError) return setRetval(rc, false);
    return setRetval(result, false);
}

// `count` holds the room on entry and the number filled on return. A folder of 5 entries asked for
// 4 from index 0 answers 4 and success; asked for 4 from index 4 it answers 1 and kFsFileNotFound,
// so the count is valid along with that status.
int32_t ISO9660_DIR_ENTRY::getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) {
    const int32_t wanted = *count;
    *count = 0;
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    if (index < 0 || (wanted > 0 && entries == nullptr)) return setRetval(kFsParameterError, false);
    if (wanted <= 0) return setRetval(kFsNoError, false);
    // The first listing checks every record of the folder once (a bad record anywhere fails it) and
    // keeps the counts; the entries it fills are not counted until asked.
    if (!countsKnown_) {
        if (const int32_t rc = countEntries(&entryCount, &fileCount)) return setRetval(rc, false);
        countsKnown_ = true;
    }
    // A listing that goes on where the last one stopped resumes there; any other starts over.
    int32_t skipped = 0;
    RecordCursor cursor;
    // An index beyond the stopping point can resume too, skipping the entries between; an earlier
    // one has to start over because the cursor only moves forward.
    if (listedUpTo_ >= 0 && index >= listedUpTo_) {
        skipped = listedUpTo_;
        cursor = listCursor_;
    }
    // Dropped before the walk, so a listing that fails or reaches the end leaves no stale cursor
    // behind.
    listedUpTo_ = -1;
    int32_t result = kFsNoError;
    const int32_t rc = walkRecordsFrom(cursor, [&](const uint8_t* record, uint64_t position) {
        if (skipped < index) {
            ++skipped;
            return true;
        }
        result = fillChild(entries[*count], record, position);
        if (result != kFsNoError) return false;
        // Counts delivered entries as well as skipped ones, so it ends as the index of the entry
        // the cursor stands at. Four entries from index 0 leave 4.
        ++skipped;
        return ++*count < wanted;
    });
    if (rc == kFsNoError && result == kFsNoError) {
        listedUpTo_ = skipped;
        listCursor_ = cursor;
    }
    if (rc != kFsNoError) return setRetval(rc, false);
    return setRetval(result, false);
}

// ---- DVD_DIR_ENTRY

DVD_DIR_ENTRY::DVD_DIR_ENTRY() : ISO9660_DIR_ENTRY(kVolumeTypeDvdHfsFile) {}

// Built with an explicit length because the folder's own record is named by a single zero byte,
// which a C string would lose.
std::string DVD_DIR_ENTRY::recordName(const uint8_t* record) const {
    return std::string(reinterpret_cast<const char*>(record + 33), record[32]);
}

// ---- JOLIET_DIR_ENTRY

JOLIET_DIR_ENTRY::JOLIET_DIR_ENTRY() : ISO9660_DIR_ENTRY(kVolumeTypeJoliet) {}

bool JOLIET_DIR_ENTRY::flavourFlag() {
    return true;
}

// Two bytes make one unit, so the one-byte names of the own and parent records give 0 units and an
// empty name.
std::string JOLIET_DIR_ENTRY::recordName(const uint8_t* record) const {
    return IsoUcs2ToNarrow(record + 33, record[32] / 2u);
}

// Leaves the units in stored byte order, unlike recordName, so separators must be built with
// StoredUnit to be found in them.
std::u16string JOLIET_DIR_ENTRY::recordNameW(const uint8_t* record) const {
    std::u16string units(record[32] / 2u, u'\0');
    std::memcpy(units.data(), record + 33, units.size() * 2);
    return units;
}

FsPathShape JOLIET_DIR_ENTRY::pathShapeW() const {
    return FsPathShape{kJolietPathNameUnits + 1, StoredUnit(0x00, 0x5C), true, kJolietPathLengthUnits};
}

// Takes the name from the record and not from the narrow `name`, so the 75-byte limit does not
// apply. The units are handed out in stored order.
int32_t JOLIET_DIR_ENTRY::getNameW(char16_t* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    if (const int32_t rc = guard()) return rc;
    std::u16string units = ownRecordNameW();
    if (!isFolder) {
        const std::u16string::size_type version = units.rfind(StoredUnit(0x00, 0x3B));
        if (version != std::u16string::npos) units.resize(version);
    }
    FsCopyName(buffer, capacity, units);
    return kFsNoError;
}

// Compares unit by unit with no case folding. `wanted` must be zero-terminated, in stored byte
// order, and without a version for a file.
int32_t JOLIET_DIR_ENTRY::lookupw(const char16_t* wanted, BASE_DIR_ENTRY* entry) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    if (wanted == nullptr || entry == nullptr) return setRetval(kFsParameterError, false);
    const std::u16string wantedUnits(wanted);
    int32_t result = kFsFileNotFound;
    const int32_t rc = walkRecords([&](const uint8_t* record, uint64_t position) {
        std::u16string candidate = recordNameW(record);
        if (!RecordIsDirectory(record)) {
            const std::u16string::size_type version = candidate.rfind(StoredUnit(0x00, 0x3B));
            if (version != std::u16string::npos) candidate.resize(version);
        }
        if (candidate != wantedUnits) return true;
        result = fillChild(entry, record, position);
        return false;
    });
    if (rc != kFsNoError) return setRetval(rc, false);
    return setRetval(result, false);
}

// ---- ISO9660_FILE_CHANNEL

ISO9660_FILE_CHANNEL::ISO9660_FILE_CHANNEL(BASE_VOLUME* holder, ISO9660_VOLUME* isoVolume, int32_t type,
                                           int32_t fileID, uint32_t openFlags, uint64_t start, uint64_t size)
    : ISO9660_FILE_CHANNEL(holder, isoVolume, type, fileID, openFlags,
                           std::vector<IsoDataExtent>{{start, size}}) {}

ISO9660_FILE_CHANNEL::ISO9660_FILE_CHANNEL(BASE_VOLUME* holder, ISO9660_VOLUME* isoVolume, int32_t type,
                                           int32_t fileID, uint32_t openFlags,
                                           std::vector<IsoDataExtent> extents)
    : BASE_FILE_CHANNEL(type, holder, fileID, openFlags), iso_(isoVolume), extents_(std::move(extents)),
      size_(0) {
    // transfer always needs a last extent to work with, so an empty list becomes one extent of
    // length 0.
    if (extents_.empty()) extents_.push_back({});
    extentEnds_.reserve(extents_.size());
    for (const IsoDataExtent& extent : extents_) {
        size_ += extent.length;
        // Running totals give each extent's end within the file: lengths 1000 and 500 give ends
        // 1000 and 1500, and a size of 1500. transfer searches this list, which therefore must
        // stay in step with extents_.
        extentEnds_.push_back(size_);
    }
}

ISO9660_FILE_CHANNEL::~ISO9660_FILE_CHANNEL() = default;

const char* ISO9660_FILE_CHANNEL::sourcePath() const {
    return kIsoChannelSource;
}

int32_t ISO9660_FILE_CHANNEL::getEof(uint64_t* length) {
    *length = size_;
    return setRetval(kFsNoError, false);
}

int32_t ISO9660_FILE_CHANNEL::read(void* buffer, uint32_t length, uint32_t* count, uint32_t mode,
                                   FsAsyncRequest* request) {
    if (count != nullptr) *count = 0;
    if (request != nullptr) {
        notImplemented("read", sourcePath(), __LINE__, __DATE__, __TIME__, VolumeTypeName(volumeType));
        return setRetval(kFsNotImplemented, false);
    }
    // The end test comes first so that the subtraction cannot wrap. With size 1500 and position
    // 1400, a request for 300 becomes 100; at the end it becomes 0 and still answers success.
    if (fPos >= size_) {
        length = 0;
    } else if (length > size_ - fPos) {
        length = static_cast<uint32_t>(size_ - fPos);
    }
    if (count != nullptr) *count = length;
    if (length == 0) return setRetval(kFsNoError, false);
    const uint64_t position = fPos;
    // The count and the file position are already advanced when the transfer starts, and a failing
    // transfer does not set them back.
    fPos += length;
    return setRetval(transfer(static_cast<uint8_t*>(buffer), nullptr, length, position, mode), false);
}

// Just one of the two pointers is set, and it decides the direction. `position` counts from the
// start of the file; each piece is mapped to its own extent on the volume.
int32_t ISO9660_FILE_CHANNEL::transfer(uint8_t* readInto, const uint8_t* writeFrom, uint32_t length,
                                       uint64_t position, uint32_t mode) {
    // The extent holding the position; past the end the last one goes on.
    std::size_t index = static_cast<std::size_t>(
        std::upper_bound(extentEnds_.begin(), extentEnds_.end(), position) - extentEnds_.begin());
    // With ends 1000 and 1500, position 1000 finds index 1, since a boundary belongs to the extent
    // after it. Reading 300 bytes at 900 takes 100 at offset 900 of the first extent, then 200 at
    // offset 0 of the second.
    while (length > 0) {
        // Worked out before the index is pulled back, so a position past the end also counts as
        // the last extent.
        const bool last = index + 1 >= extents_.size();
        if (index >= extents_.size()) index = extents_.size() - 1;
        const IsoDataExtent& extent = extents_[index];
        const uint64_t extentStart = extentEnds_[index] - extent.length;
        const uint64_t offset = position - extentStart;
        const uint64_t room = last ? UINT64_MAX : extent.length - offset;
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(length, room));
        int32_t rc = kFsNoError;
        // Such an extent has no place on the volume: reads give zeros, and writes pass over it
        // without storing anything.
        if (extent.start == kIsoZeroExtent) {
            if (readInto != nullptr) std::memset(readInto, 0, piece);
        } else if (readInto != nullptr) {
            rc = iso_->readBytes(readInto, piece, extent.start + offset, rawTransfer(mode));
        } else {
            rc = iso_->writeBytes(writeFrom, piece, extent.start + offset, rawTransfer(mode));
        }
        // Pieces moved before the failing one stay moved.
        if (rc != kFsNoError) return rc;
        if (readInto != nullptr) readInto += piece;
        if (writeFrom != nullptr) writeFrom += piece;
        position += piece;
        length -= piece;
        ++index;
    }
    return kFsNoError;
}

int32_t ISO9660_FILE_CHANNEL::write(const void* buffer, uint32_t length, uint32_t mode,
                                    FsAsyncRequest* request) {
    if (request != nullptr) {
        notImplemented("write", sourcePath(), __LINE__, __DATE__, __TIME__, VolumeTypeName(volumeType));
        return setRetval(kFsNotImplemented, false);
    }
    // Without this flag a write is cut to the file's size, as in read, and a shortened one still
    // answers success. With it the data runs on past the last extent, but size_ does not grow, so
    // read still stops at the old end.
    if ((mode & kIsoTransferPastEnd) == 0) {
        if (fPos >= size_) {
            length = 0;
        } else if (length > size_ - fPos) {
            length = static_cast<uint32_t>(size_ - fPos);
        }
    }
    if (length == 0) return setRetval(kFsNoError, false);
    const uint64_t position = fPos;
    fPos += length;
    return setRetval(transfer(nullptr, static_cast<const uint8_t*>(buffer), length, position, mode), false);
}

// The channel buffers nothing, so there is nothing to flush.
int32_t ISO9660_FILE_CHANNEL::close() {
    return setRetval(kFsNoError, false);
}
