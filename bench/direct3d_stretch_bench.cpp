// Speed of the software Direct3D device's StretchRect at the sizes video is shot at: one frame of
// ffmpeg's test picture from 1280 x 720, 1920 x 1080 and 3840 x 2160 to 720 x 480 and 720 x 576,
// nearest and linear, beside libswscale's point and bilinear scales of the same frame in the same run.
#include "outside/direct3d/Direct3D9.h"
#include "outside/win32-ui/Windows.h"

#include "bench/SwscaleBgra.h"

#include <cstring>

namespace {

// Arguments: source (0 720p, 1 1080p, 2 4K), target (0 720 x 480, 1 720 x 576), filter (0 none, 2
// linear). The frame is in an off-screen plain surface and goes onto a render-target texture's level,
// as the player moves its frames.
void StretchRectFrame(benchmark::State& state) {
    const swscale_bgra::FrameSize from = swscale_bgra::kSources[state.range(0)],
                                  to = swscale_bgra::kTargets[state.range(1)];
    const std::vector<uint8_t>& pixels = swscale_bgra::TestFrame(from.width, from.height);
    if (pixels.empty()) return state.SkipWithError("ffmpeg made no test picture");
    win32::WndClassA windowClass;
    windowClass.windowProc = &win32::DefWindowProcA;
    windowClass.className = "StretchBenchWindow";
    win32::RegisterClassA(&windowClass);
    const win32::Hwnd window = win32::CreateWindowExA(0, "StretchBenchWindow", nullptr, 0, 0, 0, to.width,
                                                      to.height, 0, 0, nullptr, nullptr);
    d3d9::IDirect3D9* direct3d = d3d9::Direct3DCreate9(d3d9::kSdkVersion);
    d3d9::PresentParameters parameters;
    parameters.backBufferWidth = uint32_t(to.width);
    parameters.backBufferHeight = uint32_t(to.height);
    parameters.swapEffect = d3d9::kSwapEffectCopy;
    parameters.deviceWindow = window;
    parameters.windowed = 1;
    d3d9::IDirect3DDevice9* device = nullptr;
    d3d9::IDirect3DSurface9* plain = nullptr;
    d3d9::IDirect3DTexture9* texture = nullptr;
    d3d9::IDirect3DSurface9* level = nullptr;
    d3d9::LockedRect locked;
    const bool made =
        direct3d != nullptr &&
        direct3d->CreateDevice(0, d3d9::kDevTypeHal, window, d3d9::kCreateSoftwareVertexProcessing,
                               &parameters, &device) == 0 &&
        device->CreateOffscreenPlainSurface(uint32_t(from.width), uint32_t(from.height), d3d9::kFmtA8R8G8B8,
                                            d3d9::kPoolDefault, &plain, nullptr) == 0 &&
        plain->LockRect(&locked, nullptr, 0) == 0 &&
        device->CreateTexture(uint32_t(to.width), uint32_t(to.height), 1, d3d9::kUsageRenderTarget,
                              d3d9::kFmtA8R8G8B8, d3d9::kPoolDefault, &texture, nullptr) == 0 &&
        texture->GetSurfaceLevel(0, &level) == 0;
    if (made) {
        for (int32_t y = 0; y < from.height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch,
                        &pixels[size_t(y) * size_t(from.width) * 4], size_t(from.width) * 4);
        plain->UnlockRect();
        const auto filter = uint32_t(state.range(2));
        for (auto _ : state)
            if (device->StretchRect(plain, nullptr, level, nullptr, filter) != 0) {
                state.SkipWithError("StretchRect failed");
                break;
            }
    } else {
        state.SkipWithError("no device or surfaces");
    }
    if (level != nullptr) level->Release();
    if (texture != nullptr) texture->Release();
    if (plain != nullptr) plain->Release();
    if (device != nullptr) device->Release();
    if (direct3d != nullptr) direct3d->Release();
    win32::DestroyWindow(window);
}
BENCHMARK(StretchRectFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {d3d9::kTexfNone, d3d9::kTexfLinear}})
    ->ArgNames({"source", "target", "filter"})
    ->Unit(benchmark::kMillisecond);

// The same frames and sizes through libswscale: filter 0 point, 2 bilinear.
void SwscaleStretchReference(benchmark::State& state) {
    const swscale_bgra::FrameSize from = swscale_bgra::kSources[state.range(0)],
                                  to = swscale_bgra::kTargets[state.range(1)];
    swscale_bgra::Run(state, from, to, state.range(2) == d3d9::kTexfLinear ? SWS_BILINEAR : SWS_POINT);
}
BENCHMARK(SwscaleStretchReference)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {d3d9::kTexfNone, d3d9::kTexfLinear}})
    ->ArgNames({"source", "target", "filter"})
    ->Unit(benchmark::kMillisecond);

} // namespace
