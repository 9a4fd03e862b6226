// Directories, volumes and dates: navigation over the emulated catalogue, volume queries, free space
// from the system, item dates and the conversions between the two date forms.
#include "foundation/file/FileDirectories.h"

#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/file/FileTypeMap.h"
#include "foundation/file/VolumeRoot.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/OSUtilities.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Network.h"
#include "outside/win32/files/Drives.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace elvast::file {
namespace {

// These routine numbers tell a report which operation it came from. They go to the report helpers
// as they are, or added to kLocationBase where a full location code is built here.
constexpr int32_t kRoutineParentDir = 11;
constexpr int32_t kRoutineDirFileCount = 13;
constexpr int32_t kRoutineDirInqFileSpec = 14;
constexpr int32_t kRoutineSetCreatDate = 37;
constexpr int32_t kRoutineInqCreatDate = 38;
constexpr int32_t kRoutineSetModDate = 39;
constexpr int32_t kRoutineInqModDate = 40;
constexpr int32_t kRoutineInqIsRoot = 42;
constexpr int32_t kRoutineDirectoryCount = 44;
constexpr int32_t kRoutineDirInqFileSpecByName = 52;
constexpr int32_t kRoutineInqVolSpaceAvailable = 71;
constexpr int32_t kRoutineVolCount = 89;
constexpr int32_t kRoutineInqVolSpec = 90;
constexpr int32_t kRoutineInqVolSpacePlusAvailable = 99;
constexpr int32_t kMessageVolumeQuery = 28;
constexpr int32_t kMessageIndexRange = 29;
constexpr int32_t kMessageParentOfRoot = 39;
constexpr int32_t kMessageDirectoryInfo = 40;
constexpr int32_t kMessageCountOnFile = 41;
constexpr int32_t kMessageRootOnFile = 42;
constexpr int32_t kMessageIndexOnFile = 43;
constexpr int32_t kMessageFreeSpace = 50;
constexpr int32_t kMessageFileCount = 69;
constexpr int32_t kMessageItemInfo = 106;
// The volume query answers this once the index has passed the last volume, so VolCount takes it as
// the end of its loop and not as a failure.
constexpr int32_t kNoSuchVolume = -35;
// Upper limit for the free-space answers that go out as signed 32-bit numbers; larger values are
// cut to it so that they cannot turn negative.
constexpr int32_t kLargestCount = 0x7FFFFFFF;

// A kind-0 location of (volume, parent id, length-prefixed name); the name must outlive the call
// that takes the location.
FILEp_FlatLoc DirAndName(int16_t volume, int32_t parent, uint8_t* name) {
    FILEp_FlatLoc location{};
    location.kind = kFILELocDirAndName;
    location.vRefNum = volume;
    location.parID = parent;
    location.name = name;
    return location;
}

// The item count of a directory record: the cached one, else the catalogue's answer about the
// directory itself, which is then cached.
int32_t DirectoryItemCount(FILEp_SpecRec& record, int32_t* count) {
    *count = 0;
    // -1 marks a count not asked for yet. A cached count is answered as it stands and is not
    // refreshed here, even if the directory has changed since.
    if (record.itemCount != -1) {
        *count = record.itemCount;
        return 0;
    }
    CInfoPBRec block{};
    block.dirInfo.ioVRefNum = record.volume;
    // Index -1 makes the catalogue describe the directory whose id is in ioDrDirID, not an item
    // inside it, so no name is needed.
    block.dirInfo.ioFDirIndex = -1;
    block.dirInfo.ioDrDirID = record.directoryId;
    const OSErr error = PBGetCatInfoSync(&block);
    if (error != 0) {
        char name[256];
        NameText(record.name, name);
        char text[512];
        std::snprintf(text, sizeof text, "%s directory \"%s\".", Text(kMessageFileCount), name);
        return Up_ReportSyserrString(kLocationBase + kRoutineDirectoryCount, 8, error, text);
    }
    // Stored only after a successful query: a failure leaves the -1 in place, and the next call
    // asks the catalogue again.
    record.itemCount = block.dirInfo.ioDrNmFls;
    *count = record.itemCount;
    return 0;
}

// The record of a valid directory file record after the type lookup, or null with *result set:
// 2 for an invalid one, the lookup's failure, or 770 after catalogue message `notDirectory` at the
// routine `notDirectoryRoutine`.
FILEp_SpecRec* DirectoryRecord(int32_t routine, Handle dir, int32_t notDirectory, int32_t notDirectoryRoutine,
                               int32_t* result) {
    // *result is 0 exactly when a record comes back, so callers return it unchanged on null. The
    // type is judged only after LookUpTypeCreator has succeeded, because fileType is not reliable
    // before that.
    FILEp_SpecRec* record = CheckedRecord(routine, dir);
    *result = kDamaged;
    if (record == nullptr) return nullptr;
    *result = LookUpTypeCreator(dir);
    if (*result != 0) return nullptr;
    if (record->fileType != kDirectoryType) {
        ReportMessage(notDirectoryRoutine, 8, notDirectory);
        *result = kNotDirectory;
        return nullptr;
    }
    return record;
}

// The two names are compared differently: the first through U_stricmp, the second byte for byte,
// with a literal question mark, so "icon?" does not match.
bool IsHousekeepingName(const char* name) {
    return U_stricmp(name, ".ds_store") == 0 || std::strcmp(name, "Icon?") == 0;
}

// Free bytes of a root ("X:\" or "\\server\share\") through a drive letter connected to the share
// for the query; false when no letter is free or the connection or the query fails.
bool FreeBytesThroughConnection(const char* root, uint64_t* bytes) {
    // Bit 0 stands for A, bit 1 for B and so on. With C and D in use the mask is 0xC | 0x3 = 0xF,
    // and the search from C stops at E.
    const uint32_t used = win32::GetLogicalDrives() | 0x3u; // A and B count as used
    char letter = 'C';
    while (letter <= 'Z' && (used & (1u << (letter - 'A'))) != 0) ++letter;
    if (letter > 'Z') return false;
    const char local[3] = {letter, ':', '\0'};
    std::string share(root);
    // The connection call wants the share as "\\server\share", without the closing backslash that
    // the root form carries.
    if (!share.empty() && share.back() == '\\') share.pop_back();
    win32::NetResourceA resource;
    resource.type = win32::kResourceTypeDisk;
    resource.localName = local;
    resource.remoteName = share.c_str();
    // The null password and user name mean the current user's own credentials, and flags of 0 keep
    // the connection from being remembered for later logons.
    if (win32::WNetAddConnection2A(&resource, nullptr, nullptr, 0) != 0) return false;
    const char connected[4] = {letter, ':', '\\', '\0'};
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
    uint32_t freeClusters = 0;
    uint32_t totalClusters = 0;
    const bool measured = win32::GetDiskFreeSpaceA(connected, &sectorsPerCluster, &bytesPerSector,
                                                   &freeClusters, &totalClusters);
    // Disconnected whether or not the measurement worked, so no drive letter stays taken after the
    // query. The result is ignored because the figures are already in hand.
    static_cast<void>(win32::WNetCancelConnection2A(local, 0, false));
    // Widening the first factor makes the whole product 64-bit: 2,000,000 free clusters of 8
    // sectors of 512 bytes are 8,192,000,000 bytes, more than 32 bits hold. On failure *bytes is
    // left alone.
    if (measured) *bytes = uint64_t(freeClusters) * bytesPerSector * sectorsPerCluster;
    return measured;
}

// The catalogue's dates of an item (volume, parent id, name).
int32_t ItemDate(int32_t routine, Handle spec, bool creation, DateValue* value) {
    // Both dates come from the same catalogue answer, and the flag picks the field. A null value
    // is allowed: the query still runs and its status is returned.
    FILEp_SpecRec* record = CheckedRecord(routine, spec);
    if (record == nullptr) return kDamaged;
    SpecAccess access(spec);
    uint8_t name[256];
    CInfoPBRec block{};
    const int32_t error = AskCatalogueAboutItem(routine, *record, name, &block);
    if (error != 0) return error;
    if (value != nullptr) *value = creation ? block.hFileInfo.ioFlCrDat : block.hFileInfo.ioFlMdDat;
    return 0;
}

// The record is checked first, so a damaged handle answers kDamaged and only a valid one gets as
// far as kUnimplemented. Nothing is changed in either case.
int32_t UnimplementedDate(int32_t routine, Handle spec, const char* name) {
    if (CheckedRecord(routine, spec) == nullptr) return kDamaged;
    return ReportError(routine, kUnimplemented, name);
}

// Packs a date record into the byte form. The month's second byte is cleared so that no old
// content stays there, and the weekday moves from counting from 1 to counting from 0: Sunday, 1 in
// the record, is stored as 0.
void StoreDate(const DateTimeRec& date, DateSpec* spec) {
    spec->bytes[kDateSecond] = static_cast<uint8_t>(date.second);
    spec->bytes[kDateMinute] = static_cast<uint8_t>(date.minute);
    spec->bytes[kDateHour] = static_cast<uint8_t>(date.hour);
    spec->bytes[kDateDay] = static_cast<uint8_t>(date.day);
    spec->bytes[kDateMonth] = static_cast<uint8_t>(date.month);
    spec->bytes[kDateMonth + 1] = 0;
    elvast::toolbox::PutField16(spec->bytes + kDateYear, static_cast<uint16_t>(date.year));
    spec->bytes[kDateDayOfWeek] = static_cast<uint8_t>(date.dayOfWeek - 1);
}

// Reads one byte with its sign, so 0xFF gives -1 and 200 gives -56; values up to 127 come out
// unchanged.
int16_t SignedByte(const DateSpec& spec, int offset) {
    return static_cast<int8_t>(spec.bytes[offset]);
}

} // namespace

// Finds the parent by asking the catalogue about the directory the item lies in. The answer holds
// that directory's name and its own parent's id, which together name it as an item. For an item in
// directory 20 whose parent is 2, the new location is (volume, 2, name of 20).
int32_t ParentDir(Handle spec, Handle reinit, Handle* out) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineParentDir, spec);
    if (record == nullptr) return kDamaged;
    Boolean exists = 0;
    // The status is dropped because only the answer matters: the refusal for a root applies to an
    // item that exists, and anything else goes on to the catalogue query, which reports its own
    // failure.
    static_cast<void>(InqExist(spec, &exists));
    if (exists != 0 && IsRootRecord(*record)) {
        ReportMessage(kRoutineParentDir, 8, kMessageParentOfRoot);
        if (out != nullptr) *out = nullptr;
        return kParentOfRoot;
    }
    uint8_t parentName[256] = {};
    CInfoPBRec block{};
    int16_t volume = 0;
    {
        SpecAccess access(spec);
        volume = record->volume;
        block.dirInfo.ioNamePtr = parentName;
        block.dirInfo.ioVRefNum = volume;
        block.dirInfo.ioFDirIndex = -1;
        block.dirInfo.ioDrDirID = record->parentId;
        const OSErr error = PBGetCatInfoSync(&block);
        if (error != 0) {
            char name[256];
            NameText(record->name, name);
            if (out != nullptr) *out = nullptr;
            return ReportSysMessage(kRoutineParentDir, error, kMessageDirectoryInfo, name);
        }
    }
    const FILEp_FlatLoc location = DirAndName(volume, block.dirInfo.ioDrParID, parentName);
    // parentName is still in scope here, as the location only points at it.
    return New(&location, reinit, out);
}

// Swaps a record for its parent's. When the parent cannot be made, *spec keeps the old record,
// still owned by the caller.
int32_t ParentDirReplace(Handle* spec) {
    if (spec == nullptr) return ReportError(kRoutineParentDir, kInvalidParameter, nullptr);
    Handle parent = nullptr;
    const int32_t result = ParentDir(*spec, nullptr, &parent);
    if (result != 0) return result;
    // The old record goes only once the parent exists. *spec is replaced even if this disposal
    // fails, so a nonzero status from here still comes with the parent in *spec.
    const int32_t disposed = Dispose(*spec);
    *spec = parent;
    return disposed;
}

// *root is 0 on every failure, so a caller has to look at the status to tell "not a root" from
// "could not find out". A file is refused with kNotDirectory.
int32_t InqIsRoot(Handle spec, Boolean* root) {
    if (root != nullptr) *root = 0;
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqIsRoot, spec);
    if (record == nullptr) return kDamaged;
    const int32_t lookup = LookUpTypeCreator(spec);
    if (lookup != 0) return lookup;
    if (record->fileType != kDirectoryType) {
        ReportMessage(kRoutineInqIsRoot, 8, kMessageRootOnFile);
        return kNotDirectory;
    }
    if (root != nullptr) *root = IsRootRecord(*record) ? 1 : 0;
    return 0;
}

// *count is 0 unless the whole call succeeds. The count may come from the record's cache, which
// DirInqFileSpec shares for its range check.
int32_t DirFileCount(Handle dir, int32_t* count) {
    int32_t counted = 0;
    if (count != nullptr) *count = 0;
    int32_t result = 0;
    FILEp_SpecRec* record =
        DirectoryRecord(kRoutineDirFileCount, dir, kMessageCountOnFile, kRoutineDirFileCount, &result);
    if (record == nullptr) return result;
    SpecAccess access(dir);
    result = DirectoryItemCount(*record, &counted);
    if (count != nullptr) *count = counted;
    return result;
}

// Makes the record of the index-th item, counting from 1, and fills in type, creator and sizes
// from the same catalogue answer. Housekeeping items are made like the others and only flagged, so
// the caller decides whether to skip them.
int32_t DirInqFileSpec(Handle dir, int32_t index, Boolean* housekeeping, Handle reinit, Handle* out) {
    if (housekeeping != nullptr) *housekeeping = 0;
    int32_t result = 0;
    FILEp_SpecRec* record =
        DirectoryRecord(kRoutineDirInqFileSpec, dir, kMessageIndexOnFile, kRoutineDirInqFileSpec, &result);
    if (record == nullptr) {
        if (out != nullptr) *out = nullptr;
        return result;
    }
    uint8_t itemName[256] = {};
    CInfoPBRec block{};
    int16_t volume = 0;
    int32_t directory = 0;
    {
        SpecAccess access(dir);
        int32_t count = 0;
        // The count bounds the index: with 3 items, 1 to 3 are accepted, while 0 and 4 give
        // kIndexOutOfRange. If the count itself fails, its code is kept and no range report is
        // added.
        result = DirectoryItemCount(*record, &count);
        // The catalogue takes 16-bit indexes: items past 32767 cannot be reached.
        if (result == 0 && (index <= 0 || index > count || index > 0x7FFF)) {
            Up_ReportErrString(kLocationBase + kRoutineDirInqFileSpec, 8, "item index out of range.");
            result = kIndexOutOfRange;
        }
        volume = record->volume;
        // Copied before the query, because the catalogue writes the found item's own id over the
        // directory id in the block when the item is a directory. The location below needs the
        // containing directory.
        directory = record->directoryId;
        if (result == 0) {
            block.hFileInfo.ioNamePtr = itemName;
            block.hFileInfo.ioVRefNum = volume;
            block.hFileInfo.ioDirID = directory;
            // A positive index selects an item within ioDirID, and the catalogue writes its name
            // into itemName. The cast loses nothing, since the index was checked against 0x7FFF.
            block.hFileInfo.ioFDirIndex = static_cast<int16_t>(index);
            const OSErr error = PBGetCatInfoSync(&block);
            if (error != 0) {
                char name[256];
                NameText(record->name, name);
                char text[512];
                U_SubString(text, sizeof text, Text(kMessageItemInfo), index, name);
                result = Up_ReportSyserrString(kLocationBase + kRoutineDirInqFileSpec, 8, error, text);
            }
        }
    }
    if (result != 0) {
        if (out != nullptr) *out = nullptr;
        return result;
    }
    const FILEp_FlatLoc location = DirAndName(volume, directory, itemName);
    result = New(&location, reinit, out);
    if (result != 0) return result;
    // A given reinit handle is the one that was filled; otherwise New put a fresh handle into
    // *out.
    const Handle made = reinit != nullptr ? reinit : *out;
    auto& item = *reinterpret_cast<FILEp_SpecRec*>(*made);
    // Attribute bit 0x10 marks a directory and so decides which view of the block is valid:
    // dirInfo for a directory, hFileInfo with its fork lengths for a file.
    if ((block.hFileInfo.ioFlAttrib & 0x10) != 0) {
        item.fileType = kDirectoryType;
        item.directoryId = block.dirInfo.ioDrDirID;
        // A directory has no forks, so both sizes are set to -1 and not to 0, which would look
        // like an empty file.
        item.dataSize = -1;
        item.resourceSize = -1;
        item.creator = static_cast<int32_t>(block.hFileInfo.ioFlFndrInfo.fdCreator);
    } else {
        item.fileType = static_cast<int32_t>(block.hFileInfo.ioFlFndrInfo.fdType);
        item.creator = static_cast<int32_t>(block.hFileInfo.ioFlFndrInfo.fdCreator);
        item.dataSize = block.hFileInfo.ioFlLgLen;
        item.resourceSize = block.hFileInfo.ioFlRLgLen;
        // Called after type and creator are stored, so that it works on the catalogue's values;
        // directories do not go through it.
        MapRecordExtension(made);
    }
    if (housekeeping != nullptr) {
        char name[256];
        NameText(itemName, name);
        *housekeeping = IsHousekeepingName(name) ? 1 : 0;
    }
    return 0;
}

// Builds the record from the directory and the name alone. Unlike the lookup by index, it makes no
// catalogue query for the item here and fills in no type or sizes.
int32_t DirInqFileSpecByName(Handle dir, const char* name, Handle reinit, Handle* out) {
    int32_t result = 0;
    FILEp_SpecRec* record = DirectoryRecord(kRoutineDirInqFileSpecByName, dir, kMessageIndexOnFile,
                                            kRoutineDirInqFileSpecByName, &result);
    if (record == nullptr) {
        if (out != nullptr) *out = nullptr;
        return result;
    }
    if (name == nullptr) {
        if (out != nullptr) *out = nullptr;
        return ReportError(kRoutineDirInqFileSpecByName, kInvalidParameter, nullptr);
    }
    // One length byte, up to 255 characters and the terminator the copy writes make 257. A longer
    // name is cut to 255, which keeps its length within the one-byte prefix.
    uint8_t itemName[257] = {};
    U_CopyString(name, 256, reinterpret_cast<char*>(itemName + 1));
    itemName[0] = static_cast<uint8_t>(std::strlen(reinterpret_cast<const char*>(itemName + 1)));
    int16_t volume = 0;
    int32_t directory = 0;
    {
        SpecAccess access(dir);
        volume = record->volume;
        directory = record->directoryId;
    }
    const FILEp_FlatLoc location = DirAndName(volume, directory, itemName);
    return New(&location, reinit, out);
}

// Counts by asking for volume 1, 2, 3 and so on until none answers: with three volumes the fourth
// query gives -35 and the count is 3. On another error *count stays 0, not the number reached so
// far.
int32_t VolCount(int16_t* count) {
    int16_t counted = 0;
    if (count != nullptr) *count = 0;
    for (;;) {
        uint8_t name[256] = {};
        HParamBlockRec block{};
        block.volumeParam.ioNamePtr = name;
        block.volumeParam.ioVolIndex = static_cast<int16_t>(counted + 1);
        const OSErr error = PBHGetVInfoSync(&block);
        if (error == kNoSuchVolume) break;
        if (error != 0) return ReportSysMessage(kRoutineVolCount, error, kMessageVolumeQuery, nullptr);
        ++counted;
    }
    if (count != nullptr) *count = counted;
    return 0;
}

// The index counts from 1 as in VolCount, and the bound keeps the cast to 16 bits exact. An index
// past the last volume passes this check and fails in the catalogue query.
int32_t InqVolSpec(int32_t index, Handle* out) {
    if (out != nullptr) *out = nullptr;
    if (index <= 0 || index > 0x7FFF) {
        ReportMessage(kRoutineInqVolSpec, 8, kMessageIndexRange);
        return kIndexOutOfRange;
    }
    uint8_t name[256] = {};
    HParamBlockRec block{};
    block.volumeParam.ioNamePtr = name;
    block.volumeParam.ioVolIndex = static_cast<int16_t>(index);
    const OSErr error = PBHGetVInfoSync(&block);
    if (error != 0) return ReportSysMessage(kRoutineInqVolSpec, error, kMessageVolumeQuery, nullptr);
    // A volume is named like an item whose parent is kVolumeLevel, which lets New take it as an
    // ordinary location.
    const FILEp_FlatLoc location = DirAndName(block.volumeParam.ioVRefNum, kVolumeLevel, name);
    return New(&location, nullptr, out);
}

int32_t InqVolSpaceAvailable(Handle spec, int32_t* bytes) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqVolSpaceAvailable, spec);
    if (record == nullptr) return kDamaged;
    HParamBlockRec block{};
    {
        SpecAccess access(spec);
        block.volumeParam.ioVRefNum = record->volume;
    }
    // Index 0 makes the query go by ioVRefNum and not by position in the volume list.
    block.volumeParam.ioVolIndex = 0;
    const OSErr error = PBHGetVInfoSync(&block);
    if (error != 0) return ReportTranslated(kRoutineInqVolSpaceAvailable, error, kMessageFreeSpace);
    // Multiplied in 64 bits and then limited: 3 GB free is answered as 2147483647, so that value
    // means "at least this much".
    const uint64_t free = uint64_t(block.volumeParam.ioVAlBlkSiz) * block.volumeParam.ioVFrBlk;
    if (bytes != nullptr) *bytes = static_cast<int32_t>(free > kLargestCount ? kLargestCount : free);
    return 0;
}

// bytes must point at two 32-bit words, the low half first: 5 GB (5368709120) gives 1073741824 and
// 1. Neither word is written on failure.
int32_t InqVolSpacePlusAvailable(Handle spec, uint32_t* bytes) {
    if (CheckedRecord(kRoutineInqVolSpacePlusAvailable, spec) == nullptr) return kDamaged;
    char path[kNameTextSize];
    const int32_t named = InqName(spec, kFullPath, path);
    if (named != 0) return named;
    // The extra byte is for the backslash appended below, which the system's query needs at the
    // end of a root.
    char root[kVolumeRootSize + 1];
    VolumeRootOfPath(path, root);
    std::strcat(root, "\\");
    uint64_t free = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
    uint32_t freeClusters = 0;
    uint32_t totalClusters = 0;
    if (win32::GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
        free = uint64_t(freeClusters) * bytesPerSector * sectorsPerCluster;
    } else {
        // The error is read at once, because the connection attempt below makes system calls that
        // can replace it. If that attempt fails too, the first query's error is the one reported.
        const int32_t code = PlatformCodeOfSystemError(win32::GetLastError());
        const bool network = root[0] == '\\' && root[1] == '\\';
        if (!network || !FreeBytesThroughConnection(root, &free))
            return ReportTranslated(kRoutineInqVolSpacePlusAvailable, code, kMessageFreeSpace);
    }
    if (bytes != nullptr) {
        bytes[0] = static_cast<uint32_t>(free & 0xFFFFFFFFu);
        bytes[1] = static_cast<uint32_t>(free >> 32);
    }
    return 0;
}

// The words start at 0 and stay so on failure, so *kilobytes is then 0 beside the error code. From
// 2 TB (2147483648 KB) upward the answer stays at 2147483647.
int32_t InqVolKBAvailable(Handle spec, int32_t* kilobytes) {
    uint32_t bytes[2] = {0, 0};
    const int32_t result = InqVolSpacePlusAvailable(spec, bytes);
    const uint64_t kb = (uint64_t(bytes[1]) << 32 | bytes[0]) / 1024;
    if (kilobytes != nullptr) *kilobytes = static_cast<int32_t>(kb > kLargestCount ? kLargestCount : kb);
    return result;
}

int32_t InqCreatDate(Handle spec, DateValue* value) {
    return ItemDate(kRoutineInqCreatDate, spec, true, value);
}

int32_t InqModDate(Handle spec, DateValue* value) {
    return ItemDate(kRoutineInqModDate, spec, false, value);
}

// The date is ignored: this and SetModDate only check the record and report kUnimplemented.
int32_t SetCreatDate(Handle spec, DateValue) {
    return UnimplementedDate(kRoutineSetCreatDate, spec, "FILE_SetCreatDate");
}

int32_t SetModDate(Handle spec, DateValue) {
    return UnimplementedDate(kRoutineSetModDate, spec, "FILE_SetModDate");
}

// The four date conversions involve no file record, so their parameter errors are reported under
// routine number 0.
int32_t GetDateSpecTime(DateSpec* spec) {
    if (spec == nullptr) return ReportError(0, kInvalidParameter, nullptr);
    DateTimeRec now{};
    GetTime(&now);
    StoreDate(now, spec);
    return 0;
}

int32_t GetDateValueTime(DateValue* value) {
    if (value == nullptr) return ReportError(0, kInvalidParameter, nullptr);
    DateTimeRec now{};
    GetTime(&now);
    DateToSeconds(&now, value);
    return 0;
}

int32_t DateValue2DateSpec(DateValue value, DateSpec* spec) {
    if (spec == nullptr) return ReportError(0, kInvalidParameter, nullptr);
    DateTimeRec date{};
    SecondsToDate(value, &date);
    StoreDate(date, spec);
    return 0;
}

// The reverse of StoreDate: the weekday goes back to counting from 1, so a stored 0 becomes 1. The
// fields are passed on without a range check here.
int32_t DateSpec2DateValue(const DateSpec* spec, DateValue* value) {
    if (spec == nullptr || value == nullptr) return ReportError(0, kInvalidParameter, nullptr);
    DateTimeRec date{};
    date.second = SignedByte(*spec, kDateSecond);
    date.minute = SignedByte(*spec, kDateMinute);
    date.hour = SignedByte(*spec, kDateHour);
    date.day = SignedByte(*spec, kDateDay);
    date.month = SignedByte(*spec, kDateMonth);
    date.year = elvast::toolbox::Field16(spec->bytes + kDateYear);
    date.dayOfWeek = static_cast<int16_t>(SignedByte(*spec, kDateDayOfWeek) + 1);
    DateToSeconds(&date, value);
    return 0;
}

int32_t PlatformCodeOfSystemError(uint32_t error) {
    // The Toolbox conversion knows these numbers too; it also maps 183 and reads only the low 16
    // bits, which this query's reports do not.
    constexpr uint32_t kAlreadyExists = 183;
    if (error == kAlreadyExists || error > 0xFFFF) return static_cast<int32_t>(error);
    const OSErr converted = EMUL_ConvertError(error);
    // An unchanged number means the conversion had no match. The original is then returned, not
    // the 16-bit value: 40000 would become -25536 as an OSErr, but comes back as 40000.
    return converted != static_cast<OSErr>(error) ? converted : static_cast<int32_t>(error);
}

} // namespace elvast::file
