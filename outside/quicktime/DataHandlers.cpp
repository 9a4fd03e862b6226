// QuickTime stand-in: alias data handlers over the file stand-in's handles.
#include "outside/quicktime/DataHandlers.h"

#include "outside/win32/Process.h"
#include "outside/win32/files/Files.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

namespace qt {

// Reads, writes and resizes files through a handler record that holds a path and an open file. A
// caller makes an alias of the file, finds the component, opens an instance, gives it the alias
// and then opens the file; data calls made before that answer paramErr. The 32-bit and 64-bit
// calls end in the same Read, Write and SetSize helpers. These seek explicitly, so no call depends
// on the position an earlier one left.
struct DataHandlerRecord {
    std::string path;
    win32::Handle file = win32::kInvalidHandleValue;
    bool writable = false;

    // Closes a file that is still open, so CloseComponent needs only a delete. An instance that
    // was never opened, or whose open failed, holds kInvalidHandleValue.
    ~DataHandlerRecord() {
        if (file != win32::kInvalidHandleValue) win32::CloseHandle(file);
    }
};

namespace {

// The alias data handler of the component table.
Component AliasHandler() {
    ComponentDescription looking;
    looking.componentType = DataHandlerType;
    looking.componentSubType = rAliasType;
    return FindNextComponent(nullptr, &looking);
}

// The high half passes through uint32_t so that its sign does not spread before the shift. hi 1
// and lo 2 give 4294967298; hi -1 and lo 0xFFFFFFFF give -1, which the helpers reject as negative.
int64_t Offset(const wide& value) {
    return int64_t(uint64_t(uint32_t(value.hi)) << 32 | value.lo);
}

OSErr Open(DataHandler handler, bool write) {
    if (handler == nullptr || handler->path.empty()) return paramErr;
    // A reopen replaces the handle, and the old one would be lost if it were not closed first.
    if (handler->file != win32::kInvalidHandleValue) {
        win32::CloseHandle(handler->file);
        handler->file = win32::kInvalidHandleValue;
    }
    const uint32_t access = win32::kGenericRead | (write ? win32::kGenericWrite : 0);
    handler->file = win32::CreateFileA(win32::HostPathToDriveC(handler->path).c_str(), access,
                                       win32::kFileShareRead, nullptr, win32::kOpenExisting, 0, nullptr);
    // The error follows the mode asked for, not the cause: a missing file answers fnfErr for
    // reading but wrPermErr for writing, as kOpenExisting does not create it.
    if (handler->file == win32::kInvalidHandleValue) return write ? wrPermErr : fnfErr;
    handler->writable = write;
    return noErr;
}

OSErr Read(DataHandler handler, Ptr place, int64_t offset, int32_t size) {
    if (handler == nullptr || handler->file == win32::kInvalidHandleValue || size < 0 || offset < 0 ||
        (place == nullptr && size > 0))
        return paramErr;
    if (!win32::SetFilePointerEx(handler->file, offset, nullptr, win32::kFileBegin)) return eofErr;
    uint32_t got = 0;
    if (!win32::ReadFile(handler->file, place, uint32_t(size), &got, nullptr)) return eofErr;
    // A short read is an error even though its bytes are already in place: 20 bytes at offset 90
    // of a 100-byte file store 10 and answer eofErr.
    return got == uint32_t(size) ? noErr : eofErr;
}

OSErr Write(DataHandler handler, Ptr data, int64_t offset, int32_t size) {
    if (handler == nullptr || handler->file == win32::kInvalidHandleValue || size < 0 || offset < 0 ||
        (data == nullptr && size > 0))
        return paramErr;
    if (!handler->writable) return wrPermErr;
    uint32_t put = 0;
    if (!win32::SetFilePointerEx(handler->file, offset, nullptr, win32::kFileBegin) ||
        !win32::WriteFile(handler->file, data, uint32_t(size), &put, nullptr) || put != uint32_t(size))
        return wrPermErr;
    return noErr;
}

OSErr SetSize(DataHandler handler, int64_t size) {
    if (handler == nullptr || handler->file == win32::kInvalidHandleValue || size < 0) return paramErr;
    if (!handler->writable) return wrPermErr;
    // SetEndOfFile cuts or extends at the current position, so the seek has to come first.
    if (!win32::SetFilePointerEx(handler->file, size, nullptr, win32::kFileBegin) ||
        !win32::SetEndOfFile(handler->file))
        return wrPermErr;
    return noErr;
}

} // namespace

OSErr NewAliasMinimal(const FSSpec* file, Handle* alias) {
    if (file == nullptr || alias == nullptr) return paramErr;
    *alias = nullptr;
    struct stat info {};
    // Only regular files get an alias; a directory answers fnfErr like a missing file.
    if (file->path.empty() || stat(file->path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return fnfErr;
    Handle handle = NewHandle(int32_t(file->path.size()));
    if (handle == nullptr) return memFullErr;
    // The path is stored without a terminating null, so the handle's size is its length;
    // DataHSetDataRef rebuilds the string from that range.
    std::memcpy(handle->bytes.data(), file->path.data(), file->path.size());
    *alias = handle;
    return noErr;
}

Component GetDataHandler(Handle dataRef, OSType dataRefType, int32_t flags) {
    (void)dataRef, (void)flags;
    return dataRefType == rAliasType ? AliasHandler() : nullptr;
}

OSErr OpenAComponent(Component component, DataHandler* instance) {
    if (instance == nullptr) return paramErr;
    *instance = nullptr;
    // Looks the alias handler up again and accepts only that component, as the record made below
    // serves no other kind.
    if (component == nullptr || component != AliasHandler()) return paramErr;
    *instance = new DataHandlerRecord;
    return noErr;
}

OSErr CloseComponent(DataHandler instance) {
    delete instance;
    return noErr;
}

OSErr DataHSetDataRef(DataHandler handler, Handle dataRef) {
    if (handler == nullptr || dataRef == nullptr || dataRef->bytes.empty()) return paramErr;
    // The handler keeps its own copy of the path. A file already open stays in use until the next
    // open call.
    handler->path.assign(dataRef->bytes.begin(), dataRef->bytes.end());
    return noErr;
}

OSErr DataHOpenForRead(DataHandler handler) {
    return Open(handler, false);
}

OSErr DataHOpenForWrite(DataHandler handler) {
    return Open(handler, true);
}

OSErr DataHScheduleData(DataHandler handler, Ptr place, int32_t offset, int32_t size, int32_t refCon,
                        void* scheduleRecord, void* completion) {
    (void)refCon, (void)scheduleRecord, (void)completion;
    // The call is noted before its arguments are checked, so refused calls are noted too.
    NoteMediaCallForTesting("DataHScheduleData");
    return Read(handler, place, offset, size);
}

OSErr DataHScheduleData64(DataHandler handler, Ptr place, const wide* offset, int32_t size, int32_t refCon,
                          void* scheduleRecord, void* completion) {
    (void)refCon, (void)scheduleRecord, (void)completion;
    NoteMediaCallForTesting("DataHScheduleData64");
    return offset == nullptr ? paramErr : Read(handler, place, Offset(*offset), size);
}

OSErr DataHWrite(DataHandler handler, Ptr data, int32_t offset, int32_t size, void* completion,
                 int32_t refCon) {
    (void)completion, (void)refCon;
    NoteMediaCallForTesting("DataHWrite");
    return Write(handler, data, offset, size);
}

OSErr DataHWrite64(DataHandler handler, Ptr data, const wide* offset, int32_t size, void* completion,
                   int32_t refCon) {
    (void)completion, (void)refCon;
    NoteMediaCallForTesting("DataHWrite64");
    return offset == nullptr ? paramErr : Write(handler, data, Offset(*offset), size);
}

OSErr DataHSetFileSize(DataHandler handler, int32_t fileSize) {
    NoteMediaCallForTesting("DataHSetFileSize");
    return SetSize(handler, fileSize);
}

OSErr DataHSetFileSize64(DataHandler handler, const wide* fileSize) {
    NoteMediaCallForTesting("DataHSetFileSize64");
    return fileSize == nullptr ? paramErr : SetSize(handler, Offset(*fileSize));
}

OSErr DataHGetFileSize64(DataHandler handler, wide* fileSize) {
    if (handler == nullptr || handler->file == win32::kInvalidHandleValue || fileSize == nullptr)
        return paramErr;
    uint32_t high = 0;
    // The size comes back in two halves: 5368709120 bytes (5 GiB) give high 1 and low 1073741824.
    const uint32_t low = win32::GetFileSize(handler->file, &high);
    fileSize->lo = low;
    fileSize->hi = int32_t(high);
    return noErr;
}

} // namespace qt
