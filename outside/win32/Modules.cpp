// Module stand-ins over dlopen, dlsym and dlclose, and a table of in-process modules found by name.
#include "outside/win32/Modules.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "outside/win32/AsciiCase.h"
#include "outside/win32/Environment.h"
#include "outside/win32/LastError.h"
#include "outside/win32/ModulePaths.h"
#include "outside/win32/Process.h"
#include "outside/win32/Services.h"
#include "outside/win32/files/WinPath.h"

namespace win32 {

namespace {

// An in-process module. Entries are never freed, so a handle stays a valid address for the life
// of the process; a module taken out of the table keeps no exports.
struct NamedModule {
    std::string key; // folded name with ".dll"
    std::vector<ModuleExport> exports;
    bool entered = false;
    uint32_t references = 0;
};

std::mutex g_moduleMutex;
std::list<NamedModule> g_named; // a list: entries keep their addresses
std::map<std::string, uint32_t> g_loadFailures;
std::set<std::string> g_procFailures;
bool g_builtinsEntered = false;
// Each shared library loaded through LoadLibraryA: its Windows path ("" when the host's search
// found it) and the loads not yet freed.
struct LoadedLibrary {
    std::string windowsPath;
    uint32_t loads = 0;
};
std::map<void*, LoadedLibrary> g_libraries;
// Modules mapped as data: the bytes of their resource section. A list, so that entries keep their
// addresses; the handle is the entry's address with the lowest bit set.
struct DataModule {
    std::vector<uint8_t> resources;
};
std::list<DataModule> g_dataModules;

DataModule* FindDataModule(HMODULE handle) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    if ((value & 1) == 0) return nullptr;
    for (DataModule& module : g_dataModules)
        if (reinterpret_cast<uintptr_t>(&module) == (value & ~uintptr_t(1))) return &module;
    return nullptr;
}

// "advapi32" and "ADVAPI32.DLL" -> "advapi32.dll"; other extensions are kept.
std::string ModuleKey(std::string_view name) {
    std::string key;
    for (const char c : name) key.push_back(detail::FoldAsciiCase(c));
    if (key.find('.') == std::string::npos) key += ".dll";
    return key;
}

NamedModule* FindNamed(std::string_view key) {
    for (NamedModule& module : g_named) {
        if (module.key == key) return &module;
    }
    return nullptr;
}

NamedModule* FindHandle(HMODULE handle) {
    for (NamedModule& module : g_named) {
        if (&module == handle) return &module;
    }
    return nullptr;
}

void Enter(std::string key, const ModuleExport* exports, size_t count) {
    NamedModule* module = FindNamed(key);
    if (module == nullptr) {
        g_named.emplace_back();
        module = &g_named.back();
        module->key = std::move(key);
    }
    module->exports.assign(exports, exports + count);
    module->entered = true;
}

// The system modules this stand-in provides in-process. Called with the mutex held.
void EnterBuiltins() {
    if (g_builtinsEntered) return;
    g_builtinsEntered = true;
    const ModuleExport advapi[] = {
        {0, "OpenSCManagerA", reinterpret_cast<void*>(&OpenSCManagerA)},
        {0, "OpenServiceA", reinterpret_cast<void*>(&OpenServiceA)},
        {0, "ChangeServiceConfigA", reinterpret_cast<void*>(&ChangeServiceConfigA)},
        {0, "CreateServiceA", reinterpret_cast<void*>(&CreateServiceA)},
        {0, "DeleteService", reinterpret_cast<void*>(&DeleteService)},
        {0, "CloseServiceHandle", reinterpret_cast<void*>(&CloseServiceHandle)},
    };
    Enter(ModuleKey("ADVAPI32.DLL"), advapi, std::size(advapi));
}

bool IsOrdinal(const char* name) {
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

// "_name@16" -> "name"; other names unchanged.
std::string PlainExportName(std::string_view name) {
    const size_t at = name.rfind('@');
    if (name.size() > 1 && name[0] == '_' && at != std::string_view::npos && at > 1 &&
        name.find_first_not_of("0123456789", at + 1) == std::string_view::npos && at + 1 < name.size())
        return std::string(name.substr(1, at - 1));
    return std::string(name);
}

// Reads rows up to the one whose address is null.
void* FindInRows(const ModuleExport* rows, size_t count, const char* name, std::string_view plain) {
    for (size_t i = 0; i < count && rows[i].address != nullptr; ++i) {
        if (IsOrdinal(name) ? rows[i].ordinal == uint16_t(reinterpret_cast<uintptr_t>(name))
                            : rows[i].name != nullptr && plain == rows[i].name)
            return rows[i].address;
    }
    return nullptr;
}

// The host path of the file name in the Windows folder, its name matched without regard to case;
// "" when there is none.
std::string FindInFolder(const detail::HostPath& folder, const std::string& name) {
    if (folder.error != 0 || !folder.IsDirectory()) return {};
    const std::optional<std::string> child =
        detail::FindHostChild(folder.path, detail::AnsiToWide(name.c_str()));
    if (!child) return {};
    const std::string host = detail::JoinHost(folder.path, *child);
    struct stat st = {};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? host : std::string();
}

// Where a bare name is found: the calling module's folder, then each folder of "Path" in order.
// Answers the host path and its Windows path, or nothing (then the host's own search is used).
std::optional<std::pair<std::string, std::string>> SearchBareName(const std::string& name,
                                                                  const void* caller) {
    Dl_info info = {};
    std::string file;
    if (dladdr(caller, &info) != 0 && info.dli_fname != nullptr) file = info.dli_fname;
    // The loader names the executable as it was started (maybe relative): ask the kernel instead.
    if (file.empty() || file[0] != '/') {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        file = n > 0 ? std::string(exe, size_t(n)) : std::string();
    }
    if (!file.empty()) {
        std::string folder = file;
        folder.resize(folder.rfind('/') + 1);
        // A folder the code page cannot name is left out of the search.
        std::string winFolder, windowsPath;
        if (HostPathOnDriveC(folder, winFolder, "LoadLibraryA")) {
            const std::string host =
                FindInFolder(detail::ResolvePath(detail::AnsiToWide(winFolder.c_str())), name);
            if (!host.empty() && HostPathOnDriveC(host, windowsPath, "LoadLibraryA"))
                return std::pair{host, windowsPath};
        }
    }
    const std::string list = EnvironmentValue("Path");
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        const std::string host = FindInFolder(detail::ResolvePath(detail::AnsiToWide(folder.c_str())), name);
        if (host.empty()) continue;
        if (folder.back() != '\\') folder += '\\';
        return std::pair{host, folder + name};
    }
    return std::nullopt;
}

} // namespace

HMODULE LoadLibraryA(const char* path) {
    const void* caller = __builtin_return_address(0);
    if (path == nullptr || *path == '\0') {
        SetLastError(kErrorModNotFound);
        return nullptr;
    }
    const std::string text(path);
    const bool bare = text.find_first_of("\\/:") == std::string::npos;
    {
        std::lock_guard lock(g_moduleMutex);
        EnterBuiltins();
        if (const auto failure = g_loadFailures.find(ModuleKey(text)); failure != g_loadFailures.end()) {
            SetLastError(failure->second);
            return nullptr;
        }
        if (NamedModule* module = bare ? FindNamed(ModuleKey(text)) : nullptr;
            module != nullptr && module->entered) {
            ++module->references;
            return module;
        }
    }
    std::string host;
    std::string windowsPath;
    if (bare) {
        // Not found in the caller's folder or on "Path": the host's search (RPATH, then its own).
        if (const auto found = SearchBareName(text, caller)) {
            host = found->first;
            windowsPath = found->second;
        } else {
            host = text;
        }
    } else {
        const detail::HostPath where = detail::ResolvePath(detail::AnsiToWide(path));
        if (where.error != 0 || !where.exists || where.IsDirectory()) {
            SetLastError(kErrorModNotFound);
            return nullptr;
        }
        host = where.path;
        // The caller's own path, in its code page (it came from there, so it goes back whole).
        windowsPath = detail::WideToAnsi(where.win.Text());
    }
    void* module = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        struct stat st = {};
        SetLastError(stat(host.c_str(), &st) == 0 ? kErrorBadExeFormat : kErrorModNotFound);
        return nullptr;
    }
    bool first = false;
    {
        std::lock_guard lock(g_moduleMutex);
        LoadedLibrary& loaded = g_libraries[module];
        first = loaded.loads++ == 0;
        if (first || loaded.windowsPath.empty()) loaded.windowsPath = windowsPath;
    }
    // The library's answer to its first load, asked outside the lock (it may load libraries itself).
    if (first) {
        const auto attach = reinterpret_cast<ProcessAttachRoutine>(dlsym(module, kProcessAttachRoutine));
        if (attach != nullptr && attach(module) == 0) {
            {
                std::lock_guard lock(g_moduleMutex);
                if (const auto found = g_libraries.find(module);
                    found != g_libraries.end() && --found->second.loads == 0)
                    g_libraries.erase(found);
            }
            dlclose(module);
            SetLastError(kErrorDllInitFailed);
            return nullptr;
        }
    }
    return module;
}

HMODULE LoadLibraryExA(const char* path, void* file, uint32_t flags) {
    if ((flags & kLoadLibraryAsDatafile) == 0 && file == nullptr && flags == 0) return LoadLibraryA(path);
    if (file != nullptr || (flags & ~kLoadLibraryAsDatafile) != 0) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    const void* caller = __builtin_return_address(0);
    if (path == nullptr || *path == '\0') {
        SetLastError(kErrorModNotFound);
        return nullptr;
    }
    const std::string text(path);
    {
        std::lock_guard lock(g_moduleMutex);
        if (const auto failure = g_loadFailures.find(ModuleKey(text)); failure != g_loadFailures.end()) {
            SetLastError(failure->second);
            return nullptr;
        }
    }
    std::string host;
    if (text.find_first_of("\\/:") == std::string::npos) {
        if (const auto found = SearchBareName(text, caller)) host = found->first;
    } else {
        const detail::HostPath where = detail::ResolvePath(detail::AnsiToWide(path));
        if (where.error == 0 && where.exists && !where.IsDirectory()) host = where.path;
    }
    if (host.empty()) {
        SetLastError(kErrorModNotFound);
        return nullptr;
    }
    uint32_t error = 0;
    std::optional<std::vector<uint8_t>> resources = detail::ReadResourceSection(host, &error);
    if (!resources) {
        SetLastError(error);
        return nullptr;
    }
    std::lock_guard lock(g_moduleMutex);
    DataModule& module = g_dataModules.emplace_back(DataModule{std::move(*resources)});
    return reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(&module) | 1);
}

bool detail::DataModuleBytes(HMODULE module, const uint8_t** bytes, size_t* size) {
    std::lock_guard lock(g_moduleMutex);
    const DataModule* found = FindDataModule(module);
    if (found == nullptr) return false;
    *bytes = found->resources.data();
    *size = found->resources.size();
    return true;
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || (name == nullptr)) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    {
        std::lock_guard lock(g_moduleMutex);
        // A data image runs nothing; an odd handle no longer mapped is no loader handle either.
        if ((reinterpret_cast<uintptr_t>(module) & 1) != 0) {
            SetLastError(FindDataModule(module) != nullptr ? kErrorProcNotFound : kErrorInvalidHandle);
            return nullptr;
        }
    }
    const std::string plain = IsOrdinal(name) ? std::string() : PlainExportName(name);
    void* address = nullptr;
    bool named = false;
    {
        std::lock_guard lock(g_moduleMutex);
        if (!plain.empty() && g_procFailures.count(plain) != 0) {
            SetLastError(kErrorProcNotFound);
            return nullptr;
        }
        if (const NamedModule* entry = FindHandle(module)) {
            named = true;
            if (entry->entered)
                address = FindInRows(entry->exports.data(), entry->exports.size(), name, plain);
        }
    }
    if (!named) {
        if (IsOrdinal(name)) {
            const auto* rows = static_cast<const ModuleExport*>(dlsym(module, kOrdinalExportTable));
            if (rows != nullptr) address = FindInRows(rows, SIZE_MAX, name, plain);
        } else {
            address = dlsym(module, plain.c_str());
        }
    }
    if (address == nullptr) SetLastError(kErrorProcNotFound);
    return address;
}

bool FreeLibrary(HMODULE module) {
    bool loaded = false;
    {
        std::lock_guard lock(g_moduleMutex);
        if ((reinterpret_cast<uintptr_t>(module) & 1) != 0) {
            const DataModule* data = FindDataModule(module);
            if (data == nullptr) {
                SetLastError(kErrorInvalidHandle);
                return false;
            }
            // Its parsed table goes with it: another data image may take the same memory.
            const uint8_t* table = data->resources.data();
            g_dataModules.remove_if([data](const DataModule& item) { return &item == data; });
            detail::ForgetResourceTable(table);
            return true;
        }
        if (NamedModule* entry = FindHandle(module)) {
            if (entry->references == 0) {
                SetLastError(kErrorInvalidHandle);
                return false;
            }
            --entry->references;
            return true;
        }
        loaded = g_libraries.count(module) != 0;
    }
    // The parsed table of a library is forgotten after the library goes, so that another library
    // loaded at the same address is parsed anew.
    const uint8_t* table = loaded ? detail::ResourceTableOf(module) : nullptr;
    if (module == nullptr || dlclose(module) != 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    detail::ForgetResourceTable(table);
    // The last free forgets the path: another library may come back at the same address.
    std::lock_guard lock(g_moduleMutex);
    if (const auto found = g_libraries.find(module); found != g_libraries.end() && --found->second.loads == 0)
        g_libraries.erase(found);
    return true;
}

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info = {};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    // The executable is no library LoadLibraryA could give.
    void* self = dlopen(nullptr, RTLD_LAZY);
    void* module = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (self != nullptr) dlclose(self);
    if (module == nullptr) return nullptr;
    dlclose(module); // the library stays loaded by the reference its loader holds
    return module == self ? nullptr : module;
}

std::string ModulePathOfAddress(const void* address) {
    if (ModuleOfAddress(address) == nullptr) return {};
    Dl_info info = {};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return {};
    return HostPathToDriveC(resolved);
}

std::optional<std::string> detail::LoadedModulePath(HMODULE module) {
    {
        std::lock_guard lock(g_moduleMutex);
        if (FindHandle(module) != nullptr) return std::nullopt;
        const auto found = g_libraries.find(module);
        if (found == g_libraries.end()) return std::nullopt;
        if (!found->second.windowsPath.empty()) return found->second.windowsPath;
    }
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
        map->l_name[0] != '/')
        return std::nullopt;
    return HostPathToDriveC(map->l_name);
}

bool RegisterModule(const char* name, const ModuleExport* exports, size_t count) {
    if (name == nullptr || *name == '\0' || (exports == nullptr && count != 0)) return false;
    std::lock_guard lock(g_moduleMutex);
    EnterBuiltins();
    Enter(ModuleKey(name), exports, count);
    return true;
}

bool UnregisterModule(const char* name) {
    if (name == nullptr) return false;
    std::lock_guard lock(g_moduleMutex);
    EnterBuiltins();
    NamedModule* module = FindNamed(ModuleKey(name));
    if (module == nullptr || !module->entered) return false;
    module->entered = false;
    module->exports.clear();
    return true;
}

void SetModuleLoadFailureForTesting(const char* name, uint32_t error) {
    if (name == nullptr) return;
    std::lock_guard lock(g_moduleMutex);
    if (error == 0)
        g_loadFailures.erase(ModuleKey(name));
    else
        g_loadFailures[ModuleKey(name)] = error;
}

void SetProcLookupFailureForTesting(const char* name, bool fail) {
    if (name == nullptr) return;
    std::lock_guard lock(g_moduleMutex);
    if (fail)
        g_procFailures.insert(name);
    else
        g_procFailures.erase(name);
}

} // namespace win32
