// C runtime stand-in: stdio files opened by Windows path through the drive mapping.
#include "outside/win32/CRuntime.h"

#include <cerrno>

#include "outside/win32/files/WinPath.h"

namespace win32 {

std::FILE* OpenFileA(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const detail::HostPath host = detail::ResolvePath(detail::AnsiToWide(path));
    if (host.error != 0 || host.isRoot || !host.win.stream.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(host.path.c_str(), mode);
}

} // namespace win32
