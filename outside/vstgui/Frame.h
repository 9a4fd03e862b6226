// Editor toolkit stand-in: containers of views and the frame, the top view of an editor with its window,
// knob mode, modal view, cursor and idle processing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "outside/vstgui/Controls.h"
#include "outside/win32-ui/Windows.h"

namespace vstgui {

class AEffGUIEditor;

// Views in drawing order. The container holds a reference to each view it was given (the creator's)
// and drops it when the view is removed or the container goes.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Adds the view (the container takes the creator's reference), gives it the container's frame and
    // tells it that it was attached.
    void addView(CView* view);
    // Tells the view that it was removed and drops the reference unless keep.
    void removeView(CView* view, bool keep = false);
    void removeAll();
    const std::vector<CView*>& views() const { return views_; }
    // The view at the drawing-order position, null outside the list.
    virtual CView* getView(int32_t index) const;

    void draw(CDrawContext* context) override;
    void update(CDrawContext* context) override;
    intptr_t notifyCommand(uintptr_t wParam, intptr_t lParam) override;

private:
    std::vector<CView*> views_;
};

// How knobs follow the mouse: around their centre, around it from where the drag started, or along a
// straight line.
inline constexpr int32_t kCircularMode = 0;
inline constexpr int32_t kRelativCircularMode = 1;
inline constexpr int32_t kLinearMode = 2;

// Pointer shapes of setCursor.
enum CCursorType : int32_t {
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,
    kCursorNWSESize,
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand
};

// The editor's top view. It owns a window of the user-interface stand-in (a child of parent, or a
// top-level one for 0) at its size, whose command messages go to its views; begin-edit and end-edit
// go to the editor (none: nothing).
class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, win32::Hwnd parent, AEffGUIEditor* editor);
    ~CFrame() override;

    // The views, then over them the native buttons among the window's visible children (windows of
    // the class "BUTTON", its letter case ignored: push buttons, check boxes and radio buttons), as the
    // system paints them.
    void draw(CDrawContext* context) override;

    win32::Hwnd getSystemWindow() const { return window_; }
    AEffGUIEditor* getEditor() const { return editor_; }

    int32_t getKnobMode() const { return knobMode_; }
    void setKnobMode(int32_t mode) { knobMode_ = mode; }

    CView* getModalView() const { return modalView_; }
    void setModalView(CView* view) { modalView_ = view; }

    int32_t getCursor() const { return cursor_; }
    void setCursor(int32_t cursor) { cursor_ = cursor; }

    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);

    // Idle processing between the reads of a modal mouse loop: counts and calls the idle hook.
    void doIdleStuff();
    void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    int64_t idleCount() const { return idleCount_; }

private:
    win32::Hwnd window_ = 0;
    AEffGUIEditor* editor_;
    int32_t knobMode_ = kCircularMode;
    CView* modalView_ = nullptr;
    int32_t cursor_ = kCursorDefault;
    std::function<void()> idleHook_;
    int64_t idleCount_ = 0;
};

} // namespace vstgui
