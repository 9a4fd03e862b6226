// Direct3D 9 over a software device in memory: the Direct3D object with one adapter per monitor of the
// user-interface stand-in, devices with lost and not-reset states, A8R8G8B8 surfaces, render-target
// textures and vertex buffers, a textured triangle-fan rasteriser, StretchRect, Clear, and Present into
// the device window's memory device context (outside/win32-ui), where tests read what a user would see.
#pragma once

#include "outside/com/Com.h"
#include "outside/win32-ui/Monitors.h"

#include <cstdint>
#include <map>
#include <vector>

namespace d3d9 {

using com::HRESULT;
using Hwnd = win32::Hwnd;

inline constexpr uint32_t kSdkVersion = 31;

// Result codes.
inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kErrDeviceLost = int32_t(0x88760868u);
inline constexpr HRESULT kErrDeviceNotReset = int32_t(0x88760869u);
inline constexpr HRESULT kErrNotAvailable = int32_t(0x8876086Au);
inline constexpr HRESULT kErrInvalidCall = int32_t(0x8876086Cu);
inline constexpr HRESULT kErrOutOfVideoMemory = int32_t(0x8876017Cu);
inline constexpr HRESULT kErrWasStillDrawing = int32_t(0x8876021Cu);
inline constexpr HRESULT kErrDriverInternalError = int32_t(0x88760827u);

// Formats, pools, usages, device types and behaviour flags in use.
inline constexpr uint32_t kFmtUnknown = 0;
inline constexpr uint32_t kFmtA8R8G8B8 = 21;
inline constexpr uint32_t kFmtX8R8G8B8 = 22;
inline constexpr uint32_t kPoolDefault = 0;
inline constexpr uint32_t kUsageRenderTarget = 0x1;
inline constexpr uint32_t kUsageWriteOnly = 0x8;
inline constexpr uint32_t kDevTypeHal = 1;
inline constexpr uint32_t kCreateFpuPreserve = 0x2;
inline constexpr uint32_t kCreateMultithreaded = 0x4;
inline constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
inline constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;
inline constexpr uint32_t kSwapEffectCopy = 3;
inline constexpr uint32_t kPresentIntervalDefault = 0;
inline constexpr uint32_t kBackBufferTypeMono = 0;
inline constexpr uint32_t kFvfXyz = 0x002;
inline constexpr uint32_t kFvfTex1 = 0x100;
inline constexpr uint32_t kPtTriangleFan = 6;
inline constexpr uint32_t kClearTarget = 0x1;
inline constexpr uint32_t kTexfNone = 0;
inline constexpr uint32_t kTexfPoint = 1;
inline constexpr uint32_t kTexfLinear = 2;
inline constexpr uint32_t kTsView = 2;

// Render states, texture-stage states, sampler states and their values in use.
inline constexpr uint32_t kRsZEnable = 7;
inline constexpr uint32_t kRsFillMode = 8;
inline constexpr uint32_t kRsSrcBlend = 19;
inline constexpr uint32_t kRsDestBlend = 20;
inline constexpr uint32_t kRsCullMode = 22;
inline constexpr uint32_t kRsDitherEnable = 26;
inline constexpr uint32_t kRsAlphaBlendEnable = 27;
inline constexpr uint32_t kRsLighting = 137;
inline constexpr uint32_t kFillSolid = 3;
inline constexpr uint32_t kCullNone = 1;
inline constexpr uint32_t kBlendZero = 1;
inline constexpr uint32_t kBlendOne = 2;
inline constexpr uint32_t kBlendSrcAlpha = 5;
inline constexpr uint32_t kBlendInvSrcAlpha = 6;
inline constexpr uint32_t kTssColorOp = 1;
inline constexpr uint32_t kTssColorArg1 = 2;
inline constexpr uint32_t kTopDisable = 1;
inline constexpr uint32_t kTopSelectArg1 = 2;
inline constexpr uint32_t kTaTexture = 2;
inline constexpr uint32_t kSampAddressU = 1;
inline constexpr uint32_t kSampAddressV = 2;
inline constexpr uint32_t kSampMagFilter = 5;
inline constexpr uint32_t kSampMinFilter = 6;
inline constexpr uint32_t kTaddressWrap = 1;
inline constexpr uint32_t kTaddressClamp = 3;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Matrix {
    float m[4][4] = {};
};

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = kFmtUnknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = 0;
    Hwnd deviceWindow = 0;
    int32_t windowed = 0;
    int32_t enableAutoDepthStencil = 0;
    uint32_t autoDepthStencilFormat = kFmtUnknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRateInHz = 0;
    uint32_t presentationInterval = kPresentIntervalDefault;
};

// The capabilities this device answers: the rest of the record is not read by anything here.
struct Caps {
    uint32_t deviceType = 0;
    uint32_t adapterOrdinal = 0;
    uint32_t vertexShaderVersion = 0;
};

struct SurfaceDesc {
    uint32_t format = kFmtUnknown;
    uint32_t usage = 0;
    uint32_t pool = kPoolDefault;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// Every object counts references as COM objects do; QueryInterface answers IUnknown only.
struct IDirect3DSurface9 : com::IUnknown {
    virtual HRESULT GetDesc(SurfaceDesc* desc) = 0;
    // Only plain off-screen surfaces lock; the rectangle (null: all) must lie within the surface.
    virtual HRESULT LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DTexture9 : com::IUnknown {
    virtual HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
    virtual HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) = 0;
};

struct IDirect3DVertexBuffer9 : com::IUnknown {
    // offset and size 0 lock the whole buffer.
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
};

struct IDirect3DDevice9 : com::IUnknown {
    virtual HRESULT TestCooperativeLevel() = 0;
    // Refused (kErrInvalidCall) while a default-pool resource of the device is still alive.
    virtual HRESULT Reset(PresentParameters* parameters) = 0;
    virtual HRESULT Present(const Rect* source, const Rect* destination, Hwnd overrideWindow,
                            const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type,
                                  IDirect3DSurface9** surface) = 0;
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  uint32_t format, uint32_t pool, IDirect3DTexture9** texture,
                                  void** shared) = 0;
    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                       IDirect3DVertexBuffer9** buffer, void** shared) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format,
                                                uint32_t pool, IDirect3DSurface9** surface,
                                                void** shared) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const Rect* sourceRect,
                                IDirect3DSurface9* destination, const Rect* destinationRect,
                                uint32_t filter) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Fills the rectangles (count 0: the whole render target) within the render target.
    virtual HRESULT Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT SetTransform(uint32_t state, const Matrix* matrix) = 0;
    virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual HRESULT SetTexture(uint32_t stage, IDirect3DTexture9* texture) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
    virtual HRESULT DrawPrimitive(uint32_t type, uint32_t start, uint32_t count) = 0;
    virtual HRESULT SetFVF(uint32_t fvf) = 0;
    virtual HRESULT SetVertexShader(void* shader) = 0;
    virtual HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                    uint32_t stride) = 0;
};

struct IDirect3D9 : com::IUnknown {
    // One adapter per monitor of the user-interface stand-in, in its list order.
    virtual uint32_t GetAdapterCount() = 0;
    virtual win32::HMonitor GetAdapterMonitor(uint32_t adapter) = 0;
    virtual HRESULT GetDeviceCaps(uint32_t adapter, uint32_t type, Caps* caps) = 0;
    virtual HRESULT CreateDevice(uint32_t adapter, uint32_t type, Hwnd focusWindow, uint32_t behaviour,
                                 PresentParameters* parameters, IDirect3DDevice9** device) = 0;
};

// Null for any SDK version other than 31.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);

// The symbolic name of a result code ("D3DERR_DEVICELOST", ...) and a sentence on it; for an unknown
// code "Unknown" and "Unknown error.".
const char* DXGetErrorString9A(HRESULT result);
const char* DXGetErrorDescription9A(HRESULT result);

// Test controls: the state of the display hardware, process-wide.

// What TestCooperativeLevel and Present answer from now on: kOk, kErrDeviceLost or kErrDeviceNotReset.
// A successful Reset in the not-reset state makes the devices usable again.
void SetCooperativeLevelForTesting(HRESULT level);
// The vertex shader version adapter `adapter` reports (0xFFFE0200, version 2.0, at start).
void SetVertexShaderVersionForTesting(uint32_t adapter, uint32_t version);
// The next `count` calls of the named kind answer `result`: "CreateDevice", "Reset", "CreateTexture",
// "LockRect".
void FailNextForTesting(const char* call, HRESULT result, uint32_t count = 1);

// What the devices did, for tests; each list keeps its latest 64 entries.
struct DeviceCreation {
    uint32_t adapter = 0;
    Hwnd window = 0;
    uint32_t behaviour = 0;
    PresentParameters parameters;
};
struct Vertex {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};
struct Record {
    std::vector<DeviceCreation> creations;
    uint32_t resets = 0;
    uint32_t devicesAlive = 0;
    std::vector<Rect> locks;               // every locked rectangle of a plain surface
    std::vector<SurfaceDesc> textures;     // level 0 of every texture made
    std::vector<std::vector<Vertex>> fans; // the vertices of every triangle fan drawn
    std::vector<Rect> presentSources;      // the source rectangle of every Present (the whole back buffer
                                           // without one)
    uint32_t presents = 0;
    std::map<uint32_t, uint32_t> renderStates;  // as last set on any device
    std::map<uint32_t, uint32_t> samplerStates; // sampler 0
    std::map<uint32_t, uint32_t> stageStates;   // (stage << 16) | type
};
Record RecordForTesting();
// Forgets the record, the failures, the caps and the cooperative level (devices already made stay).
void ResetForTesting();

} // namespace d3d9
