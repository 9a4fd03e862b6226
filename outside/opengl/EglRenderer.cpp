// Off-screen OpenGL rendering on Mesa's surfaceless EGL platform: display, configs, pbuffers and the
// copies between a pbuffer and a bitmap.
#include "outside/opengl/EglRenderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace wgl::detail {

namespace {

// The process-wide display, opened on first use and kept for the life of the process (EGL displays
// are shared by every thread). Null when the platform is not there.
EGLDisplay Display() {
    // The initialiser of a static local runs once, even when several threads arrive together. A
    // failed opening is kept too: later calls get EGL_NO_DISPLAY without another try.
    static EGLDisplay display = [] {
        EGLDisplay opened =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (opened == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
        if (!eglInitialize(opened, nullptr, nullptr)) return EGL_NO_DISPLAY;
        return opened;
    }();
    return display;
}

// An 8-8-8-8 pbuffer config for desktop OpenGL with the smallest depth buffer of at least depthBits.
EGLConfig ChooseConfig(EGLDisplay display, int32_t depthBits) {
    // EGL treats the channel and depth sizes as minimums, so the answer can hold configs with more
    // bits than asked for; the loop below narrows them.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             depthBits,
                             EGL_NONE};
    EGLint count = 0;
    // With no array to fill, this call just reports how many configs match. The second call fills
    // the vector and sets count to the number written, which bounds the loop.
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0) return nullptr;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(display, wanted, configs.data(), count, &count)) return nullptr;
    EGLConfig best = nullptr;
    EGLint bestDepth = 0;
    for (EGLint i = 0; i < count; ++i) {
        // The list puts deeper colour first: keep exact 8-bit channels only.
        EGLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &blue);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
        if (red != 8 || green != 8 || blue != 8 || alpha != 8) continue;
        // The strict comparison keeps the first of equal depths. With depthBits 16 and candidates
        // of 32, 24 and 24 bits, the first 24-bit config wins.
        if (!best || depth < bestDepth) {
            best = configs[i];
            bestDepth = depth;
        }
    }
    return best;
}

// How glReadPixels and glDrawPixels take the pixels of a layout.
struct GlLayout {
    GLenum format;
    GLenum type;
    size_t bytesPerPixel;
};

// The formats name the channels in the bitmap's memory order. For 5-5-5 pixels the REV type puts
// blue in the low five bits and alpha in bit 15. The default serves both 32-bit layouts, so
// callers check IsRenderableLayout first.
GlLayout LayoutOf(gdi::PixelLayout layout) {
    switch (layout) {
    case gdi::PixelLayout::Rgb555:
        return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case gdi::PixelLayout::Bgr24:
        return {GL_BGR, GL_UNSIGNED_BYTE, 3};
    default:
        return {GL_BGRA, GL_UNSIGNED_BYTE, 4};
    }
}

// Puts the pixel store, transfer and read-buffer state the copies need, and restores the caller's.
class CopyState {
public:
    // Needs a current context, since each call here acts on it. The two pushes come first so that
    // they save the caller's values before anything is changed.
    CopyState() {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        // This group covers the transfer scales and biases, the pixel zoom and the read buffer, so
        // one pop restores them all.
        glPushAttrib(GL_PIXEL_MODE_BIT);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
        // While a pixel buffer is bound, GL takes the pointer given to glReadPixels or
        // glDrawPixels as an offset into that buffer. Both bindings must be zero for the copies to
        // use client memory.
        if (packBuffer_ || unpackBuffer_) {
            bindBuffer_ = reinterpret_cast<PFNGLBINDBUFFERPROC>(eglGetProcAddress("glBindBuffer"));
            if (bindBuffer_) {
                bindBuffer_(GL_PIXEL_PACK_BUFFER, 0);
                bindBuffer_(GL_PIXEL_UNPACK_BUFFER, 0);
            }
        }
        // Zero turns off byte swapping and skipping, and a row length of 0 makes GL use the width
        // of the copy, which is what GlRowBytes assumes.
        for (GLenum name : {GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                            GL_PACK_SKIP_PIXELS, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,
                            GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS}) {
            glPixelStorei(name, 0);
        }
        // Bitmap rows are padded to 4 bytes, as GL's default alignment pads them.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
        for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) {
            glPixelTransferf(scale, 1.0f);
        }
        for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
            glPixelTransferf(bias, 0.0f);
        glPixelZoom(1.0f, 1.0f);
        // EGL pbuffers are drawn through the back buffer, so the copy reads there whatever read
        // buffer the caller had chosen.
        glReadBuffer(GL_BACK);
    }
    ~CopyState() {
        // bindBuffer_ stays null when neither binding was in use, and then there is nothing to
        // bind again.
        if (bindBuffer_) {
            bindBuffer_(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
            bindBuffer_(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
        }
        glPopAttrib();
        glPopClientAttrib();
    }
    CopyState(const CopyState&) = delete;
    CopyState& operator=(const CopyState&) = delete;

private:
    GLint packBuffer_ = 0;
    GLint unpackBuffer_ = 0;
    PFNGLBINDBUFFERPROC bindBuffer_ = nullptr;
};

// Bytes of one row as GL packs it with 4-byte alignment.
size_t GlRowBytes(int32_t width, const GlLayout& layout) {
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels of 3 bytes are
    // 15 bytes, 18 after the addition, 16 after the mask.
    return (static_cast<size_t>(width) * layout.bytesPerPixel + 3) & ~size_t{3};
}

// The address of a target row counted from the bottom, as GL counts rows.
uint8_t* GlRow(const gdi::PixelImage& target, int32_t row) {
    // In an image 4 rows high, GL row 0 is top + 3 * stride and row 3 is top itself. The stride is
    // widened before the multiplication so that large images do not overflow 32 bits.
    return target.top + static_cast<ptrdiff_t>(target.stride) * (target.height - 1 - row);
}

} // namespace

bool IsRenderableLayout(gdi::PixelLayout layout) noexcept {
    return layout == gdi::PixelLayout::Rgb555 || layout == gdi::PixelLayout::Bgr24 ||
           layout == gdi::PixelLayout::Bgrx32 || layout == gdi::PixelLayout::Bgra32;
}

Renderer::~Renderer() {
    EGLDisplay display = Display();
    // EGL puts off destroying a context that is still current, so it is unbound from this thread
    // first.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display, context_);
    if (surface_) eglDestroySurface(display, surface_);
}

std::unique_ptr<Renderer> Renderer::Create(int32_t width, int32_t height, int32_t depthBits) {
    if (width <= 0 || height <= 0 || depthBits < 0 || depthBits > 32) return nullptr;
    EGLDisplay display = Display();
    if (display == EGL_NO_DISPLAY) return nullptr;
    EGLConfig config = ChooseConfig(display, depthBits);
    // The bound API is per-thread EGL state that starts as OpenGL ES, so each method that creates
    // or binds a context selects desktop OpenGL itself.
    if (!config || !eglBindAPI(EGL_OPENGL_API)) return nullptr;
    std::unique_ptr<Renderer> renderer(new Renderer);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    renderer->surface_ = eglCreatePbufferSurface(display, config, size);
    if (renderer->surface_ == EGL_NO_SURFACE) {
        renderer->surface_ = nullptr;
        // Returning drops the half-built renderer; its destructor skips null members and frees
        // whatever was already created.
        return nullptr;
    }
    renderer->config_ = config;
    renderer->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (renderer->context_ == EGL_NO_CONTEXT) {
        renderer->context_ = nullptr;
        return nullptr;
    }
    renderer->width_ = width;
    renderer->height_ = height;
    return renderer;
}

// Binds the context, then copies the bitmap into the pbuffer once in the renderer's life. After
// binding succeeds the result is true even when no picture could be uploaded.
bool Renderer::MakeCurrent(const gdi::PixelImage& target) {
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    if (!eglMakeCurrent(Display(), surface_, surface_, context_)) return false;
    // From here on ShareWith refuses, because replacing the context would lose the objects made in
    // it.
    everCurrent_ = true;
    // A target without pixels or with another layout leaves uploaded_ false, so a later call with
    // a usable target still does the upload.
    if (uploaded_ || !target.top || !IsRenderableLayout(target.layout)) return true;
    uploaded_ = true;
    // A new context: every fragment operation is still off, so the pixels land as they are.
    auto windowPos = reinterpret_cast<PFNGLWINDOWPOS2IPROC>(eglGetProcAddress("glWindowPos2i"));
    if (!windowPos) return true;
    const GlLayout layout = LayoutOf(target.layout);
    // Just the area common to target and pbuffer is copied, so neither is overrun when their sizes
    // differ.
    const int32_t width = target.width < width_ ? target.width : width_;
    const int32_t height = target.height < height_ ? target.height : height_;
    const size_t rowBytes = GlRowBytes(width, layout);
    std::vector<uint8_t> picture(rowBytes * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        // Row 0 of the picture is the bottom row of the bitmap, the order glDrawPixels expects.
        std::memcpy(picture.data() + rowBytes * static_cast<size_t>(row), GlRow(target, row),
                    static_cast<size_t>(width) * layout.bytesPerPixel);
        if (target.layout == gdi::PixelLayout::Rgb555 || target.layout == gdi::PixelLayout::Bgrx32) {
            // These layouts carry no alpha: the pixels are opaque.
            uint8_t* out = picture.data() + rowBytes * static_cast<size_t>(row);
            for (int32_t x = 0; x < width; ++x) {
                // The high byte of a little-endian 5-5-5 pixel is at 2 * x + 1, and 0x80 there is
                // bit 15: 0x7C00 becomes 0xFC00. In 32-bit pixels the fourth byte is the alpha.
                if (target.layout == gdi::PixelLayout::Rgb555)
                    out[2 * x + 1] |= 0x80;
                else
                    out[4 * x + 3] = 0xFF;
            }
        }
    }
    CopyState state;
    // glWindowPos sets the raster position in window coordinates, so matrices and viewport have no
    // say in where the picture lands.
    windowPos(0, 0);
    glDrawPixels(width, height, layout.format, layout.type, picture.data());
    return true;
}

// Copies through a temporary picture because the target's stride and row direction need not match
// GL's. The context must be current on the calling thread, since glReadPixels reads from whichever
// one is.
void Renderer::ReadBack(const gdi::PixelImage& target) {
    if (!target.top || !IsRenderableLayout(target.layout)) return;
    glFinish();
    const GlLayout layout = LayoutOf(target.layout);
    const int32_t width = target.width < width_ ? target.width : width_;
    const int32_t height = target.height < height_ ? target.height : height_;
    const size_t rowBytes = GlRowBytes(width, layout);
    std::vector<uint8_t> picture(rowBytes * static_cast<size_t>(height));
    {
        // The inner block ends the changed pixel state right after the read, before the rows are
        // copied out.
        CopyState state;
        glReadPixels(0, 0, width, height, layout.format, layout.type, picture.data());
    }
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = GlRow(target, row);
        // The copy length leaves out the row padding, so padding bytes in the target keep their
        // values.
        std::memcpy(out, picture.data() + rowBytes * static_cast<size_t>(row),
                    static_cast<size_t>(width) * layout.bytesPerPixel);
        // 5-5-5 pixels leave bit 15 clear; the fourth byte of pixels without alpha is 255.
        if (target.layout == gdi::PixelLayout::Rgb555) {
            for (int32_t x = 0; x < width; ++x) out[2 * x + 1] &= 0x7F;
        } else if (target.layout == gdi::PixelLayout::Bgrx32) {
            for (int32_t x = 0; x < width; ++x) out[4 * x + 3] = 0xFF;
        }
    }
}

bool Renderer::ShareWith(const Renderer& other) {
    if (everCurrent_ || &other == this || !other.context_ || !eglBindAPI(EGL_OPENGL_API)) return false;
    EGLDisplay display = Display();
    // The replacement is created before the old context is destroyed, so a refusal leaves this
    // renderer as it was. Using the same config_ keeps the new context compatible with the
    // existing surface.
    EGLContext shared = eglCreateContext(display, config_, other.context_, nullptr);
    if (shared == EGL_NO_CONTEXT) return false;
    if (context_) eglDestroyContext(display, context_);
    context_ = shared;
    return true;
}

bool Renderer::ReleaseCurrent() {
    EGLDisplay display = Display();
    // Without a display no context can have been made current, so there is nothing to release and
    // the call succeeds.
    if (display == EGL_NO_DISPLAY) return true;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

} // namespace wgl::detail
