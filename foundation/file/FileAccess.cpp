// Opening, reading, writing, positioning, sizing, flushing and closing files and their resource forks.
#include "foundation/file/FileAccess.h"

#include "foundation/file/FileAsync.h"
#include "foundation/file/FileBuffer.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Reporting.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/Stubs.h"
#include "outside/win32/files/Files.h"

#include <cstdio>
#include <cstring>

namespace elvast::file {
namespace {

constexpr int32_t kIoRoutineClose = 5;
constexpr int32_t kIoRoutineRawRead = 6;
constexpr int32_t kIoRoutineRawWrite = 7;
constexpr int32_t kIoRoutineInqSize = 8;
constexpr int32_t kIoRoutineWriteDirectory = 13;
constexpr int32_t kIoRoutineSetSize = 21;
constexpr int32_t kIoRoutineRawSetPos = 22;
constexpr int32_t kIoRoutineRawInqPos = 23;
constexpr int32_t kIoRoutineDataClose = 25;
constexpr int32_t kIoRoutineFlush = 28;
constexpr int32_t kIoRoutineOpenResFile = 54;
constexpr int32_t kIoRoutineCloseResFile = 55;
constexpr int32_t kIoRoutineResourceClose = 56;
constexpr int32_t kIoRoutineCloseFork = 113;
constexpr int32_t kIoRoutineOpenFork = 114;
constexpr int32_t kIoRoutineLargeSize = 128;
constexpr int32_t kIoRoutineOpenPlus = 130;
constexpr int32_t kIoRoutineSizePlus = 145;

constexpr int32_t kIoActionClosingResource = 5;
constexpr int32_t kIoActionClosing = 7;
constexpr int32_t kIoActionOpening = 9;
constexpr int32_t kIoActionGettingPosition = 14;
constexpr int32_t kIoActionSettingPosition = 15;
constexpr int32_t kIoActionReading = 16;
constexpr int32_t kIoActionCreatingResource = 17;
constexpr int32_t kIoActionOpeningResource = 18;
constexpr int32_t kIoActionCurrentResource = 19;
constexpr int32_t kIoActionFindingSize = 20;
constexpr int32_t kIoActionSettingSize = 21;
constexpr int32_t kIoActionWriting = 24;
constexpr int32_t kIoMessageBadPermission = 10;
constexpr int32_t kIoMessageWriteFileOnly = 25;
constexpr int32_t kIoMessageBadSizeMode = 49;
constexpr int32_t kIoMessageNoResourceFile = 61;
constexpr int32_t kIoMessageNoResourceFork = 62;
constexpr int32_t kIoMessageResourceClosed = 63;
constexpr int32_t kIoMessageExternalResource = 64;
constexpr int32_t kIoMessageDirectorySize = 91;

FILEp_SpecRec& IoRecordOf(Handle spec) {
    return *reinterpret_cast<FILEp_SpecRec*>(*spec);
}

void IoNameText(const FILEp_SpecRec& record, char* text) {
    std::memcpy(text, record.name + 1, record.name[0]);
    text[record.name[0]] = '\0';
}

// Whether the item is a directory, after the type lookup (its failure in *result).
bool IoIsDirectory(Handle spec, int32_t* result) {
    *result = LookUpTypeCreator(spec);
    return *result == 0 && IoRecordOf(spec).fileType == kDirectoryType;
}

void IoForgetSizes(FILEp_SpecRec& record) {
    record.dataSize = -1;
    record.resourceSize = -1;
}

// The emulation's access for a permission (0: unknown).
int8_t IoAccessOf(int32_t permission) {
    switch (permission) {
    case kPermissionRead:
        return 1;
    case kPermissionReadWrite:
    case kPermissionBest:
    case kPermissionReadWriteAlso:
        return 3;
    default:
        return 0;
    }
}

// The record, or null after reporting 2 in *result. A closed fork is left to the emulation, which
// answers -51 for its reference.
FILEp_SpecRec* IoOpenRecord(int32_t routine, Handle spec, int32_t* result) {
    FILEp_SpecRec* record = CheckedRecord(routine, spec);
    if (record == nullptr) *result = kDamaged;
    return record;
}

} // namespace

int32_t OpenPlus(int32_t permission, int32_t flags, Handle spec) {
    Boolean available = 0;
    if (const int32_t result = GetFileAsynch(spec, &available); result != 0) return result;
    if (available == 0) flags &= ~kOpenAsynchronous;
    FILEp_SpecRec* record = CheckedRecord(kIoRoutineOpenPlus, spec);
    if (record == nullptr) return kDamaged;
    if (record->dataOpen != 0) return ReportError(kIoRoutineOpenPlus, kFileOpen, "reopen");
    const int8_t access = IoAccessOf(permission);
    if (access == 0) {
        ReportMessage(kIoRoutineOpenPlus, 8, kIoMessageBadPermission);
        return kInvalidParameter;
    }
    int32_t result = 0;
    {
        SpecAccess enter(spec);
        const Boolean asynchronous = (flags & kOpenAsynchronous) != 0 ? 1 : 0;
        int16_t reference = -1;
        result = EMUL_HOpen(record->volume, record->parentId, record->name, access, asynchronous, &reference);
        if (result != 0 && permission == kPermissionBest) {
            result = EMUL_HOpen(record->volume, record->parentId, record->name, 1, asynchronous, &reference);
            if (result == 0) permission = kPermissionRead;
        }
        if (result != 0) {
            record->permission = 0;
            return ReportSysError(kIoRoutineOpenPlus, result, kIoActionOpening, record->name);
        }
        record->dataRef = reference;
        // What FILE_InqPerm answers: read and write for 2 and for 3 that got it.
        record->permission = permission == kPermissionBest ? kPermissionReadWrite : permission;
        record->dataOpen = 1;
        record->openFlags = flags;
    }
    return SetBuffer(spec, record->bufferSize);
}

int32_t Open(int32_t permission, Handle spec) {
    return OpenPlus(permission, 0, spec);
}

int32_t OpenForkWithPermissions(Handle spec, int32_t permission) {
    if (CheckedRecord(kIoRoutineOpenFork, spec) == nullptr) return kDamaged;
    return Open(permission, spec);
}

int32_t Close(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kIoRoutineClose, spec);
    if (record == nullptr) return kDamaged;
    if (record->dataOpen == 0) return ReportError(kIoRoutineClose, kFileClosed, "close");
    if (const int32_t flushed = Flush(spec); flushed != 0) return flushed;
    int32_t result = 0;
    {
        SpecAccess enter(spec);
        const OSErr closed = FSClose(record->dataRef);
        if (closed != 0) {
            result = ReportSysError(kIoRoutineDataClose, closed, kIoActionClosing, record->name);
        } else {
            record->dataOpen = 0;
            record->dataRef = -1;
            record->openFlags = 0;
            record->permission = 0;
        }
    }
    const int32_t buffer = ReleaseBuffer(spec);
    const int32_t async = ReleaseAsync(spec);
    if (result == 0) result = buffer;
    if (result == 0) result = async;
    return result;
}

int32_t CloseFork(Handle spec) {
    if (CheckedRecord(kIoRoutineCloseFork, spec) == nullptr) return kDamaged;
    return Close(spec);
}

int32_t DirectRead(Handle spec, int32_t* count, void* buffer) {
    int32_t result = 0;
    FILEp_SpecRec* record = IoOpenRecord(kIoRoutineRawRead, spec, &result);
    if (record == nullptr) return result;
    if (IoIsDirectory(spec, &result)) {
        Up_ReportErrString(kLocationBase + kIoRoutineRawRead, 8, "reading allowed from file only.");
        return kIsDirectory;
    }
    if (result != 0) return result;
    SpecAccess enter(spec);
    const OSErr error = FSRead(record->dataRef, count, buffer);
    return ReportSysError(kIoRoutineRawRead, error, kIoActionReading, record->name);
}

int32_t DirectWrite(Handle spec, int32_t* count, const void* buffer) {
    int32_t result = 0;
    FILEp_SpecRec* record = IoOpenRecord(kIoRoutineRawWrite, spec, &result);
    if (record == nullptr) return result;
    if (IoIsDirectory(spec, &result)) {
        ReportMessage(kIoRoutineWriteDirectory, 8, kIoMessageWriteFileOnly);
        return kIsDirectory;
    }
    if (result != 0) return result;
    SpecAccess enter(spec);
    const OSErr error = FSWrite(record->dataRef, count, buffer);
    IoForgetSizes(*record);
    return ReportSysError(kIoRoutineRawWrite, error, kIoActionWriting, record->name);
}

int32_t DirectSetPos(Handle spec, int16_t mode, int32_t offset) {
    int32_t result = 0;
    FILEp_SpecRec* record = IoOpenRecord(kIoRoutineRawSetPos, spec, &result);
    if (record == nullptr) return result;
    SpecAccess enter(spec);
    const OSErr error = SetFPos(record->dataRef, mode, offset);
    return ReportSysError(kIoRoutineRawSetPos, error, kIoActionSettingPosition, record->name);
}

int32_t DirectInqPos(Handle spec, int32_t* position) {
    int32_t result = 0;
    FILEp_SpecRec* record = IoOpenRecord(kIoRoutineRawInqPos, spec, &result);
    if (record == nullptr) return result;
    SpecAccess enter(spec);
    const OSErr error = GetFPos(record->dataRef, position);
    return ReportSysError(kIoRoutineRawInqPos, error, kIoActionGettingPosition, record->name);
}

int32_t Read(Handle spec, int32_t* count, void* buffer) {
    if (count == nullptr || (buffer == nullptr && *count > 0))
        return ReportError(kIoRoutineRawRead, kInvalidParameter, nullptr);
    // A negative count moves nothing, buffered or not (the emulation takes it as 0).
    if (*count < 0) *count = 0;
    int32_t result = 0;
    if (BufferedRead(spec, count, buffer, &result)) return result;
    result = DirectRead(spec, count, buffer);
    // Bytes may have moved even on a short read: the buffer starts again where the file now is.
    if (result == 0 || *count > 0) {
        const int32_t restarted = RestartBuffer(spec);
        if (result == 0) result = restarted;
    }
    return result;
}

int32_t NRead(Handle spec, int32_t count, void* buffer) {
    return Read(spec, &count, buffer);
}

int32_t ReadFork(Handle spec, int32_t, int32_t* count, void* buffer) {
    return TranslateError(Read(spec, count, buffer));
}

int32_t Write(Handle spec, int32_t* count, const void* buffer) {
    if (count == nullptr || (buffer == nullptr && *count > 0))
        return ReportError(kIoRoutineRawWrite, kInvalidParameter, nullptr);
    // A negative count moves nothing, buffered or not (the emulation takes it as 0).
    if (*count < 0) *count = 0;
    int32_t result = 0;
    if (BufferedWrite(spec, count, buffer, &result)) return result;
    result = DirectWrite(spec, count, buffer);
    if (result == 0 || *count > 0) {
        const int32_t restarted = RestartBuffer(spec);
        if (result == 0) result = restarted;
    }
    return result;
}

int32_t NWrite(Handle spec, int32_t count, const void* buffer) {
    return Write(spec, &count, buffer);
}

int32_t WriteFork(Handle spec, int32_t, const void* buffer, int32_t* count) {
    return TranslateError(Write(spec, count, buffer));
}

int32_t InqPos(Handle spec, int32_t* position) {
    int32_t result = 0;
    if (BufferedInqPos(spec, position, &result)) return result;
    return DirectInqPos(spec, position);
}

int32_t InqForkPos(Handle spec, int32_t, int32_t* position) {
    return TranslateError(InqPos(spec, position));
}

int32_t SetPos(int32_t mode, int32_t offset, Handle spec) {
    int32_t result = 0;
    if (BufferedSetPos(spec, mode, offset, &result)) return result;
    result = DirectSetPos(spec, static_cast<int16_t>(mode), offset);
    if (result == 0) result = RestartBuffer(spec);
    return result;
}

int32_t SetForkPos(int32_t mode, int32_t offset, int32_t, Handle spec) {
    return TranslateError(SetPos(mode, offset, spec));
}

int32_t InqSize(Handle spec, int32_t selector, int32_t* size) {
    FILEp_SpecRec* record = CheckedRecord(kIoRoutineInqSize, spec);
    if (record == nullptr) return kDamaged;
    int32_t result = 0;
    if (IoIsDirectory(spec, &result)) {
        ReportMessage(kIoRoutineInqSize, 8, kIoMessageDirectorySize);
        return kUnimplemented;
    }
    if (result != 0) return result;
    int32_t answer = 0;
    if (selector == 0 && record->dataSize != -1) {
        answer = record->dataSize;
    } else if (selector == 1 && record->resourceSize != -1) {
        answer = record->resourceSize;
    } else if (selector == 4 && record->dataSize != -1 && record->resourceSize != -1) {
        answer = record->dataSize + record->resourceSize;
    } else {
        // Buffered bytes count: they are written out before the file system is asked.
        if (const int32_t flushed = Flush(spec); flushed != 0) return flushed;
        SpecAccess enter(spec);
        HParamBlockRec block{};
        uint8_t name[256];
        std::memcpy(name, record->name, static_cast<size_t>(record->name[0]) + 1);
        block.fileParam.ioNamePtr = name;
        block.fileParam.ioVRefNum = record->volume;
        block.fileParam.ioDirID = record->parentId;
        block.fileParam.ioFDirIndex = 0;
        const OSErr error = PBHGetFInfoSync(&block);
        if (error != 0) return ReportSysError(kIoRoutineInqSize, error, kIoActionFindingSize, record->name);
        const HFileParam& file = block.fileParam;
        record->dataSize = file.ioFlLgLen;
        record->resourceSize = file.ioFlRLgLen;
        switch (selector) {
        case 0:
            answer = file.ioFlLgLen;
            break;
        case 1:
            answer = file.ioFlRLgLen;
            break;
        case 2:
            answer = file.ioFlPyLen;
            break;
        case 3:
            answer = file.ioFlRPyLen;
            break;
        case 4:
            answer = file.ioFlLgLen + file.ioFlRLgLen;
            break;
        case 5:
            answer = file.ioFlPyLen + file.ioFlRPyLen;
            break;
        default: {
            char text[256];
            IoNameText(*record, text);
            ReportMessage(kIoRoutineInqSize, 8, kIoMessageBadSizeMode, text);
            return kInvalidParameter;
        }
        }
    }
    if (size != nullptr) *size = answer;
    return 0;
}

namespace {

// The 64-bit size of the item's file from the file system; 776 after the report when it cannot be
// found.
int32_t IoFileSystemSize(int32_t routine, Handle spec, uint64_t* size) {
    FILEp_SpecRec& record = IoRecordOf(spec);
    SpecAccess enter(spec);
    char path[kNameTextSize];
    if (const int32_t result = FullPath(spec, path); result != 0) return result;
    win32::FindDataA found;
    const win32::Handle search = win32::FindFirstFileA(path, &found);
    if (search == win32::kInvalidHandleValue) {
        char name[256];
        IoNameText(record, name);
        char text[512];
        std::snprintf(text, sizeof text, "%s file \"%s\".", "invalid file handle. Unable to get size", name);
        Up_ReportErrString(kLocationBase + routine, 8, text);
        return kCannotOpenForInfo;
    }
    *size = uint64_t(found.fileSizeHigh) << 32 | found.fileSizeLow;
    win32::FindClose(search);
    return 0;
}

} // namespace

int32_t InqSizePlus(Handle spec, int32_t selector, uint64_t* size) {
    if (size != nullptr) *size = 0;
    if (CheckedRecord(kIoRoutineSizePlus, spec) == nullptr) return kDamaged;
    uint64_t found = 0;
    // The failure is reported under the large-size routine, as FILE_InqLargeSize's is.
    if (const int32_t result = IoFileSystemSize(kIoRoutineLargeSize, spec, &found); result != 0)
        return result;
    const bool dataSelector = selector == 0 || selector == 2 || selector == 4 || selector == 5;
    if (size != nullptr && dataSelector) *size = found;
    return 0;
}

int32_t InqLargeSize(Handle spec, uint64_t* size) {
    if (size != nullptr) *size = 0;
    if (CheckedRecord(kIoRoutineLargeSize, spec) == nullptr) return kDamaged;
    uint64_t found = 0;
    if (const int32_t result = IoFileSystemSize(kIoRoutineLargeSize, spec, &found); result != 0)
        return result;
    if (size != nullptr) *size = found;
    return 0;
}

int32_t SetSize(Handle spec, int32_t size) {
    int32_t result = 0;
    FILEp_SpecRec* record = IoOpenRecord(kIoRoutineSetSize, spec, &result);
    if (record == nullptr) return result;
    // Bytes written before the new end belong before it: a later flush would carry the file past it.
    if (const int32_t flushed = Flush(spec); flushed != 0) return flushed;
    {
        SpecAccess enter(spec);
        const OSErr error = SetEOF(record->dataRef, size);
        if (error != 0) return ReportSysError(kIoRoutineSetSize, error, kIoActionSettingSize, record->name);
        record->dataSize = size;
        record->resourceSize = -1;
    }
    return RestartBuffer(spec);
}

int32_t SetForkSize(Handle spec, int32_t, int32_t size) {
    return TranslateError(SetSize(spec, size));
}

int32_t Flush(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kIoRoutineFlush, spec);
    if (record == nullptr) return kDamaged;
    if (const int32_t collected = CollectPendingWrite(spec); collected != 0) return collected;
    if (const int32_t flushed = FlushBuffer(spec, nullptr); flushed != 0) return flushed;
    IoForgetSizes(*record);
    static_cast<void>(FlushVol(nullptr, record->volume));
    return 0;
}

int32_t OpenResFile(int32_t permission, Boolean* create, Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kIoRoutineOpenResFile, spec);
    if (record == nullptr) return kDamaged;
    SpecAccess enter(spec);
    char name[256];
    IoNameText(*record, name);
    IoForgetSizes(*record);
    int32_t result = 0;
    if (IoIsDirectory(spec, &result)) {
        Up_ReportErrString(kLocationBase + kIoRoutineOpenResFile, 8,
                           "resource fork of directory may not be opened.");
        return kIsDirectory;
    }
    if (result != 0) return result;
    if (record->resourceOpens > 0) {
        if (create != nullptr) *create = 0;
        if (record->resourcePermission == kPermissionRead && permission == kPermissionReadWrite) {
            ReportMessage(kIoRoutineOpenResFile, 8, kIoMessageNoResourceFork, name);
            return kAccessDenied;
        }
        UseResFile(record->resourceRef);
        if (const OSErr error = ResError(); error != 0)
            return ReportSysError(kIoRoutineOpenResFile, error, kIoActionCurrentResource, record->name);
        ++record->resourceOpens;
        return 0;
    }
    if (permission < kPermissionRead || permission > kPermissionBest) {
        ReportMessage(kIoRoutineOpenResFile, 8, kIoMessageBadPermission);
        return kInvalidParameter;
    }
    int32_t resourceSize = 0;
    if (const int32_t sized = InqSize(spec, kSizeResource, &resourceSize); sized != 0) return sized;
    if (resourceSize != 0) {
        if (create != nullptr) *create = 0;
    } else if (create != nullptr && *create != 0) {
        static_cast<void>(HCreateResFile(record->volume, record->parentId, record->name));
        if (const OSErr error = ResError(); error != 0) {
            *create = 0;
            return ReportSysError(kIoRoutineOpenResFile, error, kIoActionCreatingResource, record->name);
        }
    }
    int16_t reference = HOpenResFile(record->volume, record->parentId, record->name, 3);
    int32_t granted = kPermissionReadWrite;
    if (reference == -1 && permission != kPermissionReadWrite) {
        reference = HOpenResFile(record->volume, record->parentId, record->name, 1);
        granted = kPermissionRead;
    }
    if (reference == -1) {
        if (const OSErr error = ResError(); error != 0)
            return ReportSysError(kIoRoutineOpenResFile, error, kIoActionOpeningResource, record->name);
        ReportMessage(kIoRoutineOpenResFile, 8, kIoMessageNoResourceFile, name);
        return 1;
    }
    record->resourceRef = reference;
    record->resourcePermission = granted;
    record->resourceOpens = 1;
    return 0;
}

int32_t CloseResFile(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kIoRoutineCloseResFile, spec);
    if (record == nullptr) return kDamaged;
    SpecAccess enter(spec);
    IoForgetSizes(*record);
    if (record->resourceOpens > 1) {
        --record->resourceOpens;
        return 0;
    }
    if (record->resourceOpens == 1) {
        if ((record->resourceOrigin & 2) != 0) {
            ReportMessage(kIoRoutineCloseResFile, 8, kIoMessageExternalResource);
            return kExternalResourceFile;
        }
        ::CloseResFile(record->resourceRef);
        if (const OSErr error = ResError(); error != 0)
            return ReportSysError(kIoRoutineResourceClose, error, kIoActionClosingResource, record->name);
        record->resourceOpens = 0;
        record->resourceRef = -1;
        record->resourcePermission = 0;
        return 0;
    }
    ReportMessage(kIoRoutineCloseResFile, 8, kIoMessageResourceClosed);
    return kFileClosed;
}

} // namespace elvast::file
