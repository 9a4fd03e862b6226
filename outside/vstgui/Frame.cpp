// Editor toolkit stand-in: view containers and the frame.
#include "outside/vstgui/Frame.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/GuiEditor.h"
#include "outside/win32-ui/Monitors.h"

namespace vstgui {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer() {
    removeAll();
}

void CViewContainer::addView(CView* view) {
    if (view == nullptr) return;
    views_.push_back(view);
    CFrame* frame = getFrame();
    if (frame == nullptr) frame = dynamic_cast<CFrame*>(this);
    view->setFrame(frame);
    view->attached(this);
}

void CViewContainer::removeView(CView* view, bool keep) {
    const auto found = std::find(views_.begin(), views_.end(), view);
    if (found == views_.end()) return;
    views_.erase(found);
    view->removed(this);
    if (getFrame() != nullptr && getFrame()->getModalView() == view) getFrame()->setModalView(nullptr);
    if (!keep) view->forget();
}

void CViewContainer::removeAll() {
    while (!views_.empty()) removeView(views_.back());
}

CView* CViewContainer::getView(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < views_.size() ? views_[static_cast<size_t>(index)]
                                                                    : nullptr;
}

void CViewContainer::draw(CDrawContext* context) {
    CView::draw(context);
    for (CView* view : views_) view->draw(context);
}

void CViewContainer::update(CDrawContext* context) {
    for (CView* view : views_) view->update(context);
}

intptr_t CViewContainer::notifyCommand(uintptr_t wParam, intptr_t lParam) {
    for (CView* view : views_)
        if (const intptr_t answer = view->notifyCommand(wParam, lParam); answer != 0) return answer;
    return 0;
}

namespace {

constexpr char kFrameClass[] = "CorvaneToolkitFrame";

win32::LResult FrameProc(win32::Hwnd window, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (message == win32::kWmCommand) {
        auto* frame = reinterpret_cast<CFrame*>(win32::GetWindowLongPtrA(window, win32::kGwlUserData));
        if (frame != nullptr) return frame->notifyCommand(wParam, lParam);
        return 0;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

void RegisterFrameClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        win32::WndClassA frameClass;
        frameClass.windowProc = FrameProc;
        frameClass.className = kFrameClass;
        win32::RegisterClassA(&frameClass);
    });
}

} // namespace

CFrame::CFrame(const CRect& size, win32::Hwnd parent, AEffGUIEditor* editor)
    : CViewContainer(size), editor_(editor) {
    setFrame(this);
    RegisterFrameClass();
    const uint32_t style = (parent != 0 ? win32::kWsChild : 0) | win32::kWsVisible;
    window_ = win32::CreateWindowExA(0, kFrameClass, "", style, size.left, size.top, size.width(),
                                     size.height(), parent, 0, nullptr, nullptr);
    if (window_ != 0)
        win32::SetWindowLongPtrA(window_, win32::kGwlUserData, reinterpret_cast<intptr_t>(this));
}

CFrame::~CFrame() {
    // The views go first: native child windows of theirs belong to the frame's window.
    removeAll();
    if (window_ != 0) {
        win32::SetWindowLongPtrA(window_, win32::kGwlUserData, 0);
        win32::DestroyWindow(window_);
    }
}

namespace {

// The system colours the native buttons are painted in (0x00BBGGRR).
constexpr int32_t kSysWindow = 5;
constexpr int32_t kSysButtonFace = 15;
constexpr int32_t kSysButtonShadow = 16;
constexpr int32_t kSysGrayText = 17;
constexpr int32_t kSysButtonText = 18;
constexpr int32_t kSysButtonHighlight = 20;
constexpr int32_t kSysDarkShadow = 21;
// The side of a check box's square and a radio button's circle, and the gap before the caption.
constexpr int32_t kCheckSide = 13;
constexpr int32_t kCaptionGap = 3;

CColor SystemColour(int32_t index) {
    const uint32_t c = win32::GetSysColor(index);
    return CColor{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
}

// A one-pixel line from a to b, b included.
void Line(CDrawContext* context, const CColor& colour, CPoint a, CPoint b) {
    context->setFrameColor(colour);
    context->moveTo(a);
    context->lineTo(b);
    context->lineTo(CPoint{b.x + 1, b.y});
}

// The rows and columns of r's edge, each one pixel wide, in the colour.
void Bar(CDrawContext* context, const CColor& colour, const CRect& r) {
    context->setFillColor(colour);
    context->fillRect(r);
}

// An edge just inside r, two pixels wide. Raised: highlight at the top and left, the dark shadow at
// the bottom and right with the shadow inside it. Sunk: the shadow at the top and left with the dark
// shadow inside it, highlight at the bottom and right.
void Edge(CDrawContext* context, const CRect& r, bool sunk) {
    const CColor light = SystemColour(kSysButtonHighlight), dark = SystemColour(kSysDarkShadow),
                 shadow = SystemColour(kSysButtonShadow);
    const int32_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    if (sunk) {
        Bar(context, shadow, {l, t, rr, t + 1});
        Bar(context, shadow, {l, t, l + 1, b});
        Bar(context, dark, {l + 1, t + 1, rr - 1, t + 2});
        Bar(context, dark, {l + 1, t + 1, l + 2, b - 1});
        Bar(context, light, {l, b - 1, rr, b});
        Bar(context, light, {rr - 1, t, rr, b});
    } else {
        Bar(context, light, {l, t, rr, t + 1});
        Bar(context, light, {l, t, l + 1, b});
        Bar(context, dark, {l, b - 1, rr, b});
        Bar(context, dark, {rr - 1, t, rr, b});
        Bar(context, shadow, {l + 1, b - 2, rr - 1, b - 1});
        Bar(context, shadow, {rr - 2, t + 1, rr - 1, b - 1});
    }
}

// One native button at r (frame coordinates), as the system paints it: the face, then for a push
// button its edge and the caption centred (moved a pixel down and right while pushed); for a check box
// or radio button the square or circle at the left with its mark while checked, and the caption after
// it. Captions are drawn in the window's font (the context's when it has none), cut to the window, and
// grey while the window is disabled.
void DrawButton(CDrawContext* context, win32::Hwnd button, const CRect& r) {
    const auto style = static_cast<uint32_t>(win32::GetWindowLongPtrA(button, win32::kGwlStyle));
    const uint32_t kind = style & 0x0F;
    const bool check = kind == win32::kBsCheckBox || kind == win32::kBsAutoCheckBox;
    const bool radio = kind == win32::kBsRadioButton || kind == win32::kBsAutoRadioButton;
    if (!check && !radio && kind > 1) return;
    const win32::LResult state = win32::SendMessageA(button, win32::kBmGetState, 0, 0);
    const bool checked = (state & 3) == win32::kBstChecked;
    const bool pushed = (state & win32::kBstPushed) != 0;
    const bool enabled = win32::IsWindowEnabled(button);
    context->setFillColor(SystemColour(kSysButtonFace));
    context->fillRect(r);
    CRect caption = r;
    int32_t align = kCenterText;
    if (check || radio) {
        const int32_t top = r.top + (r.height() - kCheckSide) / 2;
        const CRect box{r.left, top, r.left + kCheckSide, top + kCheckSide};
        const CColor mark = SystemColour(enabled ? kSysButtonText : kSysGrayText);
        if (check) {
            context->setFillColor(SystemColour(enabled ? kSysWindow : kSysButtonFace));
            context->fillRect(box);
            Edge(context, box, true);
            if (checked)
                for (int32_t dy = 0; dy < 3; ++dy) {
                    // The tick: down from (3, 5) to (5, 7), then up to (9, 3).
                    Line(context, mark, {box.left + 3, box.top + 5 + dy}, {box.left + 5, box.top + 7 + dy});
                    Line(context, mark, {box.left + 5, box.top + 7 + dy}, {box.left + 9, box.top + 3 + dy});
                }
        } else {
            const CPoint ring[] = {{box.left + 4, box.top},     {box.right - 4, box.top},
                                   {box.right, box.top + 4},    {box.right, box.bottom - 4},
                                   {box.right - 4, box.bottom}, {box.left + 4, box.bottom},
                                   {box.left, box.bottom - 4},  {box.left, box.top + 4}};
            context->setFillColor(SystemColour(enabled ? kSysWindow : kSysButtonFace));
            context->fillPolygon(ring, 8);
            context->setFrameColor(SystemColour(kSysButtonShadow));
            context->polyLine(ring, 8);
            context->lineTo(ring[0]);
            if (checked) {
                context->setFillColor(mark);
                context->fillRect(CRect{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4});
            }
        }
        caption.left = box.right + kCaptionGap;
        align = kLeftText;
    } else {
        Edge(context, r, pushed);
        if (pushed) caption.offset(1, 1);
    }
    const std::string text = win32::WindowText(button);
    if (text.empty() || caption.isEmpty()) return;
    gdi::HDC dc = context->getSystemContext();
    const auto font = reinterpret_cast<gdi::HFONT>(win32::SendMessageA(button, win32::kWmGetFont, 0, 0));
    const gdi::HFONT before = font != nullptr && dc != nullptr ? gdi::SelectObject(dc, font) : nullptr;
    context->setFontColor(SystemColour(enabled ? kSysButtonText : kSysGrayText));
    context->drawString(text.c_str(), caption, align);
    if (before != nullptr) gdi::SelectObject(dc, before);
}

} // namespace

void CFrame::draw(CDrawContext* context) {
    CViewContainer::draw(context);
    if (window_ == 0 || context == nullptr) return;
    const CRect& frame = getViewSize();
    for (win32::Hwnd child = win32::GetWindow(window_, win32::kGwChild); child != 0;
         child = win32::GetWindow(child, win32::kGwHwndNext)) {
        char kind[16] = {};
        if (!win32::IsWindowVisible(child) || win32::GetClassNameA(child, kind, sizeof kind) == 0 ||
            strcasecmp(kind, "BUTTON") != 0)
            continue;
        win32::Rect place;
        if (!win32::GetWindowRect(child, &place)) continue;
        CRect r{place.left, place.top, place.right, place.bottom};
        r.offset(frame.left, frame.top);
        DrawButton(context, child, r);
    }
}

void CFrame::beginEdit(int32_t tag) {
    if (editor_ != nullptr) editor_->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag) {
    if (editor_ != nullptr) editor_->endEdit(tag);
}

void CFrame::doIdleStuff() {
    ++idleCount_;
    if (idleHook_) idleHook_();
}

} // namespace vstgui
