// OpenGL contexts on device contexts of the GDI stand-in: pixel formats, rendering contexts, and
// windows that own a bitmap.
#pragma once

#include <cstdint>

namespace gdi {
struct DcObject;
}

// Drawing itself goes through OpenGL (<GL/gl.h>) as usual; this stand-in only makes contexts.
// Each context renders off screen with Mesa's software renderer into a buffer the size of the
// bitmap selected into its dc (a DIB section of 16, 24 or 32 bits). When a context first becomes
// current the bitmap's picture is copied into that buffer, and whenever the context stops being
// current (made current elsewhere, released, or deleted while current) the buffer is read back into
// the bitmap in its own format and row order; so the dc and its bitmap must outlive the time the
// context is current. A context is current on at most one thread. Failing calls set the calling
// thread's last error of the kernel stand-in (outside/win32/LastError.h). Any thread may call.

namespace wgl {

using HDC = gdi::DcObject*;

// The pixel-format request (and description), as it stands in memory.
struct PixelFormatDescriptor {
    uint16_t size = 0;    // 40
    uint16_t version = 0; // 1
    uint32_t flags = 0;   // kPfd... bits
    uint8_t pixelType = 0;
    uint8_t colorBits = 0;
    uint8_t redBits = 0;
    uint8_t redShift = 0;
    uint8_t greenBits = 0;
    uint8_t greenShift = 0;
    uint8_t blueBits = 0;
    uint8_t blueShift = 0;
    uint8_t alphaBits = 0;
    uint8_t alphaShift = 0;
    uint8_t accumBits = 0;
    uint8_t accumRedBits = 0;
    uint8_t accumGreenBits = 0;
    uint8_t accumBlueBits = 0;
    uint8_t accumAlphaBits = 0;
    uint8_t depthBits = 0;
    uint8_t stencilBits = 0;
    uint8_t auxBuffers = 0;
    uint8_t layerType = 0;
    uint8_t reserved = 0;
    uint32_t layerMask = 0;
    uint32_t visibleMask = 0;
    uint32_t damageMask = 0;
};
static_assert(sizeof(PixelFormatDescriptor) == 40);

inline constexpr uint32_t kPfdDoubleBuffer = 0x00000001;
inline constexpr uint32_t kPfdDrawToWindow = 0x00000004;
inline constexpr uint32_t kPfdDrawToBitmap = 0x00000008;
inline constexpr uint32_t kPfdSupportGdi = 0x00000010;
inline constexpr uint32_t kPfdSupportOpenGL = 0x00000020;
inline constexpr uint8_t kPfdTypeRgba = 0;
inline constexpr uint8_t kPfdMainPlane = 0;

// Last-error code of a pixel format that does not fit the dc, or a dc without one.
inline constexpr uint32_t kErrorInvalidPixelFormat = 2000;

struct ContextObject;
using HGLRC = ContextObject*;

// The pixel format (1 and up) that best fits the request on this dc; 0 when none can: the request
// must support OpenGL with RGBA pixels; one that draws to a window needs a window's dc, one that
// draws to a bitmap a dc whose selected bitmap is a DIB section of 16, 24 or 32 bits.
int32_t ChoosePixelFormat(HDC dc, const PixelFormatDescriptor* request);
// Gives the dc a pixel format answered by ChoosePixelFormat for it. False when the format does not
// fit the dc.
bool SetPixelFormat(HDC dc, int32_t format, const PixelFormatDescriptor* request);
// The dc's pixel format; 0 when none was set.
int32_t GetPixelFormat(HDC dc);
// A rendering context for the dc's pixel format and bitmap size; null when the dc has no pixel
// format or the renderer cannot be had.
HGLRC CreateContext(HDC dc);
// Makes the context current on the calling thread with the dc (whose pixel format and bitmap size
// must be the context's), releasing the thread's previous context first. A null context only
// releases. False when the context is current on another thread, the dc does not fit, or the
// renderer refuses.
bool MakeCurrent(HDC dc, HGLRC context);
// Makes `second` share the display lists, textures and buffers of `first` (and of every context
// already sharing with it). Only a context that has never been current can join: false with
// kErrorInvalidParameter otherwise, kErrorInvalidHandle for a handle that is not a live context
// or the same context twice, kErrorNotSupported when the renderer refuses.
bool ShareLists(HGLRC first, HGLRC second);
// Deletes a context, releasing it first when it is current on the calling thread. False for a
// handle that is not a live context or a context current on another thread.
bool DeleteContext(HGLRC context);
// The calling thread's current context and dc; null when none.
HGLRC GetCurrentContext();
HDC GetCurrentDC();

// Test switch: the named call (and only it) fails from now on, with the last error
// kErrorInvalidPixelFormat, until the switch is set back to None. Process-wide.
enum class FailingCall : int32_t {
    None,
    ChoosePixelFormat,
    SetPixelFormat,
    CreateContext,
    MakeCurrent,
    DeleteContext
};
void SetFailingCall(FailingCall call);

// A window: nothing but a 32-bit bottom-up DIB section of its client size that stands for its
// picture, and the dc that draws into it.
struct WindowObject;
using HWND = WindowObject*;

// A window of width x height pixels (both at least 1); null with the last error on failure.
HWND CreateBitmapWindow(int32_t width, int32_t height);
// Destroys the window, its dc and its bitmap. False for a handle that is not a live window.
bool DestroyWindow(HWND window);
// The window's own dc: made on the first call and kept, with its pixel format, until the window is
// destroyed (every call answers the same dc). Null for a null or dead window.
HDC GetDC(HWND window);
// Gives back a dc from GetDC (the window keeps it); 1 when it is the window's, else 0.
int32_t ReleaseDC(HWND window, HDC dc);
// The window's pixels: rows bottom-up, width x 4 bytes each, blue, green, red, alpha. Null for a
// dead window.
const uint8_t* GetWindowPixels(HWND window);

} // namespace wgl
