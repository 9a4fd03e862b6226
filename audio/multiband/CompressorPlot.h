// The static curves of the three band compressors in one plot: input dB across, output dB up, each
// band's unity line, knee and compressed line lifted by its total gain and clipped to the plot, the
// selected band drawn last and wider.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "audio/framework/PenColours.h"
#include "outside/vstgui/DrawContext.h"

namespace audio {

class CCompressorPlot : public vstgui::CView {
public:
    static constexpr int32_t kBands = 3;

    // Every curve holds pointsPerCurve + 2 points; the two values at the end are kept and not read.
    CCompressorPlot(const vstgui::CRect& size, int32_t pointsPerCurve, vstgui::CBitmap* background,
                    int32_t unused1 = 0, int32_t unused2 = 0);
    ~CCompressorPlot() override;

    // Input range xMin..xMax across the width, output range yMin..yMax up the height, the pens of the
    // selected and the other curves; curves are drawn from here on with three points.
    void setRanges(float xMin, float xMax, float yMin, float yMax, const vstgui::CColor& selected,
                   const vstgui::CColor& other);
    // point: the threshold T and T x (1 - 1/R); gain: the band's total gain in dB.
    void setBandCurve(const float* point, float gain, int32_t band);
    // Band k is drawn last, with the selected pen.
    void selectBand(int32_t band);

    void draw(vstgui::CDrawContext* context) override;
    // Draws only when something changed.
    void update(vstgui::CDrawContext* context) override;

    const std::vector<vstgui::CPoint>& curve(int32_t band) const {
        return curves_[static_cast<size_t>(band)];
    }
    int32_t drawnPoints() const { return drawnPoints_; }
    int32_t selectedBand() const { return order_[kBands - 1]; }

private:
    int32_t pointsPerCurve_;
    std::array<std::vector<vstgui::CPoint>, kBands> curves_;
    std::array<int32_t, kBands> order_{1, 2, 0};
    float xMin_ = 0, xMax_ = 1, yMin_ = 0, yMax_ = 1;
    vstgui::CColor selectedColour_ = kPenWhite;
    vstgui::CColor otherColour_ = kPenGrey;
    int32_t drawnPoints_ = 0;
    vstgui::CBitmap* background_;
    // Kept as given; nothing reads them.
    [[maybe_unused]] int32_t unused_[2];
};

} // namespace audio
