// The frame's services table filled with the emulation's Memory Manager, profile, error and
// utility calls and the main screen of the graphics devices; entries of managers not built yet stay
// empty (the frame's fallbacks apply).
#include "foundation/toolbox/Load.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/EventManager.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/OSUtilities.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Printing.h"
#include "foundation/toolbox/Profile.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextUtilities.h"

#include "foundation/frame/Services.h"

namespace {

// The main device's rectangle (all zeros without a device).
void MainScreenBounds(Rect* bounds) {
    GDHandle device = GetMainDevice();
    if (bounds != nullptr) *bounds = device != nullptr ? (*device)->gdRect : Rect{0, 0, 0, 0};
}

// The main device's pixel size (0 without a device).
int16_t MainScreenDepth() {
    GDHandle device = GetMainDevice();
    return device != nullptr && (*device)->gdPMap != nullptr ? (*(*device)->gdPMap)->pixelSize : 0;
}

// The modifier bits as the frame reads them.
uint32_t FrameModifiers() {
    return GetModifiersState();
}

// The frame's byte classification over the Script Manager's.
int16_t FrameCharByte(const char* text, int16_t offset) {
    return CharByte(text, offset);
}

} // namespace

void elvast::toolbox::InstallToolboxServices() {
    FrameServices services = Services();
    services.random = Random;
    services.newHandle = NewHandle;
    services.getHandleSize = GetHandleSize;
    services.disposeHandle = DisposeHandle;
    services.memError = MemError;
    services.maxMem = MaxMem;
    services.setGrowZone = SetGrowZone;
    services.totalRAMInstalled = EMUL_TotalRAMInstalled;
    services.totalMemoryUsed = EMUL_TotalMemoryUsed;
    services.disableProactivePrePurging = EMUL_DisableProactivePrePurging;
    services.enableProactivePrePurging = EMUL_EnableProactivePrePurging;
    services.nonPurgableRAMLimitReached = EMUL_NonPurgableRAMLimitReached;
    services.convertError = EMUL_ConvertError;
    services.getRequiredProfileInt = EMUL_GetRequiredProfileInt;
    services.sysBeep = SysBeep;
    services.getMainScreenBounds = MainScreenBounds;
    services.getMainScreenDepth = MainScreenDepth;
    services.getMBarHeight = GetMBarHeight;
    services.getResource = GetResource;
    services.detachResource = DetachResource;
    services.resError = ResError;
    services.charByte = FrameCharByte;
    services.compareText = CompareText;
    services.getScriptManagerVariable = GetScriptManagerVariable;
    services.getModifiersState = FrameModifiers;
    services.stillDown = StillDown;
    services.debugStr = DebugStr;
    InstallFrameServices(services);
}
