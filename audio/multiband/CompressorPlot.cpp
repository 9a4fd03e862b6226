// The compressor curve plot.
#include "audio/multiband/CompressorPlot.h"

#include <algorithm>
#include <cmath>

namespace audio {

using vstgui::CPoint;
using vstgui::CRect;

namespace {

// Where the line through a and b crosses the row y (a's column when the line is vertical or flat).
int32_t CrossingAt(const CPoint& a, const CPoint& b, int32_t y) {
    // A flat line would give a slope of 0 and a vertical one a division by 0, so both leave early.
    if (a.x == b.x || a.y == b.y) return a.x;
    const double slope = double(b.y - a.y) / double(b.x - a.x);
    // From (0, 50) to (100, -50) the slope is -1, so row 0 is met at column 0 + (0 - 50) / -1 =
    // 50.
    return a.x + static_cast<int32_t>(std::trunc(double(y - a.y) / slope));
}

} // namespace

CCompressorPlot::CCompressorPlot(const CRect& size, int32_t pointsPerCurve, vstgui::CBitmap* background,
                                 int32_t unused1, int32_t unused2)
    : CView(size), pointsPerCurve_(pointsPerCurve > 0 ? pointsPerCurve : 1),
      background_(background), unused_{unused1, unused2} {
    for (auto& points : curves_) points.assign(static_cast<size_t>(pointsPerCurve_) + 2, CPoint{});
    // This reference is held for the plot's lifetime and given back in the destructor.
    if (background_ != nullptr) background_->remember();
}

CCompressorPlot::~CCompressorPlot() {
    if (background_ != nullptr) background_->forget();
}

void CCompressorPlot::setRanges(float xMin, float xMax, float yMin, float yMax,
                                const vstgui::CColor& selected, const vstgui::CColor& other) {
    // The stored curves are pixel positions worked out from the old ranges and are not recomputed
    // here, so setBandCurve has to follow for each band.
    xMin_ = xMin;
    xMax_ = xMax;
    yMin_ = yMin;
    yMax_ = yMax;
    selectedColour_ = selected;
    otherColour_ = other;
    // draw adds 2 to this, which gives start, knee and end; the fourth point stored by
    // setBandCurve is left out.
    drawnPoints_ = 1;
    setDirty(true);
}

void CCompressorPlot::setBandCurve(const float* point, float gain, int32_t band) {
    if (point == nullptr || band < 0 || band >= kBands) return;
    const CRect& size = getViewSize();
    const int32_t width = size.width();
    const int32_t height = size.height();
    // Input dB to the column (xMin at 0, xMax at width - 1), output dB to the row (yMin at the bottom
    // row, yMax at 0), truncated.
    const auto column = [&](float db) {
        const double span = double(xMax_) - double(xMin_);
        return static_cast<int32_t>(span != 0 ? (db - xMin_) / span * (width - 1) : 0.0);
    };
    const auto row = [&](float db) {
        // With -60..0 dB on 121 rows, -30 dB gives 120 - 0.5 * 120 = row 60, and +30 dB gives row
        // -60, which the clipping below catches.
        const double span = double(yMax_) - double(yMin_);
        return static_cast<int32_t>(span != 0 ? (height - 1) - (db - yMin_) / span * (height - 1) : 0.0);
    };
    const float threshold = point[0];
    CPoint p0{column(xMin_), row(yMin_ + gain)};
    CPoint p1{column(threshold), row(threshold + gain)};
    // T x (1 - 1/R) is the compressed output at 0 dB input: T = -20 and R = 4 give -15, the same
    // as -20 + 20 / 4.
    CPoint p2{column(xMax_), row(point[1] + gain)};
    if (p1.y < 0) {
        // The knee is above the plot: the curve ends where the unity line leaves it.
        p1 = p2 = CPoint{CrossingAt(p0, p1, 0), 0};
    } else if (p2.y < 0) {
        p2 = CPoint{CrossingAt(p1, p2, 0), 0};
    }
    // Rows grow downwards, so this tests the right end first: if it is below the plot the curve
    // collapses into the corner, otherwise only the part left of the crossing is cut.
    if (p2.y > height) {
        p0 = p1 = p2 = CPoint{width, height};
    } else if (p1.y > height) {
        p1 = CPoint{CrossingAt(p1, p2, height), height};
        p0 = p1;
    } else if (p0.y > height) {
        p0 = CPoint{CrossingAt(p0, p1, height), height};
    }
    std::vector<CPoint>& points = curves_[static_cast<size_t>(band)];
    points[0] = p0;
    points[1] = p1;
    points[2] = p2;
    points[3] = CPoint{0, height};
    setDirty(true);
}

void CCompressorPlot::selectBand(int32_t band) {
    if (band < 0 || band >= kBands) return;
    // The other bands keep ascending order in front: selecting band 1 gives {0, 2, 1}. draw
    // indexes curves_ with these entries, hence the range check above.
    int32_t at = 0;
    for (int32_t k = 0; k < kBands; ++k)
        if (k != band) order_[static_cast<size_t>(at++)] = k;
    order_[kBands - 1] = band;
    setDirty(true);
}

void CCompressorPlot::update(vstgui::CDrawContext* context) {
    if (!isDirty()) return;
    draw(context);
}

void CCompressorPlot::draw(vstgui::CDrawContext* context) {
    const CRect& size = getViewSize();
    // The curve points count from the view's own top left corner, so they are drawn at origin 0, 0
    // and moved to the view's place by copyFrom.
    vstgui::COffscreenContext offscreen(getFrame(), size.width(), size.height());
    if (background_ != nullptr) background_->draw(&offscreen, CRect{0, 0, size.width(), size.height()});
    const int32_t count = std::min<int32_t>(drawnPoints_ + 2, pointsPerCurve_ + 2);
    for (int32_t i = 0; i < kBands; ++i) {
        const bool selected = i == kBands - 1;
        offscreen.setFrameColor(selected ? selectedColour_ : otherColour_);
        offscreen.setLineWidth(selected ? 2 : 1);
        offscreen.polyLine(curves_[static_cast<size_t>(order_[static_cast<size_t>(i)])].data(), count);
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}

} // namespace audio
