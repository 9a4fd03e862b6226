// The gain-reduction meter and the auto-gate indicator.
#include "audio/dynamics/DynamicsMeters.h"

#include <cmath>
#include <limits>

#include "audio/framework/Buttons.h"
#include "outside/win32/Clock.h"

namespace audio {

using vstgui::CPoint;
using vstgui::CRect;

namespace {

// A fresh surface of the control's size on the button face.
std::unique_ptr<vstgui::COffscreenContext> MakeSurface(vstgui::CControl* control) {
    // Only width and height are taken from the view, so the surface starts at 0, 0 wherever the
    // control sits in the window.
    const CRect& size = control->getViewSize();
    return std::make_unique<vstgui::COffscreenContext>(control->getFrame(), size.width(), size.height(),
                                                       ButtonFace());
}

// The surface, filled again with the button face, for one drawing.
void ClearSurface(vstgui::COffscreenContext* surface) {
    surface->setFillColor(ButtonFace());
    surface->fillRect(CRect{0, 0, surface->getWidth(), surface->getHeight()});
}

// The truncated state of a value, NaN and out-of-range values giving no lamp.
int32_t StateOf(float value) {
    // Written as a negated test because NaN fails every comparison and so lands here too. The
    // limit also keeps the cast in range: 1.9 gives 1, 2e6 gives -1.
    if (!(std::fabs(value) < 1e6f)) return -1;
    return static_cast<int32_t>(value);
}

} // namespace

// The special fall value means that falling is limited by the same step as rising.
CMeterBallistics::CMeterBallistics(float rise, float fall)
    : rise(rise), fall(fall == -9999999.0f ? rise : fall) {}

// Limits the change per call, not per second, so the speed depends on how often the meter is
// drawn. With last 0.8 and fall 0.1, a value of 0.2 shows 0.7, then 0.6.
float CMeterBallistics::process(float value) {
    float shown = value;
    if (last - value > fall)
        shown = last - fall;
    else if (value - last > rise)
        shown = last + rise;
    last = shown;
    return shown;
}

// At least one step is kept. The table is built from steps_, so steps_ must be declared before
// table_ in the class.
CReductionMeter::CReductionMeter(const CRect& size, vstgui::CBitmap* lit, vstgui::CBitmap* unlit,
                                 int32_t steps, int32_t style)
    : CControl(size, nullptr, 0), lit_(lit), unlit_(unlit), steps_(steps > 0 ? steps : 1), style_(style),
      table_(IdentityMeterTable(steps_)), lastRedraw_(win32::ProcessClockMilliseconds()) {
    // Each reference taken here is given back in the destructor; either bitmap may be null.
    if (lit_ != nullptr) lit_->remember();
    if (unlit_ != nullptr) unlit_->remember();
}

CReductionMeter::~CReductionMeter() {
    if (lit_ != nullptr) lit_->forget();
    if (unlit_ != nullptr) unlit_->forget();
}

void CReductionMeter::setValue(float value) {
    // With a table in use the stored value is a bar position, so getValue does not return the
    // decibels passed in.
    CControl::setValue(useTable_ ? LookUpMeterTable(table_, value) : value);
    setDirty(true);
}

void CReductionMeter::setTable(const float* pairs, int32_t n) {
    // A refused table leaves the present one in use. The pairs are copied, so the caller's array
    // need not outlive the call.
    if (pairs == nullptr || n < 1 || n > steps_) return;
    table_.clear();
    for (int32_t i = 0; i < n; ++i) table_.push_back(MeterTableEntry{pairs[2 * i], pairs[2 * i + 1]});
    useTable_ = true;
}

void CReductionMeter::setPeakHold(bool on) {
    // Switching either way forgets the old peak.
    peakHold_ = on;
    peak_.peak = 0;
}

bool CReductionMeter::attached(vstgui::CView* parent) {
    // The surface needs the frame, so it is made on attaching and released on removal.
    offscreen_ = MakeSurface(this);
    return CControl::attached(parent);
}

bool CReductionMeter::removed(vstgui::CView* parent) {
    offscreen_.reset();
    return CControl::removed(parent);
}

// Left empty so that clicks do not change a display.
void CReductionMeter::mouse(vstgui::CDrawContext*, CPoint&, int32_t) {}

void CReductionMeter::draw(vstgui::CDrawContext* context) {
    if (lit_ == nullptr) return;
    float value = getValue();
    // The negated test also sends NaN to the minimum.
    if (!(value >= getMin())) value = getMin();
    if (value > getMax()) value = getMax();
    const int64_t now = win32::ProcessClockMilliseconds();
    const float dt = static_cast<float>(now - lastRedraw_) * 0.001f;
    // Updated even with peak hold off, so that switching it on later does not count the whole time
    // since as one interval.
    lastRedraw_ = now;
    // The peak takes the value before the ballistics slow it down, so a brief extreme is held in
    // full.
    if (peakHold_) peak_.update(value, dt);
    value = ballistics_.process(value);

    const CRect& size = getViewSize();
    const float peak = peak_.peak;
    // Horizontal bars read the position itself with the table and its distance from the top without.
    const auto across = [&](float level) {
        return MeterSplit(useTable_ ? level : getMax() - level, steps_, lit_->getWidth());
    };
    // If both style bits are set, the bar from the left wins; with neither, it is vertical.
    if ((style_ & kReductionFromLeft) != 0)
        parts_ = PlaceMeterParts(size, MeterBar::FromLeft, across(value), across(peak));
    else if ((style_ & kReductionToRight) != 0)
        parts_ = PlaceMeterParts(size, MeterBar::ToRight, across(value), across(peak));
    else
        parts_ =
            PlaceMeterParts(size, MeterBar::Vertical, MeterSplit(getMax() - value, steps_, lit_->getHeight()),
                            MeterSplit(getMax() - peak, steps_, lit_->getHeight()));
    if (offscreen_ == nullptr) offscreen_ = MakeSurface(this);
    ClearSurface(offscreen_.get());
    // The parts in the surface's own coordinates.
    const CRect surface{0, 0, size.width(), size.height()};
    const auto local = [&](const CRect& r) {
        // For a control at left 100, a part starting at 110 lands at 10 on the surface.
        return CRect{r.left - size.left, r.top - size.top, r.right - size.left, r.bottom - size.top};
    };
    const bool transparent = getTransparency();
    DrawMeterPart(offscreen_.get(), unlit_, local(parts_.unlit), surface, transparent);
    DrawMeterPart(offscreen_.get(), lit_, local(parts_.lit), surface, transparent);
    // The tiny limit leaves out the peak mark when the peak is zero.
    if (peakHold_ && peak > 1e-9f)
        DrawMeterPart(offscreen_.get(), lit_, local(parts_.peak), surface, transparent);
    // The finished picture reaches the window in one copy, so the cleared background is never seen
    // between parts.
    offscreen_->copyFrom(context, size);
    setDirty(false);
}

CGateLed::CGateLed(const CRect& size, vstgui::CBitmap* strip, vstgui::CBitmap* background)
    : CControl(size, nullptr, 0), strip_(strip), background_(background) {
    if (strip_ != nullptr) strip_->remember();
    if (background_ != nullptr) background_->remember();
}

CGateLed::~CGateLed() {
    if (strip_ != nullptr) strip_->forget();
    if (background_ != nullptr) background_->forget();
}

void CGateLed::setValue(float value) {
    CControl::setValue(value);
    // The whole-number state is worked out once here, and draw only has to test its sign.
    state_ = StateOf(value);
    setDirty(true);
}

bool CGateLed::attached(vstgui::CView* parent) {
    offscreen_ = MakeSurface(this);
    return CControl::attached(parent);
}

bool CGateLed::removed(vstgui::CView* parent) {
    offscreen_.reset();
    return CControl::removed(parent);
}

void CGateLed::mouse(vstgui::CDrawContext*, CPoint&, int32_t) {}

void CGateLed::draw(vstgui::CDrawContext* context) {
    if (offscreen_ == nullptr) offscreen_ = MakeSurface(this);
    ClearSurface(offscreen_.get());
    const CRect& size = getViewSize();
    const CRect whole{0, 0, size.width(), size.height()};
    if (background_ != nullptr) background_->draw(offscreen_.get(), whole);
    // An unlit indicator or a state of -1 shows the background alone.
    if (lit_ && strip_ != nullptr && state_ >= 0) {
        // The same left edge is both target and offset into the strip, so each state lights its
        // own cell in place: state 2 starts two cell widths in.
        const int32_t left = cellWidth_ * state_;
        const CRect cell{left, 0, left + cellWidth_, size.height()};
        strip_->draw(offscreen_.get(), cell, CPoint{left, 0});
    }
    offscreen_->copyFrom(context, size);
    setDirty(false);
}

} // namespace audio
