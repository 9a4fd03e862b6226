// The transfer-function plot, its handle set and the pixel point set under it.
#include "audio/equaliser/TransferPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "outside/vstgui/Frame.h"

namespace audio {

using vstgui::CColor;
using vstgui::CPoint;
using vstgui::CRect;

namespace {

// The distance compared with this is cut to whole pixels, so a click 10.9 pixels away still counts
// as a hit.
constexpr int32_t kHitRadius = 10;
constexpr CColor kGrey{127, 127, 127};
constexpr CColor kBlack{0, 0, 0};
constexpr CColor kWhite{255, 255, 255};
constexpr CColor kGreen{0, 255, 0};
constexpr const char* kBandLabels[5] = {"Lo", "M1", "M2", "M3", "Hi"};
// 2 log2(r) as log10(r) times this.
constexpr double kTwoOverLog10Of2 = 6.643856189774724;

// The cast cuts toward zero, so adding a half gives the nearest pixel for coordinates from 0 up:
// 12.4 becomes 12 and 12.5 becomes 13.
int32_t Round(float v) {
    return static_cast<int32_t>(v + 0.5f);
}

} // namespace

// The vectors get their full size here, while count_ stays 0 until a point is set or inserted.
// Each slot starts disabled at the bottom left, with the whole bounds as its box; slots 0 and 4
// then get a narrower one. The starting points are not held to their boxes, as the clamp happens
// in setPixelPosition.
CPointSet::CPointSet(const CRect& bounds, int32_t maxPoints, int32_t rightLimit0, int32_t leftLimit4,
                     const CColor& lineColour, const CColor& handleColour, const CColor& selectedColour)
    : bounds_(bounds), maxPoints_(std::max(maxPoints, 0)), lineColour_(lineColour),
      handleColour_(handleColour), selectedColour_(selectedColour) {
    const auto n = static_cast<size_t>(maxPoints_);
    points_.assign(n, CPoint{bounds.left, bounds.bottom});
    handleRects_.assign(n, CRect{});
    boxes_.assign(n, bounds);
    enabled_.assign(n, false);
    selected_.assign(n, false);
    if (n > 0) boxes_[0].right = rightLimit0;
    if (n > 4) boxes_[4].left = leftLimit4;
    for (int32_t i = 0; i < maxPoints_; ++i) placeHandle(i);
}

// Must run after every change to a point, since draw paints the stored rectangle and does not work
// it out again. Indices 0 to 4 reach 3 pixels to each side of the point, later ones 2.
void CPointSet::placeHandle(int32_t index) {
    const CPoint& p = points_[static_cast<size_t>(index)];
    const int32_t r = index <= 4 ? 3 : 2;
    handleRects_[static_cast<size_t>(index)] = CRect{p.x - r, p.y - r, p.x + r, p.y + r};
}

void CPointSet::draw(vstgui::CDrawContext* context) {
    if (context == nullptr) return;
    if (showLine_ && count_ >= 2) {
        context->setLineWidth(lineWidth_);
        context->setFrameColor(lineColour_);
        context->polyLine(points_.data(), count_);
        context->setLineWidth(1);
    }
    if (showRanges_) {
        for (int32_t band = 1; band <= 3; ++band) {
            // Edge handles follow the five band handles in pairs: band 1 has 5 and 6, band 2 has 7
            // and 8, band 3 has 9 and 10. Whether the pair is drawn depends on the band's own
            // enabled flag, not on the flags of the edges.
            const int32_t left = 3 + 2 * band, right = left + 1;
            if (right >= count_ || !isEnabled(band)) continue;
            const CPoint a = points_[static_cast<size_t>(left)], b = points_[static_cast<size_t>(right)];
            context->setLineStyle(vstgui::kLineOnOffDash);
            context->setFrameColor(kGrey);
            // The dashes start and stop 2 pixels inside the points, which is where the edge
            // handles' rectangles end.
            context->moveTo(CPoint{a.x + 2, a.y});
            context->lineTo(CPoint{b.x - 2, b.y});
            context->setLineStyle(vstgui::kLineSolid);
            for (const int32_t edge : {left, right}) {
                const CRect& r = handleRects_[static_cast<size_t>(edge)];
                context->setFrameColor(handleColour_);
                context->drawRect(r);
                context->setFrameColor(kBlack);
                context->drawRect(CRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
                const CPoint& p = points_[static_cast<size_t>(edge)];
                context->setFillColor(handleColour_);
                context->fillRect(CRect{p.x, p.y, p.x + 1, p.y + 1});
            }
        }
    }
    for (int32_t band = 0; band < std::min(count_, 5); ++band) {
        if (!isEnabled(band)) continue;
        context->setFillColor(selected_[static_cast<size_t>(band)] ? selectedColour_ : handleColour_);
        context->fillRect(handleRects_[static_cast<size_t>(band)]);
        const CPoint& p = points_[static_cast<size_t>(band)];
        context->setFont(vstgui::kNormalFontVerySmall);
        context->setFontColor(lineColour_);
        // The label box starts 3 pixels below the point, level with the lower border of the
        // handle, and ends at the point's x, so the text sits to the lower left.
        context->drawString(kBandLabels[band], CRect{p.x - 15, p.y + 3, p.x, p.y + 12}, vstgui::kCenterText);
    }
}

void CPointSet::insertPoint(int32_t index, int32_t x, int32_t y) {
    if (count_ >= maxPoints_ || index < 0 || index > count_) return;
    // Runs from the top down so that each slot is copied before it is overwritten. The constraint
    // boxes and selection flags belong to the index and do not move with the points.
    for (int32_t i = count_; i > index; --i) {
        points_[static_cast<size_t>(i)] = points_[static_cast<size_t>(i - 1)];
        enabled_[static_cast<size_t>(i)] = enabled_[static_cast<size_t>(i - 1)];
        placeHandle(i);
    }
    ++count_;
    enabled_[static_cast<size_t>(index)] = true;
    // Named with its class to bypass the override in CHandleSet. That override would write the
    // normalised position at index before CHandleSet::insertPoint has moved the old one up, and
    // the old one would be lost.
    CPointSet::setPixelPosition(index, x, y);
}

void CPointSet::moveBy(int32_t index, int32_t dx, int32_t dy) {
    if (!valid(index)) return;
    const CPoint p = points_[static_cast<size_t>(index)];
    // This clamp holds the move to the outer bounds; setPixelPosition then applies the point's own
    // box, which may be narrower. A valid index at or above count_ is accepted and raises the
    // count.
    const int32_t x = std::clamp(p.x + dx, bounds_.left, bounds_.right);
    const int32_t y = std::clamp(p.y + dy, bounds_.top, bounds_.bottom);
    CPointSet::setPixelPosition(index, x, y);
}

void CPointSet::removePoint(int32_t index) {
    if (count_ < 3 || index < 0 || index >= count_) return;
    for (int32_t i = index; i + 1 < count_; ++i) {
        points_[static_cast<size_t>(i)] = points_[static_cast<size_t>(i + 1)];
        enabled_[static_cast<size_t>(i)] = enabled_[static_cast<size_t>(i + 1)];
        placeHandle(i);
    }
    --count_;
}

void CPointSet::select(int32_t index) {
    if (valid(index)) selected_[static_cast<size_t>(index)] = true;
}

void CPointSet::deselectAll() {
    std::fill(selected_.begin(), selected_.end(), false);
}

void CPointSet::deselect(int32_t index) {
    if (valid(index)) selected_[static_cast<size_t>(index)] = false;
}

void CPointSet::setEnabled(int32_t index, bool state) {
    if (valid(index)) enabled_[static_cast<size_t>(index)] = state;
}

bool CPointSet::isEnabled(int32_t index) const {
    return valid(index) && enabled_[static_cast<size_t>(index)];
}

// Projects (x, y) onto each segment and measures the distance to the projected point. For a
// segment from (0, 0) to (10, 0) and the position (5, 2), t is 50 / 100 = 0.5 and the distance is
// 2, so a tolerance of 2 accepts it. The result is the index at which insertPoint would split that
// segment.
int32_t CPointSet::findSegment(int32_t x, int32_t y, int32_t tolerance) const {
    for (int32_t i = 0; i + 1 < count_; ++i) {
        const CPoint a = points_[static_cast<size_t>(i)], b = points_[static_cast<size_t>(i + 1)];
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        // The variable length holds the squared length, which makes t a fraction of the segment.
        // Two coinciding points would divide by zero, so t is 0 and the distance is taken to the
        // first of them.
        double t = length > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        if (std::hypot(a.x + t * dx - x, a.y + t * dy - y) <= tolerance) return i + 1;
    }
    return -1;
}

int32_t CPointSet::hitTest(int32_t x, int32_t y) const {
    int32_t best = -1;
    int32_t bestDistance = std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < count_; ++i) {
        if (!enabled_[static_cast<size_t>(i)]) continue;
        const CPoint& p = points_[static_cast<size_t>(i)];
        // Cutting to whole pixels widens ties: 3.2 and 3.9 both count as 3, and the strict
        // comparison below then keeps the lower index. In the plot this lets a band's handle win
        // over an edge handle lying on it.
        const auto distance = static_cast<int32_t>(std::hypot(double(p.x - x), double(p.y - y)));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return bestDistance <= kHitRadius ? best : -1;
}

void CPointSet::setPixelPosition(int32_t index, int32_t x, int32_t y) {
    if (!valid(index)) return;
    const CRect& box = boxes_[static_cast<size_t>(index)];
    // std::clamp is undefined when its upper limit is below its lower one. A box whose right limit
    // lies left of its left side therefore pins the point to the left side.
    points_[static_cast<size_t>(index)] = CPoint{std::clamp(x, box.left, std::max(box.left, box.right)),
                                                 std::clamp(y, box.top, std::max(box.top, box.bottom))};
    count_ = std::max(count_, index + 1);
    placeHandle(index);
}

CPoint CPointSet::getPixelPosition(int32_t index) const {
    return valid(index) ? points_[static_cast<size_t>(index)] : CPoint{};
}

// The caller's array must have room for getCount() points.
void CPointSet::getPoints(CPoint* out) const {
    if (out != nullptr) std::copy(points_.begin(), points_.begin() + count_, out);
}

void CPointSet::setPoints(const CPoint* points, int32_t count) {
    if (points == nullptr) return;
    count = std::clamp(count, 0, maxPoints_);
    // Goes through the virtual setter, so that in a CHandleSet the normalised positions follow.
    // Points beyond count stay as they were, and the set does not shrink.
    for (int32_t i = 0; i < count; ++i) setPixelPosition(i, points[i].x, points[i].y);
}

// Reads the pixel back after the constraint box has been applied, so the stored value describes
// where the handle really is. The y map starts at the bottom of the bounds, which turns downward
// pixels into an upward 0 to 1. The caller must have checked the index.
void CHandleSet::storeNormalised(int32_t index) {
    const CPoint p = getPixelPosition(index);
    positions_[static_cast<size_t>(index)] = {xMap_.toDisplay(static_cast<float>(p.x)),
                                              yMap_.toDisplay(static_cast<float>(p.y))};
}

void CHandleSet::insertPoint(int32_t index, int32_t x, int32_t y) {
    const int32_t before = getCount();
    CPointSet::insertPoint(index, x, y);
    // The base refuses silently when the set is full or the index is out of range; an unchanged
    // count is the sign of it, and the positions must then stay as they are.
    if (getCount() == before) return;
    for (int32_t i = getCount() - 1; i > index; --i)
        positions_[static_cast<size_t>(i)] = positions_[size_t(i - 1)];
    storeNormalised(index);
}

void CHandleSet::moveBy(int32_t index, int32_t dx, int32_t dy) {
    CPointSet::moveBy(index, dx, dy);
    if (valid(index)) storeNormalised(index);
}

void CHandleSet::removePoint(int32_t index) {
    // The first and last points cannot be removed here, a stricter rule than the base's, which
    // accepts any index in use while at least 3 points exist.
    if (index <= 0 || index >= getCount() - 1) return;
    const int32_t before = getCount();
    CPointSet::removePoint(index);
    if (getCount() == before) return;
    // The count has already dropped by one, so i + 1 ends on the former last slot. Removing index
    // 2 of 5 copies 3 to 2 and 4 to 3.
    for (int32_t i = index; i < getCount(); ++i)
        positions_[static_cast<size_t>(i)] = positions_[size_t(i + 1)];
}

void CHandleSet::setPixelPosition(int32_t index, int32_t x, int32_t y) {
    CPointSet::setPixelPosition(index, x, y);
    if (valid(index)) storeNormalised(index);
}

// The base setter is called by its class name because the override would replace the given
// position with one read back from the rounded pixel. On an area 200 pixels wide, 0.5012 falls on
// pixel 100 and would come back as 0.5.
void CHandleSet::setPosition(int32_t index, float x, float y) {
    if (!valid(index)) return;
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    positions_[static_cast<size_t>(index)] = {x, y};
    // The pixel keeps to the constraint box; the normalised position stays as given.
    CPointSet::setPixelPosition(index, Round(xMap_.fromDisplay(x)), Round(yMap_.fromDisplay(y)));
}

void CHandleSet::setX(int32_t index, float x) {
    setPosition(index, x, getPosition(index).y);
}

void CHandleSet::setY(int32_t index, float y) {
    setPosition(index, getPosition(index).x, y);
}

// Adds to the unrounded position, so steps far smaller than a pixel build up over a slow drag.
void CHandleSet::moveByNormalised(int32_t index, float dx, float dy) {
    const Position p = getPosition(index);
    setPosition(index, p.x + dx, p.y + dy);
}

CHandleSet::Position CHandleSet::getPosition(int32_t index) const {
    return valid(index) ? positions_[static_cast<size_t>(index)] : Position{};
}

CTransferPlot::CTransferPlot(const CRect& size, vstgui::CControlListener* listener, int32_t tag,
                             int32_t curveCount, const CRect& innerRect, int32_t lowRightLimit,
                             int32_t highLeftLimit, vstgui::CBitmap* background,
                             const CPoint& backgroundOffset)
    : CControl(size, listener, tag), innerRect_(innerRect), background_(background),
      backgroundOffset_(backgroundOffset), curves_(static_cast<size_t>(std::max(curveCount, 0))),
      handles_(innerRect, kHandles, lowRightLimit, highLeftLimit, kWhite, kGreen, kWhite) {
    // This reference is given back by the forget in the destructor.
    if (background_ != nullptr) background_->remember();
    handles_.setShowRanges(true);
    handles_.setShowLine(false);
    // Placing the handles raises the set's count to kHandles, which the drawing and hit-test loops
    // run to. They stay disabled, and so neither drawn nor hit, until enableBand is called.
    for (int32_t i = 0; i < kHandles; ++i) handles_.setPixelPosition(i, innerRect.left, innerRect.bottom);
}

CTransferPlot::~CTransferPlot() {
    if (background_ != nullptr) background_->forget();
}

// Has to come before setCurveData and setCurveStyle: it enables the curve, sets the range its
// values are scaled by and puts the style back to solid. The count of 0 keeps the curve from being
// drawn until data arrives.
void CTransferPlot::setCurve(int32_t curve, int32_t points, float minimum, float maximum,
                             const CColor& colour) {
    if (curve < 0 || curve >= static_cast<int32_t>(curves_.size())) return;
    Curve& c = curves_[static_cast<size_t>(curve)];
    c.enabled = true;
    c.style = 0;
    c.points.assign(static_cast<size_t>(std::max(points, 0)), CPoint{});
    c.minimum = minimum;
    c.maximum = maximum;
    c.colour = colour;
    c.count = 0;
}

void CTransferPlot::setCurveData(int32_t curve, const float* values, int32_t count) {
    if (curve < 0 || curve >= static_cast<int32_t>(curves_.size()) || values == nullptr || count < 0) return;
    Curve& c = curves_[static_cast<size_t>(curve)];
    if (count > static_cast<int32_t>(c.points.size())) c.points.assign(static_cast<size_t>(count), CPoint{});
    // Real divisions: the curve spans the whole inner rectangle.
    const float dx =
        count > 1 ? static_cast<float>(innerRect_.right - innerRect_.left) / static_cast<float>(count - 1)
                  : 0.0f;
    // Negative, because pixels grow downward. With the inner rectangle from 10 at the top to 110
    // at the bottom and a range of -20 to 20, dy is -2.5 and the value 0 lands at 20 * -2.5 + 110
    // = 60. An empty range gives a flat line on the bottom edge.
    const float dy = c.maximum != c.minimum
                         ? static_cast<float>(innerRect_.top - innerRect_.bottom) / (c.maximum - c.minimum)
                         : 0.0f;
    c.count = count;
    for (int32_t i = 0; i < count; ++i) {
        float v = values[i];
        // Tested before the clamp, which lets a NaN through; converting one to an integer is
        // undefined.
        if (std::isnan(v)) {
            c.count = i;
            break;
        }
        v = std::clamp(v, c.minimum, c.maximum);
        c.points[static_cast<size_t>(i)] = CPoint{
            static_cast<int32_t>(dx * static_cast<float>(i) + static_cast<float>(innerRect_.left) + 0.5f),
            static_cast<int32_t>((v - c.minimum) * dy + static_cast<float>(innerRect_.bottom) + 0.5f)};
    }
    dirty_ = true;
}

void CTransferPlot::setCurveStyle(int32_t curve, int32_t style) {
    if (curve >= 0 && curve < static_cast<int32_t>(curves_.size()))
        curves_[static_cast<size_t>(curve)].style = style;
}

// Turns a normalised gain into a handle height. With the output gain at 0.6 the offset is 0.1, so
// a band at 0.5 (0 dB) is drawn at 0.6, which is also the height returned for a locked band. The
// sum can leave 0 to 1; setPosition clamps it, while bandGain_ keeps the gain as given.
float CTransferPlot::bandY(int32_t band, float gain) {
    // A band in cut mode sits on the output gain's level; its gain is not kept.
    if (cutLocked(band)) return outputGain_;
    bandGain_[band] = gain;
    return gain + gainOffset_;
}

void CTransferPlot::setBand(int32_t band, float hertz, float gain) {
    if (band < 0 || band > 4) return;
    // Moves the band's own handle. The edges of a mid band are placed again by setBandwidth, or by
    // the setters for frequency or gain alone.
    bandX_[band] = frequencyMap_.fromDisplay(hertz);
    handles_.setPosition(band, bandX_[band], bandY(band, gain));
}

void CTransferPlot::setBandFrequency(int32_t band, float hertz) {
    if (band < 0 || band > 4) return;
    bandX_[band] = frequencyMap_.fromDisplay(hertz);
    handles_.setX(band, bandX_[band]);
    // The edges depend on the centre, so the stored bandwidth is applied again around the new
    // frequency.
    if (band >= 1 && band <= 3) setBandwidth(band, bandwidthMap_.toDisplay(bandwidthPos_[band]));
}

void CTransferPlot::setBandGain(int32_t band, float gain) {
    if (band < 0 || band > 4) return;
    handles_.setY(band, bandY(band, gain));
    if (band >= 1 && band <= 3) setBandwidth(band, bandwidthMap_.toDisplay(bandwidthPos_[band]));
}

void CTransferPlot::setBandwidth(int32_t band, float octaves) {
    if (band < 1 || band > 3) return;
    bandwidthPos_[band] = bandwidthMap_.fromDisplay(octaves);
    const float fc = frequencyMap_.toDisplay(bandX_[band]);
    const float h = gainMap_.toDisplay(bandGain_[band]);
    // The edges sit where the peaking section's bandwidth is measured.
    const float e = h > 6.0f     ? gainMap_.fromDisplay(h - 3.0f)
                    : h >= -6.0f ? (bandGain_[band] + 0.5f) / 2.0f
                                 : gainMap_.fromDisplay(h + 3.0f);
    // Read back from the stored position, so that the edges are drawn for the same bandwidth that
    // getHandleValues reports.
    const float n = bandwidthMap_.toDisplay(bandwidthPos_[band]);
    const int32_t left = 3 + 2 * band;
    // Half the bandwidth goes to each side on the logarithmic axis: 1000 Hz with 2 octaves gives
    // edges at 500 and 2000 Hz.
    handles_.setPosition(left, frequencyMap_.fromDisplay(fc * std::exp2(-n / 2.0f)), e + gainOffset_);
    handles_.setPosition(left + 1, frequencyMap_.fromDisplay(fc * std::exp2(n / 2.0f)), e + gainOffset_);
}

void CTransferPlot::setOutputGain(float gain) {
    outputGain_ = gain;
    gainOffset_ = gain - 0.5f;
    // Runs after both fields are set, because bandY reads them. Passing each band its own stored
    // gain shifts the handles without changing any gain.
    for (int32_t band = 0; band < 5; ++band) setBandGain(band, bandGain_[band]);
}

void CTransferPlot::setLowCutMode(bool state) {
    lowCutMode_ = state;
    // Places the handle again under the new mode. A locked band's gain is left alone in bandGain_,
    // so leaving cut mode brings the handle back to the gain it had before.
    setBandGain(0, bandGain_[0]);
}

void CTransferPlot::setHighCutMode(bool state) {
    highCutMode_ = state;
    setBandGain(4, bandGain_[4]);
}

void CTransferPlot::bandEnabled(int32_t band, bool state) {
    if (band < 0 || band > 4) return;
    handles_.setEnabled(band, state);
    if (band >= 1 && band <= 3) {
        // The edges take the band's state because hitTest checks each handle's own flag; otherwise
        // the edges of a disabled band could still be grabbed.
        handles_.setEnabled(3 + 2 * band, state);
        handles_.setEnabled(4 + 2 * band, state);
    }
}

void CTransferPlot::enableBand(int32_t band) {
    bandEnabled(band, true);
}

void CTransferPlot::disableBand(int32_t band) {
    bandEnabled(band, false);
}

// For an edge handle the frequency and gain are those of the edge itself, while the bandwidth is
// its band's. With no selection the handle is -1 and the values stay 0; for bands 0 and 4 the
// bandwidth stays 0.
CTransferPlot::HandleValues CTransferPlot::getHandleValues() const {
    HandleValues values;
    values.handle = selected_;
    if (selected_ < 0) return values;
    const CHandleSet::Position p = handles_.getPosition(selected_);
    values.frequency = frequencyMap_.toDisplay(p.x);
    // Takes off the offset that bandY added, so the result is the band's own gain and not its
    // height in the plot.
    values.gain = gainMap_.toDisplay(std::clamp(p.y - gainOffset_, 0.0f, 1.0f));
    // Handles 5 and 6 give band 1, 7 and 8 band 2, 9 and 10 band 3.
    const int32_t band = selected_ <= 4 ? selected_ : (selected_ - 5) / 2 + 1;
    if (band >= 1 && band <= 3) values.bandwidth = bandwidthMap_.toDisplay(bandwidthPos_[band]);
    return values;
}

void CTransferPlot::draw(vstgui::CDrawContext* context) {
    if (context == nullptr) return;
    if (background_ != nullptr) background_->draw(context, getViewSize(), backgroundOffset_);
    for (const Curve& c : curves_) {
        if (!c.enabled || c.count < 2) continue;
        context->setLineStyle(c.style == 1 ? vstgui::kLineOnOffDash : vstgui::kLineSolid);
        context->setFrameColor(c.colour);
        context->polyLine(c.points.data(), c.count);
    }
    context->setLineStyle(vstgui::kLineSolid);
    handles_.draw(context);
    setDirty(false);
}

void CTransferPlot::redrawIfDirty(vstgui::CDrawContext* context) {
    if (!dirty_) return;
    // This flag records changed curves or a drag and is separate from the control's own, which
    // draw clears through setDirty. Calling draw directly leaves this one set.
    dirty_ = false;
    draw(context);
}

// Tracks the whole drag inside this one call and returns when the left button is up. The listener
// is told once on the press and again after each movement, and can read the state with
// getHandleValues. The selection outlasts the release; a press that hits no handle sets it to -1
// and tells nobody.
void CTransferPlot::mouse(vstgui::CDrawContext* context, CPoint& where, int32_t) {
    if (context == nullptr) return;
    selected_ = handles_.hitTest(where.x, where.y);
    if (selected_ < 0 || !handles_.isEnabled(selected_)) return;
    notifyListener(context);
    CPoint last = where;
    for (;;) {
        const int32_t buttons = context->getMouseButtons();
        if ((buttons & vstgui::kLButton) == 0) break;
        CPoint now;
        context->getMouseLocation(now);
        const int32_t dx = now.x - last.x, dy = now.y - last.y;
        const bool moved = dx != 0 || dy != 0;
        if (selected_ <= 4) {
            const bool locked = cutLocked(selected_);
            if ((buttons & vstgui::kShift) != 0) {
                // Fine adjustment: 10 pixels upward add 0.01 to the height, which is 0.4 dB on the
                // 40 dB axis, and sideways a pixel counts a tenth of that. The sign of dy is
                // turned because pixels grow downward. A locked band does not move vertically.
                handles_.moveByNormalised(selected_, static_cast<float>(dx) * 0.0001f,
                                          locked ? 0.0f : -static_cast<float>(dy) * 0.001f);
            } else {
                const CPoint at = handles_.getPixelPosition(selected_);
                // Without shift the handle jumps to the cursor instead of moving by the
                // difference, so it cannot lag behind after being held at its box.
                handles_.setPixelPosition(selected_, now.x, locked ? at.y : now.y);
            }
            CHandleSet::Position p = handles_.getPosition(selected_);
            // The gain under the output gain's offset stays within its range.
            if (outputGain_ < 0.5f) p.y = std::min(p.y, outputGain_ + 0.5f);
            // With the output gain at 0.7 the offset is 0.2, so a height of 0.2 already stands for
            // the lowest gain, -20 dB. The other end needs no test in this case, since setPosition
            // stops at 1.
            if (outputGain_ > 0.5f) p.y = std::max(p.y, outputGain_ - 0.5f);
            handles_.setPosition(selected_, p.x, p.y);
        } else {
            const int32_t band = (selected_ - 5) / 2 + 1;
            const bool left = (selected_ - 5) % 2 == 0;
            const CPoint edge = handles_.getPixelPosition(selected_);
            const CPoint centre = handles_.getPixelPosition(band);
            if (edge.x != centre.x) {
                // Keeps the edge at least one pixel on its own side of the centre, so that the
                // frequency ratio below stays above 1 and its logarithm positive.
                const int32_t x = left ? std::min(now.x, centre.x - 1) : std::max(now.x, centre.x + 1);
                handles_.setPixelPosition(selected_, x, edge.y);
                const double fe = frequencyMap_.toDisplay(handles_.getPosition(selected_).x);
                const double fc = frequencyMap_.toDisplay(handles_.getPosition(band).x);
                // An edge is half the bandwidth away from the centre, hence twice the octaves
                // between them: 1000 and 2000 Hz give 0.30103 * 6.643856 = 2 octaves. setBandwidth
                // then places both edges, so the opposite one follows the dragged one.
                const double n = std::log10(left ? fc / fe : fe / fc) * kTwoOverLog10Of2;
                setBandwidth(band, static_cast<float>(std::clamp(n, 0.05, 5.0)));
            }
        }
        if (moved) {
            notifyListener(context);
            dirty_ = true;
            draw(context);
        }
        last = now;
        // The loop holds on to the thread while the button is down, so the frame's idle work is
        // run from here on each pass.
        if (vstgui::CFrame* frame = getFrame()) frame->doIdleStuff();
    }
}

} // namespace audio
