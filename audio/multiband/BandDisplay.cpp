// The band display, its rulers, grid and value label.
#include "audio/multiband/BandDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "outside/vstgui/Frame.h"

namespace audio {

using vstgui::CColor;
using vstgui::CPoint;
using vstgui::CRect;

namespace {

// Draws frequency bands with draggable edges and gains, and turns mouse movement into changes of
// them. Edges are kept as log2 of hertz and gains in decibels; their setters end in layout, which
// recomputes the points and handle boxes that hit testing and drawing read. While a button is
// held, mouse feeds track, which picks a handle once per press and passes on to dragGain or
// dragEdge, then tells the listener. draw composes everything offscreen and hands both rulers the
// lines and boxes their texts must avoid.
constexpr int32_t kMaxTicks = 64;
// Tick lengths in pixels. The major length also sets how far the labels start from the axis, so
// changing it moves the texts too.
constexpr int32_t kMajorTick = 9;
constexpr int32_t kMinorTick = 4;

// trunc(x + up) for x at or above 0, trunc(x - down) below: the rounding of the tick indices.
int32_t TickIndex(double x, double up, double down) {
    // With up 0.0001 and down 0.9999 this rounds downwards: 2.3 gives 2 and -2.3 gives -3. With
    // the two swapped it rounds upwards, to 3 and -2. The 0.0001 absorbs rounding errors around
    // whole numbers.
    return static_cast<int32_t>(x >= 0 ? std::trunc(x + up) : std::trunc(x - down));
}

bool Inside(const CRect& r, const CPoint& p) {
    // Right and bottom are excluded, so rectangles that touch share no pixel.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The height of a ruler's text box.
constexpr int32_t kLabelHeight = 10;
// How far a label may move away from its axis, and along it, from its first place, in pixels: further
// along, it would seem to name another tick.
constexpr int32_t kLabelSearch = 12;
constexpr int32_t kLabelShift = 3;
// The least gap between two texts side by side, in pixels.
constexpr int32_t kLabelGap = 3;

// True when a pixel of the segment (a step along its longer axis, the end point left out) lies in box.
bool Crosses(const CScaleAxis::Segment& line, const CRect& box) {
    const int32_t dx = line.second.x - line.first.x, dy = line.second.y - line.first.y;
    // Stepping along the longer axis leaves no gaps between the pixels tested. From (0,0) to (4,2)
    // they are (0,0), (1,1), (2,1) and (3,2). A segment of no length has no steps, so it crosses
    // nothing and the division below is never reached.
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    for (int32_t k = 0; k < steps; ++k) {
        const CPoint p{line.first.x + int32_t(std::lround(double(dx) * k / steps)),
                       line.first.y + int32_t(std::lround(double(dy) * k / steps))};
        if (Inside(box, p)) return true;
    }
    return false;
}

bool Apart(const CRect& a, const CRect& b) {
    // Boxes that only touch count as apart, in line with the excluded right and bottom.
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

// The stretches of a polyline through points.
void AddPolyline(std::vector<CScaleAxis::Segment>& lines, const CPoint* points, size_t count) {
    // Starting at 1 means that no point or a single one adds nothing, without count - 1 wrapping
    // around.
    for (size_t i = 1; i < count; ++i) lines.emplace_back(points[i - 1], points[i]);
}

} // namespace

// A null unit becomes an empty text, and draw then shows no unit. The ticks are built here from
// the range and kind just stored, so an axis can be drawn without a call to setRange.
CScaleAxis::CScaleAxis(const CRect& size, bool horizontal, float min, float max, bool logarithmic,
                       int32_t base, Ticks ticks, const char* unit)
    : CView(size), horizontal_(horizontal), min_(min), max_(max), logarithmic_(logarithmic), base_(base),
      kind_(ticks), unit_(unit != nullptr ? unit : "") {
    makeTicks();
}

void CScaleAxis::setRange(float min, float max) {
    min_ = min;
    max_ = max;
    makeTicks();
    setDirty(true);
}

// Switches the labels of minor ticks along with the ticks, so a different choice made through
// setLabelEveryTick has to follow this call. Only the linear kind reads minorTicks_; the
// logarithmic kind makes its minor ticks regardless.
void CScaleAxis::setMinorTicks(bool on) {
    minorTicks_ = on;
    labelEveryTick_ = on;
    makeTicks();
}

std::vector<float> CScaleAxis::majorTicks() const {
    std::vector<float> majors;
    for (const Tick& t : ticks_)
        if (t.major) majors.push_back(t.value);
    return majors;
}

// Fills ticks_ with values in the axis's own unit; position turns them into pixels later, so a
// change of size alone needs no new ticks.
void CScaleAxis::makeTicks() {
    ticks_.clear();
    const auto add = [&](float value, bool major) {
        // Ticks past the 64th are dropped silently, which bounds the list whatever the range.
        if (ticks_.size() < kMaxTicks) ticks_.push_back({value, major});
    };
    // Written as a negation so that a NaN at either end also returns here, before the scaling
    // loops.
    if (!(max_ > min_)) return; // no range to scale into a decade
    if (kind_ == Ticks::DecibelList) {
        // From 0 to -4 in half decibels, with the whole ones major.
        for (int32_t i = 0; i <= 8; ++i) add(-0.5f * i, i % 2 == 0);
        for (int32_t v = -5; v >= -12; --v) add(float(v), v == -6 || v == -9 || v == -12);
        for (const float v : {-15.0f, -18.0f, -24.0f, -30.0f, -60.0f, -90.0f}) add(v, v == -18 || v == -90);
        return;
    }
    if (kind_ == Ticks::Logarithmic) {
        // A range wholly below zero is handled as its mirror image and the sign put back on
        // adding: -100 to -1 is worked out as 1 to 100.
        const bool negative = max_ < 0;
        const double low = negative ? -double(max_) : double(min_);
        const double high = negative ? -double(min_) : double(max_);
        // A range that starts at zero or spans it has no logarithm at its low end and gets no
        // ticks.
        if (!(low > 0)) return;
        // Splits low into scaled, from 1 to below 10, and a power of ten: 0.02 becomes 2 with a
        // scale of 0.01.
        double scale = 1.0;
        double scaled = low;
        while (scaled >= 10.0) scaled /= 10.0, scale *= 10.0;
        while (scaled < 1.0) scaled *= 10.0, scale /= 10.0;
        // Stays 10 when scaled lies too far above 9 for any listed step. The factor 0.999 lets a
        // low end that sits on a listed step keep it despite rounding: 2 picks 2.0 and not 2.5.
        double first = 10.0;
        for (const double m : {1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5, 8.0, 9.0})
            if (m > 0.999 * scaled) {
                first = m;
                break;
            }
        // Major ticks double, with minor ones at the quarters between: 2, then 2.5, 3 and 3.5,
        // then 4. The count is tested here too, so the loop ends once the list is full.
        for (double major = scale * first; major <= high && ticks_.size() < kMaxTicks; major *= 2.0) {
            add(float(negative ? -major : major), true);
            for (const double part : {0.25, 0.5, 0.75})
                if (major + major * part <= high)
                    add(float(negative ? -(major + major * part) : major + major * part), false);
        }
        return;
    }
    const double span = double(max_) - double(min_);
    // Brings the span to between about 1 and 10. The limits lie slightly above those numbers, so a
    // span of 1, 10 or 100 ends up as 10 and not 1, and gets steps of a tenth of the span.
    double scale = 1.0;
    double scaled = span;
    while (scaled >= 10.001) scaled /= 10.0, scale *= 10.0;
    while (scaled < 1.0001) scaled *= 10.0, scale /= 10.0;
    // The leading digit chooses the step. A range of -18 to 18 has a span of 36: scaled is 3.6, k
    // is 3, the step is 5 and the minor step 1.
    const int32_t k = static_cast<int32_t>(0.9999 * scaled);
    const double step = scale * (k == 1 ? 0.2 : k <= 4 ? 0.5 : 1.0);
    const int32_t divisor = k == 1 ? 4 : 5;
    const double minor = step / divisor;
    // Widened by a ten-thousandth of the span, since the strict comparison below would otherwise
    // lose end ticks to rounding.
    const double low = min_ - 0.0001 * span, high = max_ + 0.0001 * span;
    const auto inside = [&](double v) { return v > low && v < high; };
    const int32_t first = TickIndex(min_ / step, 0.0001, 0.9999);
    const int32_t last = TickIndex(max_ / step, 0.9999, 0.0001);
    // The first index may lie below the range so that its minor ticks fill the stretch before the
    // first visible major one. For -18 to 18 it is -4, that is -20: the major tick is refused, but
    // -18, -17 and -16 are added.
    for (int32_t i = first; i <= last; ++i) {
        const double major = i * step;
        if (inside(major)) add(float(major), true);
        if (!minorTicks_) continue;
        for (int32_t j = 1; j < divisor; ++j)
            if (inside(major + j * minor)) add(float(major + j * minor), false);
    }
}

// Offset in pixels from the start of the axis: 0 for min_ and length - 1 for max_. Values outside
// the range are not clamped and give offsets outside it.
float CScaleAxis::position(float value, int32_t length) const {
    double a = min_, b = max_, v = value;
    if (decibelMapping_) {
        // Decibels become amplitudes, so the spacing follows the linear level: -6 dB lies about
        // half way along an axis from -90 to 0. This mapping takes precedence over the logarithmic
        // one.
        a = std::pow(10.0, a * 0.05);
        b = std::pow(10.0, b * 0.05);
        v = std::pow(10.0, v * 0.05);
    } else if (logarithmic_) {
        // A base of 1 or less is replaced by 10, because the logarithm of 1 would be a zero
        // divisor. The base cancels out of the quotient below, so it does not move the ticks.
        const double lb = std::log(double(base_ > 1 ? base_ : 10));
        // Magnitudes are used so that a range wholly below zero also has logarithms.
        a = std::log(std::fabs(a)) / lb;
        b = std::log(std::fabs(b)) / lb;
        v = std::log(std::fabs(v)) / lb;
    }
    if (b == a) return 0;
    return float((v - a) / (b - a) * (length - 1));
}

// The one source of tick geometry: draw paints these segments, and the band display passes them to
// both rulers as lines their texts must avoid.
std::vector<CScaleAxis::Segment> CScaleAxis::tickSegments() const {
    const CRect& r = getViewSize();
    std::vector<Segment> ticks;
    for (const Tick& t : ticks_) {
        const int32_t length = t.major ? kMajorTick : kMinorTick;
        if (horizontal_) {
            const int32_t x = r.left + int32_t(position(t.value, r.width()));
            ticks.emplace_back(CPoint{x, r.bottom - 1}, CPoint{x, r.bottom - 1 - length});
        } else {
            // Screen rows count downwards, so the offset is taken from the bottom row and larger
            // values stand higher.
            const int32_t y = r.bottom - 1 - int32_t(position(t.value, r.height()));
            ticks.emplace_back(CPoint{r.left, y}, CPoint{r.left + length, y});
        }
    }
    return ticks;
}

void CScaleAxis::draw(vstgui::CDrawContext* context) {
    const CRect& r = getViewSize();
    context->setFrameColor(colour_);
    context->setFontColor(colour_);
    // Set before the texts are measured, since their widths depend on the font.
    context->setFont(vstgui::kNormalFontVerySmall);
    const std::vector<Segment> ticks = tickSegments();
    for (const Segment& tick : ticks) {
        context->moveTo(tick.first);
        context->lineTo(tick.second);
    }
    // Texts stay within the frame's lines, clear of every line and of the boxes taken before them.
    const CRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // Holds the boxes of this pass only. The band display reads them after drawing the frequency
    // ruler, to keep the level ruler's texts off them.
    labelBoxes_.clear();
    const auto free = [&](const CRect& box) {
        if (box.left < inner.left || box.top < inner.top || box.right > inner.right ||
            box.bottom > inner.bottom)
            return false;
        for (const Segment& line : ticks)
            if (Crosses(line, box)) return false;
        for (const Segment& line : keepClearLines_)
            if (Crosses(line, box)) return false;
        // Texts side by side keep a gap, so that two labels do not read as one.
        const CRect spaced{box.left - kLabelGap, box.top, box.right + kLabelGap, box.bottom};
        for (const CRect& other : labelBoxes_)
            if (!Apart(spaced, other)) return false;
        for (const CRect& other : keepClear_)
            if (!Apart(box, other)) return false;
        return true;
    };
    // The first free box of the places (left, top) offers, or an empty one.
    const auto place = [&](int32_t width, auto&& offers) {
        CRect found{};
        offers([&](int32_t left, int32_t top) {
            const CRect box{left, top, left + width, top + kLabelHeight};
            // The offering loops cannot stop early, so once a box is found the remaining offers
            // return here without being tested.
            if (!found.isEmpty() || !free(box)) return;
            found = box;
        });
        return found;
    };
    const auto show = [&](const char* text, const CRect& box) {
        // A text with no free place is left out, not drawn over something else.
        if (box.isEmpty()) return;
        labelBoxes_.push_back(box);
        context->drawString(text, box, vstgui::kLeftText);
    };
    // The unit in the far corner of the axis's end (the right end along x, the top along y), moving
    // inwards along the axis, then away from it.
    if (!unit_.empty()) {
        const int32_t width = context->getStringWidth(unit_.c_str());
        show(unit_.c_str(), place(width, [&](auto&& offer) {
                 for (int32_t across = 0; across <= kLabelSearch; ++across)
                     for (int32_t along = 0; along <= 4 * kLabelSearch; ++along) {
                         if (horizontal_)
                             offer(inner.right - 1 - width - along, inner.top + 1 + across);
                         else
                             offer(r.left + kMajorTick + 1 + across, inner.top + 1 + along);
                     }
             }));
    }
    char text[32];
    for (const Tick& t : ticks_) {
        if (!t.major && !labelEveryTick_) continue;
        // The %g format drops trailing zeros, so 0.5 reads 0.5 and 20 reads 20.
        std::snprintf(text, sizeof text, "%g", double(t.value));
        const int32_t width = context->getStringWidth(text);
        // Along x: just right of the tick above the ticks' row or a few pixels further, then as near left
        // of it, then a pixel higher, a few at most. Along y: just right of the ticks, above the tick's
        // line, then below it, then further away.
        show(text, place(width, [&](auto&& offer) {
                 if (horizontal_) {
                     // Truncated exactly as in tickSegments, so the text lines up with the tick
                     // that was drawn.
                     const int32_t x = r.left + int32_t(position(t.value, r.width()));
                     // Just above the tick row: with a bottom of 200 the major ticks fill rows 191
                     // to 199 and the text rows 180 to 189.
                     const int32_t top = r.bottom - 1 - kMajorTick - kLabelHeight;
                     for (int32_t up = 0; up <= kLabelShift; ++up) {
                         for (int32_t shift = 0; shift <= kLabelShift; ++shift)
                             offer(x + 2 + shift, top - up);
                         for (int32_t shift = 0; shift <= kLabelShift; ++shift)
                             offer(x - 1 - width - shift, top - up);
                     }
                 } else {
                     const int32_t y = r.bottom - 1 - int32_t(position(t.value, r.height()));
                     const int32_t left = r.left + kMajorTick + 1;
                     // Each distance is tried above the line and then below it before moving
                     // further out, so the text stays as close to its tick as it can.
                     for (int32_t away = 0; away <= kLabelSearch / 2; ++away) {
                         offer(left, y - kLabelHeight - away);
                         offer(left, y + 1 + away);
                     }
                 }
             }));
    }
    setDirty(false);
}

// Mirrors what draw paints. A line added there has to be added here as well, or ruler texts may
// run through it.
std::vector<CScaleAxis::Segment> CGridLines::segments() const {
    std::vector<CScaleAxis::Segment> lines;
    for (const int32_t x : xs) lines.emplace_back(CPoint{x, plot.top}, CPoint{x, plot.bottom});
    for (const int32_t y : ys) lines.emplace_back(CPoint{plot.left, y}, CPoint{plot.right, y});
    if (!plot.isEmpty()) {
        // The far corners use right - 1 and bottom - 1, the last column and row inside the plot.
        // The fifth point repeats the first to close the frame.
        const CPoint corners[5] = {{plot.left, plot.top},
                                   {plot.right - 1, plot.top},
                                   {plot.right - 1, plot.bottom - 1},
                                   {plot.left, plot.bottom - 1},
                                   {plot.left, plot.top}};
        AddPolyline(lines, corners, 5);
    }
    return lines;
}

void CGridLines::draw(vstgui::CDrawContext* context) const {
    context->setFrameColor(lineColour);
    for (const int32_t x : xs) {
        context->moveTo(CPoint{x, plot.top});
        context->lineTo(CPoint{x, plot.bottom});
    }
    for (const int32_t y : ys) {
        context->moveTo(CPoint{plot.left, y});
        context->lineTo(CPoint{plot.right, y});
    }
    // The frame comes last, so it covers the ends of the grid lines.
    context->setFrameColor(frameColour);
    context->drawRect(plot);
}

void CValueLabel::setText(const char* text) {
    lines_.clear();
    std::string line;
    // Ends at the terminator or after six lines, whichever comes first; further text is dropped. A
    // null text acts as an empty one and yields one empty line.
    for (const char* c = text != nullptr ? text : ""; lines_.size() < 6; ++c) {
        if (*c == '\n' || *c == '\r' || *c == '\0') {
            lines_.push_back(line);
            line.clear();
            if (*c == '\0') break;
            // Steps over the second half of a CR LF pair, so the pair counts as one break and no
            // empty line appears between.
            if (*c == '\r' && c[1] == '\n') ++c;
        } else {
            line += *c;
        }
    }
}

CRect CValueLabel::placeAt(const CPoint& point) const {
    const int32_t w = width_, h = height_;
    // Mode 1 centres the box above the point and keeps it within the area sideways. The inner max
    // keeps the bounds of clamp in order when the area is narrower than the box.
    if (mode_ == 1) {
        const int32_t cx =
            std::clamp(point.x, area_.left + w / 2, std::max(area_.left + w / 2, area_.right - w / 2));
        int32_t cy = point.y - static_cast<int32_t>(1.5 * h);
        // Without room above, the box goes below. With a height of 20 and the area's top at 0, a
        // point at row 100 gives rows 60 to 80, while one at row 30 gives 70 to 90.
        if (cy < area_.top + h / 2) cy += 4 * h;
        return CRect{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    }
    // In other modes the quadrant decides: the box goes towards the middle of the area, right of a
    // point in the left half and below one in the upper half.
    const bool left = point.x < (area_.left + area_.right) / 2;
    const bool upper = point.y < (area_.top + area_.bottom) / 2;
    if (upper) {
        const int32_t x = left ? point.x + 15 : point.x - w;
        return CRect{x, point.y + 15, x + w, point.y + 15 + h};
    }
    const int32_t x = left ? point.x + 5 : point.x - 5 - w;
    return CRect{x, point.y - 5 - h, x + w, point.y - 5};
}

void CValueLabel::draw(vstgui::CDrawContext* context, const CPoint& point) const {
    const CRect box = placeAt(point);
    context->setFillColor(fillColour_);
    context->fillRect(box);
    context->setFont(vstgui::kNormalFont, 9);
    context->setFontColor(CColor{255, 255, 255, 255});
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The lines start 1, 11 and 22 pixels below the top: 1.2 times the font size of 9,
        // truncated, plus 1.
        const int32_t top = box.top + static_cast<int32_t>(1.2 * 9 * double(i)) + 1;
        context->drawString(lines_[i].c_str(), CRect{box.left, top, box.right, top + 9});
    }
    context->setFrameColor(frameColour_);
    context->drawRect(box);
}

CMultibandControl::CMultibandControl(const CRect& size, vstgui::CControlListener* listener, int32_t tag)
    : CControl(size, listener, tag) {}

void CMultibandControl::takeFrameView(int32_t index) {
    // Without a frame the view found earlier is kept.
    if (vstgui::CFrame* frame = getFrame()) frameView_ = frame->getView(index);
}

// A band count below 1 is taken as 1. There is one more edge than bands, and handles for both. The
// upper frequency is half the sample rate, at most 24000: 44100 gives 22050. The rulers are
// initialised from plot_ and the frequency and gain limits, so those members must be declared
// ahead of them. The frequency ruler works in kilohertz, hence the factor 0.001.
CBandDisplay::CBandDisplay(const CRect& size, vstgui::CControlListener* listener, int32_t tag,
                           int32_t maxBands, int32_t sampleRate, vstgui::CBitmap* background)
    : CMultibandControl(size, listener, tag), maxBands_(std::max(maxBands, 1)), bandCount_(maxBands_),
      edges_(static_cast<size_t>(maxBands_) + 1, 0.0f), gains_(static_cast<size_t>(maxBands_), 0.0f),
      enabled_(static_cast<size_t>(maxBands_), 1),
      freqMax_(std::min(sampleRate * 0.5f, 24000.0f)), plot_{5, 6, size.width() - 5, size.height() - 6},
      gainPoints_(static_cast<size_t>(maxBands_)), edgePoints_(static_cast<size_t>(maxBands_) + 1),
      handleRects_(2 * static_cast<size_t>(maxBands_) + 1),
      frequencyAxis_(plot_, true, freqMin_ * 0.001f, freqMax_ * 0.001f, true, 2,
                     CScaleAxis::Ticks::Logarithmic, "kHz"),
      levelAxis_(plot_, false, gainMin_, gainMax_, false, 10, CScaleAxis::Ticks::Linear, "dB"), label_(plot_),
      background_(background) {
    // Takes a reference of its own, which the destructor gives back.
    if (background_ != nullptr) background_->remember();
    frequencyAxis_.setLabelEveryTick(false);
    levelAxis_.setLabelEveryTick(false);
    // Both rulers are drawn in the background colour.
    frequencyAxis_.setColour(backgroundColour_);
    levelAxis_.setColour(backgroundColour_);
    label_.setFrameColour(CColor{141, 115, 35, 255});
    label_.setMode(1);
    grid_.plot = plot_;
    setBandCount(maxBands_, true);
    // Called with the limits already in place because it also builds the grid lines from the
    // rulers' major ticks.
    setLevelRange(gainMin_, gainMax_);
}

CBandDisplay::~CBandDisplay() {
    if (background_ != nullptr) background_->forget();
}

float CBandDisplay::defaultEdge(int32_t edge) const {
    // Divides the range evenly in octaves, not in hertz. With four bands over 20 to 20480 Hz, ten
    // octaves, edge 2 would lie five octaves up at 640 Hz.
    return std::log2(freqMin_) + float(edge) / float(bandCount_) * std::log2(freqMax_ / freqMin_);
}

void CBandDisplay::setBandCount(int32_t n, bool reset) {
    // A count outside 1 to maxBands_ changes nothing.
    if (n <= 0 || n > maxBands_) return;
    bandCount_ = n;
    // Without a reset, edges, gains and enabled flags stay as stored, and slots that come into use
    // show their earlier content.
    if (reset) {
        for (int32_t j = 0; j <= bandCount_; ++j) edges_[static_cast<size_t>(j)] = defaultEdge(j);
        std::fill(activeGains().begin(), activeGains().end(), 0.0f);
        std::fill(enabled_.begin(), enabled_.end(), uint8_t{1});
    }
    layout();
}

// Stored gains are not clamped to the new limits; layout only keeps their points inside the plot.
// The next setGain of a band applies the limits to its value.
void CBandDisplay::setLevelRange(float min, float max) {
    gainMin_ = min;
    gainMax_ = max;
    levelAxis_.setRange(min, max);
    grid_.xs.clear();
    grid_.ys.clear();
    for (const float f : frequencyAxis_.majorTicks())
        grid_.xs.push_back(plot_.left + int32_t(frequencyAxis_.position(f, plot_.width())));
    for (const float v : levelAxis_.majorTicks()) grid_.ys.push_back(int32_t(std::lround(levelToY(v))));
    layout();
}

void CBandDisplay::setBackgroundColour(const CColor& colour) {
    backgroundColour_ = colour;
    frequencyAxis_.setColour(colour);
    levelAxis_.setColour(colour);
    setDirty(true);
}

void CBandDisplay::setGridColours(const CColor& lines, const CColor& frame) {
    grid_.lineColour = lines;
    grid_.frameColour = frame;
    setDirty(true);
}

// gainMin at the plot's bottom row, gainMax at its top row.
float CBandDisplay::levelToY(float db) const {
    const float bottom = float(plot_.bottom - 1), top = float(plot_.top);
    // With rows 6 to 205 and a range of -20 to 20, 0 dB falls on 105.5. Equal limits put every
    // level on the bottom row instead of dividing by zero.
    return gainMax_ != gainMin_ ? bottom + (db - gainMin_) / (gainMax_ - gainMin_) * (top - bottom) : bottom;
}

float CBandDisplay::yToLevel(float y) const {
    const float bottom = float(plot_.bottom - 1), top = float(plot_.top);
    // The inverse of levelToY. It does not clamp, so dragGain limits the row first.
    return top != bottom ? gainMin_ + (y - bottom) / (top - bottom) * (gainMax_ - gainMin_) : gainMin_;
}

// log2 freqMin at the plot's left edge, log2 freqMax at its last column.
float CBandDisplay::log2ToX(float value) const {
    const float a = std::log2(freqMin_), b = std::log2(freqMax_);
    return float(plot_.left) + (value - a) / (b - a) * float(plot_.right - 1 - plot_.left);
}

// The inverse of log2ToX: a column gives log2 of hertz, the unit in which edges are stored.
float CBandDisplay::xToLog2(float x) const {
    const float a = std::log2(freqMin_), b = std::log2(freqMax_);
    return a + (x - float(plot_.left)) / float(plot_.right - 1 - plot_.left) * (b - a);
}

// Moves one edge, restores the least spacing among all of them and lays out again. The value is
// log2 of hertz, and an index outside the edges in use is ignored.
void CBandDisplay::setEdgeLog2(int32_t edge, float value) {
    if (edge < 0 || edge > bandCount_) return;
    const float low = std::log2(freqMin_), high = std::log2(freqMax_);
    // NaN is caught first, since clamp would let it through and it would spread to the neighbours.
    float x = std::isnan(value) ? low : std::clamp(value, low, high);
    auto& e = edges_;
    const auto at = [&](int32_t j) -> float& { return e[static_cast<size_t>(j)]; };
    // Applied whichever edge is being set, so the neighbours' limits below are measured from the
    // locked outer edges.
    if (lockOuterEdges_) {
        at(0) = low;
        at(bandCount_) = high;
        if (edge == bandCount_) x = high;
    }
    // The lowest edge goes to the lower limit whatever value was asked for.
    if (edge == 0) x = low;
    // An inner edge keeps its distance from both neighbours; the top edge pulls the one below it
    // along instead (and the passes below push the rest).
    if (edge > 0 && edge < bandCount_) x = std::max(x, at(edge - 1) + minSpacing_);
    // Applied after the lower bound, so it wins when the two neighbours leave no room for both
    // distances.
    if (edge < bandCount_) x = std::min(x, at(edge + 1) - minSpacing_);
    at(edge) = x;
    if (edge == bandCount_ && edge > 0 && x - at(edge - 1) < minSpacing_) at(edge - 1) = x - minSpacing_;
    // Downwards first, then upwards. With a spacing of 1 and edges 4, 7, 8 and 10, setting the top
    // to 7.5 without a lock puts the third at 6.5; this pass then moves the second to 5.5 and
    // leaves 4 alone. The upward pass starts from the lowest edge and repairs gaps that remain.
    for (int32_t j = bandCount_ - 1; j >= 0; --j)
        if (at(j + 1) - at(j) < minSpacing_) at(j) = at(j + 1) - minSpacing_;
    for (int32_t j = 1; j <= bandCount_; ++j)
        if (at(j) - at(j - 1) < minSpacing_) at(j) = at(j - 1) + minSpacing_;
    layout();
}

void CBandDisplay::setEdgeHz(int32_t edge, float hertz) {
    // The sign is dropped, so -1000 acts as 1000. Zero gives minus infinity, which setEdgeLog2
    // clamps to the lower limit.
    setEdgeLog2(edge, std::log2(std::fabs(hertz)));
}

float CBandDisplay::getEdgeHz(int32_t edge) const {
    // Checked against maxBands_ and not the count in use, so slots above the shown edges can be
    // read as well. Other indices answer 0.
    return edge >= 0 && edge <= maxBands_ ? std::exp2(edges_[static_cast<size_t>(edge)]) : 0.0f;
}

float CBandDisplay::getEdgeLog2(int32_t edge) const {
    return edge >= 0 && edge <= maxBands_ ? edges_[static_cast<size_t>(edge)] : 0.0f;
}

void CBandDisplay::setGain(int32_t band, float db) {
    if (band < 0 || band >= maxBands_) return;
    // NaN becomes 0 dB; anything else is limited to the present level range. Bands beyond the
    // count in use are stored too.
    activeGains()[static_cast<size_t>(band)] = std::isnan(db) ? 0.0f : std::clamp(db, gainMin_, gainMax_);
    layout();
}

float CBandDisplay::getGain(int32_t band) const {
    return band >= 0 && band < maxBands_ ? activeGains()[static_cast<size_t>(band)] : 0.0f;
}

// Expects bandCount_ + 1 edges in hertz and bandCount_ gains; if either pointer is null nothing
// changes.
void CBandDisplay::setEdges(const float* hertz, const float* gains) {
    if (hertz == nullptr || gains == nullptr) return;
    // Clearing first and then setting from the top down keeps the old positions from limiting the
    // new ones: each edge finds its upper neighbour in place and the lower ones out of the way.
    for (int32_t j = 0; j <= bandCount_; ++j) edges_[static_cast<size_t>(j)] = 0.0f;
    for (int32_t j = bandCount_; j >= 0; --j) setEdgeHz(j, hertz[j]);
    for (int32_t i = 0; i < bandCount_; ++i) setGain(i, gains[i]);
}

void CBandDisplay::getEdges(float* hertz, float* gains) const {
    if (hertz == nullptr || gains == nullptr) return;
    for (int32_t j = 0; j <= bandCount_; ++j) hertz[j] = std::exp2(edges_[static_cast<size_t>(j)]);
    for (int32_t i = 0; i < bandCount_; ++i) gains[i] = activeGains()[static_cast<size_t>(i)];
}

int32_t CBandDisplay::copyEnabled(uint8_t* out) const {
    // Writes maxBands_ flags, more than the bands in use when fewer are shown. A null pointer only
    // asks for that number.
    if (out != nullptr) std::copy(enabled_.begin(), enabled_.end(), out);
    return maxBands_;
}

// Reading clears the flag, so each press of the right button is reported once.
int32_t CBandDisplay::takeMouseFlag() {
    const int32_t flag = mouseFlag_;
    mouseFlag_ = 0;
    return flag;
}

// The flags describe the latest change only, since each change overwrites them, and reading clears
// them. A listener should take them while it is being notified.
int32_t CBandDisplay::takeChangeFlags() {
    const int32_t flags = changeFlags_;
    changeFlags_ = 0;
    return flags;
}

// Derives points and handle boxes from the stored edges and gains. Anything that changes those or
// bandCount_ has to call this, or hit tests and drawing go on using old positions.
void CBandDisplay::layout() {
    const float low = std::log2(freqMin_), high = std::log2(freqMax_);
    // Only the two outer edges are brought back into the frequency range here; insertBand relies
    // on this.
    edges_[0] = std::max(edges_[0], low);
    edges_[static_cast<size_t>(bandCount_)] = std::min(edges_[static_cast<size_t>(bandCount_)], high);
    const auto clampInto = [&](CPoint p) {
        return CPoint{std::clamp(p.x, plot_.left, plot_.right - 1),
                      std::clamp(p.y, plot_.top, plot_.bottom - 1)};
    };
    for (int32_t j = 0; j <= bandCount_; ++j)
        edgePoints_[static_cast<size_t>(j)] = clampInto(
            CPoint{int32_t(std::lround(log2ToX(edges_[static_cast<size_t>(j)]))), plot_.bottom - 1});
    for (int32_t i = 0; i < bandCount_; ++i) {
        // A gain handle stands midway between its band's edges, so moving an edge shifts the
        // handles on both sides of it.
        const int32_t x =
            (edgePoints_[static_cast<size_t>(i)].x + edgePoints_[static_cast<size_t>(i) + 1].x) / 2;
        gainPoints_[static_cast<size_t>(i)] =
            clampInto(CPoint{x, int32_t(std::lround(levelToY(activeGains()[static_cast<size_t>(i)])))});
    }
    // Handles are numbered gains first, then edges: with three bands, 0 to 2 are gains and 3 to 6
    // are edges 0 to 3. Hit testing, labels and drawing all use this numbering.
    for (int32_t i = 0; i < bandCount_; ++i)
        handleRects_[static_cast<size_t>(i)] = makeHandleRect(gainPoints_[size_t(i)]);
    for (int32_t j = 0; j <= bandCount_; ++j)
        handleRects_[static_cast<size_t>(bandCount_ + j)] =
            makeHandleRect(edgePoints_[static_cast<size_t>(j)]);
    setDirty(true);
}

int32_t CBandDisplay::hitTest(const CPoint& local) const {
    // Searched from the highest number down, so where handles overlap an edge wins over a gain and
    // a higher edge over a lower one.
    for (int32_t k = 2 * bandCount_; k >= 0; --k) {
        const CRect& r = handleRects_[static_cast<size_t>(k)];
        // Grown by 5 pixels on each side, which makes the 7 pixel box a target 17 pixels wide.
        if (Inside(CRect{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5}, local)) return k;
    }
    return -1;
}

int32_t CBandDisplay::bandAt(int32_t x) const {
    // A column exactly on an edge belongs to the band right of it; left of the first edge the
    // answer is band 0.
    for (int32_t i = bandCount_ - 1; i >= 0; --i)
        if (edgePoints_[static_cast<size_t>(i)].x <= x) return i;
    return 0;
}

void CBandDisplay::insertBand(bool atTop) {
    if (bandCount_ >= maxBands_) return;
    auto& g = activeGains();
    if (atTop) {
        // A log2 value far above the range, which layout lowers to the upper limit. The former top
        // edge stays where it is and becomes an inner one, and the new band copies its neighbour's
        // gain and enabled flag.
        edges_[static_cast<size_t>(bandCount_) + 1] = 100000.0f;
        g[static_cast<size_t>(bandCount_)] = g[static_cast<size_t>(bandCount_) - 1];
        enabled_[static_cast<size_t>(bandCount_)] = enabled_[static_cast<size_t>(bandCount_) - 1];
    } else {
        // Runs from the top down so that no value is overwritten before it has moved. Slot 0 keeps
        // its gain and flag, so the new lowest band starts as a copy of the one above it.
        for (int32_t j = bandCount_ + 1; j > 0; --j) edges_[size_t(j)] = edges_[size_t(j) - 1];
        for (int32_t i = bandCount_; i > 0; --i) {
            g[size_t(i)] = g[size_t(i) - 1];
            enabled_[size_t(i)] = enabled_[size_t(i) - 1];
        }
        edges_[0] = 0.0f;
        // The selection follows its band to the new index.
        if (selectedBand_ >= 0) ++selectedBand_;
    }
    // Raised before layout, which must treat the new top edge as the outer one. The listener comes
    // last and sees the finished state.
    ++bandCount_;
    changeFlags_ = (atTop ? 4 : 3) | kBandInsertedOrRemoved;
    layout();
    notifyListener(nullptr);
}

void CBandDisplay::removeBand(bool atTop) {
    // At least two bands remain; a refused removal sends no notice.
    if (bandCount_ <= 2) return;
    auto& g = activeGains();
    // Removing at the top needs no shifting, since lowering the count is enough. At the bottom
    // everything moves down one slot, and the selection with it unless it is band 0 already.
    if (!atTop) {
        for (int32_t j = 0; j < bandCount_; ++j) edges_[size_t(j)] = edges_[size_t(j) + 1];
        for (int32_t i = 0; i + 1 < bandCount_; ++i) {
            g[size_t(i)] = g[size_t(i) + 1];
            enabled_[size_t(i)] = enabled_[size_t(i) + 1];
        }
        if (selectedBand_ > 0) --selectedBand_;
    }
    --bandCount_;
    changeFlags_ = (atTop ? 2 : 1) | kBandInsertedOrRemoved;
    layout();
    notifyListener(nullptr);
}

std::string CBandDisplay::labelText(int32_t handle) const {
    char text[32] = {};
    if (handle >= 0 && handle < bandCount_) {
        std::snprintf(text, sizeof text, " %4.1f dB", double(getGain(handle)));
    } else if (handle >= bandCount_ && handle <= 2 * bandCount_) {
        // To the hundredth of a hertz: an edge stored as the logarithm of 1000 Hz reads 999.9999.
        const double f = std::round(double(getEdgeHz(handle - bandCount_)) * 100.0) / 100.0;
        // The unit is chosen after rounding, so 999.9999 reads 1.0 kHz and not 1000 Hz.
        if (f >= 1000.0)
            std::snprintf(text, sizeof text, " %2.1f kHz", f * 0.001);
        else
            std::snprintf(text, sizeof text, " %3.0f Hz", f);
    }
    return text;
}

// Control resets the gain to 0 dB at once. Shift moves it in fine steps of 0.01 dB per pixel, so
// 10 pixels up add 0.1 dB. Otherwise the gain follows the pointer, but only once it has moved, so
// a plain click leaves the value alone.
void CBandDisplay::dragGain(int32_t band, const CPoint& point, const CPoint& previous, bool control,
                            bool shift) {
    labelVisible_ = true;
    selectedBand_ = band;
    if (control)
        setGain(band, 0.0f);
    else if (shift)
        setGain(band, getGain(band) - 0.01f * float(point.y - previous.y));
    else if (moved_)
        setGain(band, yToLevel(float(std::clamp(point.y, plot_.top, plot_.bottom - 1))));
    changeFlags_ = band | kBandGainMoved;
}

void CBandDisplay::dragEdge(int32_t edge, const CPoint& point, const CPoint& previous, bool control,
                            bool shift) {
    if (control) {
        setEdgeLog2(edge, defaultEdge(edge));
    } else if (shift) {
        // Fine movement: a thousandth of an octave per pixel, relative to the present position.
        setEdgeLog2(edge, getEdgeLog2(edge) + 0.001f * float(point.x - previous.x));
    } else if (moved_) {
        setEdgeLog2(edge, xToLog2(float(std::clamp(point.x, plot_.left, plot_.right - 1))));
        // An outer edge dragged inwards past the margin by more than 3 pixels adds a band; an
        // inner edge dragged outwards to more than 3 pixels inside the margin removes one. The 6
        // pixels between the two thresholds keep a pointer resting near the margin from adding and
        // removing in turn. The pointer is compared, not the edge, because setEdgeLog2 holds edge
        // 0 at the lower limit.
        if (autoInsert_) {
            if (edge == 0 && point.x > plot_.left + insertMargin_ + 3)
                insertBand(false);
            else if (edge == bandCount_ && point.x < plot_.right - insertMargin_ - 3)
                insertBand(true);
            else if (edge == 1 && point.x < plot_.left + insertMargin_ - 3)
                removeBand(false);
            else if (edge == bandCount_ - 1 && point.x > plot_.right - insertMargin_ + 3)
                removeBand(true);
        }
    }
    // Replaces the flag set by an insertion or removal just above, which the listener has already
    // been told about.
    changeFlags_ = edge | kBandEdgeMoved;
}

CRect CBandDisplay::makeHandleRect(const CPoint& point) const {
    // Seven pixels each way with the point in the middle, since right and bottom are excluded.
    return CRect{point.x - 3, point.y - 3, point.x + 4, point.y + 4};
}

void CBandDisplay::showValueLabel(int32_t handle) {
    if (handle < 0 || handle > 2 * bandCount_) return;
    label_.setText(labelText(handle).c_str());
    labelVisible_ = true;
}

void CBandDisplay::track(const CPoint& point, const CPoint& previous, int32_t buttons) {
    if (!interactive_ || !enabledDisplay_) return;
    const CRect& size = getViewSize();
    // From frame to display coordinates. Positions below 5 or above 30000 become 5, and the rest
    // is limited to the plot's last column and row, so a drag can leave the display without
    // leaving the range.
    const auto local = [&](const CPoint& p) {
        CPoint q{p.x - size.left, p.y - size.top};
        if (q.x < 5 || q.x > 30000) q.x = 5;
        if (q.y < 5 || q.y > 30000) q.y = 5;
        q.x = std::min(q.x, plot_.right - 1);
        q.y = std::min(q.y, plot_.bottom - 1);
        return q;
    };
    const CPoint p = local(point), before = local(previous);
    // Tested once per press: the handle stays grabbed however far the pointer strays, and a press
    // that hit nothing does not pick one up on the way.
    if (!grabTried_) {
        grabbed_ = hitTest(p);
        grabTried_ = true;
    }
    const bool control = (buttons & vstgui::kControl) != 0, shift = (buttons & vstgui::kShift) != 0;
    if (grabbed_ < 0) {
        selectedBand_ = bandAt(p.x);
        changeFlags_ = selectedBand_ | kBandClicked;
    } else if (grabbed_ < bandCount_) {
        dragGain(grabbed_, p, before, control, shift);
    } else {
        dragEdge(grabbed_ - bandCount_, p, before, control, shift);
    }
    // After the drag, so the label shows the new value.
    if (grabbed_ >= 0) showValueLabel(grabbed_);
    notifyListener(nullptr);
    setDirty(true);
}

// Keeps control until both buttons are up, tracking and redrawing meanwhile. A press without the
// left or right button is ignored, and -1 for the buttons means to ask the context.
void CBandDisplay::mouse(vstgui::CDrawContext* context, CPoint& where, int32_t buttons) {
    if (context == nullptr) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & (vstgui::kLButton | vstgui::kRButton)) == 0) return;
    if ((buttons & vstgui::kRButton) != 0) mouseFlag_ = 1;
    grabTried_ = false;
    moved_ = false;
    CPoint last = where;
    // Start and previous point are the same and moved_ is false, so this first step picks a handle
    // or a band without shifting it, unless Control asks for a reset.
    track(where, where, buttons);
    draw(context);
    for (;;) {
        const int32_t held = context->getMouseButtons();
        if ((held & (vstgui::kLButton | vstgui::kRButton)) == 0) break;
        CPoint now;
        context->getMouseLocation(now);
        if (now.x != last.x || now.y != last.y) {
            // Set before track, which needs it to let the handle follow the pointer. It stays set
            // for the rest of the press.
            moved_ = true;
            track(now, last, held);
            last = now;
        }
        draw(context);
        // Gives the frame its idle work, which would otherwise wait until this loop ends.
        if (vstgui::CFrame* frame = getFrame()) frame->doIdleStuff();
    }
    // The label goes with the grab, and the last draw takes it off the screen.
    grabbed_ = -1;
    moved_ = false;
    labelVisible_ = false;
    draw(context);
}

std::vector<CPoint> CBandDisplay::outlinePoints(int32_t band) const {
    const CPoint left = edgePoints_[static_cast<size_t>(band)];
    const CPoint right = edgePoints_[static_cast<size_t>(band) + 1];
    const int32_t level = gainPoints_[static_cast<size_t>(band)].y;
    const int32_t bottom = plot_.bottom - 1 - 6;
    // At most 9 pixels, less for a low or narrow band: one 10 pixels wide gets 5, so its two
    // corners just meet. Never negative, even for a gain drawn below the outline's foot.
    const int32_t radius = std::max(0, std::min({9, bottom - level, (right.x - left.x) / 2}));
    // Up the left edge, across with rounded corners (quarter circles in four steps), down the right.
    std::vector<CPoint> points{CPoint{left.x, bottom}};
    // Five points from the left edge to the top. With radius 9 the middle one lies 3 pixels right
    // of the edge and 3 below the level, as 9 times cos 45 degrees rounds to 6.
    for (int32_t s = 0; s <= 4; ++s) {
        const double a = s * 3.14159265358979 / 8;
        points.push_back(CPoint{left.x + radius - int32_t(std::lround(radius * std::cos(a))),
                                level + radius - int32_t(std::lround(radius * std::sin(a)))});
    }
    for (int32_t s = 0; s <= 4; ++s) {
        const double a = s * 3.14159265358979 / 8;
        points.push_back(CPoint{right.x - radius + int32_t(std::lround(radius * std::sin(a))),
                                level + radius - int32_t(std::lround(radius * std::cos(a)))});
    }
    points.push_back(CPoint{right.x, bottom});
    return points;
}

void CBandDisplay::drawBandOutline(vstgui::CDrawContext* context, int32_t band, const CColor& colour) const {
    const std::vector<CPoint> points = outlinePoints(band);
    context->setFrameColor(colour);
    context->polyLine(points.data(), int32_t(points.size()));
}

// Gain diamonds are taller than wide and edge diamonds wider than tall. The last corner repeats
// the first to close the line. On false the corners are left unset, so callers must check the
// answer.
bool CBandDisplay::diamondPoints(int32_t handle, CPoint (&corners)[5]) const {
    if (handle < 0 || handle > 2 * bandCount_) return false;
    const bool gain = handle < bandCount_;
    const CPoint c = gain ? gainPoints_[static_cast<size_t>(handle)]
                          : edgePoints_[static_cast<size_t>(handle - bandCount_)];
    const int32_t across = gain ? 4 : 6, up = gain ? 6 : 4;
    corners[0] = corners[4] = CPoint{c.x - across, c.y};
    corners[1] = CPoint{c.x, c.y - up};
    corners[2] = CPoint{c.x + across, c.y};
    corners[3] = CPoint{c.x, c.y + up};
    return true;
}

void CBandDisplay::drawHandle(vstgui::CDrawContext* context, int32_t handle) const {
    CPoint diamond[5];
    if (!diamondPoints(handle, diamond)) return;
    context->setFillColor(handleFill_);
    // Filling takes the four distinct corners; the frame below needs the fifth to close.
    context->fillPolygon(diamond, 4);
    context->setFrameColor(handleFrame_);
    context->polyLine(diamond, 5);
}

void CBandDisplay::drawHandles(vstgui::CDrawContext* context) const {
    // Bands 0 to 2 and edges 1 and 2, as far as the display shows them.
    for (int32_t i = 0; i < std::min(3, bandCount_); ++i) drawHandle(context, i);
    for (int32_t j = 1; j <= 2 && j < bandCount_; ++j) drawHandle(context, bandCount_ + j);
}

void CBandDisplay::drawSelectedHandles(vstgui::CDrawContext* context) const {
    if (selectedBand_ < 0 || selectedBand_ >= bandCount_) return;
    drawHandle(context, selectedBand_);
    const auto edge = [&](int32_t j) {
        // Skips an index that is the top outer edge or beyond, as happens with few bands.
        if (j < bandCount_) drawHandle(context, bandCount_ + j);
    };
    // Band 1 shows the edges on both its sides, band 2 its lower one, and the others edge 1. draw
    // repeats this choice when it collects the handles' lines, so the two must change together.
    if (selectedBand_ == 1) {
        edge(1);
        edge(2);
    } else {
        edge(selectedBand_ == 2 ? 2 : 1);
    }
}

void CBandDisplay::draw(vstgui::CDrawContext* context) {
    const CRect& size = getViewSize();
    // The picture is built here and copied in one go, so half-drawn states never reach the screen
    // during a drag.
    vstgui::COffscreenContext offscreen(getFrame(), size.width(), size.height(), backgroundColour_);
    const CRect whole{0, 0, size.width(), size.height()};
    if (background_ != nullptr) {
        background_->draw(&offscreen, whole);
    } else {
        offscreen.setFrameColor(backgroundColour_);
        offscreen.drawRect(whole);
    }
    grid_.draw(&offscreen);
    // Every line the rulers' texts keep clear of: the grid, the outlines and handles drawn, both rulers'
    // ticks; and the handles' boxes.
    std::vector<CScaleAxis::Segment> lines = grid_.segments();
    std::vector<CRect> handles;
    const auto outline = [&](int32_t band, const CColor& colour) {
        drawBandOutline(&offscreen, band, colour);
        const std::vector<CPoint> points = outlinePoints(band);
        AddPolyline(lines, points.data(), points.size());
    };
    const auto handleLines = [&](int32_t handle) {
        CPoint diamond[5];
        if (!diamondPoints(handle, diamond)) return;
        AddPolyline(lines, diamond, 5);
        // The extra pixel takes in the right and bottom corners, which the box would otherwise
        // exclude.
        handles.push_back(CRect{diamond[0].x, diamond[1].y, diamond[2].x + 1, diamond[3].y + 1});
    };
    if (interactive_) {
        // A disabled band does not count as a selection, so it is neither shown alone nor
        // highlighted.
        const bool validSelection = selectedBand_ >= 0 && selectedBand_ < bandCount_ &&
                                    enabled_[static_cast<size_t>(selectedBand_)] != 0;
        if (soloSelected_ && validSelection) {
            outline(selectedBand_, selectionColour_);
            drawSelectedHandles(&offscreen);
            handleLines(selectedBand_);
            for (int32_t j = 1; j <= 2; ++j)
                if (j < bandCount_ && (selectedBand_ == 1 || j == (selectedBand_ == 2 ? 2 : 1)))
                    handleLines(bandCount_ + j);
        } else {
            for (int32_t i = 0; i < bandCount_; ++i)
                outline(i, sameColour_ || enabled_[static_cast<size_t>(i)] == 0 ? disabledColour_
                                                                                : enabledColour_);
            // Drawn after all outlines, so the selected one lies on top of its neighbours.
            if (showSelection_ && validSelection && !sameColour_) outline(selectedBand_, selectionColour_);
            drawHandles(&offscreen);
            for (int32_t i = 0; i < std::min(3, bandCount_); ++i) handleLines(i);
            for (int32_t j = 1; j <= 2 && j < bandCount_; ++j) handleLines(bandCount_ + j);
        }
    }
    // Ticks of both rulers go into one list, so each ruler's texts avoid the other's ticks as
    // well.
    for (const CScaleAxis* axis : {&frequencyAxis_, &levelAxis_})
        for (const CScaleAxis::Segment& tick : axis->tickSegments()) lines.push_back(tick);
    // Must precede the ruler's draw, which picks the places of its texts from these lists. The
    // first ruler gets copies because the second still needs them.
    frequencyAxis_.setKeepClearLines(lines);
    frequencyAxis_.setKeepClear(handles);
    frequencyAxis_.draw(&offscreen);
    levelAxis_.setKeepClearLines(std::move(lines));
    // The frequency ruler goes first and its texts become obstacles for the level ruler. Swapping
    // the two would reverse which one gives way.
    for (const CRect& box : frequencyAxis_.labelBoxes()) handles.push_back(box);
    levelAxis_.setKeepClear(std::move(handles));
    levelAxis_.draw(&offscreen);
    // Drawn last, so the value being dragged covers everything beneath it.
    if (labelVisible_ && grabbed_ >= 0) {
        const CPoint at = grabbed_ < bandCount_ ? gainPoints_[static_cast<size_t>(grabbed_)]
                                                : edgePoints_[static_cast<size_t>(grabbed_ - bandCount_)];
        label_.draw(&offscreen, at);
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}

// Adds a second set of gains of the same length as the base's, with the same minimum of one band.
CMultibandFilterDisplay::CMultibandFilterDisplay(const CRect& size, vstgui::CControlListener* listener,
                                                 int32_t tag, int32_t bands, int32_t sampleRate,
                                                 vstgui::CBitmap* background)
    : CBandDisplay(size, listener, tag, bands, sampleRate, background),
      set1_(static_cast<size_t>(std::max(bands, 1)), 0.0f) {}

void CMultibandFilterDisplay::selectGainSet(int32_t set) {
    if (set != 0 && set != 1) return;
    // Only the choice changes; both sets keep their values, and layout moves the gain points to
    // the chosen one.
    active_ = set;
    layout();
}

void CMultibandFilterDisplay::setGainInSet0(int32_t band, float db) {
    if (band < 0 || band >= maxBands_) return;
    // Writes gains_ directly, where setGain goes through activeGains, so this set can be filled
    // while the other is on display. NaN and limits are treated as in setGain.
    gains_[static_cast<size_t>(band)] = std::isnan(db) ? 0.0f : std::clamp(db, gainMin_, gainMax_);
    layout();
}

void CMultibandFilterDisplay::setExtraColour(int32_t which, const CColor& colour) {
    // An index outside 0 to 3 is ignored.
    if (which >= 0 && which < 4) extra_[which] = colour;
}

} // namespace audio
