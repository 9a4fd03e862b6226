// Editor toolkit stand-in: the stock controls a skinned editor makes besides knobs and text edits:
// on/off and kick buttons, parameter displays and text labels, option menus, sliders, the VU meter,
// movie bitmaps, auto animations and the animated knob. Each holds a reference to its bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Knob.h"

namespace vstgui {

// Style bits of displays, sliders and meters.
inline constexpr int32_t kHorizontal = 1 << 0;
inline constexpr int32_t kVertical = 1 << 1;
inline constexpr int32_t kLeft = 1 << 3;
inline constexpr int32_t kRight = 1 << 4;
inline constexpr int32_t kTop = 1 << 5;
inline constexpr int32_t kBottom = 1 << 6;
inline constexpr int32_t kCheckStyle = 1 << 10;      // option menus: a check mark at the chosen entry
inline constexpr int32_t kSystemColorStyle = 0x4000; // displays drawn in the system's window colours

// A bitmap holding a number of pictures stacked top to bottom, each heightOfOneImage high; the value
// chooses one.
class CStackedBitmapControl : public CControl {
public:
    CStackedBitmapControl(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                          int32_t heightOfOneImage, CBitmap* bitmap, const CPoint& offset);
    void draw(CDrawContext* context) override;
    int32_t getSubPixmaps() const { return subPixmaps_; }
    int32_t getHeightOfOneImage() const { return heightOfOneImage_; }

protected:
    // The picture the value shows: 0 to subPixmaps - 1.
    int32_t pictureIndex() const;

private:
    int32_t subPixmaps_;
    int32_t heightOfOneImage_;
    CPoint offset_;
};

// Off picture above, on picture below, each half the bitmap's height; a click toggles.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap);
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, int32_t buttons = -1) override;
};

// 1 while pressed, 0 after; the two pictures stacked like COnOffButton's.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t heightOfOneImage,
                CBitmap* bitmap, const CPoint& offset = {});
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, int32_t buttons = -1) override;
    int32_t getHeightOfOneImage() const { return heightOfOneImage_; }

private:
    int32_t heightOfOneImage_;
    CPoint offset_;
};

// The value as text: the conversion (when set) writes it, else "%2.2f".
class CParamDisplay : public CControl {
public:
    using StringConvert = void (*)(float value, char* text, void* userData);
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    void draw(CDrawContext* context) override;
    void setStringConvert(StringConvert convert, void* userData) {
        convert_ = convert;
        userData_ = userData;
    }
    void setFont(int32_t font) { font_ = font; }
    int32_t getFont() const { return font_; }
    void setFontColor(const CColor& colour) { fontColour_ = colour; }
    CColor getFontColor() const { return fontColour_; }
    void setBackColor(const CColor& colour) { backColour_ = colour; }
    CColor getBackColor() const { return backColour_; }
    // A one-pixel frame in this colour around the display; none until a colour is set.
    void setFrameColor(const CColor& colour) {
        frameColour_ = colour;
        framed_ = true;
    }
    CColor getFrameColor() const { return frameColour_; }
    bool isFramed() const { return framed_; }
    void setStyle(int32_t style) { style_ = style; }
    int32_t getStyle() const { return style_; }
    // The text draw shows.
    virtual std::string text() const;

private:
    StringConvert convert_ = nullptr;
    void* userData_ = nullptr;
    int32_t font_ = 0;
    int32_t style_;
    CColor fontColour_ = kWhiteCColor;
    CColor backColour_ = kBlackCColor;
    CColor frameColour_ = kBlackCColor;
    bool framed_ = false;
};

// A fixed text in a display.
class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);
    void setText(const char* text) { text_ = text != nullptr ? text : ""; }
    std::string text() const override { return text_; }

private:
    std::string text_;
};

// A display whose value is the index of its chosen entry.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                int32_t style = 0);
    void addEntry(const char* text);
    int32_t getNbEntries() const { return static_cast<int32_t>(entries_.size()); }

private:
    std::vector<std::string> entries_;
};

// A handle bitmap moved along the background between iMinPos and iMaxPos (pixels in the view).
class CSlider : public CControl {
public:
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t iMinPos, int32_t iMaxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style);
    ~CSlider() override;
    void draw(CDrawContext* context) override;
    int32_t getStyle() const { return style_; }
    int32_t getMinPos() const { return minPos_; }
    int32_t getMaxPos() const { return maxPos_; }
    CBitmap* getHandle() const { return handle_; }

private:
    CBitmap* handle_;
    int32_t minPos_;
    int32_t maxPos_;
    CPoint offset_;
    int32_t style_;
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t iMinPos,
                      int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = {},
                      int32_t style = kLeft)
        : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style | kHorizontal) {}
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t iMinPos,
                    int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = {},
                    int32_t style = kBottom)
        : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style | kVertical) {}
};

// nbLed segments lit from the bottom (vertical) or the left (horizontal) up to the value.
class CVuMeter : public CControl {
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);
    ~CVuMeter() override;
    void draw(CDrawContext* context) override;
    int32_t getNbLed() const { return nbLed_; }
    int32_t getStyle() const { return style_; }
    // How far the lit fraction falls per drawing (1 follows every value at once, as from the start);
    // a rise shows at once.
    void setDecreaseStepValue(float value) { decreaseStep_ = value; }
    float getDecreaseStepValue() const { return decreaseStep_; }

private:
    CBitmap* on_;
    int32_t nbLed_;
    int32_t style_;
    float decreaseStep_ = 1.0f;
    float shown_ = 0;
};

class CMovieBitmap : public CStackedBitmapControl {
public:
    using CStackedBitmapControl::CStackedBitmapControl;
};

// Steps through its pictures while its value is above 0.5.
class CAutoAnimation : public CStackedBitmapControl {
public:
    using CStackedBitmapControl::CStackedBitmapControl;
};

// A knob drawn as one of its stacked pictures.
class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              int32_t heightOfOneImage, CBitmap* bitmap, const CPoint& offset = {});
    void draw(CDrawContext* context) override;
    int32_t getSubPixmaps() const { return subPixmaps_; }

private:
    int32_t subPixmaps_;
    int32_t heightOfOneImage_;
    CPoint offset_;
};

} // namespace vstgui
