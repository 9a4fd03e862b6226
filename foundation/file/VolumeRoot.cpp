// Cuts the volume root off a Win32 path for the file API and the File Manager.
#include "foundation/file/VolumeRoot.h"

#include <cstring>

void elvast::VolumeRootOfPath(const char* path, char* root) noexcept {
    // The path is taken into a work buffer of the root's size, so only its first 259 characters
    // count.
    char work[kVolumeRootSize] = {};
    if (path != nullptr) {
        std::size_t length = 0;
        while (length < kVolumeRootSize - 1 && path[length] != '\0') {
            ++length;
        }
        std::memcpy(work, path, length);
    }
    std::size_t end = 2;
    if (work[0] == '\\' && work[1] == '\\') {
        const char* server = work + 2;
        const char* share = std::strchr(server, '\\');
        const char* after = share == nullptr ? nullptr : std::strchr(share + 1, '\\');
        end = after == nullptr ? std::strlen(work) : static_cast<std::size_t>(after - work);
    } else if (work[0] == '\0' || work[1] == '\0') {
        end = std::strlen(work);
    }
    std::memcpy(root, work, end);
    root[end] = '\0';
}
