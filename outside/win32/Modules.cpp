// Module stand-ins over dlopen, dlsym and dlclose.
#include "outside/win32/Modules.h"

#include <dlfcn.h>

#include <string>
#include <string_view>
#include <sys/stat.h>

#include "outside/win32/LastError.h"
#include "outside/win32/files/WinPath.h"

namespace win32 {

namespace {

// "_name@16" -> "name"; other names unchanged.
std::string PlainExportName(std::string_view name) {
    const size_t at = name.rfind('@');
    if (name.size() > 1 && name[0] == '_' && at != std::string_view::npos && at > 1 &&
        name.find_first_not_of("0123456789", at + 1) == std::string_view::npos && at + 1 < name.size())
        return std::string(name.substr(1, at - 1));
    return std::string(name);
}

} // namespace

HMODULE LoadLibraryA(const char* path) {
    if (path == nullptr || *path == '\0') {
        SetLastError(kErrorModNotFound);
        return nullptr;
    }
    const std::string text(path);
    std::string host;
    if (text.find_first_of("\\/:") == std::string::npos) {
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
    if (module == nullptr || name == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    void* address = dlsym(module, PlainExportName(name).c_str());
    if (address == nullptr) SetLastError(kErrorProcNotFound);
    return address;
}

bool FreeLibrary(HMODULE module) {
    if (module == nullptr || dlclose(module) != 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

} // namespace win32
