// The foundation library's shared library: the frame's exports, and the new handler it puts in place
// while it is loaded (the previous one comes back when it is unloaded).
#include "foundation/frame/Internal.h"

namespace {
struct ElvastLoad {
    ElvastLoad() { elvast::InstallLoadTimeNewHandler(); }
    ~ElvastLoad() { elvast::RestorePreviousNewHandler(); }
    ElvastLoad(const ElvastLoad&) = delete;
    ElvastLoad& operator=(const ElvastLoad&) = delete;
} elvastLoad;
} // namespace
