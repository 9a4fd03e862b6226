// AAF stand-in: the file (made new, or read from disk or from memory), the plug-in manager, the
// failures tests ask for, and the module's entry points.
#include "outside/aaf/Aaf.h"

#include "outside/aaf/Model.h"

#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace aaf {

namespace detail {

namespace {

// The failures tests asked for, one pending status per call (0: none).
std::atomic<HRESULT> gFailures[6];

} // namespace

HRESULT TakeFailure(FailingCall call) {
    // Reading and clearing are one step, so a requested failure reaches a single call. Zero tells
    // the caller to carry on.
    return gFailures[int32_t(call)].exchange(0);
}

namespace {

// A file: its dictionary and header, and its name on disk. One opened for reading is not saved.
class File final : public Object<IAAFFile> {
public:
    File(std::u16string name, const ProductIdentification* identification, bool readOnly)
        : name_(std::move(name)), header_(dictionary_->NewHeader(identification)), readOnly_(readOnly) {}
    HRESULT GetDictionary(IAAFDictionary** dictionary) override {
        return Hand<IAAFDictionary>(dictionary_, dictionary);
    }
    HRESULT GetHeader(IAAFHeader** header) override {
        if (const HRESULT failure = TakeFailure(FailingCall::kGetHeader)) return failure;
        return Hand<IAAFHeader>(header_, header);
    }
    HRESULT Save() override {
        // The order of the checks decides the answer. A requested failure is used up even on a
        // closed file, and a closed file that is also read-only answers kEClosed.
        if (const HRESULT failure = TakeFailure(FailingCall::kSave)) return failure;
        if (closed_) return kEClosed;
        if (readOnly_) return kEReadOnly;
        // Runs before SaveContainer so that what it sets in the header is part of the saved bytes.
        header_->Stamp();
        std::vector<uint8_t> bytes;
        // The whole container is built in memory before the disk is touched, so a refusal here
        // leaves an existing file of that name as it was.
        try {
            bytes = SaveContainer(*dictionary_, *header_);
        } catch (const ContainerError& error) {
            win32::OutputDebugStringA(("AAF: cannot save: " + error.what + "\n").c_str());
            return error.code;
        }
        // Creating with kCreateAlways empties an existing file, so a write that fails later leaves
        // it incomplete. Share mode 0 keeps others from opening it meanwhile.
        win32::Handle file = win32::CreateFileW(name_.c_str(), win32::kGenericWrite, 0, nullptr,
                                                win32::kCreateAlways, 0, nullptr);
        if (file == win32::kInvalidHandleValue) return WriteFailed("cannot make ");
        bool ok = true;
        // Written in pieces a 32-bit count can say.
        for (size_t at = 0; ok && at < bytes.size();) {
            // At most 1 GiB goes out at a time: 2.5 GiB is written as 1, 1 and 0.5 GiB. With no
            // bytes the loop is skipped and the save succeeds with an empty file.
            const auto piece = uint32_t(std::min<size_t>(bytes.size() - at, size_t(1) << 30));
            // Reset for each piece. A write that reports success but moves nothing ends the loop
            // through the test for written > 0, which would otherwise spin forever.
            uint32_t written = 0;
            // A short write goes on with the rest, whose write then fails with the reason.
            ok = win32::WriteFile(file, bytes.data() + at, piece, &written, nullptr) && written > 0;
            at += written;
        }
        // The outcome is worked out before CloseHandle, which could replace the last error that
        // WriteFailed reads.
        const HRESULT outcome = ok ? com::kSOk : WriteFailed("cannot write ");
        win32::CloseHandle(file);
        return outcome;
    }
    // kEWriteFailed, after saying on the debugger output what could not be done to the file and the
    // system's reason (the last error of the failed call).
    HRESULT WriteFailed(const char* what) const {
        // Read before anything else here, since later system calls may overwrite it.
        const uint32_t error = win32::GetLastError();
        char reason[256] = "";
        // A result of 0 means the system has no text for the code, and the number is given
        // instead, such as "error 5."
        if (win32::FormatMessageA(win32::kFormatMessageFromSystem | win32::kFormatMessageIgnoreInserts,
                                  nullptr, error, 0, reason, sizeof reason, nullptr) == 0)
            std::snprintf(reason, sizeof reason, "error %u.", unsigned(error));
        win32::OutputDebugStringA(
            ("AAF: " + std::string(what) + win32::detail::Utf16ToUtf8(name_) + ": " + reason).c_str());
        return kEWriteFailed;
    }
    HRESULT Close() override {
        // Closing only sets a flag: nothing is saved, and the header and dictionary live on until
        // the destructor. A second Close answers kEClosed.
        if (closed_) return kEClosed;
        closed_ = true;
        return com::kSOk;
    }
    // Reads the file's objects from its bytes; the status of what was refused.
    HRESULT Read(std::span<const uint8_t> bytes) {
        try {
            // The bytes belong to a vector that the callers of OpenBytes drop on return, so the
            // objects read must not keep pointers into them.
            OpenContainer(bytes, *dictionary_, *header_);
        } catch (const ContainerError& error) {
            win32::OutputDebugStringA(("AAF: cannot read: " + error.what + "\n").c_str());
            return error.code;
        }
        return com::kSOk;
    }

private:
    // Gives up the objects made at construction, the header before the dictionary it came from.
    ~File() override {
        header_->Release();
        dictionary_->Release();
    }
    void* Find(const com::GUID& iid) override {
        // The cast to IAAFFile comes before the conversion to void*, so the address can be turned
        // back into that interface. Other ids give null.
        return iid == com::kIidIUnknown || iid == kIidIAAFFile ? static_cast<IAAFFile*>(this) : nullptr;
    }
    std::u16string name_;
    // Must stay declared above header_. Members are initialised in order of declaration, and the
    // constructor calls NewHeader on this object.
    Dictionary* dictionary_ = new Dictionary();
    HeaderObject* header_;
    bool readOnly_;
    bool closed_ = false;
};

// On success the caller takes over the pointer from new; on failure it is released and *file is
// not written. Both callers have set *file to null beforehand.
HRESULT OpenBytes(std::u16string name, std::span<const uint8_t> bytes, IAAFFile** file) {
    auto* made = new File(std::move(name), nullptr, true);
    const HRESULT hr = made->Read(bytes);
    if (hr < 0) {
        made->Release();
        return hr;
    }
    *file = made;
    return com::kSOk;
}

class PluginManager final : public Object<IAAFPluginManager> {
public:
    // With no failure requested TakeFailure gives 0, which is success; no plug-in is registered.
    HRESULT RegisterSharedPlugins() override { return TakeFailure(FailingCall::kRegisterSharedPlugins); }

private:
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown ? static_cast<IAAFPluginManager*>(this) : nullptr;
    }
};

} // namespace

} // namespace detail

HRESULT AAFFileOpenNewModify(const char16_t* fileName, uint32_t modeFlags,
                             const ProductIdentification* identification, IAAFFile** file) {
    (void)modeFlags;
    // Tested before the requested failure is taken, so a call without an out pointer leaves that
    // failure waiting for the next one.
    if (!file) return com::kEPointer;
    *file = nullptr;
    if (const HRESULT failure = detail::TakeFailure(FailingCall::kOpenNewModify)) return failure;
    // Must come before the File is made, because its name is a string built from fileName. The
    // disk is not touched until Save.
    if (!fileName || !identification) return com::kEPointer;
    *file = new detail::File(fileName, identification, false);
    return com::kSOk;
}

HRESULT AAFFileOpenExistingRead(const char16_t* fileName, uint32_t modeFlags, IAAFFile** file) {
    (void)modeFlags;
    if (!file) return com::kEPointer;
    *file = nullptr;
    if (!fileName) return com::kEPointer;
    win32::Handle handle = win32::CreateFileW(fileName, win32::kGenericRead, win32::kFileShareRead, nullptr,
                                              win32::kOpenExisting, 0, nullptr);
    if (handle == win32::kInvalidHandleValue) return kEReadFailed;
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    // The end of the file shows as a successful read of 0 bytes. A file of 150000 bytes can arrive
    // as 65536, 65536 and 18928, then 0.
    for (;;) {
        uint32_t got = 0;
        if (!win32::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
            // The handle is closed on this way out too, since nothing else owns it.
            win32::CloseHandle(handle);
            return kEReadFailed;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    win32::CloseHandle(handle);
    return detail::OpenBytes(fileName, bytes, file);
}

HRESULT OpenBytesForTesting(const uint8_t* bytes, size_t size, IAAFFile** file) {
    if (!file) return com::kEPointer;
    *file = nullptr;
    // Null bytes with size 0 pass as an empty input, which is left to OpenContainer to judge.
    if (!bytes && size) return com::kEPointer;
    const std::vector<uint8_t> copy(bytes, bytes + size);
    return detail::OpenBytes(u"", copy, file);
}

HRESULT AAFGetPluginManager(IAAFPluginManager** manager) {
    if (!manager) return com::kEPointer;
    *manager = nullptr;
    if (const HRESULT failure = detail::TakeFailure(FailingCall::kGetPluginManager)) return failure;
    *manager = new detail::PluginManager;
    return com::kSOk;
}

void FailNextCallForTesting(FailingCall call, HRESULT status) {
    // Each call has one slot, so a second request replaces one still pending, and a status of 0
    // withdraws it.
    detail::gFailures[int32_t(call)] = status;
}

void ResetFailuresForTesting() {
    // Clears requests no call has taken, which would otherwise strike a later test.
    for (std::atomic<HRESULT>& failure : detail::gFailures) failure = 0;
}

HRESULT AddRecordTypeForTesting(IAAFDictionary* dictionary, const AUID& id, const char16_t* name,
                                const RecordMemberForTesting* members, uint32_t count) {
    if (!dictionary || !name || (count && !members)) return com::kEPointer;
    // Every dictionary of this module is of the one class.
    return static_cast<detail::Dictionary*>(dictionary)->AddRecord(id, name, members, count);
}

HRESULT AddTestTypesForTesting(IAAFDictionary* dictionary) {
    if (!dictionary) return com::kEPointer;
    // The downcast is unchecked, so the dictionary must be one this module made.
    return static_cast<detail::Dictionary*>(dictionary)->AddTestTypes();
}

} // namespace aaf

// The entry points bound by name by a caller that loads the module.
extern "C" __attribute__((visibility("default"))) aaf::HRESULT
AAFFileOpenNewModify(const char16_t* fileName, uint32_t modeFlags,
                     const aaf::ProductIdentification* identification, aaf::IAAFFile** file) {
    // The qualifier picks the function in the namespace over this one of the same name.
    return aaf::AAFFileOpenNewModify(fileName, modeFlags, identification, file);
}
// C linkage keeps the name unmangled, and default visibility keeps it exported, so a lookup by
// this exact spelling finds it.
extern "C" __attribute__((visibility("default"))) aaf::HRESULT
AAFFileOpenExistingRead(const char16_t* fileName, uint32_t modeFlags, aaf::IAAFFile** file) {
    return aaf::AAFFileOpenExistingRead(fileName, modeFlags, file);
}
extern "C" __attribute__((visibility("default"))) aaf::HRESULT
AAFGetPluginManager(aaf::IAAFPluginManager** manager) {
    return aaf::AAFGetPluginManager(manager);
}
