// The framework's buttons: two-bitmap toggle and kick buttons, the roll-over button of four bitmaps and
// the native button of the user-interface stand-in.
#pragma once

#include <cstdint>

#include "audio/framework/TriBitmapControl.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/vstgui/DrawContext.h"
#include "outside/win32-ui/Windows.h"

namespace audio {

class CPluginEditor;

// The system's button-face colour, that buttons and meters fill their ground with.
vstgui::CColor ButtonFace();

// Off image (the background, drawn from the off offset) while the value is 0, the on image from (0, 0)
// otherwise; both are held while the button lives, and without either it draws nothing. A click
// toggles the value on its integer part.
class CTwoBitmapButton : public vstgui::CControl {
public:
    CTwoBitmapButton(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                     vstgui::CBitmap* off, vstgui::CBitmap* on, const vstgui::CPoint& offOffset = {});
    ~CTwoBitmapButton() override;

    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;

private:
    vstgui::CBitmap* on_;
    vstgui::CPoint offOffset_;
};

// On while held inside, its old value while dragged outside, and 0 after release.
class CTwoBitmapKickButton : public CTwoBitmapButton {
public:
    using CTwoBitmapButton::CTwoBitmapButton;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
};

// Draw modes of the roll-over button.
inline constexpr int32_t kDrawPlain = 0;
inline constexpr int32_t kDrawTransparent = 1;
inline constexpr int32_t kDrawAlpha = 2;

// Off, off-hover, on and on-hover images; the hover images only while the pointer is over it and it is
// not pressed. Without all four it draws nothing. A press that is released outside changes nothing.
class CTriBitmapButton : public CTriBitmapControl {
public:
    CTriBitmapButton(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                     vstgui::CBitmap* off, vstgui::CBitmap* offHover, vstgui::CBitmap* on,
                     vstgui::CBitmap* onHover, int32_t drawMode, uint8_t alpha);

    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    // Fills the rectangle with the button-face colour, then draws the bitmap from offset by the draw
    // mode (other modes: the fill only).
    virtual void drawImage(vstgui::CDrawContext* context, vstgui::CBitmap* bitmap, const vstgui::CRect& rect,
                           const vstgui::CPoint& offset);
    void setImageOffset(const vstgui::CPoint& offset) { imageOffset_ = offset; }
    bool isPressed() const { return pressed_; }

private:
    bool pressed_ = false;
    vstgui::CPoint imageOffset_;
};

// Kinds of the native button.
inline constexpr int32_t kWinPushButton = 0;  // shows the value as its pushed state
inline constexpr int32_t kWinCheckBox = 1;    // shows the value as its check mark
inline constexpr int32_t kWinRadioButton = 2; // shows the value as its check mark
inline constexpr int32_t kWinKickButton = 3;  // shows nothing

// A "BUTTON" window, child of the editor frame's window, with the tag as its identifier. A click
// (the frame forwards the window's command) toggles the value and tells the editor.
class CWinButton : public vstgui::CControl {
public:
    // Needs the editor's frame: without one there is no window and the button does nothing.
    CWinButton(const vstgui::CRect& size, CPluginEditor* editor, int32_t tag, const char* caption,
               int32_t kind);
    ~CWinButton() override;

    void draw(vstgui::CDrawContext* context) override;
    bool attached(vstgui::CView* parent) override;
    bool removed(vstgui::CView* parent) override;
    intptr_t notifyCommand(uintptr_t wParam, intptr_t lParam) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    // A font of that face, height and width at normal weight (400) for the caption.
    void setFont(const char* face, int32_t height, int32_t width);
    void setEnabled(bool on);

    win32::Hwnd window() const { return window_; }

private:
    // Sends the value as the window's push or check state, then repaints the window.
    void showState();

    bool pushState_;
    bool checkState_;
    win32::Hwnd window_ = 0;
    gdi::HFONT font_ = nullptr;
};

} // namespace audio
