// The purge step behind every graphics-object creation of the emulation.
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/Profile.h"

#include "outside/win32/DebuggerOutput.h"

namespace {

// Makes Win32 drawing objects through one shared path: the creation functions hand a system call
// and its arguments to CreateWithRetry, which turns to PurgeForGraphicsObject when the result is
// null. That step asks PurgeToSize for room, which may run the installed grow-zone procedure, and
// its answer decides whether the creation is tried again. The purge amount and the handling mode
// are shared by all these calls and have no lock.
uint32_t g_purgeBytes = 4000000;
bool g_newLowReadDone = false;
bool g_newLowGdiHandling = true;
int32_t g_outOfResources = 0;

} // namespace

bool elvast::toolbox::RunningOnWindows95() {
    return EMUL_GetOSVersion() == 0;
}

bool elvast::toolbox::PurgeForGraphicsObject() {
    if (!g_newLowReadDone) {
        g_newLowReadDone = true;
        g_newLowGdiHandling = EMUL_GetRequiredProfileInt("NewLowGDIHandling", 1) != 0;
    }
    // An amount of 0 turns purging off: CreateWithRetry then returns the null object without a
    // second call.
    if (g_purgeBytes == 0) return false;
    win32::OutputDebugStringA("JM: apparently out of GDI objects or memory is fragmented, purging...\n");
    if (g_newLowGdiHandling) {
        // The goal is the present room plus the purge amount, so room already there cannot satisfy
        // it: 10000000 bytes free and an amount of 4000000 give 14000000. The 64-bit sum and the
        // cap keep it from wrapping.
        const uint64_t wanted = uint64_t(static_cast<uint32_t>(MaxBlock())) + g_purgeBytes;
        PurgeToSize(static_cast<uint32_t>(wanted > UINT32_MAX ? UINT32_MAX : wanted));
    } else {
        // The count is raised just around the purge, so a grow-zone procedure can learn the cause
        // from EMUL_OutOfGDIResources. The goal here is the amount alone, so nothing is purged
        // when that much room exists.
        ++g_outOfResources;
        PurgeToSize(g_purgeBytes, true);
        --g_outOfResources;
    }
    // True even when the purge fell short of its goal; the retry itself shows whether enough was
    // freed.
    return true;
}

void elvast::toolbox::SetGraphicsPurgeBytes(uint32_t bytes) {
    g_purgeBytes = bytes;
}

void elvast::toolbox::ResetGraphicsPurgeForTesting() {
    g_newLowReadDone = false;
    g_newLowGdiHandling = true;
    g_purgeBytes = 4000000;
}

ELVAST_C Boolean EMUL_OutOfGDIResources() {
    return g_outOfResources > 0 ? 1 : 0;
}

ELVAST_C gdi::HDC EMUL_CreateCompatibleDC(gdi::HDC dc) {
    return elvast::toolbox::CreateWithRetry(gdi::CreateCompatibleDC, dc);
}

ELVAST_C gdi::HRGN EMUL_CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return elvast::toolbox::CreateWithRetry(gdi::CreateRectRgn, left, top, right, bottom);
}

ELVAST_C gdi::HBRUSH EMUL_CreateSolidBrush(uint32_t colour) {
    return elvast::toolbox::CreateWithRetry(gdi::CreateSolidBrush, colour);
}

ELVAST_C gdi::HPALETTE EMUL_CreatePalette(const void* logPalette) {
    return elvast::toolbox::CreateWithRetry(gdi::CreatePalette, logPalette);
}

// A retry reads bits a second time, after the purge, so the buffer must stay valid across the
// grow-zone procedure.
ELVAST_C gdi::HBITMAP EMUL_CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel,
                                        const void* bits) {
    return elvast::toolbox::CreateWithRetry(gdi::CreateBitmap, width, height, planes, bitsPerPixel, bits);
}

ELVAST_C gdi::HBITMAP EMUL_CreateCompatibleBitmap(gdi::HDC dc, int32_t width, int32_t height) {
    return elvast::toolbox::CreateWithRetry(gdi::CreateCompatibleBitmap, dc, width, height);
}

ELVAST_C gdi::HBITMAP EMUL_CreateDIBitmap(gdi::HDC dc, const gdi::BitmapInfoHeader* header, uint32_t init,
                                          const void* bits, const void* info, uint32_t usage) {
    return elvast::toolbox::CreateWithRetry(gdi::CreateDIBitmap, dc, header, init, bits, info, usage);
}
