// Knobs whose value follows a logarithm of their position: the handle knob and the animated-strip knob.
#pragma once

#include <cstdint>

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Knob.h"

namespace audio {

// Keeps, in the toolkit's value fields, a position p in [min, max] that moves linearly with the mouse;
// the value the outside world sees is (base^p - base^min) * k + min, k = (max - min) / (base^max -
// base^min), so both ends map onto themselves. Values outside [min, max] (and NaN, taken as min) are
// clamped before conversion.
class CLogKnob : public vstgui::CKnob {
public:
    // A base of 1 or less (or NaN) acts as 2.
    CLogKnob(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
             vstgui::CBitmap* background, vstgui::CBitmap* handle, const vstgui::CPoint& offset, float base);
    // The older build's knob: the base is 10.
    CLogKnob(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
             vstgui::CBitmap* background, vstgui::CBitmap* handle, const vstgui::CPoint& offset)
        : CLogKnob(size, listener, tag, background, handle, offset, 10.0f) {}

    void setValue(float value) override;
    float getValue() const override;
    void setOldValue(float value) override;
    float getOldValue() const override;
    void setDefaultValue(float value) override;
    float getDefaultValue() const override;
    // Store the new end and recompute k and base^min (the stored positions stay).
    void setMin(float value) override;
    void setMax(float value) override;
    // Changes the base; value and default value survive it.
    void setBase(float base);
    float getBase() const { return base_; }

    float toPosition(float value) const;
    float toValue(float position) const;
    // The stored position.
    float getPosition() const { return CControl::getValue(); }

    // Left button only. Exactly Control with it: back to the default position. Otherwise a drag,
    // linear (full range over 200 pixels, 200 x the zoom factor while Shift is held) when the frame's
    // knob mode is linear without Alt or not linear with Alt, else circular around the centre
    // (sticking to an end instead of jumping across the dead zone); bracketed by begin-edit and
    // end-edit, every change told to the listener, idle processing between the mouse reads.
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;

private:
    void computeFactors();
    float clampToRange(float value) const;
    // Sets the position and tells the listener when it changed.
    void movePosition(vstgui::CDrawContext* context, float position);

    float base_ = 2;
    float inverseLogBase_ = 0;
    float k_ = 1;
    float inverseK_ = 1;
    float baseToMin_ = 1;
};

// A log knob drawn as one frame of a vertical strip bitmap: frame count frames of frame height pixels.
// Draws through an offscreen it makes when attached and frees when removed; before that it draws
// nothing.
class CLogAnimKnob : public CLogKnob {
public:
    CLogAnimKnob(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                 int32_t frameCount, int32_t frameHeight, vstgui::CBitmap* strip,
                 const vstgui::CPoint& offset, float base);
    ~CLogAnimKnob() override;

    void draw(vstgui::CDrawContext* context) override;
    bool attached(vstgui::CView* parent) override;
    bool removed(vstgui::CView* parent) override;

    // Shows the strip from its end: position 0 the last frame.
    void setInverseBitmap(bool inverse) { inverse_ = inverse; }
    // The strip's vertical offset the stored position shows.
    int32_t frameOffset() const;
    bool hasOffscreen() const { return offscreen_ != nullptr; }

private:
    int32_t frameCount_;
    int32_t frameHeight_;
    bool inverse_ = false;
    vstgui::COffscreenContext* offscreen_ = nullptr;
};

} // namespace audio
