// The framework's buttons.
#include "audio/framework/Buttons.h"

#include <cmath>
#include <cstring>

#include "audio/framework/PluginEditor.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/Monitors.h"

namespace audio {

using vstgui::CPoint;
using vstgui::CRect;

namespace {

// Draws the framework's buttons and turns presses into values for their listeners. The bitmap
// buttons set the value before they draw, because draw picks the image from it. The kick and
// tri-bitmap buttons stay inside mouse until the left button is up, polling the context and
// letting the frame do its idle work meanwhile. CWinButton instead wraps a native child window:
// its clicks arrive through notifyCommand, and showState copies the value back to the window.
void DrawBitmap(vstgui::CDrawContext* context, vstgui::CBitmap* bitmap, const CRect& rect, const CPoint& from,
                bool transparent) {
    if (transparent)
        bitmap->drawTransparent(context, rect, from);
    else
        bitmap->draw(context, rect, from);
}

// 1 when the value's integer part is 0 (NaN counts as 0), else 0.
float Toggled(float value) {
    // NaN needs its own test because it compares unequal to 0. A value of 0.7 truncates to 0 and
    // gives 1, while 1 or 2.5 gives 0.
    return std::isnan(value) || std::trunc(value) == 0 ? 1.0f : 0.0f;
}

} // namespace

vstgui::CColor ButtonFace() {
    // The system colour holds red in its lowest byte, then green, then blue: 0x00C8D0D4 becomes
    // red D4, green D0, blue C8.
    const uint32_t face = win32::GetSysColor(win32::kColorBtnFace);
    return vstgui::CColor{uint8_t(face), uint8_t(face >> 8), uint8_t(face >> 16), 255};
}

CTwoBitmapButton::CTwoBitmapButton(const CRect& size, vstgui::CControlListener* listener, int32_t tag,
                                   vstgui::CBitmap* off, vstgui::CBitmap* on, const CPoint& offOffset)
    : CControl(size, listener, tag, off), on_(on), offOffset_(offOffset) {
    // Takes a reference for as long as the button lives; the destructor's forget gives it back.
    if (on_ != nullptr) on_->remember();
}

CTwoBitmapButton::~CTwoBitmapButton() {
    if (on_ != nullptr) on_->forget();
}

void CTwoBitmapButton::draw(vstgui::CDrawContext* context) {
    if (getBackground() != nullptr && on_ != nullptr && context != nullptr) {
        // The offset applies to the off image alone; the on image is drawn from its origin.
        if (getValue() == 0)
            DrawBitmap(context, getBackground(), getViewSize(), offOffset_, getTransparency());
        else
            DrawBitmap(context, on_, getViewSize(), CPoint{}, getTransparency());
    }
    setDirty(false);
}

void CTwoBitmapButton::mouse(vstgui::CDrawContext* context, CPoint&, int32_t buttons) {
    if (!getMouseEnabled() || context == nullptr) return;
    // A value of -1 stands for buttons not given, so the current state is asked of the context.
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & vstgui::kLButton) == 0) return;
    setValue(Toggled(getValue()));
    draw(context);
    notifyListener(context);
}

void CTwoBitmapKickButton::mouse(vstgui::CDrawContext* context, CPoint& where, int32_t buttons) {
    if (!getMouseEnabled() || context == nullptr) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & vstgui::kLButton) == 0) return;
    const float before = getValue();
    // The value shown while held is the opposite of the one before the press; outside the button
    // the old one returns.
    const float pressed = before == 0 ? 1.0f : 0.0f;
    vstgui::CFrame* frame = getFrame();
    beginEdit();
    // Read again because the argument describes the moment of the press, and the button may be up
    // by now.
    buttons = context->getMouseButtons();
    if ((buttons & vstgui::kLButton) == 0) {
        // Already released: a click that toggles.
        setValue(Toggled(before));
        draw(context);
        notifyListener(context);
        endEdit();
        return;
    }
    while ((buttons & vstgui::kLButton) != 0) {
        context->getMouseLocation(where);
        const float next = getViewSize().pointInside(where) ? pressed : before;
        // The listener hears of a change only, not of each poll. Starting from 0, pressing inside,
        // leaving and coming back report 1, 0 and 1.
        if (next != getValue()) {
            setValue(next);
            draw(context);
            notifyListener(context);
        }
        // This loop holds the thread until release, so the frame's idle work has to be run from
        // here. The frame is null when the button is in none.
        if (frame != nullptr) frame->doIdleStuff();
        buttons = context->getMouseButtons();
    }
    endEdit();
    // A held press ends at 0 whatever the value was before, unlike the quick click above, which
    // keeps its toggled value.
    setValue(0);
    draw(context);
    notifyListener(context);
}

CTriBitmapButton::CTriBitmapButton(const CRect& size, vstgui::CControlListener* listener, int32_t tag,
                                   vstgui::CBitmap* off, vstgui::CBitmap* offHover, vstgui::CBitmap* on,
                                   vstgui::CBitmap* onHover, int32_t drawMode, uint8_t alpha)
    : CTriBitmapControl(size, listener, tag, off, offHover, on, onHover, drawMode, alpha) {}

void CTriBitmapButton::draw(vstgui::CDrawContext* context) {
    vstgui::CBitmap* off = getBackground();
    vstgui::CBitmap* offHover = bitmap(0);
    vstgui::CBitmap* on = bitmap(1);
    vstgui::CBitmap* onHover = bitmap(2);
    if (off != nullptr && offHover != nullptr && on != nullptr && onHover != nullptr && context != nullptr) {
        // The hover images are held back during a press, so the plain ones show the value being
        // tried.
        const bool hover = isHovered() && !pressed_;
        if (getValue() == 1)
            drawImage(context, hover ? onHover : on, getViewSize(), imageOffset_);
        else
            drawImage(context, hover ? offHover : off, getViewSize(), imageOffset_);
    }
    setDirty(false);
}

void CTriBitmapButton::drawImage(vstgui::CDrawContext* context, vstgui::CBitmap* image, const CRect& rect,
                                 const CPoint& offset) {
    if (context == nullptr) return;
    // The face colour is painted first, so that transparent or blended images do not mix with the
    // picture drawn before. It is also all that shows for a null image or an unknown draw mode.
    context->setFillColor(ButtonFace());
    context->setFrameColor(ButtonFace());
    context->fillRect(rect);
    context->drawRect(rect);
    if (image == nullptr) return;
    switch (drawMode()) {
    case kDrawPlain:
        image->draw(context, rect, offset);
        break;
    case kDrawTransparent:
        image->drawTransparent(context, rect, offset);
        break;
    case kDrawAlpha:
        image->drawAlphaBlend(context, rect, offset, alpha());
        break;
    default:
        break;
    }
}

// Shows the new value at once but tells the listener only when the release is inside. Starting
// from 0, the press shows 1, dragging out shows 0 again, and a release there leaves 0 with no
// notification.
void CTriBitmapButton::mouse(vstgui::CDrawContext* context, CPoint& where, int32_t buttons) {
    if (!getMouseEnabled() || context == nullptr) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & vstgui::kLButton) == 0) return;
    const float before = getValue();
    const float target = Toggled(before);
    setValue(target);
    pressed_ = true;
    draw(context);
    vstgui::CFrame* frame = getFrame();
    beginEdit();
    bool inside = getViewSize().pointInside(where);
    while (((buttons = context->getMouseButtons()) & vstgui::kLButton) != 0) {
        context->getMouseLocation(where);
        const bool now = getViewSize().pointInside(where);
        // Redraws only when the pointer crosses the border, not on each poll.
        if (now != inside) {
            inside = now;
            setValue(inside ? target : before);
            draw(context);
        }
        if (frame != nullptr) frame->doIdleStuff();
    }
    endEdit();
    // Cleared before the last draw, so the hover image can come back.
    pressed_ = false;
    if (inside) {
        setValue(target);
        draw(context);
        notifyListener(context);
    } else {
        setValue(before);
        draw(context);
    }
}

namespace {

uint32_t KindStyle(int32_t kind) {
    // These are the styles that do not change their own check mark on a click, so the mark follows
    // the value sent by showState.
    if (kind == kWinCheckBox) return win32::kBsCheckBox;
    if (kind == kWinRadioButton) return win32::kBsRadioButton;
    return win32::kBsPushButton;
}

} // namespace

CWinButton::CWinButton(const CRect& size, CPluginEditor* editor, int32_t tag, const char* caption,
                       int32_t kind)
    : CControl(size, editor, tag), pushState_(kind == kWinPushButton),
      checkState_(kind == kWinCheckBox || kind == kWinRadioButton) {
    vstgui::CFrame* frame = editor != nullptr ? editor->getFrame() : nullptr;
    // Without a system window to be the parent no native button is made, and the methods below
    // test window_ before using it.
    if (frame == nullptr || frame->getSystemWindow() == 0) return;
    // The tag becomes the child's identifier, by which notifyCommand recognises this button's
    // messages.
    window_ = win32::CreateWindowExA(0, "BUTTON", caption != nullptr ? caption : "",
                                     win32::kWsChild | win32::kWsVisible | KindStyle(kind), size.left,
                                     size.top, size.width(), size.height(), frame->getSystemWindow(),
                                     static_cast<win32::HMenu>(static_cast<uint32_t>(tag)), nullptr, nullptr);
}

CWinButton::~CWinButton() {
    // Destroying a parent window also destroys its children, so the handle may already be dead.
    // The window goes before the font it may still be using.
    if (window_ != 0 && win32::IsWindow(window_)) win32::DestroyWindow(window_);
    if (font_ != nullptr) gdi::DeleteObject(font_);
}

void CWinButton::showState() {
    if (window_ == 0) return;
    const float value = getValue();
    // NaN and values below 1 send 0, others their integer part: 0.9 gives 0 and 2.7 gives 2. NaN
    // is tested first because converting it to an integer is undefined.
    const win32::WParam state = std::isnan(value) || value < 1 ? 0 : win32::WParam(std::trunc(value));
    if (pushState_) win32::SendMessageA(window_, win32::kBmSetState, state, 0);
    if (checkState_) win32::SendMessageA(window_, win32::kBmSetCheck, state, 0);
    win32::InvalidateRect(window_, nullptr, true);
    win32::UpdateWindow(window_);
}

void CWinButton::draw(vstgui::CDrawContext*) {
    showState();
    setDirty(false);
}

bool CWinButton::attached(vstgui::CView* parent) {
    if (window_ != 0) win32::ShowWindow(window_, win32::kSwShow);
    return CControl::attached(parent);
}

bool CWinButton::removed(vstgui::CView* parent) {
    // The window is hidden, not destroyed, so attaching again shows the same one with its font.
    if (window_ != 0) win32::ShowWindow(window_, win32::kSwHide);
    return CControl::removed(parent);
}

intptr_t CWinButton::notifyCommand(uintptr_t wParam, intptr_t) {
    // The low 16 bits of wParam carry the control's identifier and the next 16 the notification
    // code, so the tag is compared by its low 16 bits. An answer of 0 means the message was not a
    // click on this button.
    if (window_ == 0 || (wParam & 0xFFFF) != (uint32_t(getTag()) & 0xFFFF)) return 0;
    if (((wParam >> 16) & 0xFFFF) != win32::kBnClicked) return 0;
    setValue(getValue() == 0 ? 1.0f : 0.0f);
    // The keyboard stays with the editor, not with the button.
    win32::SetFocus(0);
    // The window is brought up to date before the listener runs, so it already shows the new value
    // then.
    showState();
    if (getFrame() != nullptr) getFrame()->setDirty(true);
    notifyListener(nullptr);
    return 1;
}

// Left empty because the native window receives the clicks itself.
void CWinButton::mouse(vstgui::CDrawContext*, CPoint&, int32_t) {}

void CWinButton::setFont(const char* face, int32_t height, int32_t width) {
    gdi::LogFontA request;
    request.height = height;
    request.width = width;
    request.weight = 400;
    request.charSet = gdi::kDefaultCharSet;
    if (face != nullptr) std::strncpy(request.faceName, face, sizeof request.faceName - 1);
    gdi::HFONT made = gdi::CreateFontIndirectA(&request);
    // If no font can be made, the earlier one stays in use.
    if (made == nullptr) return;
    if (window_ != 0)
        win32::SendMessageA(window_, win32::kWmSetFont, reinterpret_cast<win32::WParam>(made), 1);
    // The old font is deleted only after the window has been given the new one, since a control
    // goes on using its font and does not own it.
    if (font_ != nullptr) gdi::DeleteObject(font_);
    font_ = made;
}

void CWinButton::setEnabled(bool on) {
    if (window_ != 0) win32::EnableWindow(window_, on);
}

} // namespace audio
