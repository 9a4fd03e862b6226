// OpenGL contexts on device contexts of the GDI stand-in, and windows that own a bitmap.
#include "outside/opengl/Wgl.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Raster.h"
#include "outside/opengl/EglRenderer.h"
#include "outside/win32/LastError.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace wgl {

// Provides OpenGL contexts and bitmap-backed windows through handles that are pointers, looked up
// in the sets of State before use. A dc needs a format from SetPixelFormat before CreateContext
// accepts it, and MakeCurrent requires the same format and size again. Drawing happens in the
// renderer's pbuffer, which is filled from the bitmap at the first binding and written back when
// the context is released, replaced or deleted. The current context and dc belong to each thread,
// while the handle sets, formats and owners are guarded by one mutex.
struct ContextObject {
    std::unique_ptr<detail::Renderer> renderer;
    int32_t format = 0;
    std::thread::id owner; // thread it is current on; none when not current
};

// bitmap and pixels are set at creation; dc and previous stay null until the first GetDC. pixels
// points into the bitmap's own memory, so it ends with the bitmap.
struct WindowObject {
    gdi::HBITMAP bitmap = nullptr;
    const uint8_t* pixels = nullptr;
    gdi::HDC dc = nullptr;
    gdi::HGDIOBJ previous = nullptr; // selected into dc before the bitmap
};

namespace {

// The pixel formats on offer: what they draw to and their colour bits. Format n is row n - 1.
struct FormatRow {
    uint32_t flags;
    uint8_t colorBits;
    gdi::PixelLayout layout;
};
constexpr FormatRow kFormats[] = {
    {kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer, 32, gdi::PixelLayout::Bgra32},
    {kPfdDrawToBitmap | kPfdSupportGdi | kPfdSupportOpenGL, 16, gdi::PixelLayout::Rgb555},
    {kPfdDrawToBitmap | kPfdSupportGdi | kPfdSupportOpenGL, 24, gdi::PixelLayout::Bgr24},
    {kPfdDrawToBitmap | kPfdSupportGdi | kPfdSupportOpenGL, 32, gdi::PixelLayout::Bgra32},
};
constexpr int32_t kFormatCount = static_cast<int32_t>(sizeof(kFormats) / sizeof(kFormats[0]));
// Depth-buffer bits of every format.
constexpr int32_t kDepthBits = 32;

// Handles, pixel formats of dcs and window dcs, under one lock.
struct State {
    // Not recursive: IsWindowDc and FormatFits expect the caller to hold it, while
    // ReleaseCurrentContext takes it itself and must be called without it.
    std::mutex mutex;
    std::set<ContextObject*> contexts;
    std::set<WindowObject*> windows;
    std::map<gdi::HDC, int32_t> formats;
};

State& Shared() {
    static State* state = new State; // never destroyed: handles may be used until the process ends
    return *state;
}

// Process-wide switch that makes one chosen call fail. It is not used up by a failure: the call
// keeps failing until SetFailingCall stores another value.
std::atomic<FailingCall> failing{FailingCall::None};

// Set and cleared together with currentDc, so either both are null or both describe the binding of
// this thread.
thread_local ContextObject* currentContext = nullptr;
thread_local HDC currentDc = nullptr;

bool Fails(FailingCall call) {
    if (failing.load(std::memory_order_relaxed) != call) return false;
    win32::SetLastError(kErrorInvalidPixelFormat);
    return true;
}

template <typename T> T Fail(uint32_t error, T result) {
    win32::SetLastError(error);
    return result;
}

// A window that has not handed out a dc yet has a null one, which a null argument would match;
// callers turn null away beforehand.
bool IsWindowDc(State& state, gdi::HDC dc) {
    for (WindowObject* window : state.windows) {
        if (window->dc == dc) return true;
    }
    return false;
}

// The format must be in 1 to kFormatCount, as it indexes the table unchecked; FormatFits tests the
// range first.
bool DrawsToWindow(int32_t format) {
    return (kFormats[format - 1].flags & kPfdDrawToWindow) != 0;
}

// Whether the format suits the dc: a window format for a window's dc, a bitmap format of the
// selected bitmap's layout otherwise.
bool FormatFits(State& state, gdi::HDC dc, int32_t format, const gdi::PixelImage& image) {
    if (format < 1 || format > kFormatCount) return false;
    if (DrawsToWindow(format) != IsWindowDc(state, dc)) return false;
    // The table lists 32-bit pixels as Bgra32, so a bitmap without alpha is looked up under that
    // layout too.
    gdi::PixelLayout layout =
        image.layout == gdi::PixelLayout::Bgrx32 ? gdi::PixelLayout::Bgra32 : image.layout;
    return image.top && kFormats[format - 1].layout == layout;
}

// Ends the calling thread's current context: the picture goes back into its dc's bitmap.
bool ReleaseCurrentContext() {
    ContextObject* context = currentContext;
    if (!context) return detail::Renderer::ReleaseCurrent();
    gdi::PixelImage image;
    // If the dc is gone or now holds a bitmap of another size, the picture is dropped instead of
    // being written to the wrong place.
    if (gdi::GetDCImage(currentDc, image) && image.width == context->renderer->GetWidth() &&
        image.height == context->renderer->GetHeight()) {
        context->renderer->ReadBack(image);
    }
    const bool released = detail::Renderer::ReleaseCurrent();
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        context->owner = std::thread::id();
    }
    currentContext = nullptr;
    currentDc = nullptr;
    return released;
}

} // namespace

int32_t ChoosePixelFormat(HDC dc, const PixelFormatDescriptor* request) {
    if (Fails(FailingCall::ChoosePixelFormat)) return 0;
    if (!request || request->size != sizeof(PixelFormatDescriptor) || request->version != 1) {
        return Fail(win32::kErrorInvalidParameter, 0);
    }
    if (!(request->flags & kPfdSupportOpenGL) || request->pixelType != kPfdTypeRgba) {
        return Fail(kErrorInvalidPixelFormat, 0);
    }
    gdi::PixelImage image;
    if (!dc || !gdi::GetDCImage(dc, image)) return Fail(win32::kErrorInvalidHandle, 0);
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    const bool windowDc = IsWindowDc(state, dc);
    // A request that names a target must agree with the kind of dc. One that names neither passes,
    // and FormatFits then decides by the dc alone.
    if (((request->flags & kPfdDrawToWindow) && !windowDc) ||
        ((request->flags & kPfdDrawToBitmap) && windowDc)) {
        return Fail(kErrorInvalidPixelFormat, 0);
    }
    // The first fit wins, judged by the dc's pixels and not by the rest of the request. For a
    // 24-bit bitmap, format 1 fails as a window format, format 2 by its layout, and 3 is returned.
    for (int32_t format = 1; format <= kFormatCount; ++format) {
        if (FormatFits(state, dc, format, image)) return format;
    }
    return Fail(kErrorInvalidPixelFormat, 0);
}

bool SetPixelFormat(HDC dc, int32_t format, const PixelFormatDescriptor* /*request*/) {
    if (Fails(FailingCall::SetPixelFormat)) return false;
    gdi::PixelImage image;
    if (!dc || !gdi::GetDCImage(dc, image)) return Fail(win32::kErrorInvalidHandle, false);
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!FormatFits(state, dc, format, image)) return Fail(kErrorInvalidPixelFormat, false);
    // Forget the formats of dcs that have been deleted since (handles are never reused).
    for (auto entry = state.formats.begin(); entry != state.formats.end();) {
        gdi::PixelImage other;
        // erase returns the entry after the removed one, so the iterator stays valid. The dc being
        // set is kept without a lookup, as it was checked above.
        entry = entry->first != dc && !gdi::GetDCImage(entry->first, other) ? state.formats.erase(entry)
                                                                            : ++entry;
    }
    state.formats[dc] = format;
    return true;
}

int32_t GetPixelFormat(HDC dc) {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.formats.find(dc);
    // 0 can stand for failure because formats are numbered from 1.
    return found == state.formats.end() ? Fail(kErrorInvalidPixelFormat, 0) : found->second;
}

HGLRC CreateContext(HDC dc) {
    if (Fails(FailingCall::CreateContext)) return nullptr;
    gdi::PixelImage image;
    if (!dc || !gdi::GetDCImage(dc, image)) return Fail<HGLRC>(win32::kErrorInvalidHandle, nullptr);
    State& state = Shared();
    int32_t format = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto found = state.formats.find(dc);
        // The fit is tested again because another bitmap may have been selected into the dc since
        // SetPixelFormat.
        if (found == state.formats.end() || !FormatFits(state, dc, found->second, image)) {
            return Fail<HGLRC>(kErrorInvalidPixelFormat, nullptr);
        }
        format = found->second;
    }
    auto context = std::make_unique<ContextObject>();
    // Created outside the lock, so other threads are not held up while EGL sets up the surface.
    // The size is fixed here, and MakeCurrent later insists on it.
    context->renderer = detail::Renderer::Create(image.width, image.height, kDepthBits);
    if (!context->renderer) return Fail<HGLRC>(win32::kErrorNotEnoughMemory, nullptr);
    context->format = format;
    std::lock_guard<std::mutex> lock(state.mutex);
    // Insert before release: if the insertion throws, the unique_ptr still owns the context and
    // frees it.
    state.contexts.insert(context.get());
    return context.release();
}

// second joins the share group of first. Its EGL context is replaced on the way, so it must be
// current nowhere and must never have been current; first may already be in use.
bool ShareLists(HGLRC first, HGLRC second) {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!first || !second || first == second || !state.contexts.count(first) || !state.contexts.count(second))
        return Fail(win32::kErrorInvalidHandle, false);
    if (second->owner != std::thread::id() || second->renderer->HasBeenCurrent())
        return Fail(win32::kErrorInvalidParameter, false);
    if (!second->renderer->ShareWith(*first->renderer)) return Fail(win32::kErrorNotSupported, false);
    return true;
}

bool MakeCurrent(HDC dc, HGLRC context) {
    if (Fails(FailingCall::MakeCurrent)) return false;
    // A null context means release, whatever dc is passed with it.
    if (!context) return ReleaseCurrentContext();
    gdi::PixelImage image;
    if (!dc || !gdi::GetDCImage(dc, image)) return Fail(win32::kErrorInvalidHandle, false);
    State& state = Shared();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.contexts.count(context)) return Fail(win32::kErrorInvalidHandle, false);
        auto found = state.formats.find(dc);
        if (found == state.formats.end() || found->second != context->format ||
            image.width != context->renderer->GetWidth() || image.height != context->renderer->GetHeight()) {
            return Fail(kErrorInvalidPixelFormat, false);
        }
        // A context current on another thread is refused; one already current on this thread may
        // be bound again or moved to another dc.
        if (context->owner != std::thread::id() && context->owner != std::this_thread::get_id()) {
            return Fail(win32::kErrorInvalidHandle, false);
        }
    }
    // Moving the same context to another dc also goes through a release, so the picture so far
    // lands in the old dc's bitmap.
    if (currentContext && (currentContext != context || currentDc != dc)) ReleaseCurrentContext();
    // Still equal here means the dc is unchanged as well, so nothing is bound or copied.
    if (currentContext == context) return true;
    // If this fails, the earlier context has already been released and the thread is left without
    // one.
    if (!context->renderer->MakeCurrent(image)) return Fail(kErrorInvalidPixelFormat, false);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        context->owner = std::this_thread::get_id();
    }
    currentContext = context;
    currentDc = dc;
    return true;
}

bool DeleteContext(HGLRC context) {
    if (Fails(FailingCall::DeleteContext)) return false;
    State& state = Shared();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!context || !state.contexts.count(context)) return Fail(win32::kErrorInvalidHandle, false);
        if (context->owner != std::thread::id() && context->owner != std::this_thread::get_id()) {
            return Fail(win32::kErrorInvalidHandle, false);
        }
    }
    // The lock is given up around this call because the release takes it too. Deleting a current
    // context therefore still writes its picture back.
    if (currentContext == context) ReleaseCurrentContext();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Removed from the set before the memory goes, so a lookup under the lock does not accept
        // a freed handle.
        state.contexts.erase(context);
    }
    delete context;
    return true;
}

HGLRC GetCurrentContext() {
    return currentContext;
}

HDC GetCurrentDC() {
    return currentDc;
}

void SetFailingCall(FailingCall call) {
    // Relaxed order is enough, as no other data is published through this flag.
    failing.store(call, std::memory_order_relaxed);
}

HWND CreateBitmapWindow(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return Fail<HWND>(win32::kErrorInvalidParameter, nullptr);
    gdi::BitmapInfoHeader header;
    header.size = sizeof(header);
    header.width = width;
    // A positive height asks for bottom-up rows, as in Windows DIBs. With 32 bits per pixel the
    // window's dc matches format 1.
    header.height = height;
    header.planes = 1;
    header.bitCount = 32;
    header.compression = gdi::kBiRgb;
    void* bits = nullptr;
    gdi::HBITMAP bitmap = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto window = new WindowObject;
    window->bitmap = bitmap;
    window->pixels = static_cast<const uint8_t*>(bits);
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.windows.insert(window);
    return window;
}

bool DestroyWindow(HWND window) {
    State& state = Shared();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // erase both checks and removes the handle in one step, so a second call with the same
        // window fails here.
        if (!window || !state.windows.erase(window)) return Fail(win32::kErrorInvalidHandle, false);
        if (window->dc) state.formats.erase(window->dc);
    }
    if (window->dc) {
        // The earlier object goes back into the dc first, because GDI does not delete a bitmap
        // that is still selected.
        gdi::SelectObject(window->dc, window->previous);
        gdi::DeleteDC(window->dc);
    }
    gdi::DeleteObject(window->bitmap);
    delete window;
    return true;
}

HDC GetDC(HWND window) {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!window || !state.windows.count(window)) return Fail<HDC>(win32::kErrorInvalidHandle, nullptr);
    // The dc is made on first use and then kept, so repeated calls return the same handle and a
    // pixel format set on it persists.
    if (!window->dc) {
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        if (!dc) return nullptr;
        window->previous = gdi::SelectObject(dc, window->bitmap);
        // A failed selection discards the new dc and leaves window->dc null, so the next call
        // starts afresh.
        if (!window->previous) {
            gdi::DeleteDC(dc);
            return nullptr;
        }
        window->dc = dc;
    }
    return window->dc;
}

// Just checks that the pair belongs together and returns 1 or 0; the dc lives on until
// DestroyWindow.
int32_t ReleaseDC(HWND window, HDC dc) {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    return window && state.windows.count(window) && dc && window->dc == dc ? 1 : 0;
}

const uint8_t* GetWindowPixels(HWND window) {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!window || !state.windows.count(window)) return nullptr;
    // The memory stays the window's and ends with DestroyWindow. OpenGL drawing shows up here once
    // ReleaseCurrentContext has read it back.
    return window->pixels;
}

} // namespace wgl
