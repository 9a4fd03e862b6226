// Jastel, the pan-and-zoom importer plug-in: its application object, made while the library loads,
// the host's one entry, and the load-time check that refuses the library when binding failed.
#include "outside/win32/Modules.h"
#include "video/panzoom/importer/entry/PzEntry.h"

namespace {

panzoom::CPzImporterApp g_importerApp;

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t
xImportEntry(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    return panzoom::ImportEntry(selector, parms, first, second);
}

WIN32_PROCESS_ATTACH int32_t win32_process_attach(void* module) {
    return panzoom::AttachImporter(module) ? 1 : 0;
}
