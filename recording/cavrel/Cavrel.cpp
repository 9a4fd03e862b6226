// The filter-driver registration library: installs or removes the recording library's kernel filter
// driver as a service and enters it into or takes it out of the CD-ROM class's lower-filter list.
//
// Exports (ordinal, name): 1 NTRegQorvelW, 2 NTUnRegQorvelW, 3 NTServiceRegistration. ELF symbols
// carry no ordinals: the three names are the library's dynamic symbols (`nm -D`), and the table
// win32_ordinal_exports beside them lists {ordinal, name, address} for the module stand-in's
// GetProcAddress by ordinal. The Windows library entry point did nothing and answered TRUE for every
// reason; a shared library here needs none, so there is none.
#include <cstdint>
#include <cstring>

#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Services.h"
#include "outside/win32/Version.h"

#define CAVREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char kServiceName[] = "qorvel";
constexpr const char kDisplayName[] = "Ostrel ASPI Shell";
constexpr uint32_t kServiceAccess = 0xE00F01FF;
constexpr uint32_t kManagerAccess = 0xC0000000;
constexpr const char kBinaryPath[] = "system32\\drivers\\qorvel.sys";
// The dependency on the load-order group "SCSI miniport" as a list ended by an empty text, in its
// 16-byte field.
constexpr char kBootDependencies[16] = "+SCSI miniport";

constexpr const char kClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E965-E325-11CE-BFC1-08002BE10318}";
constexpr const char kLowerFilters[] = "LowerFilters";
constexpr const char kFilterEntry[] = "Qorvel";
constexpr uint32_t kClassKeyAccess = 0x2001F;
// The most of "LowerFilters" that is read; a larger value is left alone.
constexpr uint32_t kMaxFilterBytes = 504;
// Room for the value plus what the edit can add: a terminator for an unterminated last string, the
// filter's entry with its terminator, and the closing terminator.
constexpr size_t kFilterBufferBytes = kMaxFilterBytes + 1 + sizeof kFilterEntry + 1;

// The diagnostic trace; it writes nothing.
void Trace(const char* /*text*/) {}

// Windows NT 5.0 or later: bit 31 of the version word clear, major version (low byte) 5 or more.
bool IsFilterMode() {
    const uint32_t version = win32::GetVersion();
    return (version & 0x80000000u) == 0 && (version & 0xFF) >= 5;
}

// A multi-string list in a fixed buffer: `used` bytes of entries, each with its terminator, and
// the offsets of the entries. The closing terminator is not counted.
struct FilterList {
    uint8_t bytes[kFilterBufferBytes] = {};
    size_t used = 0;
    size_t starts[kMaxFilterBytes / 2 + 1] = {};
    size_t lengths[kMaxFilterBytes / 2 + 1] = {};
    size_t count = 0;
};

// Reads the value's `size` bytes (at most kMaxFilterBytes, in list.bytes) as characters of the ANSI
// code page, a lead byte and the byte after it forming one character. Keeps the non-empty strings up
// to the first empty one; a string the data ends in is terminated (a lead byte whose trail byte
// lies past the data is dropped with it). Everything after the last kept terminator is dropped.
void Normalise(FilterList& list, size_t size) {
    size_t at = 0;
    list.used = 0;
    list.count = 0;
    while (at < size && list.bytes[at] != 0) {
        const size_t start = at;
        size_t end = at; // end of the string's complete characters
        while (at < size && list.bytes[at] != 0) {
            const size_t width = win32::IsDBCSLeadByte(list.bytes[at]) ? 2 : 1;
            if (at + width > size) {
                at = size; // the lead byte's trail byte is missing
                break;
            }
            at += width;
            end = at;
        }
        if (end == start) break; // only a dangling lead byte: no character
        list.bytes[end] = 0;     // at most one past the data: inside the buffer
        list.starts[list.count] = start;
        list.lengths[list.count] = end - start;
        ++list.count;
        list.used = end + 1;
        at = end + 1;
    }
}

// Removes entry `index` and closes the gap.
void RemoveEntry(FilterList& list, size_t index) {
    const size_t start = list.starts[index];
    const size_t width = list.lengths[index] + 1;
    std::memmove(list.bytes + start, list.bytes + start + width, list.used - start - width);
    list.used -= width;
    for (size_t i = index + 1; i < list.count; ++i) {
        list.starts[i - 1] = list.starts[i] - width;
        list.lengths[i - 1] = list.lengths[i];
    }
    --list.count;
}

bool EntryIs(const FilterList& list, size_t index, const char* text, bool ignoreCase) {
    const size_t length = std::strlen(text);
    if (list.lengths[index] != length) return false;
    for (size_t i = 0; i < length; ++i) {
        auto fold = [ignoreCase](uint8_t c) {
            return ignoreCase && c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
        };
        if (fold(list.bytes[list.starts[index] + i]) != fold(uint8_t(text[i]))) return false;
    }
    return true;
}

uint32_t NTLowerFilter(int registering) {
    Trace("NTLowerFilter()\n");
    win32::HKey key = nullptr;
    uint32_t result = win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kClassKey, 0, kClassKeyAccess, &key);
    if (result != win32::kErrorSuccess) return result;

    FilterList list;
    uint32_t size = kMaxFilterBytes;
    uint32_t type = 0;
    result = win32::RegQueryValueExA(key, kLowerFilters, nullptr, &type, list.bytes, &size);
    if (result == win32::kErrorFileNotFound) {
        size = 0;
        result = win32::kErrorSuccess;
    }
    if (result != win32::kErrorSuccess) {
        win32::RegCloseKey(key);
        return result;
    }
    Normalise(list, size > kMaxFilterBytes ? kMaxFilterBytes : size);

    for (size_t i = 0; i < list.count; ++i) {
        if (EntryIs(list, i, "_", false)) {
            RemoveEntry(list, i);
            break;
        }
    }
    size_t found = list.count;
    for (size_t i = 0; i < list.count && found == list.count; ++i) {
        if (EntryIs(list, i, kFilterEntry, true)) found = i;
    }
    if (registering != 0 && found == list.count) {
        // Room: list.used is at most kMaxFilterBytes + 1, the entry adds sizeof kFilterEntry.
        std::memmove(list.bytes + sizeof kFilterEntry, list.bytes, list.used);
        std::memcpy(list.bytes, kFilterEntry, sizeof kFilterEntry);
        list.used += sizeof kFilterEntry;
        ++list.count;
    } else if (registering == 0 && found != list.count) {
        RemoveEntry(list, found);
    }

    if (list.count == 0) {
        win32::RegDeleteValueA(key, kLowerFilters);
    } else {
        list.bytes[list.used] = 0; // the closing terminator
        result = win32::RegSetValueExA(key, kLowerFilters, 0, win32::kRegMultiSz, list.bytes,
                                       uint32_t(list.used + 1));
    }
    win32::RegCloseKey(key);
    return result;
}

using OpenSCManagerFn = decltype(&win32::OpenSCManagerA);
using OpenServiceFn = decltype(&win32::OpenServiceA);
using ChangeServiceConfigFn = decltype(&win32::ChangeServiceConfigA);
using CreateServiceFn = decltype(&win32::CreateServiceA);
using DeleteServiceFn = decltype(&win32::DeleteService);
using CloseServiceHandleFn = decltype(&win32::CloseServiceHandle);

} // namespace

CAVREL_EXPORT uint32_t NTServiceRegistration(int registering) {
    Trace("NTServiceRegistration()\n");
    uint32_t result = 0;
    const bool filterMode = IsFilterMode();
    win32::ScHandle manager = nullptr;
    win32::ScHandle service = nullptr;
    OpenSCManagerFn openManager = nullptr;
    OpenServiceFn openService = nullptr;
    ChangeServiceConfigFn changeConfig = nullptr;
    CreateServiceFn createService = nullptr;
    DeleteServiceFn deleteService = nullptr;
    CloseServiceHandleFn closeHandle = nullptr;

    win32::HMODULE advapi = win32::LoadLibraryA("ADVAPI32.DLL");
    if (advapi != nullptr) {
        openManager = reinterpret_cast<OpenSCManagerFn>(win32::GetProcAddress(advapi, "OpenSCManagerA"));
        if (openManager != nullptr)
            openService = reinterpret_cast<OpenServiceFn>(win32::GetProcAddress(advapi, "OpenServiceA"));
        if (openService != nullptr)
            changeConfig = reinterpret_cast<ChangeServiceConfigFn>(
                win32::GetProcAddress(advapi, "ChangeServiceConfigA"));
        if (changeConfig != nullptr)
            createService =
                reinterpret_cast<CreateServiceFn>(win32::GetProcAddress(advapi, "CreateServiceA"));
        if (createService != nullptr)
            deleteService = reinterpret_cast<DeleteServiceFn>(win32::GetProcAddress(advapi, "DeleteService"));
        if (deleteService != nullptr)
            closeHandle =
                reinterpret_cast<CloseServiceHandleFn>(win32::GetProcAddress(advapi, "CloseServiceHandle"));
    }
    const uint32_t startType = filterMode ? win32::kServiceDemandStart : win32::kServiceBootStart;
    const char* group = filterMode ? "filter" : "SCSI class";
    const char* dependencies = filterMode ? nullptr : kBootDependencies;

    if (closeHandle == nullptr) {
        result = win32::GetLastError();
    } else if ((manager = openManager(nullptr, nullptr, kManagerAccess)) == nullptr) {
        result = win32::GetLastError();
    } else {
        service = openService(manager, kServiceName, kServiceAccess);
        const uint32_t openError = service == nullptr ? win32::GetLastError() : 0;
        if (service == nullptr && openError != win32::kErrorServiceDoesNotExist) {
            result = openError;
        } else if (registering != 0) {
            if (service != nullptr) {
                if (changeConfig(service, win32::kServiceKernelDriver, startType, win32::kServiceErrorNormal,
                                 kBinaryPath, group, nullptr, dependencies, nullptr, nullptr,
                                 kDisplayName) == 0)
                    result = win32::GetLastError();
                if (filterMode) result = NTLowerFilter(registering);
            } else {
                service = createService(manager, kServiceName, kDisplayName, kServiceAccess,
                                        win32::kServiceKernelDriver, startType, win32::kServiceErrorNormal,
                                        kBinaryPath, group, nullptr, dependencies, nullptr, nullptr);
                if (service == nullptr)
                    result = win32::GetLastError();
                else if (filterMode)
                    result = NTLowerFilter(registering);
            }
        } else {
            if (service != nullptr) deleteService(service);
            if (filterMode) NTLowerFilter(0);
        }
    }
    if (service != nullptr) closeHandle(service);
    if (manager != nullptr) closeHandle(manager);
    if (advapi != nullptr) win32::FreeLibrary(advapi);
    return result;
}

// The command-runner entry points: window, instance, command line and show state are not used.
CAVREL_EXPORT void NTRegQorvelW(void* /*window*/, void* /*instance*/, char16_t* /*commandLine*/,
                                int /*show*/) {
    NTServiceRegistration(1);
}

CAVREL_EXPORT void NTUnRegQorvelW(void* /*window*/, void* /*instance*/, char16_t* /*commandLine*/,
                                  int /*show*/) {
    NTServiceRegistration(0);
}

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {1, "NTRegQorvelW", reinterpret_cast<void*>(&NTRegQorvelW)},
    {2, "NTUnRegQorvelW", reinterpret_cast<void*>(&NTUnRegQorvelW)},
    {3, "NTServiceRegistration", reinterpret_cast<void*>(&NTServiceRegistration)},
    {0, nullptr, nullptr},
};
