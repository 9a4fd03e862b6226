// Asynchronous writes: the availability test; files write synchronously until the writes are in place.
#include "foundation/file/FileAsync.h"

#include "foundation/file/FilePackage.h"
#include "foundation/toolbox/Monitors.h"

namespace elvast::file {

int32_t GetFileAsynch(Handle spec, Boolean* available) {
    if (available == nullptr) return 0;
    *available = 0;
    if (!FileAsynch()) return 0;
    // An NT-family system of version 4 or later runs overlapped I/O.
    *available = spec != nullptr ? EMUL_IsAtLeastOSVersion(4) : 1;
    return 0;
}

int32_t CollectPendingWrite(Handle) {
    return 0;
}

int32_t ReleaseAsync(Handle) {
    return 0;
}

} // namespace elvast::file
