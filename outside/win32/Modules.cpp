// Module stand-ins over dlopen, dlsym and dlclose, and a table of in-process modules found by name.
#include "outside/win32/Modules.h"

#include <dlfcn.h>

#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "outside/win32/AsciiCase.h"
#include "outside/win32/LastError.h"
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

} // namespace

HMODULE LoadLibraryA(const char* path) {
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
    if (bare) {
        // A bare name goes to the host's search (the executable's RPATH of $ORIGIN comes first).
        host = text;
    } else {
        const detail::HostPath where = detail::ResolvePath(detail::AnsiToWide(path));
        if (where.error != 0 || !where.exists || where.IsDirectory()) {
            SetLastError(kErrorModNotFound);
            return nullptr;
        }
        host = where.path;
    }
    void* module = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        struct stat st = {};
        SetLastError(stat(host.c_str(), &st) == 0 ? kErrorBadExeFormat : kErrorModNotFound);
        return nullptr;
    }
    return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || (name == nullptr)) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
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
    {
        std::lock_guard lock(g_moduleMutex);
        if (NamedModule* entry = FindHandle(module)) {
            if (entry->references == 0) {
                SetLastError(kErrorInvalidHandle);
                return false;
            }
            --entry->references;
            return true;
        }
    }
    if (module == nullptr || dlclose(module) != 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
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
