// Editor toolkit stand-in: view containers and the frame.
#include "outside/vstgui/Frame.h"

#include <algorithm>
#include <mutex>

#include "outside/vstgui/GuiEditor.h"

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
