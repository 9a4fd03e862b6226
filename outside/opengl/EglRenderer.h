// Off-screen OpenGL rendering under the context stand-in: a Mesa software-rendered pbuffer per
// context on EGL's surfaceless platform, filled from and read back into a bitmap's pixels.
#pragma once

#include "outside/gdi/Raster.h"

#include <cstdint>
#include <memory>

namespace wgl::detail {

// True for the pixel layouts a context can draw into: 5-5-5, 24-bit and 32-bit pixels.
bool IsRenderableLayout(gdi::PixelLayout layout) noexcept;

// One rendering context with a pbuffer the size of its target. Any thread; a renderer is current on
// at most one thread at a time (EGL enforces it).
class Renderer {
public:
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A renderer of width x height pixels with at least depthBits of depth buffer (0 to 32); null
    // when the display cannot be opened or the size is not supported.
    static std::unique_ptr<Renderer> Create(int32_t width, int32_t height, int32_t depthBits);

    int32_t GetWidth() const noexcept { return width_; }
    int32_t GetHeight() const noexcept { return height_; }

    // Makes the context current on the calling thread. The first time, the target's pixels are drawn
    // into the pbuffer so that rendering starts from the bitmap's picture, as drawing into a bitmap
    // does. False when EGL refuses.
    bool MakeCurrent(const gdi::PixelImage& target);
    // Finishes the drawing of the calling thread's current context and reads the picture back into
    // the target (converting to its bit count and row order). The context must be this one.
    void ReadBack(const gdi::PixelImage& target);
    // Leaves the calling thread without a current context.
    static bool ReleaseCurrent();
    // Puts this renderer's context in the share group of `other`'s (display lists, textures and
    // buffers become common): the context is made again, sharing. Only before it was first made
    // current, since its own objects would be lost; false then, or when EGL refuses (the old
    // context stays).
    bool ShareWith(const Renderer& other);
    // Whether the context has ever been made current.
    bool HasBeenCurrent() const noexcept { return everCurrent_; }

private:
    Renderer() = default;

    void* config_ = nullptr; // EGLConfig
    bool everCurrent_ = false;
    void* surface_ = nullptr; // EGLSurface
    void* context_ = nullptr; // EGLContext
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool uploaded_ = false;
};

} // namespace wgl::detail
