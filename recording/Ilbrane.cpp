// The disc-recording module as an in-process server: loading it enters its classes into the class
// table, as registering and loading the module does on the original platform.
#include "recording/CdxInterfaces.h"

namespace {
struct ModuleLoad {
    ModuleLoad() { recording::RegisterClasses(); }
} moduleLoad;
} // namespace
