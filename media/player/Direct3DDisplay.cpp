// The Direct3D 9 display and its shared device object.
#include "media/player/Direct3DDisplay.h"

#include "media/player/PlayerFrame.h"
#include "outside/direct3d/Direct3D9.h"
#include "outside/win32-ui/Monitors.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace delvar {

namespace {

constexpr uint32_t kVertexFormat = d3d9::kFvfXyz | d3d9::kFvfTex1; // 0x102
constexpr uint32_t kQuadBytes = 80;                                // four vertices of 20 bytes
constexpr uint32_t kVertexShader11 = 0xFFFE0101;
constexpr uint32_t kLight = 0xFFE6E6E6;
constexpr uint32_t kDark = 0xFF505050;

// Indexes quads_; the order must match the rows of sizes in MakeResources.
enum QuadIndex { kFullQuad, kHalfHeightQuad, kQuarterQuad };

// The one device object all displays share. The first DxDirect3D9Display creates it and the last
// one deletes it, both under g_sharedMutex.
DxDirect3D9SharedDisplay* g_shared = nullptr;
std::mutex g_sharedMutex;

// Clearing the pointer makes a second call harmless, and MakeResources takes a null pointer as the
// sign that the object has to be made again.
template <typename T> void ReleaseOnce(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

bool SameRect(const win32::Rect& a, const win32::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Releases a surface when the scope ends.
struct SurfaceHold {
    d3d9::IDirect3DSurface9* surface = nullptr;
    // Runs on the early error returns too. Direct3D 9 refuses to reset a device while a reference
    // to its back buffer or to a default-pool surface is still held.
    ~SurfaceHold() { ReleaseOnce(surface); }
};

} // namespace

// The smallest power of two strictly above side, or 0 for a side of 0 or less. For 720 the loop
// stops at 512, the first power above 360, and the result is 1024; an exact power moves up as
// well, 512 giving 1024.
int32_t TextureSide(int32_t side) {
    int32_t highest = 1;
    while (highest <= side / 2) highest *= 2;
    return side <= 0 ? 0 : 2 * highest;
}

// Finds the adapter that drives the window's monitor. On false *adapter is left as it was, which
// Refresh relies on to keep its earlier adapter.
bool FindAdapter(d3d9::IDirect3D9* direct3d, win32::Hwnd window, uint32_t* adapter) {
    const win32::HMonitor monitor = win32::MonitorFromWindow(window, win32::kMonitorDefaultToPrimary);
    // No Direct3D object exists before the first SetUpDevice, so adapter 0 is reported and set-up
    // can go on to create one.
    if (direct3d == nullptr) {
        *adapter = 0;
        return true;
    }
    for (uint32_t i = 0, count = direct3d->GetAdapterCount(); i < count; ++i)
        if (direct3d->GetAdapterMonitor(i) == monitor) {
            *adapter = i;
            return true;
        }
    return false;
}

DxDirect3D9SharedDisplay::DxDirect3D9SharedDisplay(int32_t width, int32_t height, bool stretchCopy)
    : DxSharedDisplay(width, height), width(width), height(height), stretchCopy(stretchCopy) {}

// Children go before the device that made them, and the device before the Direct3D object.
DxDirect3D9SharedDisplay::~DxDirect3D9SharedDisplay() {
    for (d3d9::IDirect3DVertexBuffer9*& quad : quads_) ReleaseOnce(quad);
    ReleaseOnce(texture_);
    ReleaseOnce(surface_);
    ReleaseOnce(device_);
    ReleaseOnce(direct3d_);
}

// Surface, texture and vertex buffers live in the default pool, and IDirect3DDevice9::Reset fails
// while such resources exist.
void DxDirect3D9SharedDisplay::ReleaseResources() {
    ReleaseOnce(texture_);
    ReleaseOnce(surface_);
    for (d3d9::IDirect3DVertexBuffer9*& quad : quads_) ReleaseOnce(quad);
}

// Binds the shared device to a window: resets the existing device where it can, otherwise creates
// one, then rebuilds resources and states. Does nothing for window 0, or when window, adapter and
// screen rectangle are those of the last set-up; a moved or resized window therefore causes a full
// set-up.
HResult DxDirect3D9SharedDisplay::SetUpDevice(uint32_t adapter, win32::Hwnd window) {
    if (window == 0) return kSOk;
    win32::Rect screen{-1, -1, -1, -1};
    win32::GetWindowRect(window, &screen);
    if (window == deviceWindow_ && adapter == deviceAdapter_ && SameRect(screen, windowRect_)) return kSOk;
    windowRect_ = screen;
    ReleaseResources();
    // Until this set-up succeeds the device belongs to no window, so a frame sets it up again
    // instead of drawing with resources that are gone.
    deviceWindow_ = 0;

    d3d9::PresentParameters parameters;
    // The back buffer keeps the display's own size whatever the window's size; Present does the
    // scaling.
    parameters.backBufferWidth = uint32_t(width);
    parameters.backBufferHeight = uint32_t(height);
    parameters.backBufferFormat = d3d9::kFmtUnknown;
    // PresentFrame hands Present a source rectangle, which Direct3D 9 accepts only with the copy
    // swap effect.
    parameters.swapEffect = d3d9::kSwapEffectCopy;
    parameters.deviceWindow = window;
    parameters.windowed = 1;
    parameters.presentationInterval = d3d9::kPresentIntervalDefault;

    bool ready = false;
    // A device stays on the adapter it was created for, so Reset serves only the same adapter. If
    // it fails, the device is dropped and created anew below.
    if (adapter == deviceAdapter_ && device_ != nullptr) ready = device_->Reset(&parameters) >= 0;
    if (!ready) {
        ReleaseOnce(device_);
        if (direct3d_ == nullptr) {
            direct3d_ = d3d9::Direct3DCreate9(d3d9::kSdkVersion);
            if (direct3d_ == nullptr) return kEFail;
            if (direct3d_->GetAdapterCount() == 0) {
                // Dropping the object lets the next call start again from Direct3DCreate9.
                ReleaseOnce(direct3d_);
                return kEFail;
            }
        }
        // The vertex processing follows adapter 0's shader version, whichever adapter the window is on.
        d3d9::Caps caps;
        if (const HResult result = direct3d_->GetDeviceCaps(0, d3d9::kDevTypeHal, &caps); result < 0)
            return result;
        const uint32_t processing = caps.vertexShaderVersion == kVertexShader11
                                        ? d3d9::kCreateHardwareVertexProcessing
                                        : d3d9::kCreateSoftwareVertexProcessing;
        if (const HResult result = direct3d_->CreateDevice(
                adapter, d3d9::kDevTypeHal, window,
                d3d9::kCreateFpuPreserve | d3d9::kCreateMultithreaded | processing, &parameters, &device_);
            result < 0) {
            device_ = nullptr;
            return result;
        }
    }
    // Reset puts device states back to their defaults, so the states are set again after a reset
    // as well as after a creation. An error here leaves deviceWindow_ at 0, and the next set-up
    // first releases whatever was half made.
    if (const HResult result = MakeResources(); result < 0) return result;
    if (const HResult result = SetStates(); result < 0) return result;
    deviceWindow_ = window;
    deviceAdapter_ = adapter;
    return kSOk;
}

// Makes what is missing: the lockable surface Convert writes to, the render-target texture it is
// copied to, and three quads that each map a different part of the texture onto the whole back
// buffer. SetUpDevice calls it after ReleaseResources, so normally everything is missing.
HResult DxDirect3D9SharedDisplay::MakeResources() {
    HResult result = kSOk;
    // The texture's pointer stands for the surface as well, since the two are made and released
    // together.
    if (texture_ == nullptr) {
        if ((result =
                 device_->CreateOffscreenPlainSurface(uint32_t(width), uint32_t(height), d3d9::kFmtA8R8G8B8,
                                                      d3d9::kPoolDefault, &surface_, nullptr)) < 0)
            return result;
        // StretchRect needs a render target as its destination, hence the usage flag.
        if ((result = device_->CreateTexture(uint32_t(TextureSide(width)), uint32_t(TextureSide(height)), 1,
                                             d3d9::kUsageRenderTarget, d3d9::kFmtA8R8G8B8, d3d9::kPoolDefault,
                                             &texture_, nullptr)) < 0)
            return result;
        d3d9::SurfaceDesc desc;
        if ((result = texture_->GetLevelDesc(0, &desc)) < 0) return result;
        if (desc.format != d3d9::kFmtA8R8G8B8) return kEFail;
        // The sizes are read back from the texture because the quads' coordinates are fractions of
        // its real size.
        textureWidth_ = int32_t(desc.width);
        textureHeight_ = int32_t(desc.height);
    }
    // The texture's first row lands on the window's bottom edge. Direct3D 9 puts pixel centres on
    // integer coordinates and texel centres half a texel in, so the corners' coordinates are moved by
    // half a back-buffer pixel in texture units (right by du, down the picture by dv): each pixel then
    // samples its own texel's centre at 1:1 (a frame shown unmoved and unblurred).
    const float sizes[3][2] = {
        {float(width) / float(textureWidth_), float(height) / float(textureHeight_)},
        {float(width) / float(textureWidth_), float(height / 2) / float(textureHeight_)},
        {float(width / 2) / float(textureWidth_), float(height / 2) / float(textureHeight_)},
    };
    // For a 720 x 576 display the texture is 1024 x 1024, if made as asked. The full quad then
    // spans u 0.703125 and v 0.5625, the half-height one v 0.28125, and the quarter one u
    // 0.3515625 with v 0.28125.
    for (int q = 0; q < 3; ++q) {
        if (quads_[q] != nullptr) continue;
        if ((result = device_->CreateVertexBuffer(kQuadBytes, d3d9::kUsageWriteOnly, kVertexFormat,
                                                  d3d9::kPoolDefault, &quads_[q], nullptr)) < 0)
            return result;
        const float u = sizes[q][0], v = sizes[q][1];
        // For the full quad this is half a texel: 0.5 x 0.703125 / 720 = 0.5 / 1024.
        const float du = 0.5f * u / float(width), dv = 0.5f * v / float(height);
        // Five floats a vertex, x, y, z, u, v, in fan order: bottom left, bottom right, top right,
        // top left.
        const float vertices[20] = {-1, -1, 0, du,     -dv,    1,  -1, 0, u + du, -dv,
                                    1,  1,  0, u + du, v - dv, -1, 1,  0, du,     v - dv};
        void* data = nullptr;
        if ((result = quads_[q]->Lock(0, kQuadBytes, &data, 0)) < 0) return result;
        std::memcpy(data, vertices, kQuadBytes);
        if ((result = quads_[q]->Unlock()) < 0) return result;
    }
    return kSOk;
}

// Sets the states every frame is drawn with. The first failing call stops the rest, and its code
// is returned.
HResult DxDirect3D9SharedDisplay::SetStates() {
    const d3d9::Matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    HResult result = device_->SetTransform(d3d9::kTsView, &identity);
    const std::pair<uint32_t, uint32_t> renderStates[] = {
        {d3d9::kRsCullMode, d3d9::kCullNone},
        {d3d9::kRsLighting, 0},
        {d3d9::kRsFillMode, d3d9::kFillSolid},
        {d3d9::kRsZEnable, 0},
        {d3d9::kRsDitherEnable, 1},
    };
    for (const auto& [state, value] : renderStates)
        if (result >= 0) result = device_->SetRenderState(state, value);
    // Stage 0 passes the texture's colour on unchanged and stage 1 ends the chain, so no vertex
    // colour or light enters the picture.
    if (result >= 0) result = device_->SetTextureStageState(0, d3d9::kTssColorArg1, d3d9::kTaTexture);
    if (result >= 0) result = device_->SetTextureStageState(0, d3d9::kTssColorOp, d3d9::kTopSelectArg1);
    if (result >= 0) result = device_->SetTextureStageState(1, d3d9::kTssColorOp, d3d9::kTopDisable);
    if (result >= 0) result = device_->SetRenderState(d3d9::kRsAlphaBlendEnable, 1);
    if (result >= 0) result = device_->SetRenderState(d3d9::kRsSrcBlend, d3d9::kBlendSrcAlpha);
    // The half-pixel shift puts v slightly below 0 on the quad's bottom edge; clamping keeps those
    // lookups from wrapping round to the texture's far side.
    const std::pair<uint32_t, uint32_t> samplerStates[] = {
        {d3d9::kSampMinFilter, d3d9::kTexfLinear},
        {d3d9::kSampMagFilter, d3d9::kTexfLinear},
        {d3d9::kSampAddressU, d3d9::kTaddressClamp},
        {d3d9::kSampAddressV, d3d9::kTaddressClamp},
    };
    for (const auto& [state, value] : samplerStates)
        if (result >= 0) result = device_->SetSamplerState(0, state, value);
    return result;
}

// Draws one frame: recovers or moves the device if needed, converts the pixels into the surface,
// brings them to the back buffer by quad or by stretch-copy, lays the safe areas on top and
// presents. The order matters, since the strokes would be covered if they were drawn before the
// picture.
HResult DxDirect3D9SharedDisplay::PresentFrame(const PlayerFrame& frame, win32::Hwnd window,
                                               DxDisplay& display, uint32_t adapter, const float source[4],
                                               const SafeArea safe[2]) {
    // Drawing never creates the first device; until Prepare has done so, frames are dropped with a
    // success code.
    if (device_ == nullptr) return kSOk;
    const HResult level = device_->TestCooperativeLevel();
    if (level < 0 || display.ResetFlag() != 0) {
        // A lost device cannot be reset yet, so the frame is skipped without an error. The
        // display's reset flag stays set and is acted on by a later frame.
        if (level == d3d9::kErrDeviceLost) return kSOk;
        if (level == d3d9::kErrDeviceNotReset || display.ResetFlag() != 0) {
            // A rectangle that differs from the window's real one gets SetUpDevice past its
            // nothing-changed test, which would otherwise skip the reset.
            windowRect_ = win32::Rect{-1, -1, -1, -1};
            if (const HResult result = SetUpDevice(adapter, window); result < 0) return result;
        }
        display.SetResetFlag(0);
    }
    // Displays share one device, so a frame for another window than the last one set up moves the
    // device there, at the cost of a full set-up.
    if (window != deviceWindow_ || adapter != deviceAdapter_)
        if (const HResult result = SetUpDevice(adapter, window); result < 0) return result;

    const host::Rect bounds = frame.GetBounds();
    const int32_t frameWidth = bounds.right - bounds.left;
    // Field mode counts only for frames 720 wide. It halves the rows, so a 480-row frame is
    // converted to 240 and later stretched back to full height.
    const int32_t fieldMode = frameWidth == 720 ? display.FieldMode() : 0;
    const int32_t frameHeight = bounds.bottom - bounds.top;
    const int32_t rows = fieldMode != 0 ? frameHeight / 2 : frameHeight;
    // An empty frame shows nothing, as on the GDI display.
    if (frameWidth <= 0 || rows <= 0) return kSOk;
    const d3d9::Rect area{0, 0, frameWidth, rows};
    d3d9::LockedRect locked;
    if (const HResult result = surface_->LockRect(&locked, &area, 0); result < 0) return result;
    // The quad puts the texture's first row at the window's bottom edge, so frames go in the host's
    // row order; stretch-copy shows the surface's first row at the top, so there they go in from the
    // last row up and the picture stands upright either way.
    uint8_t* const bits = static_cast<uint8_t*>(locked.bits);
    // With 480 rows the first one written goes to offset pitch x 479, and the negative pitch
    // climbs from there.
    if (stretchCopy)
        Convert(frame, bits + int64_t(locked.pitch) * (rows - 1), -locked.pitch, frameWidth, rows, fieldMode,
                MarkerKind::Direct3D);
    else
        Convert(frame, bits, locked.pitch, frameWidth, rows, fieldMode, MarkerKind::Direct3D);
    // The surface has to be unlocked before StretchRect can read it.
    if (const HResult result = surface_->UnlockRect(); result < 0) return result;

    HResult result = kSOk;
    if (!stretchCopy) {
        SurfaceHold level0;
        if ((result = texture_->GetSurfaceLevel(0, &level0.surface)) < 0) return result;
        // A 1:1 copy into the same corner of the texture. Texels outside area keep older content,
        // which the quad's coordinates leave out of the picture.
        if ((result = device_->StretchRect(surface_, &area, level0.surface, &area, d3d9::kTexfNone)) < 0)
            return result;
    }
    if ((result = device_->Clear(0, nullptr, d3d9::kClearTarget, 0xFF000000, 1.0f, 0)) < 0) return result;
    if ((result = device_->BeginScene()) < 0) return result;
    if (stretchCopy) {
        SurfaceHold back;
        if ((result = device_->GetBackBuffer(0, 0, d3d9::kBackBufferTypeMono, &back.surface)) < 0)
            return result;
        // The null destination is the whole back buffer, so frames of any size are scaled here and
        // no quad is chosen.
        if ((result = device_->StretchRect(surface_, &area, back.surface, nullptr, d3d9::kTexfLinear)) < 0)
            return result;
    } else {
        // A frame of another width than 720 is drawn with the quad that covers width / 2 by height
        // / 2, so it has to be of that size to fill the window exactly.
        const int quad = frameWidth != 720 ? kQuarterQuad : fieldMode != 0 ? kHalfHeightQuad : kFullQuad;
        if ((result = device_->SetTexture(0, texture_)) < 0) return result;
        if ((result = device_->SetStreamSource(0, quads_[quad], 0, 20)) < 0) return result;
        // No vertex shader selects the fixed-function pipeline, which reads the vertices by the
        // FVF code.
        if ((result = device_->SetVertexShader(nullptr)) < 0) return result;
        if ((result = device_->SetFVF(kVertexFormat)) < 0) return result;
        if ((result = device_->DrawPrimitive(d3d9::kPtTriangleFan, 0, 2)) < 0) return result;
    }
    // The safe areas: every line a fill of its rectangle; an outline is its four 1-pixel sides.
    for (const SafeAreaStroke& stroke : SafeAreaStrokes(safe[0], safe[1], width, height)) {
        const gdi::Rect& r = stroke.rect;
        const uint32_t colour = stroke.light ? kLight : kDark;
        // Right and bottom are exclusive: for a rectangle with bottom 40 the lower side is the row
        // from 39 to 40.
        const d3d9::Rect lines[4] = {{r.left, r.top, r.right, r.top + 1},
                                     {r.left, r.bottom - 1, r.right, r.bottom},
                                     {r.left, r.top, r.left + 1, r.bottom},
                                     {r.right - 1, r.top, r.right, r.bottom}};
        const d3d9::Rect fill{r.left, r.top, r.right, r.bottom};
        if ((result = stroke.outline ? device_->Clear(4, lines, d3d9::kClearTarget, colour, 1.0f, 0)
                                     : device_->Clear(1, &fill, d3d9::kClearTarget, colour, 1.0f, 0)) < 0)
            return result;
    }
    if ((result = device_->EndScene()) < 0) return result;
    // source holds left, top, right and bottom as fractions of the back buffer. On 720 x 576, (0,
    // 0.25, 1, 0.75) presents rows 144 to 432, stretched over the window's whole client area.
    const d3d9::Rect from{int32_t(float(width) * source[0]), int32_t(float(height) * source[1]),
                          int32_t(float(width) * source[2]), int32_t(float(height) * source[3])};
    return device_->Present(&from, nullptr, 0, nullptr);
}

// The text lies in a buffer of the shared object, so the next call, from whichever display,
// overwrites it.
const char* DxDirect3D9SharedDisplay::FormatError(HResult result) {
    // snprintf stops at the buffer's end, so a longer text is cut to fit.
    std::snprintf(text_, sizeof text_, "D3D Error: HR (0x%x) : %s : %s", uint32_t(result),
                  d3d9::DXGetErrorString9A(result), d3d9::DXGetErrorDescription9A(result));
    return text_;
}

// Only the display that creates the shared object decides its size and copy method; while that
// object lives, later displays join it and their arguments have no effect.
DxDirect3D9Display::DxDirect3D9Display(int32_t width, int32_t height, bool stretchCopy) {
    std::lock_guard lock(g_sharedMutex);
    if (g_shared == nullptr) g_shared = new DxDirect3D9SharedDisplay(width, height, stretchCopy);
    shared_ = g_shared;
    ++shared_->references;
}

DxDirect3D9Display::~DxDirect3D9Display() {
    std::lock_guard lock(g_sharedMutex);
    if (--shared_->references == 0) {
        delete shared_;
        // Without this the next constructor would take up the deleted object.
        g_shared = nullptr;
    }
}

const char* DxDirect3D9Display::GetErrorText(HResult result) {
    return shared_->FormatError(result);
}

// Uses the window passed in, not window_, and ignores the rectangle. A window on a monitor without
// an adapter is skipped with a success code.
HResult DxDirect3D9Display::DrawFrame(const PlayerFrame& frame, win32::Hwnd window, const gdi::Rect&) {
    uint32_t adapter = 0;
    if (!FindAdapter(shared_->Direct3D(), window, &adapter)) return kSOk;
    adapter_ = adapter;
    return shared_->PresentFrame(frame, window, *this, adapter_, source_, safe_);
}

// Sets the device up ahead of drawing. No window, an unreadable rectangle or an empty one counts
// as success with nothing done, so success does not prove that a device exists.
HResult DxDirect3D9Display::Prepare() {
    win32::Rect screen;
    if (window_ == 0 || !win32::GetWindowRect(window_, &screen) || screen.right <= screen.left ||
        screen.bottom <= screen.top)
        return kSOk;
    uint32_t adapter = 0;
    const bool found = FindAdapter(shared_->Direct3D(), window_, &adapter);
    adapter_ = found ? adapter : 0;
    return found ? shared_->SetUpDevice(adapter_, window_) : kSOk;
}

// Prepare repeats the adapter search, but returns before it for a window of no size; the adapter
// found here then still stands.
HResult DxDirect3D9Display::Refresh() {
    uint32_t adapter = 0;
    if (FindAdapter(shared_->Direct3D(), window_, &adapter)) adapter_ = adapter;
    return Prepare();
}

// Lends the pointer without counting a reference: it is null when no display exists and dangles
// once the last one is destroyed.
DxDirect3D9SharedDisplay* SharedDirect3D9DisplayForTesting() {
    std::lock_guard lock(g_sharedMutex);
    return g_shared;
}

} // namespace delvar
