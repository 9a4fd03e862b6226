// Loading, starting and stopping the document library.
#include "title/document/model/Module.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cmath>
#include <cstdlib>
#include <new>

#include "title/document/model/Fonts.h"
#include "title/glyphs/Valdric.h"
#include "title/imagecache/ReaderWriterLock.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

namespace {

// The set-up at load, in this order: pi, the pixel layer library, the default type spec, the module
// font table (empty), the glyph key lock, no logo place-holder picture yet, the colour table of the
// rendering into layers, the default look. Unloading releases the place-holder picture when one is held.
struct LoadedModule {
    ModuleState state;
    LoadedModule() {
        state.pi = 4.0 * std::atan(1.0);
        static_cast<void>(PLInitialize());
        state.defaultTypeSpec = FreshTypeSpec();
        state.fonts.clear();
        state.fontIds.clear();
        state.glyphKeyLock = std::make_unique<imagecache::ReaderWriterLock>();
        state.logoPlaceholder = nullptr;
        // Red, green, blue, cyan, magenta and yellow at level 0xAF, alpha 0x77.
        state.colourTable = {0x77AF0000u, 0x7700AF00u, 0x770000AFu, 0x7700AFAFu, 0x77AF00AFu, 0x77AFAF00u};
        state.defaultLook = ModuleDefaultLookAtLoad();
    }
    ~LoadedModule() {
        if (state.logoPlaceholder) PLReleaseLayer(state.logoPlaceholder);
    }
};

LoadedModule& Loaded() {
    static LoadedModule module;
    return module;
}

// The library sets itself up as it is loaded, not at its first call.
const bool g_loaded = (Loaded(), true);

// The default text description the default type spec is built from: font number 1, width and height
// 100, small caps at 75 and everything else 0.
TextDescriptionRecord DefaultTextDescription() {
    TextDescriptionRecord td;
    td.fontKey = 1;
    td.txWidth = 100.0;
    td.txHeight = 100.0;
    td.txSCaps = 75.0;
    return td;
}

void StartXmlPlatform() {
    try {
        xercesc::XMLPlatformUtils::Initialize();
        ++Module().made.platformStarts;
    } catch (const xercesc::XMLException&) {
        ReportMessage("XML platform initialisation failed");
    }
}

} // namespace

ModuleState& Module() {
    return Loaded().state;
}

void ReportMessage(const char*) {}

int32_t Initialize() {
    ModuleState& module = Module();
    if (module.startCount++ != 0) return 0;
    if (!module.mutex) {
        module.mutex = morlane::SysCreateMutex();
        ++module.made.mutexes;
    }
    StartXmlPlatform();
    if (module.settings) return 0;
    // Running out of memory here leaves no way to go on: the process ends with a failing status.
    module.settings.reset(new (std::nothrow) ModuleSettings());
    if (!module.settings) {
        ReportMessage("Memory Allocation Error");
        std::abort();
    }
    ++module.made.settings;
    ModuleSettings& settings = *module.settings;
    settings.frameWidth = 720;
    settings.frameHeight = 486;
    settings.newLayoutWidth = 720;
    settings.newLayoutHeight = 486;
    settings.pixelAspect = (720.0 / 486.0) / (4.0 / 3.0);
    settings.screenAspectNumerator = 4.0;
    settings.screenAspectDenominator = 3.0;
    settings.pairKerning = 1;
    CreateFontEngine();
    static_cast<void>(GRInitialize());
    if (!module.defaultTypeSpecBuilt) {
        module.defaultTypeSpecBuilt = true;
        ++module.made.typeSpecBuilds;
        static_cast<void>(FillTypeSpec(nullptr, module.defaultTypeSpec, DefaultTextDescription(), false));
    }
    return 0;
}

void Terminate() {
    ModuleState& module = Module();
    // More stops than starts change nothing: the count stays at 0 so the next start starts.
    if (module.startCount <= 0) return;
    if (--module.startCount != 0) return;
    if (module.settings) ++module.freed.settings;
    module.settings.reset();
    DestroyFontEngine();
    if (module.mutex) {
        morlane::SysDestroyMutex(module.mutex);
        ++module.freed.mutexes;
    }
    module.mutex = 0;
    static_cast<void>(GRTerminate());
    xercesc::XMLPlatformUtils::Terminate();
    ++module.freed.platformStops;
}

} // namespace restrel
