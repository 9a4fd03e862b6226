// The player's desktop displays: the abstract display with its notify window, the shared object that
// converts frames and draws the pixel-type marker, and the GDI display with its safe areas.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vfw {
struct DrawDibSession;
}

namespace delvar {

class PlayerFrame;

using HResult = int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kEFail = int32_t(0x80004005u);

// Which display a converted frame is for: it picks the colour of the marker's right triangle.
enum class MarkerKind { Gdi, Direct3D };

// What every display of a kind shares in the process: the error text, the conversion buffer for DV
// frames that must be decoded before scaling, and the marker switch read once from the settings.
class DxSharedDisplay {
public:
    // The conversion buffer holds width x height 32-bit pixels.
    DxSharedDisplay(int32_t width, int32_t height);
    DxSharedDisplay(const DxSharedDisplay&) = delete;
    DxSharedDisplay& operator=(const DxSharedDisplay&) = delete;
    virtual ~DxSharedDisplay();
    virtual char* GetText() { return text_; }

    // Puts the frame into a 32-bit 'bgra' destination of width x height in the host's row order
    // (bottom-up), the field mode taking every other row; false for a format that is not drawn or a
    // frame whose pixels do not fit what it claims.
    bool Convert(const PlayerFrame& frame, uint8_t* destination, int32_t rowBytes, int32_t width,
                 int32_t height, int32_t fieldMode, MarkerKind kind);
    bool MarkerOn() const { return marker_; }
    // Whether the last Convert went through the conversion buffer (tests of the straight decode).
    bool UsedConversionBuffer() const { return usedConversion_; }

protected:
    char text_[256] = "None";

private:
    std::vector<uint8_t> conversion_;
    int32_t conversionWidth_;
    int32_t conversionHeight_;
    bool marker_ = false;
    bool usedConversion_ = false;
};

// Draws the marker triangles for a frame of that pixel format into a top-row-first 32-bit buffer.
void DrawPixelTypeMarker(uint8_t* destination, int32_t rowBytes, int32_t width, int32_t height,
                         uint32_t format, MarkerKind kind);

struct SafeArea {
    bool enabled = false;
    float horizontal = 0; // fractions of the drawing area (the player's percentage x 0.01)
    float vertical = 0;
};

// The rectangles (left, top, right, bottom) that draw the safe areas on a width x height area, each
// with its colour: true light, false dark. GDI outlines them with 1-pixel pens; the Direct3D display
// fills them.
struct SafeAreaStroke {
    gdi::Rect rect;
    bool light;
    bool outline; // an outline of the rectangle; otherwise a filled mark
};
std::vector<SafeAreaStroke> SafeAreaStrokes(const SafeArea& first, const SafeArea& second, int32_t width,
                                            int32_t height);

class DxDisplay {
public:
    DxDisplay() = default;
    DxDisplay(const DxDisplay&) = delete;
    DxDisplay& operator=(const DxDisplay&) = delete;
    virtual ~DxDisplay();

    virtual void Destroy() = 0;
    // Draws under the process's display lock into the stored window and rectangle.
    virtual HResult Draw(const PlayerFrame& frame);
    // Makes the notify window anew, stores the window, its rectangle and the field mode, and prepares.
    virtual HResult SetWindow(win32::Hwnd window, const gdi::Rect& rect, int32_t fieldMode, int32_t unused1,
                              int32_t unused2);
    virtual HResult SetSourceRect(float left, float top, float right, float bottom);
    // Written by the notify window's thread, read by the draw thread.
    virtual void SetResetFlag(uint32_t flag) { resetFlag_.store(flag, std::memory_order_relaxed); }
    // An enable is on above 0; the percentages are stored x 0.01.
    virtual void SetSafeAreas(int32_t enable1, float horizontal1, float vertical1, int32_t enable2,
                              float horizontal2, float vertical2);
    virtual const char* GetErrorText(HResult result);
    virtual DxSharedDisplay* GetShared() = 0;
    virtual HResult DrawFrame(const PlayerFrame& frame, win32::Hwnd window, const gdi::Rect& rect) = 0;
    virtual HResult Prepare() = 0;
    virtual HResult OnSourceRectChanged() = 0;
    virtual HResult Refresh() = 0;

    uint32_t ResetFlag() const { return resetFlag_.load(std::memory_order_relaxed); }
    // The source rectangle as fractions of the frame: left, top, right, bottom.
    const float* SourceFractions() const { return source_; }
    win32::Hwnd NotifyWindow() const { return notify_; }
    int32_t FieldMode() const { return fieldMode_; }

protected:
    win32::Hwnd window_ = 0;
    gdi::Rect rect_;
    int32_t fieldMode_ = 0;
    std::atomic<uint32_t> resetFlag_{0};
    win32::Hwnd notify_ = 0;
    SafeArea safe_[2];
    float source_[4] = {0, 0, 1, 1};

private:
    void RemakeNotifyWindow();
};

// The display's Refresh under the process's display lock.
HResult RefreshUnderLock(DxDisplay& display);

// The one process-wide GDI object: its drawing buffer and DrawDib session, counted by its displays.
class DxSharedGDIDisplay : public DxSharedDisplay {
public:
    DxSharedGDIDisplay(int32_t width, int32_t height);
    ~DxSharedGDIDisplay() override;
    HResult DrawFrame(const PlayerFrame& frame, win32::Hwnd window, const gdi::Rect& rect, int32_t fieldMode,
                      const float source[4], const SafeArea safe[2]);

    int32_t width;
    int32_t height;
    int32_t references = 0;

private:
    std::vector<uint8_t> pixels_;
    vfw::DrawDibSession* drawDib_;
};

class DxGDIDisplay : public DxDisplay {
public:
    // Shares the process's GDI object, making it with this size when there is none.
    DxGDIDisplay(int32_t width, int32_t height);
    ~DxGDIDisplay() override;

    void Destroy() override { delete this; }
    DxSharedDisplay* GetShared() override { return shared_; }
    HResult DrawFrame(const PlayerFrame& frame, win32::Hwnd window, const gdi::Rect& rect) override;
    HResult Prepare() override { return kSOk; }
    HResult OnSourceRectChanged() override { return kSOk; }
    HResult Refresh() override { return kSOk; }

private:
    DxSharedGDIDisplay* shared_;
};

// The process's GDI object, or null while no GDI display exists (tests).
DxSharedGDIDisplay* SharedGDIDisplayForTesting();

} // namespace delvar
