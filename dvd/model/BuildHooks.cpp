// The installed engine services of the build preparation sweeps.
#include "dvd/model/BuildHooks.h"

#include <utility>

namespace {

// The one set of hooks of the process; written at start-up (and by tests), read by the sweeps.
BuildHooks& InstalledBuildHooks() {
    static BuildHooks hooks;
    return hooks;
}

} // namespace

BuildHooks InstallBuildHooks(BuildHooks hooks) {
    BuildHooks previous = std::move(InstalledBuildHooks());
    InstalledBuildHooks() = std::move(hooks);
    return previous;
}

const BuildHooks& GetBuildHooks() {
    return InstalledBuildHooks();
}
