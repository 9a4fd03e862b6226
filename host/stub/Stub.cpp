// The application stub's program entry.
#include "host/stub/Stub.h"

#include "outside/host/Marquel.h"

namespace stub {

int32_t ProgramEntry(void* instance, void* previousInstance, const char* commandLine, int32_t showState) {
    return AppMain(instance, previousInstance, commandLine, showState);
}

} // namespace stub
