// The noise-reduction editor's plot: polylines over a background bitmap and, while the mouse button
// is held over it, a readout of the frequency and level under the pointer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/vstgui/Controls.h"

namespace audio {

// Display levels are shown relative to the converter's full scale, 44 dB above the level scale.
inline constexpr float kPlotLevelOffset = 44.0f;

struct PlotCurve {
    std::vector<vstgui::CPoint> points;
    vstgui::CColor colour{0, 255, 0, 0};
    float minimum = 0;
    float maximum = 0;
    int32_t pointCount = 0;
};

// Where the readout box goes and what it says, for a pointer relative to the plot.
struct PlotReadout {
    bool shown = false;
    float frequency = 0;
    float level = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    std::string frequencyText;
    std::string levelText;
};

class CSpectrumPlot : public vstgui::CControl {
public:
    CSpectrumPlot(const vstgui::CRect& size, vstgui::CControlListener* listener, vstgui::CBitmap* background,
                  int32_t curveCount, int32_t tag);

    void setCurve(int32_t curve, int32_t pointCount, float minimum, float maximum,
                  const vstgui::CColor& colour);
    // Clamps the values in place to the curve's range and places them across the plot.
    void setCurveValues(int32_t curve, float* values, int32_t count);
    void setSampleRate(float rate) { sampleRate_ = rate; }

    void draw(vstgui::CDrawContext* context) override;
    void drawRect(vstgui::CDrawContext* context) { draw(context); }
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    void update(vstgui::CDrawContext* context) override;

    // The readout for a pointer at (x, y) relative to the plot, with curve 0's range.
    PlotReadout readout(int32_t x, int32_t y) const;

    int32_t curveCount() const { return static_cast<int32_t>(curves_.size()); }
    const PlotCurve& curve(int32_t index) const { return curves_[static_cast<size_t>(index)]; }
    float sampleRate() const { return sampleRate_; }
    bool tracking() const { return tracking_; }
    const vstgui::CPoint& pointer() const { return pointer_; }

private:
    std::vector<PlotCurve> curves_;
    vstgui::CBitmap* background_;
    vstgui::CPoint pointer_;
    bool tracking_ = false;
    float sampleRate_ = 44100.0f;
};

} // namespace audio
