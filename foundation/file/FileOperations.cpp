// Creating, deleting, renaming, exchanging and copying files named by file records.
#include "foundation/file/FileOperations.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileNames.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"

#include "outside/win32/LastError.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <algorithm>
#include <cstring>

namespace elvast::file {
namespace {

constexpr int32_t kOpRoutineCreate = 3;
constexpr int32_t kOpRoutineDelete = 27;
constexpr int32_t kOpRoutineRename = 29;
constexpr int32_t kOpRoutineDeleteStep = 31;
constexpr int32_t kOpRoutineExchange = 33;
constexpr int32_t kOpRoutineDuplicate = 36;
constexpr int32_t kOpRoutineLocked = 0; // the locked test has no routine number of its own
constexpr int32_t kOpRoutineCopy = 107;
constexpr int32_t kOpRoutineSynch = 111;
constexpr int32_t kOpRoutineForkOpen = 148;
constexpr int32_t kOpRoutineForkClose = 149;

constexpr int32_t kOpActionDeleting = 1;
constexpr int32_t kOpActionCreating = 11;
constexpr int32_t kOpMessageExchanging = 27;
constexpr int32_t kOpMessageBusy = 44;
constexpr int32_t kOpMessageOverwrite = 45;
constexpr int32_t kOpMessageOpenDelete = 66;
constexpr int32_t kOpMessageRenaming = 67;
constexpr int32_t kOpMessageUnknown = 90;
constexpr int32_t kOpMessageOtherType = 110;
constexpr int32_t kOpDifferentTypes = 1;

// Runs a step with its reports recorded and not shown; `reissue` decides afterwards whether the
// last one is shown after all.
class QuietReports {
public:
    QuietReports() { static_cast<void>(U_DeferredReportingStart(16, &state_)); }
    ~QuietReports() { End(false); }
    QuietReports(const QuietReports&) = delete;
    QuietReports& operator=(const QuietReports&) = delete;
    void End(bool reissue) {
        if (ended_) return;
        ended_ = true;
        static_cast<void>(U_DeferredReportingEnd(reissue ? 1 : 0, nullptr, &state_));
    }

private:
    U_DeferredState state_{};
    bool ended_ = false;
};

// The record of a file record already checked.
FILEp_SpecRec& OpRecordOf(Handle spec) {
    return *reinterpret_cast<FILEp_SpecRec*>(*spec);
}

// Whether the item exists, asked without reports (the cached type and creator are looked up anew).
bool OpExists(Handle spec) {
    Boolean exists = 0;
    return InqExist(spec, &exists) == 0 && exists != 0;
}

// Whether two paths name one file, decided by the file itself (its volume and index) rather than by
// the texts: "dir\..\dir\a.txt", "dir\.\a.txt", another letter case, a link and a second
// hard link all reach the same file. False when either cannot be opened (a destination still to be
// made is no other file's).
bool SameFile(const char* first, const char* second) {
    win32::ByHandleFileInformation facts[2];
    const char* paths[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const win32::Handle file = win32::CreateFileA(
            paths[i], 0, win32::kFileShareRead | win32::kFileShareWrite | win32::kFileShareDelete, nullptr,
            win32::kOpenExisting, 0, nullptr);
        if (file == win32::kInvalidHandleValue) return false;
        const bool known = win32::GetFileInformationByHandle(file, &facts[i]);
        win32::CloseHandle(file);
        if (!known) return false;
    }
    return facts[0].volumeSerialNumber == facts[1].volumeSerialNumber &&
           facts[0].fileIndexHigh == facts[1].fileIndexHigh && facts[0].fileIndexLow == facts[1].fileIndexLow;
}

// The delete step of FILE_Delete and FILE_Create.
int32_t DeleteStep(Handle spec) {
    FILEp_SpecRec& record = OpRecordOf(spec);
    if (record.dataOpen != 0) {
        ReportMessage(kOpRoutineDeleteStep, 8, kOpMessageOpenDelete);
        return kFileOpen;
    }
    SpecAccess access(spec);
    record.dataSize = record.resourceSize = -1;
    uint8_t name[256];
    std::memcpy(name, record.name, sizeof name);
    HParamBlockRec block{};
    block.fileParam.ioNamePtr = name;
    block.fileParam.ioVRefNum = record.volume;
    block.fileParam.ioDirID = record.parentId;
    const OSErr error = PBHDeleteSync(&block);
    return ReportSysError(kOpRoutineDeleteStep, error, kOpActionDeleting, record.name);
}

// The fork open and close steps of a copy, each validating the file record first.
int32_t CopyOpen(Handle spec, int32_t permission) {
    if (CheckedRecord(kOpRoutineForkOpen, spec) == nullptr) return kDamaged;
    return Open(permission, spec);
}

int32_t CopyClose(Handle spec) {
    if (CheckedRecord(kOpRoutineForkClose, spec) == nullptr) return kDamaged;
    return Close(spec);
}

// The transfer loop of a copy between two open files: 0, 796 when progress cancelled, else the
// failing step's code (reported).
int32_t CopyBytes(Handle source, Handle destination, char* data, int32_t chunk, uint64_t dataSize,
                  uint64_t total, FILE_CopyProgressProc progress, void* user) {
    bool calling = progress != nullptr;
    for (uint64_t copied = 0; copied < dataSize;) {
        int32_t count =
            static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(chunk), dataSize - copied));
        QuietReports held;
        int32_t result = ReadFork(source, 0, &count, data);
        if (result == kEndOfFile) result = 0;
        // A source that ended before its size (it shrank meanwhile) would never advance.
        if (result == 0 && count <= 0) result = kEndOfFile;
        held.End(result != 0);
        if (result != 0) return result;
        int32_t written = count;
        result = Write(destination, &written, data);
        if (result != 0) return result;
        copied += static_cast<uint64_t>(count);
        if (!calling) continue;
        const int32_t answer = progress(static_cast<uint32_t>(total), static_cast<uint32_t>(total >> 32),
                                        static_cast<uint32_t>(count), 0, user);
        if (answer == kProgressCancel) return kCopyCancelled;
        if (answer == kProgressQuiet) calling = false;
    }
    return 0;
}

// Opens both files, copies and closes them; the first failure wins.
int32_t CopyData(Handle source, Handle destination, char* data, int32_t chunk, FILE_CopyProgressProc progress,
                 void* user) {
    uint64_t total = 0;
    uint64_t dataSize = 0;
    if (const int32_t result = InqSizePlus(source, 4, &total); result != 0) return result;
    if (const int32_t result = InqSizePlus(source, kSizeData, &dataSize); result != 0) return result;
    if (dataSize == 0) return 0;
    if (const int32_t result = CopyOpen(source, kPermissionBest); result != 0) return result;
    int32_t result = CopyOpen(destination, kPermissionReadWrite);
    if (result == 0) {
        result = CopyBytes(source, destination, data, chunk, dataSize, total, progress, user);
        const int32_t closed = CopyClose(destination);
        if (result == 0) result = closed;
    }
    const int32_t closed = CopyClose(source);
    return result != 0 ? result : closed;
}

// The times and attributes step of FILE_SynchFiles between two files: 0, 776 when either cannot be
// opened, else the Win32 error of the failing call.
uint32_t CopyTimesAndAttributes(const char* from, const char* to) {
    const win32::Handle source = win32::CreateFileA(from, win32::kGenericRead, win32::kFileShareRead, nullptr,
                                                    win32::kOpenExisting, 0, nullptr);
    if (source == win32::kInvalidHandleValue) return kCannotOpenForInfo;
    const win32::Handle destination =
        win32::CreateFileA(to, win32::kGenericWrite, 0, nullptr, win32::kOpenExisting, 0, nullptr);
    if (destination == win32::kInvalidHandleValue) {
        win32::CloseHandle(source);
        return kCannotOpenForInfo;
    }
    win32::FileTime times[3];
    uint32_t error = 0;
    if (!win32::GetFileTime(source, &times[0], &times[1], &times[2]) ||
        !win32::SetFileTime(destination, &times[0], &times[1], &times[2]))
        error = win32::GetLastError();
    win32::CloseHandle(source);
    win32::CloseHandle(destination);
    if (error != 0) return error;
    const uint32_t attributes = win32::GetFileAttributesA(from);
    if (attributes == win32::kInvalidFileAttributes || !win32::SetFileAttributesA(to, attributes))
        return win32::GetLastError();
    return 0;
}

} // namespace

int32_t Create(int32_t keep, int32_t type, int32_t creator, Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kOpRoutineCreate, spec);
    if (record == nullptr) return kDamaged;
    SpecAccess access(spec);
    if (keep == 0) {
        int32_t deleted = 0;
        {
            QuietReports quiet;
            deleted = DeleteStep(spec);
        }
        if (deleted != 0 && TranslateError(deleted) != kFileNotFound) {
            if (deleted == kFileOpen) {
                ReportMessage(kOpRoutineCreate, 8, kOpMessageBusy);
            } else {
                char name[256];
                NameText(record->name, name);
                ReportSysMessage(kOpRoutineCreate, deleted, kOpMessageOverwrite, name);
            }
            return deleted;
        }
    }
    uint8_t name[256];
    std::memcpy(name, record->name, sizeof name);
    OSErr error = 0;
    if (type == kDirectoryType) {
        HParamBlockRec block{};
        block.fileParam.ioNamePtr = name;
        block.fileParam.ioVRefNum = record->volume;
        block.fileParam.ioDirID = record->parentId;
        error = PBDirCreateSync(&block);
        if (error == 0) record->directoryId = block.fileParam.ioDirID;
    } else {
        error = HCreate(record->volume, record->parentId, name, static_cast<OSType>(creator),
                        static_cast<OSType>(type));
    }
    if (error != 0) return ReportSysError(kOpRoutineCreate, error, kOpActionCreating, record->name);
    record->dataSize = 0;
    record->resourceSize = 0;
    record->fileType = type;
    record->creator = creator;
    return 0;
}

int32_t Delete(Handle spec) {
    if (CheckedRecord(kOpRoutineDelete, spec) == nullptr) return kDamaged;
    return DeleteStep(spec);
}

int32_t Rename(const char* name, Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kOpRoutineRename, spec);
    if (record == nullptr) return kDamaged;
    if (name == nullptr) return ReportError(kOpRoutineRename, kInvalidParameter, nullptr);
    // A name the record cannot hold is refused, never cut to another name.
    if (std::strlen(name) > static_cast<size_t>(kLongestName)) {
        ReportMessage(kOpRoutineRename, 8, kMessageNameTooLong);
        return kInvalidParameter;
    }
    SpecAccess access(spec);
    char text[256];
    U_CopyString(name, sizeof text, text);
    uint8_t newName[256];
    newName[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(newName + 1, text, newName[0]);
    const OSErr error = HRename(record->volume, record->parentId, record->name, newName);
    if (error != 0) {
        char old[256];
        NameText(record->name, old);
        return ReportSysMessage(kOpRoutineRename, error, kOpMessageRenaming, old);
    }
    std::memcpy(record->name, newName, sizeof newName);
    return 0;
}

int32_t ExchFileData(Handle a, Handle b) {
    if (CheckedRecord(kOpRoutineExchange, a) == nullptr || CheckedRecord(kOpRoutineExchange, b) == nullptr)
        return kDamaged;
    FSSpec first{};
    FSSpec second{};
    if (const int32_t result = InqPlatDepRef(a, 6, &first); result != 0) return result;
    if (const int32_t result = InqPlatDepRef(b, 6, &second); result != 0) return result;
    for (Handle spec : {a, b}) OpRecordOf(spec).dataSize = OpRecordOf(spec).resourceSize = -1;
    const OSErr error = FSpExchangeFiles(&first, &second);
    return ReportSysMessage(kOpRoutineExchange, error, kOpMessageExchanging, nullptr);
}

int32_t Duplicate() {
    return ReportError(kOpRoutineDuplicate, kUnimplemented, "FILE_Duplicate");
}

int32_t Copy(Handle source, Handle destination, FILE_CopyProgressProc progress, Handle buffer, int32_t step,
             void* user, uint8_t overwrite, uint8_t keepDates, Boolean* cancelled) {
    if (cancelled != nullptr) *cancelled = 0;
    if (CheckedRecord(kOpRoutineCopy, source) == nullptr ||
        CheckedRecord(kOpRoutineCopy, destination) == nullptr)
        return kDamaged;
    // Each step moves at most what the buffer holds, and at least one byte.
    uint64_t bufferSize = 0;
    if (buffer == nullptr || *buffer == nullptr || U_GetHandleSize(buffer, &bufferSize) != 0 ||
        bufferSize == 0 || step <= 0)
        return ReportError(kOpRoutineCopy, kInvalidParameter, nullptr);
    const auto chunk = static_cast<int32_t>(std::min<uint64_t>(bufferSize, static_cast<uint64_t>(step)));
    char sourcePath[kNameTextSize];
    char destinationPath[kNameTextSize];
    if (FullPath(source, sourcePath) != 0 || FullPath(destination, destinationPath) != 0) return kCopyFailed;
    if (!OpExists(source)) {
        ReportError(kOpRoutineCopy, kFileNotFound, sourcePath);
        return kCopyFailed;
    }
    if (OpExists(destination)) {
        // Replacing a file by itself, under whatever spelling, would delete it before a byte is read.
        if (overwrite == 0 || SameFile(sourcePath, destinationPath)) {
            ReportError(kOpRoutineCopy, kCannotOverwrite, destinationPath);
            return kCopyFailed;
        }
        if (OpRecordOf(destination).fileType != OpRecordOf(source).fileType) {
            ReportMessage(kOpRoutineCopy, 8, kOpMessageOtherType);
            return kCopyFailed;
        }
    }
    const FILEp_SpecRec& from = OpRecordOf(source);
    if (Create(overwrite == 0 ? 1 : 0, from.fileType, from.creator, destination) != 0) return kCopyFailed;
    // From here on the destination is this copy's own: a failure removes it.
    const int32_t result = CopyData(source, destination, *buffer, chunk, progress, user);
    static_cast<void>(U_CheckHandleFromHeap(buffer));
    if (cancelled != nullptr) *cancelled = result == kCopyCancelled ? 1 : 0;
    if (result != 0) {
        QuietReports quiet;
        static_cast<void>(DeleteStep(destination));
        return result == kCopyCancelled ? kCopyCancelled : kCopyFailed;
    }
    if (keepDates != 0 && SynchFiles(source, destination) != 0) return kCopyFailed;
    return 0;
}

int32_t SynchFiles(Handle source, Handle destination) {
    if (CheckedRecord(kOpRoutineSynch, source) == nullptr ||
        CheckedRecord(kOpRoutineSynch, destination) == nullptr)
        return kDamaged;
    char from[kNameTextSize];
    char to[kNameTextSize];
    if (const int32_t result = FullPath(source, from); result != 0) return result;
    if (const int32_t result = FullPath(destination, to); result != 0) return result;
    for (auto [spec, path] : {std::pair{source, from}, std::pair{destination, to}})
        if (!OpExists(spec)) return ReportError(kOpRoutineSynch, kFileNotFound, path);
    const int32_t type = OpRecordOf(source).fileType;
    if (type != OpRecordOf(destination).fileType) {
        ReportMessage(kOpRoutineSynch, 8, kOpMessageOtherType);
        return kOpDifferentTypes;
    }
    if (type == kDirectoryType) return 0;
    const auto code = static_cast<int32_t>(CopyTimesAndAttributes(from, to));
    if (code == 0) return 0;
    // Win32 codes (2, 3, 5...) would read as the package's own: they are shown as unknown errors and
    // answered as the emulation's codes, or the package's where it has none.
    ReportMessage(kOpRoutineSynch, 8, kOpMessageUnknown, nullptr, code);
    return code == kCannotOpenForInfo ? code : StatusOfPlatform(EMUL_ConvertError(uint32_t(code)));
}

int32_t InqFileLocked(Handle spec, Boolean* locked) {
    if (locked != nullptr) *locked = 0;
    if (CheckedRecord(kOpRoutineLocked, spec) == nullptr) return kDamaged;
    char path[kNameTextSize];
    if (const int32_t result = FullPath(spec, path); result != 0) return TranslateError(result);
    const uint32_t attributes = win32::GetFileAttributesA(path);
    if (attributes != win32::kInvalidFileAttributes && locked != nullptr)
        *locked = (attributes & win32::kFileAttributeReadonly) != 0 ? 1 : 0;
    return 0;
}

} // namespace elvast::file
