// Frame conversion, the pixel-type marker, safe areas, notify windows and the GDI display.
#include "media/player/Displays.h"

#include "host/nostrel/Nostrel.h"
#include "media/player/DVFrame.h"
#include "media/player/PlayerFrame.h"
#include "media/player/PlayerSettings.h"
#include "media/player/WindowClasses.h"
#include "outside/gdi/Brushes.h"
#include "outside/gdi/Pens.h"
#include "outside/vfw/DrawDib.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Sync.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace delvar {

namespace {

// Turns player frames into 32-bit pixels and puts them in a window through DrawDib, with optional
// marker triangles and safe-area outlines on top. DxDisplay keeps the window, rectangle, field
// mode, source fractions and safe areas; Draw takes the process-wide display lock and hands them
// to DrawFrame, which for GDI passes them on to the counted shared object. That object converts
// into its own pixel buffer, so two displays must not draw at once, which the lock ensures for
// calls through Draw. A hidden notify window per display sets its reset flag when the screen mode
// changes, through a map with a mutex of its own.
constexpr uint32_t kBgra = 0x61726762; // 'bgra'
constexpr uint32_t kVuya = 0x61797576; // 'vuya'
constexpr uint32_t kWmDisplayChange = 0x007E;
constexpr char kNotifyClass[] = "InvisibleDisplayNotifyWindow";
constexpr char kMarkerValue[] = "EnablePixelTypeDogEar_01";

// Holds the section for a scope.
class Held {
public:
    explicit Held(win32::CriticalSection& section) : section_(section) { section_.Enter(); }
    ~Held() { section_.Leave(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    win32::CriticalSection& section_;
};

// Taken around every draw and every change of a display's window or source, for all displays.
win32::CriticalSection& DisplayLock() {
    static win32::CriticalSection lock;
    return lock;
}

// Guards g_notifyMap. The destructor and RemakeNotifyWindow erase a display's entry under it
// before destroying the window, so NotifyProcedure cannot reach a display through an entry that
// has been taken out.
std::mutex g_notifyMutex;
std::map<win32::Hwnd, DxDisplay*> g_notifyMap;

// Runs on the thread that made the notify window. A display change for a window that is not in the
// map is swallowed with 0; the flag stays set until the drawing side clears it.
win32::LResult NotifyProcedure(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                               win32::LParam lParam) {
    if (message != kWmDisplayChange) return win32::DefWindowProcA(window, message, wParam, lParam);
    std::lock_guard lock(g_notifyMutex);
    if (const auto found = g_notifyMap.find(window); found != g_notifyMap.end())
        found->second->SetResetFlag(1);
    return 0;
}

// Reads the marker switch, writing the value read back so that it always exists afterwards.
bool ReadMarkerSwitch() {
    win32::HKey key = nullptr;
    // RegCreateKeyA opens the key or makes it when it is absent, so a failure here means the key
    // cannot be had at all, and the marker then stays off.
    if (win32::RegCreateKeyA(win32::kHKeyCurrentUser, kPlayerSettingsKey, &key) != 0) return false;
    const bool set = ReadAndKeepSwitch(key, kMarkerValue);
    win32::RegCloseKey(key);
    return set;
}

// Writes the colour low byte first, which is b, g, r, a in memory: 0xFF0000FF becomes FF 00 00 FF,
// opaque blue.
void PutPixel(uint8_t* row, int32_t x, uint32_t colour) {
    for (int32_t i = 0; i < 4; ++i) row[4 * x + i] = uint8_t(colour >> (8 * i));
}

// Made by the first DxGDIDisplay and deleted by the last; the pointer and the reference count
// change only under g_sharedGdiMutex.
DxSharedGDIDisplay* g_sharedGdi = nullptr;
std::mutex g_sharedGdiMutex;

} // namespace

// Negative sides count as zero for the buffer, so the product cannot wrap to a huge size. A 720 x
// 576 display gets 720 * 576 * 4 = 1658880 bytes.
DxSharedDisplay::DxSharedDisplay(int32_t width, int32_t height)
    : conversion_(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4), conversionWidth_(width),
      conversionHeight_(height), marker_(ReadMarkerSwitch()) {}

DxSharedDisplay::~DxSharedDisplay() = default;

// Draws a right-angled triangle in each corner of the buffer's first rows: the left one in bands
// that tell the pixel format, the right one in a colour that tells the display kind. For height
// 480 the side is 40, so row 0 has 40 marked pixels at either end and row 39 has one.
void DrawPixelTypeMarker(uint8_t* destination, int32_t rowBytes, int32_t width, int32_t height,
                         uint32_t format, MarkerKind kind) {
    const int32_t side = height / 12;
    // Heights below 60 give a side of 4 or less and get no marker; the width test keeps both
    // triangles inside the row.
    if (side <= 4 || side > width || side > height) return;
    std::vector<uint32_t> bands;
    if (format == kFormatDVNtsc)
        bands = {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF000000};
    else if (format == kFormatDVPal)
        bands = {0xFFFFFF00, 0xFFFF0000, 0xFFFFFF00, 0xFF000000};
    else if (format == kBgra)
        bands = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    else if (format == kVuya)
        bands = {0xFFFF00FF, 0xFFFFFF00, 0xFF929292, 0xFFFFFFFF};
    else
        bands = {0xFFFFFFFF};
    // With side 45 a band is 45 / 4 = 11 rows, so row 44 would ask for band 4; the clamp in the
    // loop gives it band 3.
    const int32_t bandRows = bands.size() == 1 ? side : std::max(side / 4, 1);
    const uint32_t end = kind == MarkerKind::Gdi ? 0xFFFFFF00 : 0xFF00FF00;
    for (int32_t i = 0; i < side; ++i) {
        uint8_t* row = destination + int64_t(rowBytes) * i;
        // Rows past the last whole band keep its colour.
        const uint32_t colour = bands[size_t(std::min(i / bandRows, int32_t(bands.size()) - 1))];
        for (int32_t x = 0; x < side - i; ++x) PutPixel(row, x, colour);
        for (int32_t x = width - (side - i); x < width; ++x) PutPixel(row, x, end);
    }
}

// A DV frame is decoded straight into the destination when no field is asked for and the size is
// the full or the half one; otherwise it goes through conversion_ and is scaled from there.
// Uncompressed frames are scaled directly from their own pixels.
bool DxSharedDisplay::Convert(const PlayerFrame& frame, uint8_t* destination, int32_t rowBytes, int32_t width,
                              int32_t height, int32_t fieldMode, MarkerKind kind) {
    usedConversion_ = false;
    if (destination == nullptr || width <= 0 || height <= 0) return false;
    const uint32_t format = frame.GetPixelFormat();
    const host::Rect bounds = frame.GetBounds();
    const int32_t sourceWidth = bounds.right - bounds.left;
    const int32_t sourceHeight = bounds.bottom - bounds.top;
    // DV is decoded top row first. Starting at the last row with a negative stride turns the
    // picture bottom-up without another copy.
    uint8_t* const lastRow = destination + int64_t(rowBytes) * (height - 1);
    bool drawn = false;
    if (format == kFormatDVNtsc || format == kFormatDVPal) {
        const bool ntsc = format == kFormatDVNtsc;
        const int32_t bytes = int32_t(ntsc ? kDVFrameBytes525 : kDVFrameBytes625);
        const int32_t lines = ntsc ? 480 : 576;
        const uint8_t* dv = frame.GetDVData();
        // The decoder is told the full frame length for the standard, so shorter data must be
        // turned away before it is read.
        if (dv == nullptr || frame.GetDVSize() < bytes) return false;
        if (fieldMode == 0 && ((width == 720 && height == lines) || (width == 360 && height == lines / 2))) {
            drawn = ExportedIR_DecompressDV(dv, bytes, lastRow, -rowBytes, width, height, kBgra,
                                            width == 360 ? 2 : 0) == 0;
        } else {
            // conversion_ was sized once in the constructor; a larger frame would be decoded past
            // its end.
            if (sourceWidth <= 0 || sourceHeight <= 0 || sourceWidth > conversionWidth_ ||
                sourceHeight > conversionHeight_)
                return false;
            usedConversion_ = true;
            const int32_t step = sourceWidth * 4;
            // The frame is decoded at its own size, so the codec's half-size flag never applies here.
            if (ExportedIR_DecompressDV(dv, bytes, conversion_.data(), step, sourceWidth, sourceHeight, kBgra,
                                        0) != 0)
                return false;
            // The decoded rows are top first: mode 1 takes rows 0, 2, 4 and so on, mode 2 rows 1,
            // 3, 5. Doubling the stride and halving the height turns 480 rows into one field of
            // 240.
            const uint8_t* first = conversion_.data() + (fieldMode == 2 ? step : 0);
            const bool field = fieldMode == 1 || fieldMode == 2;
            drawn = ExportedIR_CopyScaleConvert(first, field ? 2 * step : step, kBgra, 0, 0, sourceWidth,
                                                field ? sourceHeight / 2 : sourceHeight, lastRow, -rowBytes,
                                                kBgra, 0, 0, width, height, 3) == 0;
        }
    } else if (format == kBgra || format == kVuya) {
        const uint8_t* pixels = frame.GetPixels();
        const int32_t sourceRowBytes = frame.GetRowBytes();
        // Bounds that claim more than the row bytes hold are read only within the rows.
        const int32_t readWidth = std::min(sourceWidth, sourceRowBytes / 4);
        if (pixels == nullptr || readWidth <= 0 || sourceHeight <= 0) return false;
        const bool field = fieldMode == 1 || fieldMode == 2;
        const uint8_t* first = pixels + (fieldMode == 1 ? sourceRowBytes : 0);
        drawn = ExportedIR_CopyScaleConvert(first, field ? 2 * sourceRowBytes : sourceRowBytes, format, 0, 0,
                                            readWidth, field ? sourceHeight / 2 : sourceHeight, destination,
                                            rowBytes, kBgra, 0, 0, width, height, 3) == 0;
    }
    if (drawn && marker_) DrawPixelTypeMarker(destination, rowBytes, width, height, format, kind);
    return drawn;
}

std::vector<SafeAreaStroke> SafeAreaStrokes(const SafeArea& first, const SafeArea& second, int32_t width,
                                            int32_t height) {
    std::vector<SafeAreaStroke> strokes;
    // The light outline lies one pixel up and left of the dark one and is pushed after it, so it
    // is drawn on top and the dark one looks like its shadow. The list order is the drawing order.
    const auto outlinePair = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        strokes.push_back({{l, t, r, b}, false, true});
        strokes.push_back({{l - 1, t - 1, r - 1, b - 1}, true, true});
    };
    // Four marks of 12 x 1 pixels across the middles of the sides; the left one runs from l - 7 to
    // l + 5.
    const auto centreMarks = [&](int32_t l, int32_t t, int32_t r, int32_t b, bool light) {
        const int32_t m = t + (b - t) / 2;
        const int32_t c = l + (r - l) / 2;
        strokes.push_back({{l - 7, m, l + 5, m + 1}, light, false});
        strokes.push_back({{r - 7, m, r + 5, m + 1}, light, false});
        strokes.push_back({{c, t - 7, c + 1, t + 5}, light, false});
        strokes.push_back({{c, b - 7, c + 1, b + 5}, light, false});
    };
    const auto margins = [&](const SafeArea& area, int32_t* x, int32_t* y, int32_t* r, int32_t* b) {
        // The fraction is shared by both sides, hence the half: 0.25 of a width of 640 gives 80 on
        // either side, so x is 80 and r is 560.
        const double mx = double(area.horizontal) * width * 0.5;
        const double my = double(area.vertical) * height * 0.5;
        *x = int32_t(mx), *y = int32_t(my), *r = int32_t(width - mx), *b = int32_t(height - my);
    };
    int32_t x = 0, y = 0, r = 0, b = 0;
    if (first.enabled) {
        margins(first, &x, &y, &r, &b);
        centreMarks(x + 1, y + 1, r + 1, b + 1, false);
        outlinePair(x, y, r, b);
        centreMarks(x, y, r, b, true);
    }
    if (second.enabled) {
        margins(second, &x, &y, &r, &b);
        outlinePair(x, y, r, b);
    }
    return strokes;
}

DxDisplay::~DxDisplay() {
    if (notify_ == 0) return;
    {
        // The entry goes before the window does, so a message that arrives during DestroyWindow no
        // longer finds this display.
        std::lock_guard lock(g_notifyMutex);
        g_notifyMap.erase(notify_);
    }
    win32::DestroyWindow(notify_);
}

HResult RefreshUnderLock(DxDisplay& display) {
    const Held held(DisplayLock());
    return display.Refresh();
}

HResult DxDisplay::Draw(const PlayerFrame& frame) {
    const Held held(DisplayLock());
    return DrawFrame(frame, window_, rect_);
}

void DxDisplay::RemakeNotifyWindow() {
    if (notify_ != 0) {
        {
            std::lock_guard lock(g_notifyMutex);
            g_notifyMap.erase(notify_);
        }
        win32::DestroyWindow(notify_);
        notify_ = 0;
    }
    const win32::Hwnd desktop = win32::GetDesktopWindow();
    if (desktop == 0) return;
    // A function-local static, so the class is registered once, by the first display that gets
    // this far, and serves all later notify windows.
    static const ModuleWindowClass registration(kNotifyClass, &NotifyProcedure);
    notify_ = win32::CreateWindowExA(0, kNotifyClass, nullptr, win32::kWsChild, 0, 0, 10, 10, desktop, 0,
                                     nullptr, nullptr);
    if (notify_ == 0) return;
    std::lock_guard lock(g_notifyMutex);
    g_notifyMap[notify_] = this;
}

HResult DxDisplay::SetWindow(win32::Hwnd window, const gdi::Rect& rect, int32_t fieldMode, int32_t, int32_t) {
    const Held held(DisplayLock());
    // The stored values are set before Prepare, which a derived display may base its set-up on;
    // all of it happens under the display lock, so Draw cannot see a new window with an old
    // rectangle.
    RemakeNotifyWindow();
    window_ = window;
    rect_ = rect;
    fieldMode_ = fieldMode;
    return Prepare();
}

HResult DxDisplay::SetSourceRect(float left, float top, float right, float bottom) {
    const Held held(DisplayLock());
    source_[0] = left, source_[1] = top, source_[2] = right, source_[3] = bottom;
    return OnSourceRectChanged();
}

void DxDisplay::SetSafeAreas(int32_t enable1, float horizontal1, float vertical1, int32_t enable2,
                             float horizontal2, float vertical2) {
    safe_[0] = {enable1 > 0, horizontal1 * 0.01f, vertical1 * 0.01f};
    safe_[1] = {enable2 > 0, horizontal2 * 0.01f, vertical2 * 0.01f};
}

const char* DxDisplay::GetErrorText(HResult) {
    return GetShared()->GetText();
}

DxSharedGDIDisplay::DxSharedGDIDisplay(int32_t width, int32_t height)
    : DxSharedDisplay(width, height), width(width), height(height),
      pixels_(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4), drawDib_(vfw::DrawDibOpen()) {}

DxSharedGDIDisplay::~DxSharedGDIDisplay() {
    vfw::DrawDibClose(drawDib_);
}

HResult DxSharedGDIDisplay::DrawFrame(const PlayerFrame& frame, win32::Hwnd window, const gdi::Rect& rect,
                                      int32_t fieldMode, const float source[4], const SafeArea safe[2]) {
    if (drawDib_ == nullptr || pixels_.empty()) return kEFail;
    const gdi::HDC dc = win32::GetDC(window);
    const host::Rect bounds = frame.GetBounds();
    const int32_t sourceWidth = bounds.right - bounds.left;
    const int32_t sourceHeight = bounds.bottom - bounds.top;
    const int32_t rectWidth = rect.right - rect.left;
    const int32_t rectHeight = rect.bottom - rect.top;
    // An empty frame or rectangle is no error: nothing is drawn, but the device context still has
    // to be given back.
    if (sourceWidth <= 0 || sourceHeight <= 0 || rectWidth <= 0 || rectHeight <= 0) {
        win32::ReleaseDC(window, dc);
        return kSOk;
    }
    const uint32_t format = frame.GetPixelFormat();
    if (format == kFormatDVNtsc || format == kFormatDVPal || format == kBgra || format == kVuya) {
        // One field has half the rows, 240 of 480; DrawDibDraw stretches them over the whole
        // rectangle.
        const int32_t pictureHeight = fieldMode != 0 ? sourceHeight / 2 : sourceHeight;
        // A frame larger than the shared buffer has nowhere to go.
        if (sourceWidth <= width && pictureHeight <= height && pictureHeight > 0 &&
            Convert(frame, pixels_.data(), sourceWidth * 4, sourceWidth, pictureHeight, fieldMode,
                    MarkerKind::Gdi)) {
            // Fractions become pixels by truncation: a left edge of 0.25 on a 720-pixel frame is
            // 180. A rectangle that comes out empty or reversed is not drawn.
            const auto x0 = int32_t(float(sourceWidth) * source[0]);
            const auto y0 = int32_t(float(pictureHeight) * source[1]);
            const auto x1 = int32_t(float(sourceWidth) * source[2]);
            const auto y1 = int32_t(float(pictureHeight) * source[3]);
            if (x0 < x1 && y0 < y1) {
                gdi::BitmapInfoHeader header;
                header.size = 40;
                header.width = sourceWidth;
                // A positive height declares a bottom-up bitmap, which is the row order Convert
                // writes.
                header.height = pictureHeight;
                header.planes = 1;
                header.bitCount = 32;
                header.sizeImage = uint32_t(sourceWidth) * uint32_t(pictureHeight) * 4;
                vfw::DrawDibDraw(drawDib_, dc, rect.left, rect.top, rectWidth, rectHeight, &header,
                                 pixels_.data(), x0, y0, x1 - x0, y1 - y0, 0);
            }
        }
    }
    // The safe areas are drawn even when the frame could not be converted, and are measured on the
    // window rectangle, not on the frame.
    const std::vector<SafeAreaStroke> strokes = SafeAreaStrokes(safe[0], safe[1], rectWidth, rectHeight);
    if (!strokes.empty()) {
        const gdi::HPEN light = gdi::CreatePen(gdi::kPsSolid, 1, 0xE6E6E6);
        const gdi::HPEN dark = gdi::CreatePen(gdi::kPsSolid, 1, 0x505050);
        const gdi::HPEN oldPen = gdi::SelectObject(dc, dark);
        // With the null brush Rectangle draws only its border and leaves the picture inside alone.
        const gdi::HBRUSH oldBrush = gdi::SelectObject(dc, gdi::GetStockNullBrush());
        for (const SafeAreaStroke& stroke : strokes) {
            gdi::SelectObject(dc, stroke.light ? light : dark);
            gdi::Rectangle(dc, rect.left + stroke.rect.left, rect.top + stroke.rect.top,
                           rect.left + stroke.rect.right, rect.top + stroke.rect.bottom);
        }
        // The old pen and brush go back in before the deletes, because GDI does not delete a pen
        // that is still selected.
        gdi::SelectObject(dc, oldPen);
        gdi::SelectObject(dc, oldBrush);
        gdi::DeleteObject(light);
        gdi::DeleteObject(dark);
    }
    win32::ReleaseDC(window, dc);
    return kSOk;
}

DxGDIDisplay::DxGDIDisplay(int32_t width, int32_t height) {
    std::lock_guard lock(g_sharedGdiMutex);
    // The size counts only for the display that makes the shared object; later displays get the
    // existing buffer whatever size they ask for.
    if (g_sharedGdi == nullptr) g_sharedGdi = new DxSharedGDIDisplay(width, height);
    shared_ = g_sharedGdi;
    ++shared_->references;
}

DxGDIDisplay::~DxGDIDisplay() {
    std::lock_guard lock(g_sharedGdiMutex);
    // The count is lowered and the pointer cleared under one lock, so a display being made
    // meanwhile either keeps the object alive or makes a new one.
    if (--shared_->references == 0) {
        delete shared_;
        g_sharedGdi = nullptr;
    }
}

HResult DxGDIDisplay::DrawFrame(const PlayerFrame& frame, win32::Hwnd window, const gdi::Rect& rect) {
    return shared_->DrawFrame(frame, window, rect, fieldMode_, source_, safe_);
}

DxSharedGDIDisplay* SharedGDIDisplayForTesting() {
    std::lock_guard lock(g_sharedGdiMutex);
    return g_sharedGdi;
}

} // namespace delvar
