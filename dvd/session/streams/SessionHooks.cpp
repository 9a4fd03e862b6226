// The installed codec and upgrade hooks of the engine session.
#include "dvd/session/streams/SessionHooks.h"

#include <utility>

namespace {

// The one set of hooks of the process; written at start-up (and by tests), read by the session.
SessionHooks& InstalledSessionHooks() {
    static SessionHooks hooks;
    return hooks;
}

} // namespace

SessionHooks InstallSessionHooks(SessionHooks hooks) {
    SessionHooks previous = std::move(InstalledSessionHooks());
    InstalledSessionHooks() = std::move(hooks);
    return previous;
}

const SessionHooks& GetSessionHooks() {
    return InstalledSessionHooks();
}
