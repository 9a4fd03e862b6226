// The software Direct3D 9 device: resources in memory, the device's states, the triangle-fan
// rasteriser with pixel centres on integer coordinates, and Present into the window's memory dc.
#include "outside/direct3d/Direct3D9.h"

#include "outside/com/CountedObject.h"
#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace d3d9 {

namespace {

// The display hardware's state and the record, shared by every device of the process.
std::mutex g_mutex;
Record g_record;
HRESULT g_level = kOk;
uint64_t g_lossGeneration = 0; // raised each time the devices become not-reset
std::map<uint32_t, uint32_t> g_vertexShaderVersions;
std::map<std::string, std::pair<HRESULT, uint32_t>> g_failures;

// Appends to a list of the record, which keeps only the latest entries so that a long run (a
// benchmark, a player left playing) does not grow it without end.
template <typename T, typename Item> void Keep(std::vector<T>& list, Item&& item) {
    constexpr size_t kLatest = 64;
    if (list.size() == kLatest) list.erase(list.begin());
    list.push_back(std::forward<Item>(item));
}

// Consumes one injected failure of the call, answering it (kOk when none is due).
HRESULT InjectedFailure(const char* call) {
    std::lock_guard lock(g_mutex);
    const auto found = g_failures.find(call);
    if (found == g_failures.end() || found->second.second == 0) return kOk;
    --found->second.second;
    return found->second.first;
}

std::vector<win32::HMonitor> AdapterMonitors() {
    std::vector<win32::HMonitor> monitors;
    win32::EnumDisplayMonitors(
        nullptr, nullptr,
        [](win32::HMonitor monitor, gdi::HDC, win32::Rect*, win32::LParam data) -> int32_t {
            reinterpret_cast<std::vector<win32::HMonitor>*>(data)->push_back(monitor);
            return 1;
        },
        reinterpret_cast<win32::LParam>(&monitors));
    return monitors;
}

// 32-bit pixels as A8R8G8B8 stores them: blue, green, red, alpha bytes; rows of width x 4 bytes.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;
    Image(uint32_t w, uint32_t h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* At(int64_t x, int64_t y) { return bytes.data() + (y * int64_t(width) + x) * 4; }
};

// One pixel's four channels (blue, green, red, alpha) as floats 0..255, in one SSE register (x86-64
// always has SSE2), so that a pixel's channels are worked on together.
struct Colour {
    __m128 c = _mm_setzero_ps();
    float Alpha() const { return _mm_cvtss_f32(_mm_shuffle_ps(c, c, 0xFF)); }
};

Colour FromBytes(const uint8_t* p) {
    int32_t packed = 0;
    std::memcpy(&packed, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero);
    return Colour{_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero))};
}

Colour Read(Image& image, int64_t x, int64_t y) {
    return FromBytes(image.At(x, y));
}

// Rounds each channel to the nearest level within 0..255.
void Write(Image& image, int64_t x, int64_t y, const Colour& colour) {
    const __m128 clamped = _mm_min_ps(_mm_max_ps(colour.c, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i levels = _mm_cvttps_epi32(_mm_add_ps(clamped, _mm_set1_ps(0.5f)));
    const __m128i words = _mm_packs_epi32(levels, levels);
    const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(image.At(x, y), &packed, 4);
}

Colour FromArgb(uint32_t argb) {
    const uint8_t bytes[4] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
    return FromBytes(bytes);
}

// The blend of four neighbours a b / c d at fractions fx across and fy down.
Colour Mix(const Colour& a, const Colour& b, const Colour& c, const Colour& d, float fx, float fy) {
    const __m128 wx = _mm_set1_ps(fx), vx = _mm_set1_ps(1 - fx);
    const __m128 top = _mm_add_ps(_mm_mul_ps(a.c, vx), _mm_mul_ps(b.c, wx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(c.c, vx), _mm_mul_ps(d.c, wx));
    return Colour{_mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(1 - fy)), _mm_mul_ps(bottom, _mm_set1_ps(fy)))};
}

// floor for coordinates well within 32 bits, without a library call on processors without a rounding
// instruction.
int32_t FloorToInt(float value) {
    const auto truncated = int32_t(value);
    return truncated - (value < float(truncated) ? 1 : 0);
}

// Where one target position reads along an axis of `count` pixels when sampling source coordinate
// `at`: bilinear takes the neighbours around at - 0.5 (pixel centres at + 0.5 of the image's own
// coordinates) clamped to the edges and the fraction between them; nearest takes the pixel under `at`.
struct Tap {
    int32_t first = 0;
    int32_t second = 0;
    float fraction = 0;
};

Tap TapAt(float at, int32_t count, bool linear) {
    if (!linear) {
        const auto nearest = int32_t(std::min<int64_t>(int64_t(at), count - 1));
        return {nearest, nearest, 0};
    }
    const float s = at - 0.5f;
    const int64_t below = FloorToInt(s);
    const auto held = [&](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, int64_t(count) - 1)); };
    return {held(below), held(below + 1), s - float(below)};
}

// The source rows of the last two lines made, each a source row blended across for every target
// column (a × (1 − fx) + b × fx in single precision, as Mix blends a pair), so that target rows sharing
// a source row (every enlargement) blend it once. Kept per thread from call to call.
struct Lines {
    std::vector<__m128> line[2];
    int32_t row[2] = {-1, -1};
    int32_t next = 0; // the slot to fill next

    void Start(size_t columns) {
        for (std::vector<__m128>& l : line) l.resize(columns);
        row[0] = row[1] = -1;
        next = 0;
    }
    // The line of source row r; the line of `keep` (the other row a target row needs) stays.
    const __m128* Get(int32_t r, int32_t keep, const uint8_t* top, ptrdiff_t step,
                      const std::vector<Tap>& columns) {
        for (int slot = 0; slot < 2; ++slot)
            if (row[slot] == r) return line[slot].data();
        int slot = next;
        if (row[slot] == keep) slot = 1 - slot;
        next = 1 - slot;
        row[slot] = r;
        const uint8_t* pixels = top + ptrdiff_t(r) * step;
        __m128* out = line[slot].data();
        for (const Tap& tap : columns) {
            const __m128 wx = _mm_set1_ps(tap.fraction), vx = _mm_set1_ps(1 - tap.fraction);
            *out++ = _mm_add_ps(_mm_mul_ps(FromBytes(pixels + ptrdiff_t(tap.first) * 4).c, vx),
                                _mm_mul_ps(FromBytes(pixels + ptrdiff_t(tap.second) * 4).c, wx));
        }
        return line[slot].data();
    }
};

// Copies the source rectangle onto the destination rectangle: exact at the same size, otherwise by
// the nearest source pixel or bilinear over pixel centres (Mix of the four around each target centre,
// rounded as Write rounds). Bilinear is worked separably, across each source row once and then down,
// with the very single-precision operations of the four-pixel blend, so that it gives its bytes. A
// source that is also the destination is read from a copy; tables, lines and the copy are kept per
// thread.
void Scale(Image& source, const Rect& from, Image& destination, const Rect& to, bool linear) {
    const int32_t sw = from.right - from.left, sh = from.bottom - from.top;
    const int32_t dw = to.right - to.left, dh = to.bottom - to.top;
    if (sw == dw && sh == dh) {
        for (int32_t y = 0; y < dh; ++y)
            std::memmove(destination.At(to.left, to.top + y), source.At(from.left, from.top + y),
                         size_t(dw) * 4);
        return;
    }
    thread_local std::vector<uint8_t> copy;
    thread_local std::vector<Tap> columns;
    thread_local Lines lines;
    const uint8_t* top = source.At(from.left, from.top);
    ptrdiff_t step = ptrdiff_t(source.width) * 4;
    if (&source == &destination) {
        copy.resize(size_t(sw) * size_t(sh) * 4);
        for (int32_t y = 0; y < sh; ++y)
            std::memcpy(copy.data() + size_t(y) * size_t(sw) * 4, source.At(from.left, from.top + y),
                        size_t(sw) * 4);
        top = copy.data();
        step = ptrdiff_t(sw) * 4;
    }
    // Target x samples the source at (x + 0.5) × source width / target width, each axis on its own.
    columns.resize(size_t(dw));
    for (int32_t x = 0; x < dw; ++x)
        columns[size_t(x)] = TapAt((float(x) + 0.5f) * float(sw) / float(dw), sw, linear);
    if (!linear) {
        for (int32_t y = 0; y < dh; ++y) {
            const uint8_t* row =
                top + ptrdiff_t(TapAt((float(y) + 0.5f) * float(sh) / float(dh), sh, false).first) * step;
            uint8_t* out = destination.At(to.left, to.top + y);
            for (const Tap& tap : columns) {
                std::memcpy(out, row + ptrdiff_t(tap.first) * 4, 4);
                out += 4;
            }
        }
        return;
    }
    lines.Start(size_t(dw));
    for (int32_t y = 0; y < dh; ++y) {
        const Tap tap = TapAt((float(y) + 0.5f) * float(sh) / float(dh), sh, true);
        const __m128* upper = lines.Get(tap.first, tap.second, top, step, columns);
        const __m128* lower = lines.Get(tap.second, tap.first, top, step, columns);
        const __m128 wy = _mm_set1_ps(tap.fraction), vy = _mm_set1_ps(1 - tap.fraction);
        for (int32_t x = 0; x < dw; ++x)
            Write(destination, to.left + x, to.top + y,
                  Colour{_mm_add_ps(_mm_mul_ps(upper[x], vy), _mm_mul_ps(lower[x], wy))});
    }
}

bool Inside(const Rect& r, uint32_t width, uint32_t height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= width &&
           uint32_t(r.bottom) <= height;
}

// Reference counting as COM objects have it; only IUnknown is answered.
template <typename Interface> class Counted : public com::CountedObject<Interface> {
protected:
    const com::GUID& InterfaceId() const override { return com::kIidIUnknown; }
};

// What a device and its resources share: the lock of the multithreaded device and the count of
// default-pool resources that keep Reset from succeeding.
struct DeviceCore {
    std::recursive_mutex mutex;
    uint32_t liveResources = 0;
};

// Counts itself among its device's default-pool resources while it lives.
class Resource {
public:
    explicit Resource(std::shared_ptr<DeviceCore> core) : core_(std::move(core)) {
        std::lock_guard lock(core_->mutex);
        ++core_->liveResources;
    }
    ~Resource() {
        std::lock_guard lock(core_->mutex);
        --core_->liveResources;
    }
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    DeviceCore& Core() { return *core_; }

private:
    std::shared_ptr<DeviceCore> core_;
};

enum class SurfaceKind { Plain, TextureLevel, BackBuffer };

class Surface final : public Counted<IDirect3DSurface9>, public Resource {
public:
    Surface(std::shared_ptr<DeviceCore> core, std::shared_ptr<Image> image, SurfaceKind kind, uint32_t usage)
        : Resource(std::move(core)), image(std::move(image)), kind(kind), usage_(usage) {}
    HRESULT GetDesc(SurfaceDesc* desc) override {
        if (desc == nullptr) return kErrInvalidCall;
        *desc = SurfaceDesc{kFmtA8R8G8B8, usage_, kPoolDefault, image->width, image->height};
        return kOk;
    }
    HRESULT LockRect(LockedRect* locked, const Rect* rect, uint32_t) override {
        if (const HRESULT injected = InjectedFailure("LockRect"); injected != kOk) return injected;
        const Rect whole{0, 0, int32_t(image->width), int32_t(image->height)};
        const Rect area = rect != nullptr ? *rect : whole;
        if (locked == nullptr || kind != SurfaceKind::Plain || locked_ ||
            !Inside(area, image->width, image->height))
            return kErrInvalidCall;
        locked_ = true;
        locked->pitch = int32_t(image->width * 4);
        locked->bits = image->At(area.left, area.top);
        std::lock_guard lock(g_mutex);
        Keep(g_record.locks, area);
        return kOk;
    }
    HRESULT UnlockRect() override {
        if (!locked_) return kErrInvalidCall;
        locked_ = false;
        return kOk;
    }

    std::shared_ptr<Image> image;
    SurfaceKind kind;

private:
    uint32_t usage_;
    bool locked_ = false;
};

class Texture final : public Counted<IDirect3DTexture9>, public Resource {
public:
    Texture(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, uint32_t usage)
        : Resource(core), core_(std::move(core)), image(std::make_shared<Image>(width, height)),
          usage_(usage) {}
    HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* desc) override {
        if (level != 0 || desc == nullptr) return kErrInvalidCall;
        *desc = SurfaceDesc{kFmtA8R8G8B8, usage_, kPoolDefault, image->width, image->height};
        return kOk;
    }
    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override {
        if (level != 0 || surface == nullptr) return kErrInvalidCall;
        *surface = new Surface(core_, image, SurfaceKind::TextureLevel, usage_);
        return kOk;
    }

    std::shared_ptr<DeviceCore> core_;
    std::shared_ptr<Image> image;

private:
    uint32_t usage_;
};

class VertexBuffer final : public Counted<IDirect3DVertexBuffer9>, public Resource {
public:
    VertexBuffer(std::shared_ptr<DeviceCore> core, uint32_t length)
        : Resource(std::move(core)), bytes(length, 0) {}
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t) override {
        if (data == nullptr || locked_ || offset > bytes.size() || size > bytes.size() - offset)
            return kErrInvalidCall;
        locked_ = true;
        *data = bytes.data() + offset;
        return kOk;
    }
    HRESULT Unlock() override {
        if (!locked_) return kErrInvalidCall;
        locked_ = false;
        return kOk;
    }

    std::vector<uint8_t> bytes;

private:
    bool locked_ = false;
};

// The states a fresh or reset device starts from.
std::map<uint32_t, uint32_t> DefaultRenderStates() {
    return {{kRsZEnable, 0},  {kRsFillMode, kFillSolid}, {kRsSrcBlend, kBlendOne}, {kRsDestBlend, kBlendZero},
            {kRsCullMode, 3}, {kRsDitherEnable, 0},      {kRsAlphaBlendEnable, 0}, {kRsLighting, 1}};
}
std::map<uint32_t, uint32_t> DefaultSamplerStates() {
    return {{kSampAddressU, kTaddressWrap},
            {kSampAddressV, kTaddressWrap},
            {kSampMagFilter, kTexfPoint},
            {kSampMinFilter, kTexfPoint}};
}
std::map<uint32_t, uint32_t> DefaultStageStates() {
    return {
        {kTssColorOp, 4 /* modulate */}, {kTssColorArg1, kTaTexture}, {1u << 16 | kTssColorOp, kTopDisable}};
}

struct Point2 {
    float x, y, u, v;
};

class Device final : public Counted<IDirect3DDevice9> {
public:
    Device(uint32_t adapter, Hwnd window, const PresentParameters& parameters)
        : adapter_(adapter), focus_(window), core_(std::make_shared<DeviceCore>()) {
        ApplyParameters(parameters);
        std::lock_guard lock(g_mutex);
        generation_ = g_lossGeneration;
        ++g_record.devicesAlive;
    }
    ~Device() override {
        ReleaseBindings();
        std::lock_guard lock(g_mutex);
        --g_record.devicesAlive;
    }

    HRESULT TestCooperativeLevel() override { return Level(); }

    HRESULT Reset(PresentParameters* parameters) override {
        std::lock_guard guard(core_->mutex);
        if (parameters == nullptr) return kErrInvalidCall;
        if (Level() == kErrDeviceLost) return kErrDeviceLost;
        if (const HRESULT injected = InjectedFailure("Reset"); injected != kOk) return injected;
        ReleaseBindings();
        if (core_->liveResources != 0) return kErrInvalidCall;
        ApplyParameters(*parameters);
        std::lock_guard lock(g_mutex);
        generation_ = g_lossGeneration;
        ++g_record.resets;
        return kOk;
    }

    HRESULT Present(const Rect* source, const Rect* destination, Hwnd overrideWindow, const void*) override {
        std::lock_guard guard(core_->mutex);
        if (Level() != kOk) return kErrDeviceLost;
        const Rect whole{0, 0, int32_t(back_->width), int32_t(back_->height)};
        const Rect from = source != nullptr ? *source : whole;
        if (!Inside(from, back_->width, back_->height)) return kErrInvalidCall;
        {
            std::lock_guard lock(g_mutex);
            Keep(g_record.presentSources, from);
            ++g_record.presents;
        }
        const Hwnd window = overrideWindow != 0 ? overrideWindow : window_;
        win32::Rect client;
        if (!win32::GetClientRect(window, &client)) return kErrInvalidCall;
        const Rect to = destination != nullptr ? *destination : Rect{0, 0, client.right, client.bottom};
        if (to.right <= to.left || to.bottom <= to.top) return kOk;
        // The window shows the back buffer's part scaled onto its client area, as the desktop does,
        // through a picture kept while the area's size stays.
        if (!shown_ || shown_->width != uint32_t(to.right - to.left) ||
            shown_->height != uint32_t(to.bottom - to.top))
            shown_ = std::make_unique<Image>(uint32_t(to.right - to.left), uint32_t(to.bottom - to.top));
        Image& shown = *shown_;
        Scale(*back_, from, shown, Rect{0, 0, int32_t(shown.width), int32_t(shown.height)}, true);
        gdi::BitmapInfoHeader header;
        header.size = 40;
        header.width = int32_t(shown.width);
        header.height = -int32_t(shown.height);
        header.planes = 1;
        header.bitCount = 32;
        const gdi::HDC dc = win32::GetDC(window);
        if (dc == nullptr) return kErrInvalidCall;
        gdi::SetDIBitsToDevice(dc, to.left, to.top, shown.width, shown.height, 0, 0, 0, shown.height,
                               shown.bytes.data(), &header, gdi::kDibRgbColors);
        win32::ReleaseDC(window, dc);
        return kOk;
    }

    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type,
                          IDirect3DSurface9** surface) override {
        std::lock_guard guard(core_->mutex);
        if (surface == nullptr || swapChain != 0 || index != 0 || type != kBackBufferTypeMono)
            return kErrInvalidCall;
        *surface = new Surface(core_, back_, SurfaceKind::BackBuffer, kUsageRenderTarget);
        return kOk;
    }

    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t, uint32_t usage, uint32_t format,
                          uint32_t pool, IDirect3DTexture9** texture, void** shared) override {
        std::lock_guard guard(core_->mutex);
        if (texture == nullptr || shared != nullptr || width == 0 || height == 0 || width > 8192 ||
            height > 8192)
            return kErrInvalidCall;
        if ((format != kFmtA8R8G8B8 && format != kFmtX8R8G8B8) || pool != kPoolDefault)
            return kErrInvalidCall;
        if (const HRESULT injected = InjectedFailure("CreateTexture"); injected != kOk) return injected;
        *texture = new Texture(core_, width, height, usage);
        std::lock_guard lock(g_mutex);
        Keep(g_record.textures, SurfaceDesc{kFmtA8R8G8B8, usage, pool, width, height});
        return kOk;
    }

    HRESULT CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, uint32_t pool,
                               IDirect3DVertexBuffer9** buffer, void** shared) override {
        std::lock_guard guard(core_->mutex);
        if (buffer == nullptr || shared != nullptr || length == 0 || pool != kPoolDefault)
            return kErrInvalidCall;
        *buffer = new VertexBuffer(core_, length);
        return kOk;
    }

    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                        IDirect3DSurface9** surface, void** shared) override {
        std::lock_guard guard(core_->mutex);
        if (surface == nullptr || shared != nullptr || width == 0 || height == 0 || width > 8192 ||
            height > 8192)
            return kErrInvalidCall;
        if ((format != kFmtA8R8G8B8 && format != kFmtX8R8G8B8) || pool != kPoolDefault)
            return kErrInvalidCall;
        *surface = new Surface(core_, std::make_shared<Image>(width, height), SurfaceKind::Plain, 0);
        return kOk;
    }

    // A render target (a render-target texture level or the back buffer) takes any source; a plain
    // surface takes only another plain surface.
    HRESULT StretchRect(IDirect3DSurface9* source, const Rect* sourceRect, IDirect3DSurface9* destination,
                        const Rect* destinationRect, uint32_t filter) override {
        std::lock_guard guard(core_->mutex);
        auto* from = dynamic_cast<Surface*>(source);
        auto* to = dynamic_cast<Surface*>(destination);
        if (from == nullptr || to == nullptr || from == to || &from->Core() != core_.get() ||
            &to->Core() != core_.get() || filter > kTexfLinear)
            return kErrInvalidCall;
        if (to->kind == SurfaceKind::Plain && from->kind != SurfaceKind::Plain) return kErrInvalidCall;
        const Rect a = sourceRect != nullptr
                           ? *sourceRect
                           : Rect{0, 0, int32_t(from->image->width), int32_t(from->image->height)};
        const Rect b = destinationRect != nullptr
                           ? *destinationRect
                           : Rect{0, 0, int32_t(to->image->width), int32_t(to->image->height)};
        if (!Inside(a, from->image->width, from->image->height) ||
            !Inside(b, to->image->width, to->image->height))
            return kErrInvalidCall;
        Scale(*from->image, a, *to->image, b, filter == kTexfLinear);
        return kOk;
    }

    HRESULT BeginScene() override {
        std::lock_guard guard(core_->mutex);
        if (inScene_) return kErrInvalidCall;
        inScene_ = true;
        return kOk;
    }
    HRESULT EndScene() override {
        std::lock_guard guard(core_->mutex);
        if (!inScene_) return kErrInvalidCall;
        inScene_ = false;
        return kOk;
    }

    HRESULT Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float,
                  uint32_t) override {
        std::lock_guard guard(core_->mutex);
        // There is no depth or stencil buffer: only the target can be cleared.
        if (flags != kClearTarget || (count != 0 && rects == nullptr)) return kErrInvalidCall;
        const Rect whole{0, 0, int32_t(back_->width), int32_t(back_->height)};
        const uint8_t fill[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16),
                                 uint8_t(colour >> 24)};
        const auto clearOne = [&](const Rect& r) {
            const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, whole.right),
                         std::min(r.bottom, whole.bottom)};
            if (c.left >= c.right || c.top >= c.bottom) return;
            // One row of the colour, then copied into every row of the rectangle.
            std::vector<uint8_t> row(size_t(c.right - c.left) * 4);
            for (size_t i = 0; i < row.size(); ++i) row[i] = fill[i & 3];
            for (int32_t y = c.top; y < c.bottom; ++y)
                std::memcpy(back_->At(c.left, y), row.data(), row.size());
        };
        if (count == 0) clearOne(whole);
        for (uint32_t i = 0; i < count; ++i) clearOne(rects[i]);
        return kOk;
    }

    HRESULT SetTransform(uint32_t state, const Matrix* matrix) override {
        std::lock_guard guard(core_->mutex);
        if (matrix == nullptr) return kErrInvalidCall;
        if (state == kTsView) view_ = *matrix;
        return kOk;
    }
    HRESULT SetRenderState(uint32_t state, uint32_t value) override {
        std::lock_guard guard(core_->mutex);
        renderStates_[state] = value;
        std::lock_guard lock(g_mutex);
        g_record.renderStates[state] = value;
        return kOk;
    }
    HRESULT SetTexture(uint32_t stage, IDirect3DTexture9* texture) override {
        std::lock_guard guard(core_->mutex);
        if (stage != 0) return kOk; // only stage 0 samples here
        auto* mine = dynamic_cast<Texture*>(texture);
        if (texture != nullptr && (mine == nullptr || mine->core_ != core_)) return kErrInvalidCall;
        if (mine != nullptr) mine->AddRef();
        if (texture_ != nullptr) texture_->Release();
        texture_ = mine;
        return kOk;
    }
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
        std::lock_guard guard(core_->mutex);
        stageStates_[stage << 16 | type] = value;
        std::lock_guard lock(g_mutex);
        g_record.stageStates[stage << 16 | type] = value;
        return kOk;
    }
    HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
        std::lock_guard guard(core_->mutex);
        if (sampler != 0) return kOk;
        samplerStates_[type] = value;
        std::lock_guard lock(g_mutex);
        g_record.samplerStates[type] = value;
        return kOk;
    }
    HRESULT SetFVF(uint32_t fvf) override {
        std::lock_guard guard(core_->mutex);
        fvf_ = fvf;
        return kOk;
    }
    HRESULT SetVertexShader(void* shader) override {
        // Only the fixed function exists here.
        return shader == nullptr ? kOk : kErrInvalidCall;
    }
    HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                            uint32_t stride) override {
        std::lock_guard guard(core_->mutex);
        if (stream != 0) return kErrInvalidCall;
        auto* mine = dynamic_cast<VertexBuffer*>(buffer);
        if (buffer != nullptr && (mine == nullptr || &mine->Core() != core_.get())) return kErrInvalidCall;
        if (mine != nullptr) mine->AddRef();
        if (stream_ != nullptr) stream_->Release();
        stream_ = mine;
        streamOffset_ = offset;
        stride_ = stride;
        return kOk;
    }

    // Triangle fans of positions and one texture coordinate pair (XYZ | TEX1, 20 bytes a vertex).
    HRESULT DrawPrimitive(uint32_t type, uint32_t start, uint32_t count) override {
        std::lock_guard guard(core_->mutex);
        if (!inScene_ || type != kPtTriangleFan || stream_ == nullptr || fvf_ != (kFvfXyz | kFvfTex1) ||
            stride_ < 20)
            return kErrInvalidCall;
        const uint64_t vertices = uint64_t(count) + 2;
        const uint64_t end = uint64_t(streamOffset_) + (uint64_t(start) + vertices) * stride_;
        if (count == 0 || end > stream_->bytes.size()) return kErrInvalidCall;
        std::vector<Vertex> fan;
        for (uint64_t i = 0; i < vertices; ++i) {
            float f[5];
            std::memcpy(f, stream_->bytes.data() + streamOffset_ + (start + i) * stride_, sizeof f);
            fan.push_back(Vertex{f[0], f[1], f[2], f[3], f[4]});
        }
        {
            std::lock_guard lock(g_mutex);
            Keep(g_record.fans, fan);
        }
        std::vector<Point2> screen;
        for (const Vertex& v : fan) screen.push_back(ToScreen(v));
        for (size_t i = 1; i + 1 < screen.size(); ++i) Triangle(screen[0], screen[i], screen[i + 1]);
        return kOk;
    }

    uint32_t adapter_;
    Hwnd focus_;

private:
    HRESULT Level() {
        std::lock_guard lock(g_mutex);
        if (g_level == kErrDeviceLost) return kErrDeviceLost;
        if (g_level == kErrDeviceNotReset && generation_ < g_lossGeneration) return kErrDeviceNotReset;
        return kOk;
    }

    // A windowed back buffer of size 0 takes the window's client size; the states start afresh.
    void ApplyParameters(const PresentParameters& parameters) {
        window_ = parameters.deviceWindow != 0 ? parameters.deviceWindow : focus_;
        uint32_t width = parameters.backBufferWidth, height = parameters.backBufferHeight;
        win32::Rect client;
        if ((width == 0 || height == 0) && win32::GetClientRect(window_, &client))
            width = width == 0 ? uint32_t(std::max(client.right, 1)) : width,
            height = height == 0 ? uint32_t(std::max(client.bottom, 1)) : height;
        back_ = std::make_shared<Image>(std::max(width, 1u), std::max(height, 1u));
        renderStates_ = DefaultRenderStates();
        samplerStates_ = DefaultSamplerStates();
        stageStates_ = DefaultStageStates();
        view_ = Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        fvf_ = 0;
        inScene_ = false;
    }

    void ReleaseBindings() {
        if (texture_ != nullptr) texture_->Release();
        if (stream_ != nullptr) stream_->Release();
        texture_ = nullptr;
        stream_ = nullptr;
    }

    // The view transform (world and projection stay identity), then the viewport over the whole back
    // buffer: clip x -1..1 to 0..width, y 1..-1 to 0..height.
    Point2 ToScreen(const Vertex& v) const {
        const float x = v.x * view_.m[0][0] + v.y * view_.m[1][0] + v.z * view_.m[2][0] + view_.m[3][0];
        const float y = v.x * view_.m[0][1] + v.y * view_.m[1][1] + v.z * view_.m[2][1] + view_.m[3][1];
        return Point2{(x + 1) * 0.5f * float(back_->width), (1 - y) * 0.5f * float(back_->height), v.u, v.v};
    }

    uint32_t State(const std::map<uint32_t, uint32_t>& states, uint32_t key) const {
        const auto found = states.find(key);
        return found != states.end() ? found->second : 0;
    }

    Colour Sample(float u, float v, bool linear, uint32_t modeU, uint32_t modeV) {
        if (texture_ == nullptr) return FromArgb(0xFF000000);
        Image& image = *texture_->image;
        const auto address = [&](float coordinate, uint32_t mode) {
            return mode == kTaddressClamp ? std::clamp(coordinate, 0.0f, 1.0f)
                                          : coordinate - std::floor(coordinate);
        };
        if (!linear) {
            const float x = address(u, modeU) * float(image.width),
                        y = address(v, modeV) * float(image.height);
            return Read(image, std::min<int64_t>(int64_t(x), image.width - 1),
                        std::min<int64_t>(int64_t(y), image.height - 1));
        }
        // Bilinear over texel centres at (i + 0.5) / size; the neighbours are addressed as the mode says.
        const float sx = u * float(image.width) - 0.5f, sy = v * float(image.height) - 0.5f;
        const int64_t x0 = FloorToInt(sx), y0 = FloorToInt(sy);
        const float fx = sx - float(x0), fy = sy - float(y0);
        const auto index = [](int64_t i, int64_t size, uint32_t mode) {
            return mode == kTaddressClamp ? std::clamp<int64_t>(i, 0, size - 1) : ((i % size) + size) % size;
        };
        const int64_t ax = index(x0, image.width, modeU), bx = index(x0 + 1, image.width, modeU);
        const int64_t ay = index(y0, image.height, modeV), by = index(y0 + 1, image.height, modeV);
        return Mix(Read(image, ax, ay), Read(image, bx, ay), Read(image, ax, by), Read(image, bx, by), fx,
                   fy);
    }

    static float Factor(uint32_t blend, const Colour& source) {
        switch (blend) {
        case kBlendZero:
            return 0;
        case kBlendSrcAlpha:
            return source.Alpha() / 255.0f;
        case kBlendInvSrcAlpha:
            return 1 - source.Alpha() / 255.0f;
        default:
            return 1;
        }
    }

    // Fills the pixels whose centres (integer coordinates) lie inside the triangle, edges shared by
    // two triangles drawn once (top-left rule); texture coordinates interpolate linearly.
    void Triangle(Point2 a, Point2 b, Point2 c) {
        const auto edge = [](const Point2& p, const Point2& q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        float area = edge(a, b, c.x, c.y);
        if (area == 0) return;
        // With y down, a positive area runs clockwise on the screen.
        const uint32_t cull = State(renderStates_, kRsCullMode);
        if ((cull == 2 && area > 0) || (cull == 3 && area < 0)) return;
        if (area < 0) std::swap(b, c), area = -area;
        const auto topLeft = [](const Point2& p, const Point2& q) {
            return (p.y == q.y && q.x > p.x) || q.y < p.y; // a top edge, or a left edge (clockwise order)
        };
        const bool tl0 = topLeft(b, c), tl1 = topLeft(c, a), tl2 = topLeft(a, b);
        const int64_t minX = std::max<int64_t>(0, int64_t(std::ceil(std::min({a.x, b.x, c.x}))));
        const int64_t maxX =
            std::min<int64_t>(back_->width - 1, int64_t(std::floor(std::max({a.x, b.x, c.x}))));
        const int64_t minY = std::max<int64_t>(0, int64_t(std::ceil(std::min({a.y, b.y, c.y}))));
        const int64_t maxY =
            std::min<int64_t>(back_->height - 1, int64_t(std::floor(std::max({a.y, b.y, c.y}))));
        // Texels per pixel decide between the minification and magnification filters.
        const float dudx = ((b.u - a.u) * (c.y - a.y) - (c.u - a.u) * (b.y - a.y)) / area;
        const float dvdy = ((c.v - a.v) * (b.x - a.x) - (b.v - a.v) * (c.x - a.x)) / area;
        const float texels = texture_ != nullptr ? std::abs(dudx) * float(texture_->image->width) *
                                                       std::abs(dvdy) * float(texture_->image->height)
                                                 : 1;
        const uint32_t filter = State(samplerStates_, texels > 1 ? kSampMinFilter : kSampMagFilter);
        const bool useTexture = State(stageStates_, kTssColorOp) == kTopSelectArg1 &&
                                State(stageStates_, kTssColorArg1) == kTaTexture;
        const bool blend = State(renderStates_, kRsAlphaBlendEnable) != 0;
        const uint32_t sourceBlend = State(renderStates_, kRsSrcBlend);
        const uint32_t destinationBlend = State(renderStates_, kRsDestBlend);
        const float inverseArea = 1.0f / area;
        const bool linear = filter == kTexfLinear;
        const uint32_t modeU = State(samplerStates_, kSampAddressU),
                       modeV = State(samplerStates_, kSampAddressV);
        // Each edge function is linear in x along a row: its zero bounds the row's span, which is
        // widened by a pixel each way so that the exact test below alone decides the boundary pixels.
        const auto span = [&](const Point2& p, const Point2& q, float y, float* from, float* to) {
            const float slope = -(q.y - p.y), offset = (q.x - p.x) * (y - p.y) + (q.y - p.y) * p.x;
            if (slope > 0)
                *from = std::max(*from, -offset / slope - 1);
            else if (slope < 0)
                *to = std::min(*to, -offset / slope + 1);
            else if (offset < 0)
                *to = *from - 1;
        };
        for (int64_t y = minY; y <= maxY; ++y) {
            float from = float(minX), to = float(maxX);
            span(b, c, float(y), &from, &to), span(c, a, float(y), &from, &to),
                span(a, b, float(y), &from, &to);
            if (to < from) continue;
            const int64_t first = std::max<int64_t>(minX, int64_t(from)),
                          last = std::min<int64_t>(maxX, int64_t(to) + 1);
            for (int64_t x = first; x <= last; ++x) {
                const float w0 = edge(b, c, float(x), float(y)), w1 = edge(c, a, float(x), float(y));
                const float w2 = edge(a, b, float(x), float(y));
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
                const float u = (w0 * a.u + w1 * b.u + w2 * c.u) * inverseArea;
                const float v = (w0 * a.v + w1 * b.v + w2 * c.v) * inverseArea;
                // Without a texture argument the stage passes the (absent, white) diffuse colour.
                Colour source = useTexture ? Sample(u, v, linear, modeU, modeV) : FromArgb(0xFFFFFFFF);
                if (blend) {
                    const float fs = Factor(sourceBlend, source), fd = Factor(destinationBlend, source);
                    const Colour target = fd != 0 ? Read(*back_, x, y) : Colour{};
                    source.c = _mm_add_ps(_mm_mul_ps(source.c, _mm_set1_ps(fs)),
                                          _mm_mul_ps(target.c, _mm_set1_ps(fd)));
                }
                Write(*back_, x, y, source);
            }
        }
    }

    uint64_t generation_ = 0;
    std::shared_ptr<DeviceCore> core_;
    Hwnd window_ = 0;
    std::shared_ptr<Image> back_;
    std::unique_ptr<Image> shown_; // what Present draws into the window
    std::map<uint32_t, uint32_t> renderStates_, samplerStates_, stageStates_;
    Matrix view_;
    uint32_t fvf_ = 0;
    bool inScene_ = false;
    Texture* texture_ = nullptr;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0;
    uint32_t stride_ = 0;
};

class Direct3D final : public Counted<IDirect3D9> {
public:
    uint32_t GetAdapterCount() override { return uint32_t(AdapterMonitors().size()); }
    win32::HMonitor GetAdapterMonitor(uint32_t adapter) override {
        const std::vector<win32::HMonitor> monitors = AdapterMonitors();
        return adapter < monitors.size() ? monitors[adapter] : 0;
    }
    HRESULT GetDeviceCaps(uint32_t adapter, uint32_t type, Caps* caps) override {
        if (caps == nullptr || adapter >= GetAdapterCount()) return kErrInvalidCall;
        if (type != kDevTypeHal) return kErrNotAvailable;
        std::lock_guard lock(g_mutex);
        const auto found = g_vertexShaderVersions.find(adapter);
        *caps = Caps{type, adapter, found != g_vertexShaderVersions.end() ? found->second : 0xFFFE0200u};
        return kOk;
    }
    // One of software or hardware vertex processing must be asked for.
    HRESULT CreateDevice(uint32_t adapter, uint32_t type, Hwnd focusWindow, uint32_t behaviour,
                         PresentParameters* parameters, IDirect3DDevice9** device) override {
        if (device == nullptr) return kErrInvalidCall;
        *device = nullptr;
        if (parameters == nullptr || adapter >= GetAdapterCount()) return kErrInvalidCall;
        if (type != kDevTypeHal) return kErrNotAvailable;
        const uint32_t processing =
            behaviour & (kCreateSoftwareVertexProcessing | kCreateHardwareVertexProcessing);
        if (processing == 0 ||
            processing == (kCreateSoftwareVertexProcessing | kCreateHardwareVertexProcessing))
            return kErrInvalidCall;
        const Hwnd window = parameters->deviceWindow != 0 ? parameters->deviceWindow : focusWindow;
        if (!parameters->windowed || !win32::IsWindow(window)) return kErrInvalidCall;
        if (const HRESULT injected = InjectedFailure("CreateDevice"); injected != kOk) return injected;
        *device = new Device(adapter, focusWindow, *parameters);
        std::lock_guard lock(g_mutex);
        Keep(g_record.creations, DeviceCreation{adapter, window, behaviour, *parameters});
        return kOk;
    }
};

} // namespace

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion) {
    return sdkVersion == kSdkVersion ? new Direct3D() : nullptr;
}

void SetCooperativeLevelForTesting(HRESULT level) {
    std::lock_guard lock(g_mutex);
    if (level == kErrDeviceNotReset) ++g_lossGeneration;
    g_level = level;
}

void SetVertexShaderVersionForTesting(uint32_t adapter, uint32_t version) {
    std::lock_guard lock(g_mutex);
    g_vertexShaderVersions[adapter] = version;
}

void FailNextForTesting(const char* call, HRESULT result, uint32_t count) {
    std::lock_guard lock(g_mutex);
    g_failures[call] = {result, count};
}

Record RecordForTesting() {
    std::lock_guard lock(g_mutex);
    return g_record;
}

void ResetForTesting() {
    std::lock_guard lock(g_mutex);
    const uint32_t alive = g_record.devicesAlive;
    g_record = Record{};
    g_record.devicesAlive = alive;
    g_failures.clear();
    g_vertexShaderVersions.clear();
    g_level = kOk;
}

} // namespace d3d9
