// Editor toolkit stand-in: the knob, a control turned around its centre, with a handle bitmap.
#pragma once

#include <cstdint>

#include "outside/vstgui/Controls.h"

namespace vstgui {

// The value runs from min at the start angle clockwise over the range angle to max (angles in
// radians, counter-clockwise from the right; at first 225 degrees and 270 degrees, so the dead zone
// is at the bottom).
class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = {});
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    void setMin(float value) override;
    void setMax(float value) override;

    // The factor by which a drag with Shift moves the knob more finely.
    void setZoomFactor(float factor) { zoomFactor_ = factor; }
    float getZoomFactor() const { return zoomFactor_; }
    void setStartAngle(float angle);
    void setRangeAngle(float angle);
    float getStartAngle() const { return startAngle_; }
    float getRangeAngle() const { return rangeAngle_; }
    // Recomputes the angle state from the range and the angles.
    virtual void compute();
    // The value whose angle is that of the point (frame coordinates) around the knob's centre; in the
    // dead zone, the nearer end.
    float valueFromPoint(const CPoint& where) const;
    CBitmap* getHandle() const { return handle_; }
    const CPoint& getOffset() const { return offset_; }

private:
    CBitmap* handle_;
    CPoint offset_;
    float zoomFactor_ = 1.5f;
    float startAngle_;
    float rangeAngle_;
    float valuePerRadian_ = 0;
};

} // namespace vstgui
