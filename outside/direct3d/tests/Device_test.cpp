// The software device: a fan shared edge drawn once, a reset refused while resources live, the lost
// and not-reset states, and StretchRect's bytes against the plain per-pixel form of its arithmetic.
#include "outside/direct3d/Direct3D9.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

struct Direct3DTest : ::testing::Test {
    void SetUp() override {
        d3d9::ResetForTesting();
        win32::WndClassA windowClass;
        windowClass.windowProc = &win32::DefWindowProcA;
        windowClass.className = "Direct3DTestWindow";
        win32::RegisterClassA(&windowClass);
        window =
            win32::CreateWindowExA(0, "Direct3DTestWindow", nullptr, 0, 0, 0, 8, 8, 0, 0, nullptr, nullptr);
        direct3d = d3d9::Direct3DCreate9(d3d9::kSdkVersion);
        ASSERT_NE(direct3d, nullptr);
        d3d9::PresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        parameters.swapEffect = d3d9::kSwapEffectCopy;
        parameters.deviceWindow = window;
        parameters.windowed = 1;
        ASSERT_EQ(direct3d->CreateDevice(0, d3d9::kDevTypeHal, window, d3d9::kCreateSoftwareVertexProcessing,
                                         &parameters, &device),
                  d3d9::kOk);
    }
    void TearDown() override {
        if (device != nullptr) device->Release();
        if (direct3d != nullptr) direct3d->Release();
        win32::DestroyWindow(window);
        d3d9::ResetForTesting();
    }

    // A render-target texture of side x side filled through an off-screen surface: `fill` writes the
    // surface's locked rows (bits and pitch); null when a call fails.
    template <typename Fill> d3d9::IDirect3DTexture9* FilledTexture(uint32_t side, Fill fill) {
        d3d9::IDirect3DSurface9* plain = nullptr;
        d3d9::IDirect3DTexture9* texture = nullptr;
        d3d9::IDirect3DSurface9* level = nullptr;
        d3d9::LockedRect locked;
        const bool made = device->CreateOffscreenPlainSurface(side, side, d3d9::kFmtA8R8G8B8,
                                                              d3d9::kPoolDefault, &plain, nullptr) == 0 &&
                          plain->LockRect(&locked, nullptr, 0) == 0 &&
                          (fill(static_cast<uint8_t*>(locked.bits), locked.pitch), true) &&
                          plain->UnlockRect() == 0 &&
                          device->CreateTexture(side, side, 1, d3d9::kUsageRenderTarget, d3d9::kFmtA8R8G8B8,
                                                d3d9::kPoolDefault, &texture, nullptr) == 0 &&
                          texture->GetSurfaceLevel(0, &level) == 0 &&
                          device->StretchRect(plain, nullptr, level, nullptr, d3d9::kTexfNone) == 0;
        // A texture level is no source of StretchRect.
        if (made) {
            EXPECT_EQ(device->StretchRect(level, nullptr, plain, nullptr, d3d9::kTexfNone),
                      d3d9::kErrInvalidCall);
        }
        if (level != nullptr) level->Release();
        if (plain != nullptr) plain->Release();
        if (!made && texture != nullptr) texture->Release();
        return made ? texture : nullptr;
    }

    // Draws the buffer's fan of two triangles with the texture on stage 0 in the scene begun, ends the
    // scene and presents it into the window.
    void DrawAndPresent(d3d9::IDirect3DTexture9* texture, d3d9::IDirect3DVertexBuffer9* buffer) {
        device->SetTexture(0, texture);
        device->SetStreamSource(0, buffer, 0, 20);
        device->SetFVF(0x102);
        ASSERT_EQ(device->DrawPrimitive(d3d9::kPtTriangleFan, 0, 2), 0);
        ASSERT_EQ(device->EndScene(), 0);
        ASSERT_EQ(device->Present(nullptr, nullptr, 0, nullptr), 0);
    }

    win32::Hwnd window = 0;
    d3d9::IDirect3D9* direct3d = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;
};

TEST_F(Direct3DTest, AFanCoversEveryPixelCentreOnceAndPresentShowsIt) {
    // A texture of one grey level, added onto black: a pixel drawn twice would read twice the level.
    d3d9::IDirect3DTexture9* texture = FilledTexture(2, [](uint8_t* bits, int32_t pitch) {
        for (int y = 0; y < 2; ++y) std::memset(bits + y * pitch, 0x40, 8);
    });
    ASSERT_NE(texture, nullptr);
    // A quad from (1, 1) to (7, 4) in pixels: centres x 1..6, y 1..3 inside; its diagonal, shared by
    // the two triangles, runs through the centres (3, 2) and (5, 3).
    const float vertices[20] = {-0.75f, 0.75f, 0, 0, 0, 0.75f,  0.75f, 0, 1, 0,
                                0.75f,  0,     0, 1, 1, -0.75f, 0,     0, 0, 1};
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(
        device->CreateVertexBuffer(80, d3d9::kUsageWriteOnly, 0x102, d3d9::kPoolDefault, &buffer, nullptr),
        0);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 80, &data, 0), 0);
    std::memcpy(data, vertices, 80);
    ASSERT_EQ(buffer->Unlock(), 0);
    ASSERT_EQ(device->Clear(0, nullptr, d3d9::kClearTarget, 0xFF000000, 1, 0), 0);
    EXPECT_EQ(device->DrawPrimitive(d3d9::kPtTriangleFan, 0, 2), d3d9::kErrInvalidCall); // outside a scene
    ASSERT_EQ(device->BeginScene(), 0);
    device->SetRenderState(d3d9::kRsCullMode, d3d9::kCullNone);
    device->SetRenderState(d3d9::kRsAlphaBlendEnable, 1);
    device->SetRenderState(d3d9::kRsSrcBlend, d3d9::kBlendOne);
    device->SetRenderState(d3d9::kRsDestBlend, d3d9::kBlendOne);
    device->SetTextureStageState(0, d3d9::kTssColorOp, d3d9::kTopSelectArg1);
    DrawAndPresent(texture, buffer);
    const gdi::HDC dc = win32::GetDC(window);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 3;
            EXPECT_EQ(gdi::GetPixel(dc, x, y), inside ? 0x404040u : 0u) << x << "," << y;
        }
    win32::ReleaseDC(window, dc);
    // Reset is refused while the default-pool resources live, and succeeds once they are gone.
    d3d9::PresentParameters parameters;
    parameters.backBufferWidth = 8;
    parameters.backBufferHeight = 8;
    parameters.swapEffect = d3d9::kSwapEffectCopy;
    parameters.windowed = 1;
    parameters.deviceWindow = window;
    EXPECT_EQ(device->Reset(&parameters), d3d9::kErrInvalidCall);
    texture->Release();
    buffer->Release();
    EXPECT_EQ(device->Reset(&parameters), d3d9::kOk);
}

// Direct3D 9's rule for mapping texels to pixels: pixel centres lie on integer screen coordinates and
// texel centres half a texel in, so a quad over the whole back buffer with coordinates 0..1 samples
// each pixel x at the edge between texels x - 1 and x (their mean under the bilinear filter, the first
// column clamped), and the same quad with its coordinates moved by half a texel shows each texel exactly.
TEST_F(Direct3DTest, TexelsMeetPixelsByDirect3D9sRule) {
    // Column x holds the grey level 20 x (x + 1), opaque.
    d3d9::IDirect3DTexture9* texture = FilledTexture(8, [](uint8_t* bits, int32_t pitch) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint32_t grey = uint32_t(20 * (x + 1));
                const uint32_t pixel = 0xFF000000u | grey << 16 | grey << 8 | grey;
                std::memcpy(bits + y * pitch + 4 * x, &pixel, 4);
            }
    });
    ASSERT_NE(texture, nullptr);
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(
        device->CreateVertexBuffer(80, d3d9::kUsageWriteOnly, 0x102, d3d9::kPoolDefault, &buffer, nullptr),
        0);
    for (const float shift : {0.0f, 0.5f / 8}) {
        SCOPED_TRACE(shift);
        const float vertices[20] = {-1, 1,  0, shift,     shift,     1,  1,  0, 1 + shift, shift,
                                    1,  -1, 0, 1 + shift, 1 + shift, -1, -1, 0, shift,     1 + shift};
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 80, &data, 0), 0);
        std::memcpy(data, vertices, 80);
        ASSERT_EQ(buffer->Unlock(), 0);
        ASSERT_EQ(device->Clear(0, nullptr, d3d9::kClearTarget, 0xFF000000, 1, 0), 0);
        ASSERT_EQ(device->BeginScene(), 0);
        device->SetRenderState(d3d9::kRsCullMode, d3d9::kCullNone);
        device->SetTextureStageState(0, d3d9::kTssColorOp, d3d9::kTopSelectArg1);
        device->SetSamplerState(0, d3d9::kSampMagFilter, d3d9::kTexfLinear);
        device->SetSamplerState(0, d3d9::kSampMinFilter, d3d9::kTexfLinear);
        device->SetSamplerState(0, d3d9::kSampAddressU, d3d9::kTaddressClamp);
        device->SetSamplerState(0, d3d9::kSampAddressV, d3d9::kTaddressClamp);
        DrawAndPresent(texture, buffer);
        const gdi::HDC dc = win32::GetDC(window);
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t grey = shift == 0 ? uint32_t(x == 0 ? 20 : 20 * x + 10) : uint32_t(20 * (x + 1));
            for (int32_t y = 0; y < 8; ++y)
                EXPECT_EQ(gdi::GetPixel(dc, x, y), grey << 16 | grey << 8 | grey) << x << "," << y;
        }
        win32::ReleaseDC(window, dc);
    }
    texture->Release();
    buffer->Release();
}

// StretchRect as plain code, pixel by pixel in single precision: target pixel (x, y) of the target
// rectangle samples the source rectangle at ((x + 0.5) sw / dw, (y + 0.5) sh / dh); nearest takes the
// pixel under it, linear blends the four centres around it (neighbours clamped to the rectangle's
// edges: a (1 - fx) + b fx across, then the two rows by (1 - fy) and fy) and rounds halves up within
// 0..255. Pictures are rows of `width` 4-byte pixels.
void PlainStretch(const std::vector<uint8_t>& source, int32_t sourceWidth, const d3d9::Rect& from,
                  std::vector<uint8_t>& target, int32_t targetWidth, const d3d9::Rect& to, bool linear) {
    const int32_t sw = from.right - from.left, sh = from.bottom - from.top;
    const int32_t dw = to.right - to.left, dh = to.bottom - to.top;
    auto at = [&](int32_t x, int32_t y, int c) {
        x = std::clamp(x, 0, sw - 1);
        y = std::clamp(y, 0, sh - 1);
        return float(
            source[(size_t(from.top + y) * size_t(sourceWidth) + size_t(from.left + x)) * 4 + size_t(c)]);
    };
    auto floorOf = [](float v) {
        const auto t = int32_t(v);
        return t - (v < float(t) ? 1 : 0);
    };
    for (int32_t y = 0; y < dh; ++y)
        for (int32_t x = 0; x < dw; ++x) {
            const float px = (float(x) + 0.5f) * float(sw) / float(dw);
            const float py = (float(y) + 0.5f) * float(sh) / float(dh);
            uint8_t* out = &target[(size_t(to.top + y) * size_t(targetWidth) + size_t(to.left + x)) * 4];
            for (int c = 0; c < 4; ++c) {
                if (!linear) {
                    out[c] = uint8_t(at(std::min(int32_t(px), sw - 1), std::min(int32_t(py), sh - 1), c));
                    continue;
                }
                const float sx = px - 0.5f, sy = py - 0.5f;
                const int32_t x0 = floorOf(sx), y0 = floorOf(sy);
                const float fx = sx - float(x0), fy = sy - float(y0);
                const float upper = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
                const float lower = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
                const float value = upper * (1 - fy) + lower * fy;
                out[c] = uint8_t(std::min(std::max(value, 0.0f), 255.0f) + 0.5f);
            }
        }
}

TEST_F(Direct3DTest, StretchRectGivesThePlainFormsBytesAtEverySize) {
    // The player's frame onto its back buffer and the back buffer into windows: reductions past half,
    // enlargements from the (S)VCD and SVCD sizes, odd sizes, and parts of both surfaces.
    const struct Case {
        int32_t sourceWidth, sourceHeight;
        d3d9::Rect from;
        int32_t targetWidth, targetHeight;
        d3d9::Rect to;
    } cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}, 720, 480, {0, 0, 720, 480}},
        {1280, 720, {0, 0, 1280, 720}, 352, 240, {0, 0, 352, 240}},
        {352, 240, {0, 0, 352, 240}, 720, 480, {0, 0, 720, 480}},
        {352, 288, {0, 0, 352, 288}, 720, 576, {0, 0, 720, 576}},
        {480, 480, {0, 0, 480, 480}, 720, 480, {0, 0, 720, 480}},
        {480, 576, {0, 0, 480, 576}, 720, 576, {0, 0, 720, 576}},
        {720, 480, {0, 0, 720, 480}, 1024, 683, {0, 0, 1024, 683}},
        {333, 211, {0, 0, 333, 211}, 517, 97, {0, 0, 517, 97}},
        {64, 48, {5, 7, 61, 40}, 101, 77, {3, 2, 100, 75}},
        {64, 48, {20, 10, 64, 48}, 40, 40, {1, 1, 38, 30}},
        {1, 1, {0, 0, 1, 1}, 9, 5, {0, 0, 9, 5}},
        {7, 3, {0, 0, 7, 3}, 1, 1, {0, 0, 1, 1}},
        {17, 9, {2, 1, 15, 8}, 17, 9, {4, 2, 17, 9}},
    };
    for (const Case& c : cases)
        for (const uint32_t filter : {d3d9::kTexfNone, d3d9::kTexfLinear}) {
            const auto label = ::testing::Message()
                               << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
                               << c.targetHeight << " filter " << filter;
            d3d9::IDirect3DSurface9* from = nullptr;
            d3d9::IDirect3DSurface9* to = nullptr;
            ASSERT_EQ(device->CreateOffscreenPlainSurface(uint32_t(c.sourceWidth), uint32_t(c.sourceHeight),
                                                          d3d9::kFmtA8R8G8B8, d3d9::kPoolDefault, &from,
                                                          nullptr),
                      0);
            ASSERT_EQ(device->CreateOffscreenPlainSurface(uint32_t(c.targetWidth), uint32_t(c.targetHeight),
                                                          d3d9::kFmtA8R8G8B8, d3d9::kPoolDefault, &to,
                                                          nullptr),
                      0);
            // Seeded noise with smooth stretches, as pictures have both; the target starts grey so
            // that a byte written outside its rectangle shows.
            std::mt19937 random(unsigned(c.targetWidth * 31 + c.sourceHeight));
            std::vector<uint8_t> source(size_t(c.sourceWidth) * size_t(c.sourceHeight) * 4);
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = (i / 4) % 5 < 2 ? uint8_t(random()) : uint8_t(i / 4 * 3 + i % 4 * 50);
            std::vector<uint8_t> expected(size_t(c.targetWidth) * size_t(c.targetHeight) * 4, 0x77);
            d3d9::LockedRect locked;
            ASSERT_EQ(from->LockRect(&locked, nullptr, 0), 0);
            for (int32_t y = 0; y < c.sourceHeight; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch,
                            &source[size_t(y) * size_t(c.sourceWidth) * 4], size_t(c.sourceWidth) * 4);
            ASSERT_EQ(from->UnlockRect(), 0);
            ASSERT_EQ(to->LockRect(&locked, nullptr, 0), 0);
            for (int32_t y = 0; y < c.targetHeight; ++y)
                std::memset(static_cast<uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch, 0x77,
                            size_t(c.targetWidth) * 4);
            ASSERT_EQ(to->UnlockRect(), 0);
            ASSERT_EQ(device->StretchRect(from, &c.from, to, &c.to, filter), 0) << label;
            PlainStretch(source, c.sourceWidth, c.from, expected, c.targetWidth, c.to,
                         filter == d3d9::kTexfLinear);
            std::vector<uint8_t> got(expected.size());
            ASSERT_EQ(to->LockRect(&locked, nullptr, 0), 0);
            for (int32_t y = 0; y < c.targetHeight; ++y)
                std::memcpy(&got[size_t(y) * size_t(c.targetWidth) * 4],
                            static_cast<const uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch,
                            size_t(c.targetWidth) * 4);
            ASSERT_EQ(to->UnlockRect(), 0);
            EXPECT_EQ(got, expected) << label;
            from->Release();
            to->Release();
        }
}

TEST_F(Direct3DTest, ALostDeviceCannotPresentOrResetUntilItMayBeReset) {
    d3d9::SetCooperativeLevelForTesting(d3d9::kErrDeviceLost);
    d3d9::PresentParameters parameters;
    parameters.windowed = 1;
    parameters.deviceWindow = window;
    EXPECT_EQ(device->TestCooperativeLevel(), d3d9::kErrDeviceLost);
    EXPECT_EQ(device->Present(nullptr, nullptr, 0, nullptr), d3d9::kErrDeviceLost);
    EXPECT_EQ(device->Reset(&parameters), d3d9::kErrDeviceLost);
    d3d9::SetCooperativeLevelForTesting(d3d9::kErrDeviceNotReset);
    EXPECT_EQ(device->TestCooperativeLevel(), d3d9::kErrDeviceNotReset);
    EXPECT_EQ(device->Present(nullptr, nullptr, 0, nullptr), d3d9::kErrDeviceLost);
    EXPECT_EQ(device->Reset(&parameters), d3d9::kOk);
    EXPECT_EQ(device->TestCooperativeLevel(), d3d9::kOk);
    EXPECT_EQ(device->Present(nullptr, nullptr, 0, nullptr), d3d9::kOk);
}

} // namespace
