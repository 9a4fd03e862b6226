// Editor toolkit stand-in: points, rectangles, colours, reference-counted bitmaps over the GDI stand-in,
// views and the control base with its listener.
#pragma once

#include <cstdint>

#include "outside/gdi/Gdi.h"

namespace vstgui {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CPoint&) const = default;
};

// A rectangle from (left, top) up to, not including, (right, bottom).
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool pointInside(const CPoint& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    CRect& offset(int32_t dx, int32_t dy) {
        left += dx, right += dx, top += dy, bottom += dy;
        return *this;
    }
    bool operator==(const CRect&) const = default;
};

// Red, green, blue and alpha bytes.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool operator==(const CColor&) const = default;
    // As GDI takes it: 0x00BBGGRR.
    uint32_t colourRef() const { return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16; }
};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
// Pixels of this colour are not drawn by a bitmap's transparent copy.
inline constexpr CColor kTransparentCColor{255, 0, 255, 255};

// Shared with reference counts: remember() takes a reference, forget() drops one and deletes the
// object with the last. A new object holds one reference, its creator's.
class CReferenceCounter {
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;
    void remember() { ++references_; }
    void forget();
    int32_t getNbReference() const { return references_; }

private:
    int32_t references_ = 1;
};

class CDrawContext;

// A bitmap of the GDI stand-in. Made empty (width x height 32-bit pixels, rows top first, all 0) or
// loaded from a module's bitmap resources; a resource that is missing leaves a bitmap that is not
// loaded, of size 0 x 0, whose drawing does nothing.
class CBitmap : public CReferenceCounter {
public:
    CBitmap(int32_t width, int32_t height);
    // The bitmap resource of that identifier of the module (null: the program's own).
    CBitmap(void* module, uint16_t resourceId);
    ~CBitmap() override;

    bool isLoaded() const { return bitmap_ != nullptr; }
    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    // The 32-bit pixels of an empty-made bitmap; null for a loaded resource or a failed one.
    uint32_t* pixels() { return pixels_; }
    gdi::HBITMAP getHandle() const { return bitmap_; }

    // Copy the part of the bitmap from offset on into rect of the context (cut to the bitmap): plain,
    // leaving out the pixels of kTransparentCColor, and mixed with the constant alpha (0 to 255).
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = {});
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = {});
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset = {},
                        uint8_t alpha = 128);

private:
    enum class Copy : uint8_t { Plain, Transparent, Alpha };
    void copyTo(CDrawContext* context, const CRect& rect, const CPoint& offset, Copy copy, uint8_t alpha);

    gdi::HBITMAP bitmap_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

class CFrame;

// Mouse buttons and modifier keys as the mouse operations and CDrawContext::getMouseButtons give them.
inline constexpr int32_t kLButton = 1;
inline constexpr int32_t kMButton = 2;
inline constexpr int32_t kRButton = 4;
inline constexpr int32_t kShift = 8;
inline constexpr int32_t kControl = 16;
inline constexpr int32_t kAlt = 32;
inline constexpr int32_t kApple = 64;

// A rectangle of an editor window that draws itself. Holds a reference to its background bitmap.
class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    virtual void draw(CDrawContext* context);
    // Redraws when dirty (the default); the meters draw on every update.
    virtual void update(CDrawContext* context);
    // A button went down at where (frame coordinates) with the buttons and modifiers given (-1: read
    // them from the context). Nothing here.
    virtual void mouse(CDrawContext* context, CPoint& where, int32_t buttons = -1);
    // The view was added to (removed from) its parent, which is the frame or one of its containers.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    // A command message (wParam, lParam) of the frame's window for the view's native window; 0 when
    // not taken.
    virtual intptr_t notifyCommand(uintptr_t wParam, intptr_t lParam);

    virtual bool isDirty() const { return dirty_; }
    virtual void setDirty(bool state = true) { dirty_ = state; }
    virtual void setMouseEnabled(bool state = true) { mouseEnabled_ = state; }
    bool getMouseEnabled() const { return mouseEnabled_; }
    virtual void setTransparency(bool state) { transparent_ = state; }
    bool getTransparency() const { return transparent_; }
    // Takes a reference to the bitmap (null: none) and drops the one held before.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return background_; }
    const CRect& getViewSize() const { return size_; }
    void setViewSize(const CRect& size) { size_ = size; }
    CFrame* getFrame() const { return frame_; }
    void setFrame(CFrame* frame) { frame_ = frame; }

private:
    CRect size_;
    CBitmap* background_ = nullptr;
    CFrame* frame_ = nullptr;
    bool dirty_ = false;
    bool mouseEnabled_ = true;
    bool transparent_ = false;
};

class CControl;

// Told when a control's value was changed by the user.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
};

// A view with a value (0 to 1 unless the range is set), a tag naming what it controls and a listener.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);

    virtual void setValue(float value);
    virtual float getValue() const { return value_; }
    virtual void setMin(float value) { min_ = value; }
    virtual float getMin() const { return min_; }
    virtual void setMax(float value) { max_ = value; }
    virtual float getMax() const { return max_; }
    virtual void setOldValue(float value) { oldValue_ = value; }
    virtual float getOldValue() const { return oldValue_; }
    virtual void setDefaultValue(float value) { default_ = value; }
    virtual float getDefaultValue() const { return default_; }
    virtual void setTag(int32_t tag) { tag_ = tag; }
    int32_t getTag() const { return tag_; }
    virtual void setListener(CControlListener* listener) { listener_ = listener; }
    CControlListener* getListener() const { return listener_; }
    // Keeps the value within [min, max].
    virtual void bounceValue();
    // The frame's begin-edit and end-edit with the tag (nothing without a frame).
    void beginEdit();
    void endEdit();

protected:
    // Tells the listener (when there is one) that the value changed.
    void notifyListener(CDrawContext* context);

private:
    CControlListener* listener_;
    int32_t tag_;
    float value_ = 0;
    float oldValue_ = 1;
    float min_ = 0;
    float max_ = 1;
    float default_ = 0.5f;
};

} // namespace vstgui
