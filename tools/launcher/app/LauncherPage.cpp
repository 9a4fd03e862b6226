// Launcher pages and their triggers: reading them from the page file, drawing, help texts, sounds and
// the pointer's states.
#include "tools/launcher/app/LauncherPage.h"

#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32-ui/WindowActions.h"
#include "tools/launcher/app/LauncherApp.h"
#include "tools/launcher/app/PageFile.h"

#include <cstdio>
#include <cstring>

namespace launcher {
namespace {

constexpr uint32_t kWmPrint = 0x0317;
constexpr uint32_t kWmPrintClient = 0x0318;
constexpr win32::LResult kHtTransparent = -1;
// The help text's fixed format: word breaks, expanded tabs, no prefix characters.
constexpr uint32_t kHelpFormat = win32::kDtWordBreak | win32::kDtExpandTabs | win32::kDtNoPrefix;

// x, y, width, height from a binary value of at least 16 bytes; a missing or short one is a
// rectangle of no size.
void ReadArea(const NodeReader& node, const char* name, int32_t* x, int32_t* y, int32_t* width,
              int32_t* height) {
    std::vector<uint8_t> area;
    *x = *y = *width = *height = 0;
    if (!node.Binary(name, &area) || area.size() < 16) return;
    *x = GetLeInt32(area.data());
    *y = GetLeInt32(area.data() + 4);
    *width = GetLeInt32(area.data() + 8);
    *height = GetLeInt32(area.data() + 12);
}

// Copies a bitmap's (left, top) corner of width x height to the dc at (0, 0).
void CopyBitmap(gdi::HDC dc, gdi::HBITMAP bitmap, int32_t left, int32_t top, int32_t width, int32_t height) {
    const gdi::HDC memory = gdi::CreateCompatibleDC(dc);
    const gdi::HGDIOBJ before = gdi::SelectObject(memory, bitmap);
    gdi::BitBlt(dc, 0, 0, width, height, memory, left, top, gdi::kSrcCopy);
    gdi::SelectObject(memory, before);
    gdi::DeleteDC(memory);
}

} // namespace

// ---- Pages.

LauncherPage::~LauncherPage() {
    if (window != 0 && win32::IsWindow(window)) win32::DestroyWindow(window);
    if (background_ != nullptr) gdi::DeleteObject(background_);
    if (font_ != nullptr) gdi::DeleteObject(font_);
}

bool LauncherPage::Create(panzoom::CFxNode* node, win32::Hwnd parent, int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    if (win32::CreateWindowExA(0, kWindowClassName, "Page", win32::kWsChild, 0, 0, width, height, parent, 0,
                               app_.Instance(), this) == 0)
        return false;
    background_ = app_.CreateBitmapFromValue(node, "Bitmap", width, height);
    PageNode help(node, "Help");
    if (help) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        ReadArea(help, "Area", &x, &y, &w, &h);
        helpRect_ = {x, y, SaturatedSum(x, w), SaturatedSum(y, h)};
        gdi::LogFontA logFont;
        logFont.height = -help.Int("Size", 18);
        logFont.weight = 400;
        logFont.charSet = 1;      // DEFAULT_CHARSET
        logFont.outPrecision = 5; // OUT_DEVICE_PRECIS
        logFont.clipPrecision = 0;
        logFont.quality = 2; // PROOF_QUALITY
        logFont.pitchAndFamily = 0;
        std::snprintf(logFont.faceName, sizeof logFont.faceName, "%s",
                      help.String("Font", 79, "Arial").c_str());
        font_ = gdi::CreateFontIndirectA(&logFont);
        colour_ = uint32_t(help.Int("Color", 0));
        align_ = uint32_t(help.Int("Align", 0));
    }
    PageNode triggers(node, "Trigger");
    if (!triggers) {
        win32::DestroyWindow(window);
        return false;
    }
    for (int32_t position = triggers->SlotCount() - 1; position >= 0; --position) {
        const int32_t entry = triggers->EntryAt(position);
        if (triggers->OwnedEntryType(entry) != panzoom::kChunkNode) continue;
        PageNode child(triggers->Store()->OpenNode(entry));
        if (!child) continue;
        const bool check = child.Int("Type", 0) == 1;
        LauncherTrigger* trigger =
            check ? new LauncherCheckTrigger(app_, background_) : new LauncherTrigger(app_, background_);
        // The trigger's window owns it from here on; one whose window failed is left out.
        if (!trigger->Create(child.get(), window)) delete trigger;
    }
    win32::ShowWindow(window, win32::kSwShow);
    win32::UpdateWindow(window);
    return true;
}

void LauncherPage::SetHelp(const char* text, bool clear) {
    if (font_ == nullptr) return;
    if (clear) {
        if (text != helpOwner_) return;
        help_.clear();
        helpOwner_ = nullptr;
    } else {
        help_ = text != nullptr ? text : "";
        helpOwner_ = text;
    }
    win32::RedrawWindow(window, &helpRect_, nullptr, win32::kRdwInvalidate | win32::kRdwNoErase);
}

void LauncherPage::Draw(gdi::HDC dc) {
    gdi::RealizePalette(dc);
    if (background_ != nullptr) CopyBitmap(dc, background_, 0, 0, width_, height_);
    if (font_ != nullptr && !help_.empty()) {
        gdi::SetBkMode(dc, gdi::kTransparent);
        gdi::SetTextColor(dc, colour_);
        const gdi::HFONT before = gdi::SelectObject(dc, font_);
        win32::DrawTextA(dc, help_.c_str(), -1, &helpRect_, align_ + kHelpFormat);
        gdi::SelectObject(dc, before);
    }
}

win32::LResult LauncherPage::HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                           win32::LParam lParam) {
    switch (message) {
    case win32::kWmPaint: {
        win32::PaintStruct paint;
        const gdi::HDC dc = win32::BeginPaint(hwnd, &paint);
        Draw(dc);
        win32::EndPaint(hwnd, &paint);
        return 0;
    }
    case win32::kWmNcHitTest:
        return kHtTransparent;
    case kWmPrintClient:
        Draw(reinterpret_cast<gdi::HDC>(wParam));
        return 0;
    default:
        return WindowObject::HandleMessage(hwnd, message, wParam, lParam);
    }
}

// ---- Plain triggers.

LauncherTrigger::~LauncherTrigger() {
    for (gdi::HBITMAP bitmap : bitmaps_)
        if (bitmap != nullptr) gdi::DeleteObject(bitmap);
}

bool LauncherTrigger::Create(panzoom::CFxNode* node, win32::Hwnd page) {
    const NodeReader trigger(node);
    ReadArea(trigger, "Area", &x_, &y_, &width_, &height_);
    if (width_ < 0 || height_ < 0 || int64_t(width_) * height_ > kMostPixels) width_ = height_ = 0;
    hit_ = {0, 0, width_, height_};
    const char* names[3] = {"Normal", "Highlite", "Checked"};
    for (int i = 0; i < 3; ++i) bitmaps_[i] = app_.CreateBitmapFromValue(node, names[i], width_, height_);
    command_ = trigger.WholeString("Command");
    help_ = trigger.WholeString("Help");
    return win32::CreateWindowExA(0, kWindowClassName, "", win32::kWsChild | win32::kWsVisible, x_, y_,
                                  width_, height_, page, 0, app_.Instance(), this) != 0;
}

void LauncherTrigger::Draw(gdi::HDC dc) {
    app_.SelectPalette(dc);
    if (bitmaps_[state_] != nullptr) {
        CopyBitmap(dc, bitmaps_[state_], 0, 0, width_, height_);
    } else if (pageBackground_ != nullptr) {
        // A state without a picture shows the page under the trigger.
        CopyBitmap(dc, pageBackground_, x_, y_, width_, height_);
    }
}

void LauncherTrigger::Redraw() {
    win32::RedrawWindow(window, nullptr, nullptr,
                        win32::kRdwInvalidate | win32::kRdwNoErase | win32::kRdwUpdateNow);
}

bool LauncherTrigger::TrackLeave() {
    win32::TrackMouseEventInfo track;
    track.flags = win32::kTmeLeave;
    track.window = window;
    return win32::TrackMouseEvent(&track);
}

void LauncherTrigger::SetState(int state) {
    if (state == state_) return;
    if (state == 0)
        app_.SetHelp(help_.c_str(), true);
    else if (state_ == 0)
        app_.SetHelp(help_.c_str(), false);
    state_ = state;
    Redraw();
}

win32::LResult LauncherTrigger::HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                              win32::LParam lParam) {
    switch (message) {
    case win32::kWmPaint: {
        win32::PaintStruct paint;
        const gdi::HDC dc = win32::BeginPaint(hwnd, &paint);
        Draw(dc);
        win32::EndPaint(hwnd, &paint);
        return 0;
    }
    case kWmPrint:
        Draw(reinterpret_cast<gdi::HDC>(wParam));
        return 0;
    case win32::kWmMouseMove:
        if (pressed_) {
            const int32_t x = int16_t(lParam & 0xFFFF), y = int16_t((lParam >> 16) & 0xFFFF);
            const bool inside = x >= hit_.left && x < hit_.right && y >= hit_.top && y < hit_.bottom;
            SetState(inside ? 2 : 0);
        } else if (state_ == 0 && TrackLeave()) {
            SetState(1);
            app_.PlayTriggerSound(kHoverBegin);
        }
        break;
    case win32::kWmLButtonDown:
        win32::SetCapture(hwnd);
        SetState(2);
        pressed_ = true;
        app_.PlayTriggerSound(kClickBegin);
        break;
    case win32::kWmLButtonUp:
        if (pressed_) {
            win32::ReleaseCapture();
            pressed_ = false;
            app_.PlayTriggerSound(kClickEnd);
            if (state_ == 2) {
                SetState(1);
                if (!command_.empty()) {
                    // The command may replace the page, and with it this trigger and its window: keep
                    // a copy of the text, and touch nothing of the trigger once its window is gone.
                    const std::string command = command_;
                    app_.RunCommand(command.c_str());
                    if (!win32::IsWindow(hwnd)) return 0;
                }
            }
        }
        break;
    case win32::kWmMouseLeave:
        if (state_ == 1) {
            app_.PlayTriggerSound(kHoverEnd);
            SetState(0);
        }
        break;
    default:
        break;
    }
    return WindowObject::HandleMessage(hwnd, message, wParam, lParam);
}

// ---- Check triggers.

bool LauncherCheckTrigger::Create(panzoom::CFxNode* node, win32::Hwnd page) {
    if (!LauncherTrigger::Create(node, page)) return false;
    bitmaps_[3] = app_.CreateBitmapFromValue(node, "HiChecked", width_, height_);
    checked_ = app_.RunCommand(command_.c_str()) != 0;
    SetState(checked_ ? 2 : 0);
    return true;
}

void LauncherCheckTrigger::SetState(int state) {
    if (state == state_) return;
    state_ = state;
    Redraw();
}

win32::LResult LauncherCheckTrigger::HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                                   win32::LParam lParam) {
    switch (message) {
    case win32::kWmMouseMove:
        if ((state_ == 0 || state_ == 2) && TrackLeave()) {
            SetState(checked_ ? 3 : 1);
            if (!help_.empty()) app_.SetHelp(help_.c_str(), false);
            app_.PlayTriggerSound(kHoverBegin);
        }
        break;
    case win32::kWmLButtonDown: {
        app_.PlayTriggerSound(kClickBegin);
        // The command and its new value in 80 bytes, as "%s %i": a longer command is cut to fit.
        char line[80];
        std::snprintf(line, sizeof line, "%.77s %i", command_.c_str(), checked_ ? 0 : 1);
        const bool checked = app_.RunCommand(line) != 0;
        if (!win32::IsWindow(hwnd)) return 0; // the command replaced the page and this trigger
        checked_ = checked;
        SetState(checked_ ? 3 : 1);
        break;
    }
    case win32::kWmLButtonUp:
        app_.PlayTriggerSound(kClickEnd);
        break;
    case win32::kWmMouseLeave:
        if (state_ == 1 || state_ == 3) {
            if (!help_.empty()) app_.SetHelp(help_.c_str(), true);
            app_.PlayTriggerSound(kHoverEnd);
            SetState(checked_ ? 2 : 0);
        }
        break;
    default:
        return LauncherTrigger::HandleMessage(hwnd, message, wParam, lParam);
    }
    return WindowObject::HandleMessage(hwnd, message, wParam, lParam);
}

} // namespace launcher
