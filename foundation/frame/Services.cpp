// The table of Toolbox-emulation services the frame calls.
#include "foundation/frame/Services.h"

namespace {
elvast::FrameServices g_services;
} // namespace

const elvast::FrameServices& elvast::Services() {
    return g_services;
}

void elvast::InstallFrameServices(const FrameServices& services) {
    g_services = services;
}
