// File records: making, validating, disposing, names, locations and platform references.
#include "foundation/file/FileSpecs.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileAsync.h"
#include "foundation/file/FileBuffer.h"
#include "foundation/file/FileDialogs.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileTypeMap.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/Stubs.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace elvast::file {
namespace {

constexpr int32_t kMessageDamagedSpec = 58;
constexpr int32_t kMessageNoTarget = 56;
constexpr int32_t kMessageSpecLabel = 57;
constexpr int32_t kMessageBadLocation = 30;
constexpr int32_t kMessageNoName = 46;
constexpr int32_t kMessageNotOpen = 53;
constexpr int32_t kMessageResourceNotOpen = 54;
constexpr int32_t kMessageClosedPermission = 55;
constexpr int32_t kMessageBadReferenceKind = 13;
constexpr int32_t kActionClosingResource = 5;
constexpr int32_t kActionFileInfo = 3;
constexpr int32_t kActionFileDirInfo = 8;
constexpr int32_t kMessageVolumeColon = 48;
constexpr int32_t kMessageVolumeInfo = 47;
constexpr int32_t kMessageVolumeName = 68;
constexpr int32_t kMessageFullPath = 59;
constexpr int32_t kMessageTooDeep = 60;
constexpr int32_t kMessageNoDirectory = 51;
constexpr int32_t kMessageFinding = 92;
constexpr int32_t kRoutineTypeCreator = 30;
constexpr int32_t kRoutineFullPath = 32;
constexpr int32_t kRoutinePathVolume = 50;
constexpr int32_t kRoutinePlatformRef = 153;
constexpr int32_t kRoutineInqFileType = 9;
constexpr int32_t kRoutineCompare = 43;
constexpr int32_t kRoutineInqExist = 83;
constexpr int32_t kLongestFullPath = 255;

// Process-wide nesting of the type and creator lookup: only the outermost one asks the file system
// through the full path (which itself looks up whether the item is a root).
int g_lookupDepth = 0;

// The handles whose records the package may read: those it made and not yet freed, and the
// caller-owned ones it initialised and not yet disposed of. A disposed handle whose record was
// freed is never read again, so disposing of it twice answers 2 without touching freed memory.
std::unordered_set<Handle>& KnownSpecs() {
    static std::unordered_set<Handle> specs;
    return specs;
}

void Invalidate(FILEp_SpecRec& record) {
    record.head = 0;
    record.tail = 0;
}

// Points a self-contained location's name or path at its own buffer.
bool RepairPointers(FILEp_FlatLoc& location) {
    if (location.kind == kFILELocDirAndName) {
        location.name = reinterpret_cast<uint8_t*>(location.buffer);
        return true;
    }
    if (location.kind == kFILELocPath) {
        location.path = location.buffer;
        return true;
    }
    return false;
}

void SetName(FILEp_SpecRec& record, const char* text, size_t length) {
    record.name[0] = static_cast<uint8_t>(length);
    std::memcpy(record.name + 1, text, length);
}

// The identity of a path: its volume (by the volume part, up to and including the separator that
// ends the drive or the share name), name and parent directory.
int32_t FillFromPath(FILEp_SpecRec& record, const char* path) {
    if (path == nullptr || path[0] == '\0') {
        ReportMessage(kRoutineNew, 8, kMessageNoName);
        return kInvalidLocation;
    }
    // A longer path is refused rather than cut: cut, it would name another item (one without its
    // extension, or a folder on the way).
    if (std::strlen(path) >= kNameTextSize) {
        ReportMessage(kRoutineNew, 8, kMessageNameTooLong);
        return kInvalidLocation;
    }
    char copy[kNameTextSize];
    U_CopyString(path, sizeof copy, copy);
    const char* volumeEnd = nullptr;
    if (copy[0] == '\\' && copy[1] == '\\') {
        const char* afterServer = U_strchr(copy + 2, '\\');
        if (afterServer != nullptr) volumeEnd = U_strchr(afterServer + 1, '\\');
    } else {
        volumeEnd = U_strchr(copy, '\\');
    }
    if (volumeEnd == nullptr) {
        ReportMessage(kRoutineNew, 8, kMessageVolumeColon);
        return kInvalidLocation;
    }
    const size_t volumeLength = static_cast<size_t>(volumeEnd - copy) + 1;
    uint8_t volumeName[256];
    volumeName[0] = static_cast<uint8_t>(volumeLength);
    std::memcpy(volumeName + 1, copy, volumeLength);
    HParamBlockRec volume{};
    volume.volumeParam.ioNamePtr = volumeName;
    volume.volumeParam.ioVolIndex = -1;
    const OSErr volumeError = PBHGetVInfoSync(&volume);
    if (volumeError != 0) return ReportSysMessage(kRoutinePathVolume, volumeError, kMessageVolumeInfo, copy);
    record.volume = volume.volumeParam.ioVRefNum;
    size_t length = std::strlen(copy);
    char* last = U_strrchr(copy, '\\');
    if (last == copy + length - 1) { // a trailing separator: the directory itself is the item
        *last = '\0';
        --length;
        last = U_strrchr(copy, '\\');
        if (last == nullptr) { // a root such as C:\ names its volume text
            if (length > 255) {
                ReportMessage(kRoutineNew, 8, kMessageNameTooLong);
                return kInvalidLocation;
            }
            SetName(record, copy, length);
            record.parentId = kVolumeLevel;
            return 0;
        }
    }
    const size_t nameLength = std::strlen(last + 1);
    if (nameLength > 255) { // a name the record cannot hold
        ReportMessage(kRoutineNew, 8, kMessageNameTooLong);
        return kInvalidLocation;
    }
    SetName(record, last + 1, nameLength);
    // The id of the directory part (the path without its last component).
    if (record.parentId == -1) record.parentId = GetParentDirectoryID(copy);
    return 0;
}

// The identity of the file of an open resource file.
int32_t FillFromResourceFile(FILEp_SpecRec& record, int32_t reference) {
    if (reference == -1) reference = LMGetCurApRefNum(); // the application's own resource file
    FCBPBRec block{};
    uint8_t name[256] = {};
    block.ioNamePtr = name;
    block.ioRefNum = static_cast<int16_t>(reference);
    const OSErr error = PBGetFCBInfoSync(&block);
    if (error != 0) return ReportSysError(kRoutineNew, error, kActionFileInfo, name);
    std::memcpy(record.name, name, static_cast<size_t>(name[0]) + 1);
    record.volume = block.ioFCBVRefNum;
    record.parentId = block.ioFCBParID;
    record.resourceRef = static_cast<int16_t>(reference);
    record.resourceOpens = 1;
    record.resourcePermission = 1;
    record.resourceOrigin = 2;
    return 0;
}

// Fills the record's identity from a location; the record is initialised and its handle made.
int32_t FillFromLocation(FILEp_SpecRec& record, const FILEp_FlatLoc* location) {
    if (location == nullptr) return ReportError(kRoutineNew, kInvalidLocation, nullptr);
    switch (location->kind) {
    case kFILELocDirAndName:
        if (location->name == nullptr || location->name[0] == 0) {
            ReportMessage(kRoutineNew, 8, kMessageNoName);
            return kInvalidLocation;
        }
        record.volume = location->vRefNum;
        record.parentId = location->parID;
        std::memcpy(record.name, location->name, static_cast<size_t>(location->name[0]) + 1);
        return 0;
    case kFILELocPath:
        return FillFromPath(record, location->path);
    case kFILELocResFile:
        return FillFromResourceFile(record, location->resRefNum);
    case kFILELocSaveDialog:
    case kFILELocOpenDialog:
        return FillFromDialog(record, *location);
    default:
        ReportMessage(kRoutineNew, 8, kMessageBadLocation);
        return kInvalidLocation;
    }
}

// The path of the record's platform reference, the emulation's own and asked quietly; false when
// the reference cannot be made (a name too long for it) or gives no path. asCatalogue (may be null)
// tells whether it is also the very path the catalogue joins from the parent and the name: the
// reference kept the name as it is and the name ends in no backslash for the catalogue to drop.
bool ReferencePath(const FILEp_SpecRec& record, char* out, bool* asCatalogue) {
    FSSpec reference{};
    if (FSMakeFSSpec(record.volume, record.parentId, record.name, &reference) != 0 ||
        EMUL_FSSpecToCPathName(&reference, out) != 0)
        return false;
    if (asCatalogue != nullptr) {
        const uint8_t length = record.name[0];
        *asCatalogue = length > 0 && reference.parID == record.parentId && reference.name[0] == length &&
                       std::memcmp(reference.name + 1, record.name + 1, length) == 0 &&
                       record.name[length] != '\\';
    }
    return true;
}

struct LookupDepth {
    LookupDepth() { ++g_lookupDepth; }
    ~LookupDepth() { --g_lookupDepth; }
    LookupDepth(const LookupDepth&) = delete;
    LookupDepth& operator=(const LookupDepth&) = delete;
};

} // namespace

void NameText(const uint8_t* name, char* text) {
    std::memcpy(text, name + 1, name[0]);
    text[name[0]] = '\0';
}

FILEp_SpecRec* ValidRecord(Handle spec) {
    if (spec == nullptr || KnownSpecs().count(spec) == 0 || *spec == nullptr) return nullptr;
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
    if (record->head != kFILESpecHead || record->tail != kFILESpecTail) return nullptr;
    return record;
}

FILEp_SpecRec* CheckedRecord(int32_t routine, Handle spec) {
    FILEp_SpecRec* record = ValidRecord(spec);
    if (record == nullptr) ReportError(routine, kDamaged, nullptr);
    return record;
}

SpecAccess::SpecAccess(Handle spec) : spec_(spec) {
    ++reinterpret_cast<FILEp_SpecRec*>(*spec_)->useDepth;
}

SpecAccess::~SpecAccess() {
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec_);
    if (record->useDepth == 1) static_cast<void>(U_CheckHandleFromHeap(spec_));
    --record->useDepth;
}

void ResetNameFacts(FILEp_SpecRec& record) {
    record.fileType = record.creator = -1;
    record.dataSize = record.resourceSize = -1;
    record.itemCount = -1;
    record.directoryId = -1;
    record.dataRef = record.resourceRef = -1;
    record.dataOpen = 0;
    record.resourceOrigin = 0;
    record.permission = record.resourcePermission = 0;
    record.openFlags = 0;
    record.resourceOpens = 0;
    record.bufferSize = FileBuffering() ? -1 : 0;
}

int32_t New(const FILEp_FlatLoc* location, Handle reinit, Handle* out) {
    if ((reinit != nullptr) == (out != nullptr)) {
        ReportMessage(kRoutineNew, 8, kMessageNoTarget);
        if (out != nullptr) *out = nullptr;
        return kNoTarget;
    }
    Handle spec = reinit;
    if (reinit != nullptr) {
        if (*reinit == nullptr) return ReportError(kRoutineNew, kDamaged, nullptr);
        if (ValidRecord(reinit) != nullptr) ReportMessage(kRoutineNew, 4, kMessageDamagedSpec);
    } else {
        *out = nullptr;
        spec = U_AllocateHandleClear(kLocationBase + kRoutineNew, Text(kMessageSpecLabel),
                                     sizeof(FILEp_SpecRec));
        if (spec == nullptr) return kOutOfMemory;
    }
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
    std::memset(record, 0, sizeof *record);
    record->callerOwned = reinit != nullptr ? 1 : 0;
    record->parentId = -1;
    ResetNameFacts(*record);
    record->head = kFILESpecHead;
    record->tail = kFILESpecTail;
    int32_t result = 0;
    {
        SpecAccess access(spec);
        result = FillFromLocation(*record, location);
    }
    if (result != 0) {
        Invalidate(*record);
        KnownSpecs().erase(spec);
        if (reinit == nullptr) static_cast<void>(U_FreeHandle(spec));
        return result;
    }
    KnownSpecs().insert(spec);
    if (out != nullptr) *out = spec;
    return 0;
}

int32_t Dispose(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineDispose, spec);
    if (record == nullptr) return kDamaged;
    // An open data fork is closed first; a failed close keeps the record.
    if (record->dataOpen != 0) {
        if (const int32_t closed = Close(spec); closed != 0) return closed;
    }
    int32_t result = 0;
    {
        SpecAccess access(spec);
        if (record->resourceOpens > 0 && (record->resourceOrigin & 2) == 0) {
            ::CloseResFile(record->resourceRef);
            result = ReportSysError(kRoutineDispose, ResError(), kActionClosingResource, record->name);
            if (result == 0) {
                record->resourceOpens = 0;
                record->resourceRef = -1;
                record->resourcePermission = 0;
            }
        }
    }
    // The records of buffered and asynchronous access (a pending write is collected first).
    const int32_t buffer = ReleaseBuffer(spec);
    const int32_t async = ReleaseAsync(spec);
    if (result == 0) result = buffer;
    if (result == 0) result = async;
    Invalidate(*record);
    KnownSpecs().erase(spec);
    if (record->callerOwned == 0) {
        const int32_t freed = U_FreeHandle(spec);
        if (result == 0) result = freed;
    }
    return result;
}

int32_t CopyFlatLoc(const FILEp_FlatLoc* source, FILEp_FlatLoc* destination) {
    if (source == nullptr || destination == nullptr)
        return ReportError(kRoutineCopyFlatLoc, kInvalidParameter, nullptr);
    std::memmove(destination, source, sizeof *destination);
    if (RepairPointers(*destination)) return 0;
    ReportMessage(kRoutineCopyFlatLoc, 8, kMessageBadLocation);
    return kInvalidLocation;
}

int32_t UpdateFlatLoc(FILEp_FlatLoc* location) {
    if (location != nullptr) static_cast<void>(RepairPointers(*location));
    return 0;
}

int32_t InqLocSpec(Handle spec, int32_t form, FILEp_FlatLoc* location) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqLocSpec, spec);
    if (record == nullptr) return kDamaged;
    if (form != 0) {
        ReportMessage(kRoutineInqLocSpec, 8, kMessageBadLocation);
        return kUnsupportedForm;
    }
    if (location == nullptr || location->name == nullptr)
        return ReportError(kRoutineInqLocSpec, kInvalidParameter, nullptr);
    SpecAccess access(spec);
    location->kind = kFILELocDirAndName;
    location->vRefNum = record->volume;
    location->parID = record->parentId;
    std::memmove(location->name, record->name, static_cast<size_t>(record->name[0]) + 1);
    return 0;
}

int32_t InqBestLoc(Handle spec, FILEp_FlatLoc* location) {
    if (ValidRecord(spec) == nullptr) return ReportError(kRoutineInqBestLoc, kDamaged, nullptr);
    if (location == nullptr) return ReportError(kRoutineInqBestLoc, kInvalidParameter, nullptr);
    location->name = reinterpret_cast<uint8_t*>(location->buffer);
    return InqLocSpec(spec, 0, location);
}

int32_t InqName(Handle spec, int32_t kind, char* out) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqName, spec);
    if (record == nullptr) return kDamaged;
    if (kind != kNameOnly && kind != kFullPath && kind != kVolumeName) return 0;
    if (out == nullptr) return ReportError(kRoutineInqName, kInvalidParameter, nullptr);
    SpecAccess access(spec);
    if (kind == kFullPath) return FullPath(spec, out);
    if (kind == kVolumeName) {
        uint8_t volumeName[256] = {};
        HParamBlockRec volume{};
        volume.volumeParam.ioNamePtr = volumeName;
        volume.volumeParam.ioVRefNum = record->volume;
        volume.volumeParam.ioVolIndex = 0;
        const OSErr error = PBHGetVInfoSync(&volume);
        if (error != 0) return ReportSysMessage(kRoutineInqName, error, kMessageVolumeName, nullptr);
        NameText(volumeName, out);
        return 0;
    }
    char text[256];
    NameText(record->name, text);
    const char* last = U_strrchr(text, '\\');
    std::strcpy(out, last != nullptr ? last + 1 : text);
    return 0;
}

int32_t InqSeparator(char* separator) {
    if (separator != nullptr) *separator = '\\';
    return 0;
}

int32_t InqPlatDepRef(Handle spec, int32_t kind, void* out) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqPlatDepRef, spec);
    if (record == nullptr) return kDamaged;
    SpecAccess access(spec);
    char name[256];
    NameText(record->name, name);
    int16_t word = 0;
    switch (kind) {
    case 0:
        if (record->dataOpen == 0) {
            ReportMessage(kRoutineInqPlatDepRef, 8, kMessageNotOpen, name);
            return kFileClosed;
        }
        word = record->dataRef;
        break;
    case 3:
        if (record->resourceOpens <= 0) {
            ReportMessage(kRoutineInqPlatDepRef, 8, kMessageResourceNotOpen, name);
            return kFileClosed;
        }
        word = record->resourceRef;
        break;
    case 4: {
        const int32_t result = LookUpTypeCreator(spec);
        if (result != 0) return result;
        if (record->fileType != kDirectoryType) return 0; // a file: nothing to give
        if (record->directoryId == -1) {
            char quoted[256];
            NameText(record->name, quoted);
            ReportMessage(kRoutineInqPlatDepRef, 8, kMessageNoDirectory, quoted);
            return kFileNotFound;
        }
        if (out != nullptr) std::memcpy(out, &record->directoryId, sizeof record->directoryId);
        return 0;
    }
    case 5:
        word = record->volume;
        break;
    case 6: {
        FSSpec reference{};
        const OSErr error = FSMakeFSSpec(record->volume, record->parentId, record->name, &reference);
        if (error != 0 && error != -43)
            return ReportSysMessage(kRoutinePlatformRef, error, kMessageFinding, nullptr);
        if (out != nullptr) std::memcpy(out, &reference, sizeof reference);
        return 0;
    }
    default:
        ReportMessage(kRoutineInqPlatDepRef, 8, kMessageBadReferenceKind, name);
        return kUnknownReferenceKind;
    }
    if (out != nullptr) std::memcpy(out, &word, sizeof word);
    return 0;
}

int32_t InqPerm(Handle spec, int32_t* permission) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqPerm, spec);
    if (record == nullptr) return kDamaged;
    if (record->dataOpen == 0) {
        ReportMessage(kRoutineInqPerm, 8, kMessageClosedPermission);
        return kFileClosed;
    }
    if (permission != nullptr) *permission = record->permission;
    return 0;
}

} // namespace elvast::file

namespace elvast::file {

int32_t LookUpTypeCreator(Handle spec) {
    LookupDepth depth;
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
    SpecAccess access(spec);
    if (record->fileType != -1) return 0;
    int32_t type = record->fileType;
    int32_t creator = record->creator;
    if (creator == -1) {
        bool known = false;
        if (g_lookupDepth == 1) {
            char path[kNameTextSize];
            bool asCatalogue = false;
            if (!ReferencePath(*record, path, &asCatalogue)) {
                asCatalogue = false;
                const int32_t result = FullPath(spec, path);
                if (result != 0) return result;
            }
            const uint32_t attributes = win32::GetFileAttributesA(path);
            if (attributes != win32::kInvalidFileAttributes) {
                known = true;
                if ((attributes & win32::kFileAttributeDirectory) != 0) {
                    type = kDirectoryType;
                    record->directoryId = GetDirectoryID(path);
                } else {
                    type = 0;
                    creator = 0;
                }
            } else if (asCatalogue) {
                // The catalogue would ask the file system about this same path again and fail the
                // same way: its answer comes from this lookup (a missing name costs one question of
                // the file system, not two; existence checks such as EnsureUnique's ask per name).
                const uint32_t error = win32::GetLastError();
                const OSErr converted = EMUL_ConvertError(error);
                if (error != 0 && error != win32::kErrorInvalidName && converted != 0)
                    return ReportSysError(kRoutineTypeCreator, converted, kActionFileDirInfo, record->name);
            }
        }
        if (!known) {
            uint8_t name[256];
            CInfoPBRec block{};
            const int32_t error = AskCatalogueAboutItem(kRoutineTypeCreator, *record, name, &block);
            if (error != 0) return error;
            if ((block.hFileInfo.ioFlAttrib & 0x10) != 0) {
                type = kDirectoryType;
                record->directoryId = block.dirInfo.ioDrDirID;
            } else {
                type = static_cast<int32_t>(block.hFileInfo.ioFlFndrInfo.fdType);
                creator = static_cast<int32_t>(block.hFileInfo.ioFlFndrInfo.fdCreator);
            }
        }
    }
    record->creator = creator;
    record->fileType = type;
    // A file's name may give it another type and creator: the extension map has the last word.
    if (type != kDirectoryType) MapRecordExtension(spec);
    return 0;
}

int32_t AskCatalogueAboutItem(int32_t routine, const FILEp_SpecRec& record, uint8_t* name,
                              CInfoPBRec* block) {
    std::memcpy(name, record.name, static_cast<size_t>(record.name[0]) + 1);
    *block = CInfoPBRec{};
    block->hFileInfo.ioNamePtr = name;
    block->hFileInfo.ioVRefNum = record.volume;
    block->hFileInfo.ioDirID = record.parentId;
    block->hFileInfo.ioFDirIndex = 0;
    const OSErr error = PBGetCatInfoSync(block);
    return error != 0 ? ReportSysError(routine, error, kActionFileDirInfo, record.name) : 0;
}

bool IsRootRecord(const FILEp_SpecRec& record) {
    return record.fileType == kDirectoryType &&
           (record.directoryId == kAboveRoots || record.parentId == kAboveRoots ||
            record.parentId == kVolumeLevel);
}

bool IsRootQuietly(Handle spec) {
    U_DeferredState state{};
    static_cast<void>(U_DeferredReportingStart(16, &state));
    const int32_t result = LookUpTypeCreator(spec);
    static_cast<void>(U_DeferredReportingEnd(0, nullptr, &state));
    return result == 0 && IsRootRecord(*reinterpret_cast<const FILEp_SpecRec*>(*spec));
}

int32_t FullPath(Handle spec, char* out) {
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
    SpecAccess access(spec);
    out[0] = '\0';
    char name[256];
    NameText(record->name, name);
    // The emulation's own path of the platform reference, asked quietly: a reference that cannot be
    // made (a name too long for it) is no failure while the catalogue can still give the path.
    if (ReferencePath(*record, out, nullptr)) return 0;
    out[0] = '\0';
    // Parent id 1 is the level of the volumes: the path parse gives it to a root such as C:\, whose
    // catalogue walk would otherwise start from an id the catalogue never handed out. Parent id 2
    // makes a root by itself (the catalogue gives it to a root's own entry), and the catalogue
    // cannot look its name up in a directory it never handed out either.
    if (record->parentId == kVolumeLevel || record->parentId == kAboveRoots || IsRootQuietly(spec)) {
        std::strcpy(out, name);
        return 0;
    }
    std::string path;
    int32_t directory = record->parentId;
    for (;;) { // each step adds at least a backslash, so the length check ends the walk
        uint8_t directoryName[256] = {};
        CInfoPBRec block{};
        block.dirInfo.ioNamePtr = directoryName;
        block.dirInfo.ioVRefNum = record->volume;
        block.dirInfo.ioFDirIndex = -1;
        block.dirInfo.ioDrDirID = directory;
        const OSErr error = PBGetCatInfoSync(&block);
        if (error != 0) return ReportSysMessage(kRoutineFullPath, error, kMessageFullPath, name);
        path.insert(0,
                    std::string(reinterpret_cast<const char*>(directoryName + 1), directoryName[0]) + "\\");
        if (path.size() + std::strlen(name) > kLongestFullPath) {
            ReportMessage(kRoutineFullPath, 8, kMessageTooDeep, name);
            return kNestedTooDeeply;
        }
        if (block.dirInfo.ioDrParID == kAboveRoots) break;
        directory = block.dirInfo.ioDrParID;
    }
    path += name;
    std::strcpy(out, path.c_str());
    return 0;
}

int32_t InqExist(Handle spec, Boolean* exists) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqExist, spec);
    if (record == nullptr) return kDamaged;
    record->fileType = -1;
    record->creator = -1;
    if (exists == nullptr) return LookUpTypeCreator(spec);
    U_DeferredState state{};
    static_cast<void>(U_DeferredReportingStart(16, &state));
    const int32_t result = LookUpTypeCreator(spec);
    static_cast<void>(U_DeferredReportingEnd(0, nullptr, &state));
    *exists = result == 0 ? 1 : 0;
    return 0;
}

int32_t InqLocExist(const FILEp_FlatLoc* location, Boolean* exists) {
    Handle spec = nullptr;
    int32_t made = 0;
    if (exists != nullptr) {
        U_DeferredState state{};
        static_cast<void>(U_DeferredReportingStart(16, &state));
        made = New(location, nullptr, &spec);
        static_cast<void>(U_DeferredReportingEnd(0, nullptr, &state));
    } else {
        made = New(location, nullptr, &spec);
    }
    if (made != 0) {
        if (exists == nullptr) return made;
        *exists = 0;
        return 0;
    }
    const int32_t result = InqExist(spec, exists);
    const int32_t disposed = Dispose(spec);
    return result != 0 ? result : disposed;
}

int32_t InqNameFromLoc(const FILEp_FlatLoc* location, int32_t kind, char* out) {
    Handle spec = nullptr;
    const int32_t made = New(location, nullptr, &spec);
    if (made != 0) return made;
    const int32_t result = InqName(spec, kind, out);
    const int32_t disposed = Dispose(spec);
    return result != 0 ? result : disposed;
}

int32_t Compare(Handle a, Handle b, Boolean* equal) {
    if (equal != nullptr) *equal = 0;
    if (CheckedRecord(kRoutineCompare, a) == nullptr || CheckedRecord(kRoutineCompare, b) == nullptr)
        return kDamaged;
    char first[kNameTextSize];
    char second[kNameTextSize];
    int32_t result = FullPath(a, first);
    if (result == 0) result = FullPath(b, second);
    if (result == 0 && equal != nullptr) *equal = std::strcmp(first, second) == 0 ? 1 : 0;
    return result;
}

int32_t InqFileType(Handle spec, int32_t* type, int32_t* creator) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqFileType, spec);
    if (record == nullptr) return kDamaged;
    const int32_t result = LookUpTypeCreator(spec);
    if (type != nullptr) *type = record->fileType;
    if (creator != nullptr) *creator = record->creator;
    return result;
}

} // namespace elvast::file
