// Quintor, the title layout engine: its one export GetLumaretEnvironment (ordinal 100), listed in
// win32_ordinal_exports for the module stand-in. Loading the library installs the layout engine's
// start-up and shut-down steps before anything can reach the environment.
#include "outside/win32/Modules.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutServices.h"

namespace {

[[maybe_unused]] const bool servicesInstalled = LayoutServices::Install();

} // namespace

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {100, "GetLumaretEnvironment", reinterpret_cast<void*>(&GetLumaretEnvironment)},
    {0, nullptr, nullptr},
};
