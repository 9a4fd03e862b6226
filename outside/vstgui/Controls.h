// Editor toolkit stand-in: rectangles, reference-counted bitmaps of 32-bit pixels, views and the
// control base with its listener.
#pragma once

#include <cstdint>
#include <vector>

namespace vstgui {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// A rectangle from (left, top) up to, not including, (right, bottom).
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const CRect&) const = default;
};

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

// A bitmap of width x height 32-bit pixels, rows top first.
class CBitmap : public CReferenceCounter {
public:
    CBitmap(int32_t width, int32_t height);
    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    uint32_t* pixels() { return pixels_.data(); }

private:
    int32_t width_;
    int32_t height_;
    std::vector<uint32_t> pixels_;
};

class CDrawContext;

// A rectangle of an editor window that draws itself. Holds a reference to its background bitmap.
class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    virtual void draw(CDrawContext* context);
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

private:
    CRect size_;
    CBitmap* background_ = nullptr;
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
    virtual void setDefaultValue(float value) { default_ = value; }
    virtual float getDefaultValue() const { return default_; }
    virtual void setTag(int32_t tag) { tag_ = tag; }
    int32_t getTag() const { return tag_; }
    virtual void setListener(CControlListener* listener) { listener_ = listener; }
    CControlListener* getListener() const { return listener_; }

private:
    CControlListener* listener_;
    int32_t tag_;
    float value_ = 0;
    float min_ = 0;
    float max_ = 1;
    float default_ = 0.5f;
};

} // namespace vstgui
