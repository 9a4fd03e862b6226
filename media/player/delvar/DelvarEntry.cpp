// The play module's one export: every host call goes to the player's dispatch.
#include "media/player/PlayEntry.h"

#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t
xPlayEntry(int32_t selector, const host::HostStandardParams* parms, void* third, intptr_t fourth) {
    return delvar::PlayDispatch(selector, parms, third, fourth);
}
