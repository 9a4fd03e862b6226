// The player's Direct3D 9 display: each frame goes into an off-screen surface, on to a render-target
// texture and through a textured quad to the back buffer, which Present scales into the window. One
// shared object per process owns the device and follows the window from adapter to adapter.
#pragma once

#include "media/player/Displays.h"

#include <cstdint>

namespace d3d9 {
struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DSurface9;
struct IDirect3DTexture9;
struct IDirect3DVertexBuffer9;
} // namespace d3d9

namespace delvar {

class DxDirect3D9SharedDisplay : public DxSharedDisplay {
public:
    // width x height is the frame size (720 x 480 or 720 x 576); with stretch-copy the off-screen
    // surface is stretched straight onto the back buffer instead of drawn through the texture.
    DxDirect3D9SharedDisplay(int32_t width, int32_t height, bool stretchCopy);
    ~DxDirect3D9SharedDisplay() override;

    // Makes or resets the device for the window on that adapter, then its surfaces, quads and states;
    // nothing when the window, the adapter and the window's screen rectangle are as last time.
    HResult SetUpDevice(uint32_t adapter, win32::Hwnd window);
    // Shows the frame with the display's field mode, source fractions and safe areas; clears the
    // display's reset flag once the device has been looked after.
    HResult PresentFrame(const PlayerFrame& frame, win32::Hwnd window, DxDisplay& display, uint32_t adapter,
                         const float source[4], const SafeArea safe[2]);
    // Formats the error text of the result code into the shared text buffer.
    const char* FormatError(HResult result);
    d3d9::IDirect3D9* Direct3D() const { return direct3d_; }

    int32_t TextureWidth() const { return textureWidth_; }
    int32_t TextureHeight() const { return textureHeight_; }
    bool HasDevice() const { return device_ != nullptr; }

    const int32_t width;
    const int32_t height;
    const bool stretchCopy;
    int32_t references = 0;

private:
    void ReleaseResources();
    HResult MakeResources();
    HResult SetStates();

    d3d9::IDirect3D9* direct3d_ = nullptr;
    d3d9::IDirect3DDevice9* device_ = nullptr;
    d3d9::IDirect3DVertexBuffer9* quads_[3] = {};
    d3d9::IDirect3DTexture9* texture_ = nullptr;
    d3d9::IDirect3DSurface9* surface_ = nullptr;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    win32::Hwnd deviceWindow_ = 0;
    uint32_t deviceAdapter_ = 0;
    win32::Rect windowRect_{-1, -1, -1, -1};
};

class DxDirect3D9Display : public DxDisplay {
public:
    // Shares the process's Direct3D object, making it with these values when there is none.
    DxDirect3D9Display(int32_t width, int32_t height, bool stretchCopy);
    ~DxDirect3D9Display() override;

    void Destroy() override { delete this; }
    // "D3D Error: HR (0x<code>) : <name> : <description>", cut to the 256-byte buffer.
    const char* GetErrorText(HResult result) override;
    DxSharedDisplay* GetShared() override { return shared_; }
    HResult DrawFrame(const PlayerFrame& frame, win32::Hwnd window, const gdi::Rect& rect) override;
    HResult Prepare() override;
    HResult OnSourceRectChanged() override { return kSOk; }
    HResult Refresh() override;

    uint32_t Adapter() const { return adapter_; }

private:
    DxDirect3D9SharedDisplay* shared_;
    uint32_t adapter_ = 0;
};

// The adapter whose monitor shows the window (adapter 0 without a Direct3D object); false when none does.
bool FindAdapter(d3d9::IDirect3D9* direct3d, win32::Hwnd window, uint32_t* adapter);
// The texture side for a frame side: twice its highest set bit (720 -> 1024, 512 -> 1024).
int32_t TextureSide(int32_t side);
// The process's Direct3D object, or null while no Direct3D display exists (tests).
DxDirect3D9SharedDisplay* SharedDirect3D9DisplayForTesting();

} // namespace delvar
