// The needle meter and the bar meter.
#include "audio/framework/Meters.h"

#include <algorithm>
#include <cmath>

#include "outside/win32/Clock.h"

namespace audio {

using vstgui::CPoint;
using vstgui::CRect;

CAnalogMeter::CAnalogMeter(const CRect& size, vstgui::CBitmap* background)
    : CControl(size), meterBackground_(background), scale_(new CValueScale(false)) {
    const int32_t c = size.width() / 2;
    const int32_t b = size.height() / 2;
    // The circle through the control's lower corners and its top middle; it needs a half height to
    // divide by.
    hasNeedle_ = b > 0 && c > 0;
    // c is half the chord and b the rise of the arc. A 100 by 40 control has c 50 and b 20, so the
    // radius is (125 + 20) / 2 = 72.5 and the pivot lies at (49, 72), below the control. The
    // radius is at least c, since c * c / b + b is at least 2c even after integer division, so
    // asin gets an argument below 1.
    if (hasNeedle_) {
        radius_ = float(c * c / b + b) / 2;
        needle_[1] = CPoint{c - 1, int32_t(radius_)};
        sweep_ = 2 * std::asin(float(c - 1) / radius_);
        needleLength_ = 0.85f * radius_;
        // The needle has no length until the first drawing places its end.
        needle_[0] = needle_[1];
    }
    scale_->setRange(getMin(), getMax(), 0, 1);
}

CAnalogMeter::~CAnalogMeter() {
    delete scale_;
}

void CAnalogMeter::setValue(float value) {
    if (!(value >= 0)) value = 0;
    if (value > 1) value = 1;
    CControl::setValue(value);
    // Set even for an unchanged value: each drawing moves the needle by one limited step and
    // clears the flag, so repeated calls are what bring it to its target through update().
    setDirty(true);
}

// Empty, so that the mouse cannot change what the meter shows.
void CAnalogMeter::mouse(vstgui::CDrawContext*, CPoint&, int32_t) {}

void CAnalogMeter::update(vstgui::CDrawContext* context) {
    if (!isDirty()) return;
    draw(context);
    setDirty(false);
}

void CAnalogMeter::draw(vstgui::CDrawContext* context) {
    const CRect& size = getViewSize();
    float target = scale_->toDisplay(getValue());
    // Moves the shown fraction toward the target without passing it: from 0.5, a target of 0 gives
    // 0.45 and a target of 1 gives 0.7. The steps count drawings, not time, so the needle's speed
    // follows the drawing rate.
    if (displayed_ >= target)
        target = std::max(target, displayed_ - fallStep_);
    else
        target = std::min(target, displayed_ + riseStep_);
    displayed_ = target;
    vstgui::COffscreenContext offscreen(getFrame(), size.width(), size.height());
    const CRect whole{0, 0, size.width(), size.height()};
    if (meterBackground_ != nullptr) meterBackground_->draw(&offscreen, whole);
    if (hasNeedle_) {
        // Fraction 0 leans left by half the sweep, 0.5 stands upright and 1 leans right. In a 100
        // by 40 control the needle ends at (8, 27) for 0 and (49, 11) for 0.5.
        const float angle = sweep_ / 2 - sweep_ * displayed_;
        needle_[0] = CPoint{needle_[1].x - int32_t(std::sin(angle) * needleLength_),
                            needle_[1].y - int32_t(std::cos(angle) * needleLength_)};
        offscreen.setFrameColor(needleColour_);
        offscreen.moveTo(needle_[0]);
        offscreen.lineTo(needle_[1]);
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}

// steps must be at least 1, as it is the divisor. Counting down yields the falling order
// LookUpMeterTable() relies on: 4 steps give 1, 0.75, 0.5, 0.25, 0.
std::vector<MeterTableEntry> IdentityMeterTable(int32_t steps) {
    std::vector<MeterTableEntry> table;
    table.reserve(size_t(steps) + 1);
    for (int32_t i = steps; i >= 0; --i) {
        const float at = float(i) / float(steps);
        table.push_back(MeterTableEntry{at, at});
    }
    return table;
}

float LookUpMeterTable(const std::vector<MeterTableEntry>& table, float value) {
    if (table.empty()) return value;
    if (value >= table.front().input) return table.front().output;
    if (value <= table.back().input) return table.back().output;
    for (size_t i = 1; i < table.size(); ++i) {
        const MeterTableEntry& below = table[i];
        // Thanks to the falling order, the first input below value has its upper neighbour just
        // before it. Between (output 1, input 1) and (output 0.5, input 0.1), value 0.55 gives 0.5
        // + 0.45 * 0.5 / 0.9 = 0.75.
        if (below.input < value) {
            const MeterTableEntry& above = table[i - 1];
            const float span = above.input - below.input;
            if (span == 0) return above.output;
            return below.output + (value - below.input) * (above.output - below.output) / span;
        }
    }
    // NaN fails each comparison above and ends up here.
    return table.back().output;
}

// Rounds to whole segments first, so the bar moves a segment at a time: level 0.52 with 10 steps
// over 200 pixels lights 5 and splits at 100.
int32_t MeterSplit(float level, int32_t steps, int32_t extent) {
    const float n = float(steps);
    const int32_t lit = int32_t(n * level + 0.5f);
    return int32_t(float(lit) / n * float(extent));
}

// The age is tested before dt is added, so with a hold of 1 second and updates every 0.4 the peak
// first falls on the fourth update after it was reached. The power makes the fall independent of
// the update rate: two half seconds equal one whole.
void MeterPeakHold::update(float value, float dt) {
    if (age > hold) peak *= std::pow(decay, dt);
    // Compared after the fall, so the peak never ends below value. An equal value does not restart
    // the hold.
    if (peak < value) {
        peak = value;
        age = 0;
    } else {
        age += dt;
    }
}

// Lit and unlit parts meet at offset without overlap. For ToRight and Vertical, offset is
// therefore the length of the unlit part. The rectangles may reach outside the control, as the
// mark does for FromLeft with peakAt below 2; DrawMeterPart() cuts them.
MeterParts PlaceMeterParts(const CRect& size, MeterBar bar, int32_t offset, int32_t peakAt) {
    switch (bar) {
    case MeterBar::FromLeft:
        return {CRect{size.left, size.top, size.left + offset, size.bottom},
                CRect{size.left + offset, size.top, size.right, size.bottom},
                CRect{size.left + peakAt - 2, size.top, size.left + peakAt, size.bottom}};
    case MeterBar::ToRight:
        return {CRect{size.left + offset, size.top, size.right, size.bottom},
                CRect{size.left, size.top, size.left + offset, size.bottom},
                CRect{size.left + peakAt, size.top, size.left + peakAt + 2, size.bottom}};
    default:
        return {CRect{size.left, size.top + offset, size.right, size.bottom},
                CRect{size.left, size.top, size.right, size.top + offset},
                CRect{size.left, size.top + peakAt, size.right, size.top + peakAt + 2}};
    }
}

void DrawMeterPart(vstgui::CDrawContext* context, vstgui::CBitmap* bitmap, const CRect& part,
                   const CRect& size, bool transparent) {
    // Cut to the control, the bitmap drawn from the part's place within it.
    const CRect cut{std::max(part.left, size.left), std::max(part.top, size.top),
                    std::min(part.right, size.right), std::min(part.bottom, size.bottom)};
    if (bitmap == nullptr || cut.isEmpty()) return;
    // The same distance into the bitmap as into the control, so the picture stays in place while
    // the split moves. A part starting at x 110 in a control at x 100 reads the bitmap from x 10.
    const CPoint from{cut.left - size.left, cut.top - size.top};
    if (transparent)
        bitmap->drawTransparent(context, cut, from);
    else
        bitmap->draw(context, cut, from);
}

// At least one segment is kept because the table and MeterSplit() divide by the count. The clock
// starts here, so the first drawing measures its time from construction.
CLedMeter::CLedMeter(const CRect& size, vstgui::CBitmap* lit, vstgui::CBitmap* unlit, int32_t segments,
                     int32_t style)
    : CControl(size), lit_(lit), unlit_(unlit), segments_(std::max(segments, 1)), style_(style),
      lastClock_(win32::ProcessClockMilliseconds()) {
    if (lit_ != nullptr) lit_->remember();
    if (unlit_ != nullptr) unlit_->remember();
    table_ = IdentityMeterTable(segments_);
}

CLedMeter::~CLedMeter() {
    if (lit_ != nullptr) lit_->forget();
    if (unlit_ != nullptr) unlit_->forget();
}

void CLedMeter::setValue(float value) {
    // Mapped on the way in, so getValue() gives back the mapped position and a table set later
    // does not affect a value already stored.
    CControl::setValue(mapping_ ? mapValue(value) : value);
}

void CLedMeter::mouse(vstgui::CDrawContext*, CPoint&, int32_t) {}

// Not tied to the dirty flag, because bar and peak go on falling while the value stays the same.
void CLedMeter::update(vstgui::CDrawContext* context) {
    draw(context);
}

// The pairs are copied, so the caller's array may go afterwards. Their order is not checked;
// LookUpMeterTable() depends on it.
void CLedMeter::setMapping(const float* pairs, int32_t count) {
    if (pairs == nullptr || count < 1 || count > segments_) return;
    table_.clear();
    for (int32_t i = 0; i < count; ++i) table_.push_back(MeterTableEntry{pairs[2 * i], pairs[2 * i + 1]});
    mapping_ = true;
}

float CLedMeter::mapValue(float value) const {
    return LookUpMeterTable(table_, value);
}

void CLedMeter::setBallistics(float fallFactor, float peakFallFactor, float holdSeconds) {
    fallFactor_ = fallFactor > 0 ? fallFactor : 0.5f;
    peak_.decay = peakFallFactor > 0 ? peakFallFactor : 0.707f;
    peak_.hold = holdSeconds > 0 ? holdSeconds : 1.0f;
}

void CLedMeter::resetMeter() {
    // Goes past the mapping, which could turn 0 into another position.
    CControl::setValue(0);
    shown_ = 0;
    peak_.peak = 0;
    peak_.age = 0;
}

void CLedMeter::setPeakHold(bool on) {
    peakHold_ = on;
    // Also what hides the mark when holding is turned off: draw() tests the peak itself, not the
    // flag.
    peak_.peak = 0;
}

// Each call restarts the measurement, so a call from outside shortens the time the next drawing
// accounts for.
float CLedMeter::elapsedSeconds() {
    const int64_t now = win32::ProcessClockMilliseconds();
    const float seconds = float(now - lastClock_) * 0.001f;
    lastClock_ = now;
    return seconds;
}

void CLedMeter::draw(vstgui::CDrawContext* context) {
    if (lit_ == nullptr) return;
    float value = getValue();
    if (!(value >= getMin())) value = getMin();
    if (value > getMax()) value = getMax();
    // Read once, so that peak and bar fall over the same interval.
    const float dt = elapsedSeconds();
    if (peakHold_) peak_.update(value, dt);
    // Only falling is slowed; a rise shows at once. From 0.8 to 0 after half a second, factor 0.5
    // shows 0.8 * 0.707 = 0.57, while a decrease step of 0.1 shows 0.7.
    if (value < shown_)
        value =
            std::max(value, decreaseStep_ > 0 ? shown_ - decreaseStep_ : shown_ * std::pow(fallFactor_, dt));
    shown_ = value;

    const CRect& size = getViewSize();
    const float peak = peak_.peak;
    const auto along = [&](float level, int32_t extent) { return MeterSplit(level, segments_, extent); };
    // The other two bars measure from the unlit end, hence max minus level. A vertical bar with
    // max 1, 8 segments and an 80 pixel bitmap showing 0.25 splits at 60, leaving the lowest 20
    // pixels lit.
    if ((style_ & kLedHorizontal) != 0)
        parts_ = PlaceMeterParts(size, MeterBar::FromLeft, along(shown_, lit_->getWidth()),
                                 along(peak, lit_->getWidth()));
    else if ((style_ & kLedFromRight) != 0)
        parts_ = PlaceMeterParts(size, MeterBar::ToRight, along(getMax() - shown_, lit_->getWidth()),
                                 along(getMax() - peak, lit_->getWidth()));
    else
        parts_ = PlaceMeterParts(size, MeterBar::Vertical, along(getMax() - shown_, lit_->getHeight()),
                                 along(getMax() - peak, lit_->getHeight()));
    // The peak mark comes last, as it usually lies over the unlit part.
    DrawMeterPart(context, unlit_, parts_.unlit, size, getTransparency());
    DrawMeterPart(context, lit_, parts_.lit, size, getTransparency());
    if (peak > 1e-9f) DrawMeterPart(context, lit_, parts_.peak, size, getTransparency());
    setDirty(false);
}

} // namespace audio
