// Reading the global block through the host's handle callbacks.
#include "video/stabiliser/GlobalBlock.h"

#include <cstring>

namespace stabiliser {

void* ModuleInstanceOf(const jostrum::InputRecord& in) {
    const jostrum::HostCallbacks* host = in.callbacks;
    if (host == nullptr || in.globalData == nullptr || *in.globalData == nullptr ||
        host->handleSize(in.globalData) < sizeof(void*))
        return nullptr;
    void* module = nullptr;
    std::memcpy(&module, *in.globalData, sizeof module);
    return module;
}

} // namespace stabiliser
