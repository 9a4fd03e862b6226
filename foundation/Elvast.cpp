// The foundation library's shared library: the frame's and the Toolbox emulation's exports, the
// services table the emulation fills, and the new handler it puts in place while it is loaded (the
// previous one comes back when it is unloaded).
#include "foundation/frame/Internal.h"
#include "foundation/toolbox/Load.h"

namespace {
struct ElvastLoad {
    ElvastLoad() {
        elvast::toolbox::InstallToolboxServices();
        elvast::InstallLoadTimeNewHandler();
    }
    ~ElvastLoad() { elvast::RestorePreviousNewHandler(); }
    ElvastLoad(const ElvastLoad&) = delete;
    ElvastLoad& operator=(const ElvastLoad&) = delete;
} elvastLoad;
} // namespace
