// The framework's meters: the needle meter with its rise and fall per drawing, and the bar meter of lit
// and unlit bitmaps with peak hold and fall ballistics on the process clock.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/framework/ValueScale.h"
#include "outside/vstgui/DrawContext.h"

namespace audio {

// A needle swinging around a pivot below the control's middle over its background bitmap (not owned).
// The shown fraction rises by at most 0.2 and falls by at most 0.05 per drawing. A control less than 2
// pixels wide or high has no needle and draws its background only.
class CAnalogMeter : public vstgui::CControl {
public:
    CAnalogMeter(const vstgui::CRect& size, vstgui::CBitmap* background);
    ~CAnalogMeter() override;

    void draw(vstgui::CDrawContext* context) override;
    // Draws only when dirty.
    void update(vstgui::CDrawContext* context) override;
    // Clamps to 0 .. 1 (NaN: 0) and marks the meter dirty.
    void setValue(float value) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    void setNeedleColour(const vstgui::CColor& colour) { needleColour_ = colour; }

    bool hasNeedle() const { return hasNeedle_; }
    float radius() const { return radius_; }
    vstgui::CPoint pivot() const { return needle_[1]; }
    // The needle's end as the last drawing placed it (frame coordinates of the offscreen: the
    // control's own, from its top left corner).
    vstgui::CPoint needleEnd() const { return needle_[0]; }
    float sweep() const { return sweep_; }
    float needleLength() const { return needleLength_; }
    float displayed() const { return displayed_; }

private:
    vstgui::CPoint needle_[2];
    float riseStep_ = 0.2f;
    float fallStep_ = 0.05f;
    float sweep_ = 0;
    float displayed_ = 0;
    float needleLength_ = 0;
    float radius_ = 0;
    bool hasNeedle_ = false;
    vstgui::CColor needleColour_ = vstgui::kBlackCColor;
    vstgui::CBitmap* meterBackground_;
    CValueScale* scale_;
};

// One entry of a bar meter's value table: the position shown for an input value.
struct MeterTableEntry {
    float output;
    float input;
};
// The identity of steps + 1 entries, by falling input.
std::vector<MeterTableEntry> IdentityMeterTable(int32_t steps);
// The position for value: the first entry's at or above its input, the last entry's at or below its
// own, linear between the two entries whose inputs enclose it otherwise (entries by falling input).
float LookUpMeterTable(const std::vector<MeterTableEntry>& table, float value);
// The pixel at which a bar of steps positions splits for level: trunc(trunc(level x steps + 0.5) /
// steps x extent).
int32_t MeterSplit(float level, int32_t steps, int32_t extent);

// A bar meter's peak: held for hold seconds after it was reached, then multiplied by decay every
// second (decay^dt), and raised at once by a higher value.
struct MeterPeakHold {
    void update(float value, float dt);
    float peak = 0;
    float age = 0;
    float hold = 1;
    float decay = 0.707f;
};

// Where a bar meter's lit part, unlit part and 2-pixel peak mark lie in the control at size: lit from
// the left up to offset, lit from offset to the right, or (vertical) lit from offset down to the
// bottom; the mark beside peakAt on the lit side's edge.
enum class MeterBar { FromLeft, ToRight, Vertical };
struct MeterParts {
    vstgui::CRect lit, unlit, peak;
};
MeterParts PlaceMeterParts(const vstgui::CRect& size, MeterBar bar, int32_t offset, int32_t peakAt);

// Draws the part of a bar meter's bitmap that lies at part (frame coordinates) within the control at
// size, cut to the control, transparently or not.
void DrawMeterPart(vstgui::CDrawContext* context, vstgui::CBitmap* bitmap, const vstgui::CRect& part,
                   const vstgui::CRect& size, bool transparent);

// Style bits of the bar meter: horizontal from the left, horizontal from the right; neither: vertical
// (lit from the bottom up).
inline constexpr int32_t kLedHorizontal = 1 << 0;
inline constexpr int32_t kLedFromRight = 1 << 4;

// A bar of n segments: the lit bitmap over the shown part, the unlit one over the rest, a 2-pixel peak
// marker of the lit bitmap. Both bitmaps are held while the meter lives; without a lit one it draws
// nothing. The shown value falls by the fall factor per second and the peak is held for the hold time,
// then falls by the peak fall factor per second, timed by the process clock.
class CLedMeter : public vstgui::CControl {
public:
    CLedMeter(const vstgui::CRect& size, vstgui::CBitmap* lit, vstgui::CBitmap* unlit, int32_t segments,
              int32_t style);
    ~CLedMeter() override;

    void draw(vstgui::CDrawContext* context) override;
    // Draws on every update.
    void update(vstgui::CDrawContext* context) override;
    // Stores the value through the mapping when it is on.
    void setValue(float value) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;

    // count (output, input) pairs ordered by falling input; a table longer than the segment count
    // (or empty) is ignored, else it replaces the table and turns the mapping on.
    void setMapping(const float* pairs, int32_t count);
    // A value of 0 or below gives back the default (0.5, 0.707, 1 second).
    void setBallistics(float fallFactor, float peakFallFactor, float holdSeconds);
    // The shown value falls by at most step per drawing instead of by the fall factor (1 shows every
    // value of a 0 to 1 range at once); 0 or below goes back to the fall factor.
    void setDecreaseStepValue(float step) { decreaseStep_ = step; }
    float mapValue(float value) const;
    void resetMeter();
    void setPeakHold(bool on);
    // Seconds of the process clock since the last call (or construction).
    float elapsedSeconds();
    void setGain(float gain) { gain_ = gain; }

    float shownValue() const { return shown_; }
    float peak() const { return peak_.peak; }
    bool mappingOn() const { return mapping_; }
    // Where the last drawing put the lit part, the unlit part and the peak marker.
    const vstgui::CRect& litRect() const { return parts_.lit; }
    const vstgui::CRect& unlitRect() const { return parts_.unlit; }
    const vstgui::CRect& peakRect() const { return parts_.peak; }

private:
    vstgui::CBitmap* lit_;
    vstgui::CBitmap* unlit_;
    int32_t segments_;
    int32_t style_;
    float gain_ = 1;
    MeterPeakHold peak_;
    bool peakHold_ = true;
    bool mapping_ = false;
    float fallFactor_ = 0.5f;
    float decreaseStep_ = 0;
    std::vector<MeterTableEntry> table_;
    MeterParts parts_;
    int64_t lastClock_;
    float shown_ = 0;
};

} // namespace audio
