// The equaliser's graphic control: the summed magnitude response over a logarithmic frequency axis
// (20 Hz to 20 kHz) and a linear gain axis (-20 to +20 dB), with a draggable handle per band and two
// bandwidth-edge handles per mid band. The handles are a point set in pixels with a normalised
// position beside each pixel one.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/framework/ValueScale.h"
#include "outside/vstgui/Controls.h"
#include "outside/vstgui/DrawContext.h"

namespace audio {

// Points in pixels inside a bounding rectangle, each with a handle rectangle and a constraint box.
class CPointSet {
public:
    // Point 0 stays at or left of rightLimit0, point 4 at or right of leftLimit4.
    CPointSet(const vstgui::CRect& bounds, int32_t maxPoints, int32_t rightLimit0, int32_t leftLimit4,
              const vstgui::CColor& lineColour, const vstgui::CColor& handleColour,
              const vstgui::CColor& selectedColour);
    virtual ~CPointSet() = default;

    virtual void draw(vstgui::CDrawContext* context);
    // Inserts before index (later points move up) and enables it; nothing when full.
    virtual void insertPoint(int32_t index, int32_t x, int32_t y);
    virtual void moveBy(int32_t index, int32_t dx, int32_t dy);
    // Nothing with fewer than 3 points.
    virtual void removePoint(int32_t index);
    virtual void select(int32_t index);
    virtual void deselectAll();
    virtual void deselect(int32_t index);
    virtual void setShowRanges(bool state) { showRanges_ = state; }
    virtual void setEnabled(int32_t index, bool state);
    virtual bool isEnabled(int32_t index) const;
    virtual void setShowLine(bool state) { showLine_ = state; }
    virtual void setLineWidth(int32_t width) { lineWidth_ = width; }
    virtual void setLineColour(const vstgui::CColor& colour) { lineColour_ = colour; }
    virtual void setHandleColour(const vstgui::CColor& colour) { handleColour_ = colour; }
    // The index after the first segment passing within tolerance of (x, y); -1 when none does.
    virtual int32_t findSegment(int32_t x, int32_t y, int32_t tolerance) const;
    // The nearest enabled point within 10 pixels (the lowest index on a tie); -1 when none is.
    virtual int32_t hitTest(int32_t x, int32_t y) const;
    virtual int32_t getCount() const { return count_; }
    // Held to the point's constraint box; the count grows to index + 1 when needed.
    virtual void setPixelPosition(int32_t index, int32_t x, int32_t y);
    virtual vstgui::CPoint getPixelPosition(int32_t index) const;
    virtual void getPoints(vstgui::CPoint* out) const;
    virtual void setPoints(const vstgui::CPoint* points, int32_t count);

    const vstgui::CRect& handleRect(int32_t index) const { return handleRects_[static_cast<size_t>(index)]; }
    const vstgui::CRect& constraintBox(int32_t index) const { return boxes_[static_cast<size_t>(index)]; }

protected:
    bool valid(int32_t index) const { return index >= 0 && index < maxPoints_; }
    void placeHandle(int32_t index);

    vstgui::CRect bounds_;
    int32_t maxPoints_;
    int32_t count_ = 0;
    std::vector<vstgui::CPoint> points_;
    std::vector<vstgui::CRect> handleRects_;
    std::vector<vstgui::CRect> boxes_;
    std::vector<bool> enabled_;
    std::vector<bool> selected_;
    int32_t lineWidth_ = 1;
    vstgui::CColor lineColour_;
    vstgui::CColor handleColour_;
    vstgui::CColor selectedColour_;
    bool showLine_ = false;
    bool showRanges_ = false;
};

// The point set with a normalised position (0 to 1, y upward) for every point.
class CHandleSet : public CPointSet {
public:
    using CPointSet::CPointSet;

    void insertPoint(int32_t index, int32_t x, int32_t y) override;
    void moveBy(int32_t index, int32_t dx, int32_t dy) override;
    void removePoint(int32_t index) override;
    void setPixelPosition(int32_t index, int32_t x, int32_t y) override;

    // Clamped to 0..1 and kept as given, while the pixel position keeps to the constraint box.
    void setPosition(int32_t index, float x, float y);
    void setX(int32_t index, float x);
    void setY(int32_t index, float y);
    void moveByNormalised(int32_t index, float dx, float dy);
    vstgui::CPoint getPixel(int32_t index) const { return getPixelPosition(index); }
    struct Position {
        float x = 0, y = 0;
    };
    Position getPosition(int32_t index) const;

private:
    void storeNormalised(int32_t index);
    std::vector<Position> positions_ = std::vector<Position>(static_cast<size_t>(maxPoints_));
    CRangeMap xMap_{static_cast<float>(bounds_.left), static_cast<float>(bounds_.right), 0.0f, 1.0f, false};
    CRangeMap yMap_{static_cast<float>(bounds_.bottom), static_cast<float>(bounds_.top), 0.0f, 1.0f, false};
};

class CTransferPlot : public vstgui::CControl {
public:
    // Handle indices: bands 0 (low) to 4 (high), then the left and right edges of mid bands 1-3.
    static constexpr int32_t kHandles = 11;

    struct Curve {
        bool enabled = false;
        int32_t style = 0; // 0 solid, 1 dashed
        std::vector<vstgui::CPoint> points;
        vstgui::CColor colour{0, 255, 0};
        float minimum = 0, maximum = 1;
        int32_t count = 0;
    };
    struct HandleValues {
        int32_t handle = -1;
        float frequency = 0;
        float gain = 0;
        float bandwidth = 0;
    };

    CTransferPlot(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                  int32_t curveCount, const vstgui::CRect& innerRect, int32_t lowRightLimit,
                  int32_t highLeftLimit, vstgui::CBitmap* background, const vstgui::CPoint& backgroundOffset);
    ~CTransferPlot() override;

    void setCurve(int32_t curve, int32_t points, float minimum, float maximum, const vstgui::CColor& colour);
    // A NaN ends the curve; values are held to its range.
    void setCurveData(int32_t curve, const float* values, int32_t count);
    void setCurveStyle(int32_t curve, int32_t style);
    void setBand(int32_t band, float hertz, float gain);
    void setBandFrequency(int32_t band, float hertz);
    void setBandGain(int32_t band, float gain);
    void setBandwidth(int32_t band, float octaves);
    void setOutputGain(float gain);
    void setLowCutMode(bool state);
    void setHighCutMode(bool state);
    void enableBand(int32_t band);
    void disableBand(int32_t band);
    HandleValues getHandleValues() const;

    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    // Redraws only when the curves changed.
    void redrawIfDirty(vstgui::CDrawContext* context);

    const Curve& curve(int32_t index) const { return curves_[static_cast<size_t>(index)]; }
    CHandleSet& handles() { return handles_; }
    int32_t selected() const { return selected_; }
    bool curvesDirty() const { return dirty_; }

private:
    bool cutLocked(int32_t band) const { return (band == 0 && lowCutMode_) || (band == 4 && highCutMode_); }
    float bandY(int32_t band, float gain);
    void bandEnabled(int32_t band, bool state);

    vstgui::CRect innerRect_;
    vstgui::CBitmap* background_;
    vstgui::CPoint backgroundOffset_;
    std::vector<Curve> curves_;
    bool dirty_ = false;
    CHandleSet handles_;
    int32_t selected_ = -1;
    float bandGain_[5] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float bandX_[5] = {};
    float bandwidthPos_[4] = {};
    float outputGain_ = 0.5f;
    float gainOffset_ = 0.0f;
    bool lowCutMode_ = false;
    bool highCutMode_ = false;
    CRangeMap bandwidthMap_{0.0f, 1.0f, 0.05f, 5.0f, true};
    CRangeMap frequencyMap_{0.0f, 1.0f, 20.0f, 20000.0f, true};
    CRangeMap gainMap_{0.0f, 1.0f, -20.0f, 20.0f, false};
};

} // namespace audio
