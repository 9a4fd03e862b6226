// The stub table's exports (Stubs.def): the shared bodies of the silent stubs with every silent name
// an alias of its result's body, one reporting body per reporting stub; Gestalt and the working
// low-memory accessors.
#include "foundation/toolbox/Stubs.h"

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Cursors.h"
#include "foundation/toolbox/DialogManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/MenuManager.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Printing.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextUtilities.h"
#include "foundation/toolbox/ToolUtilities.h"
#include "foundation/toolbox/WindowManager.h"

#include "outside/win32/DebuggerOutput.h"

// The shared bodies, one per result, under the assembler names the aliases below refer to.
#define ELVAST_STUB_BODY(result)                                                                             \
    extern "C" elvast::toolbox::StubType<elvast::toolbox::StubResult::result> elvast_stub_##result() {       \
        return elvast::toolbox::StubValue<elvast::toolbox::StubResult::result>();                            \
    }
ELVAST_STUB_BODY(None)
ELVAST_STUB_BODY(Zero16)
ELVAST_STUB_BODY(ZeroOrNull)
ELVAST_STUB_BODY(False)
ELVAST_STUB_BODY(True)
ELVAST_STUB_BODY(Unimplemented)
#undef ELVAST_STUB_BODY

// A silent name is declared (by its manager's header or Stubs.h) with its Toolbox arguments; it is
// made an alias of the body of its result, which ignores them. A reporting stub is a body of its own
// without parameters that reports its name; its callers' arguments are not read.
#define ELVAST_STUB(name, module, result, reports) ELVAST_STUB_##reports(name, module, result)
#define ELVAST_STUB_Silent(name, module, result)                                                             \
    ELVAST_C decltype(name) name __attribute__((alias("elvast_stub_" #result)));
#define ELVAST_STUB_Reports(name, module, result)                                                            \
    ELVAST_C elvast::toolbox::StubType<elvast::toolbox::StubResult::result> name() {                         \
        elvast::toolbox::ReportStub(module, #name, nullptr);                                                 \
        return elvast::toolbox::StubValue<elvast::toolbox::StubResult::result>();                            \
    }
// GCC warns of every alias whose declared parameters differ from its body's (none): here that is the
// design, not a slip. The bodies read no argument, and on x86-64 the caller passes and removes its
// arguments itself, so a body that ignores them returns as a body with the name's own parameters would.
#ifndef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
#include "foundation/toolbox/Stubs.def"
#ifndef __clang__
#pragma GCC diagnostic pop
#endif
#undef ELVAST_STUB_Reports
#undef ELVAST_STUB_Silent
#undef ELVAST_STUB

namespace {

bool g_gestaltNoted = false;
int16_t g_applicationFile = 0;
int32_t g_curDirStore = 0;
int16_t g_sfSaveDisk = 0;

} // namespace

ELVAST_C OSErr Gestalt(OSType, int32_t* response) {
    if (!g_gestaltNoted) {
        g_gestaltNoted = true;
        win32::OutputDebugStringA("NA Gestalt(), GestaltEqu\r\n");
    }
    if (response != nullptr) *response = 0;
    return 0;
}

ELVAST_C int16_t LMGetCurApRefNum() {
    if (g_applicationFile != 0) return g_applicationFile;
    constexpr int16_t kFirstFile = 1000, kFiles = 10;
    for (int16_t file = kFirstFile; file < kFirstFile + kFiles; ++file)
        if (GetResFileInst(file) != nullptr && GetResFileInst(file) == static_cast<void*>(hResInst)) {
            g_applicationFile = file;
            break;
        }
    return g_applicationFile;
}

ELVAST_C void LMSetCurDirStore(int32_t directory) {
    g_curDirStore = directory;
}

ELVAST_C void LMSetSFSaveDisk(int16_t volume) {
    g_sfSaveDisk = volume;
}
