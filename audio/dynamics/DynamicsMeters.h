// The dynamics editor's own controls: the gain-reduction bar meter with its per-redraw ballistics and
// dB table, and the three-lamp auto-gate indicator. Both draw through an offscreen surface of their size
// on the system's button face.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/framework/Meters.h"
#include "outside/vstgui/DrawContext.h"

namespace audio {

// A shown value that moves toward each new one by at most fall (down) or rise (up) per call.
class CMeterBallistics {
public:
    // A fall of -9999999.0 takes the rise as the fall.
    CMeterBallistics(float rise, float fall);
    float process(float value);

    float rise;
    float fall;
    float last = 0;
};

// Style bits of the reduction meter; neither is a vertical bar from the bottom.
inline constexpr int32_t kReductionFromLeft = 1;
inline constexpr int32_t kReductionToRight = 16;

class CReductionMeter : public vstgui::CControl {
public:
    // Both bitmaps are held while the meter lives; an identity table of steps + 1 pairs (not in use),
    // peak hold on for 1 second with a decay of 0.707, ballistics rising 0.05 and falling 0.1.
    CReductionMeter(const vstgui::CRect& size, vstgui::CBitmap* lit, vstgui::CBitmap* unlit, int32_t steps,
                    int32_t style);
    ~CReductionMeter() override;

    // Stores the table's position for value (value itself without the table) and marks the meter.
    void setValue(float value) override;
    // n (position, dB) pairs from the highest dB down; a table longer than the steps is ignored.
    void setTable(const float* pairs, int32_t n);
    void setPeakHold(bool on);
    void setHoldTime(float seconds) { peak_.hold = seconds; }
    void setPeakDecay(float decay) { peak_.decay = decay; }

    bool attached(vstgui::CView* parent) override;
    bool removed(vstgui::CView* parent) override;
    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;

    int32_t steps() const { return steps_; }
    int32_t tableSize() const { return static_cast<int32_t>(table_.size()); }
    bool useTable() const { return useTable_; }
    bool peakHold() const { return peakHold_; }
    float peak() const { return peak_.peak; }
    float holdTime() const { return peak_.hold; }
    float peakDecay() const { return peak_.decay; }
    const CMeterBallistics& ballistics() const { return ballistics_; }
    // Where the last drawing put the lit part, the unlit part and the peak mark (frame coordinates).
    const MeterParts& parts() const { return parts_; }

private:
    vstgui::CBitmap* lit_;
    vstgui::CBitmap* unlit_;
    int32_t steps_;
    int32_t style_;
    std::vector<MeterTableEntry> table_;
    bool useTable_ = false;
    bool peakHold_ = true;
    MeterPeakHold peak_;
    CMeterBallistics ballistics_{0.05f, 0.1f};
    std::unique_ptr<vstgui::COffscreenContext> offscreen_;
    MeterParts parts_;
    int64_t lastRedraw_;
};

// Three lamps of 21 pixels in one strip (closed 0, moving 1, open 2) over a background: the lamp of the
// state is drawn only while the indicator is lit.
class CGateLed : public vstgui::CControl {
public:
    // Both bitmaps are held while the indicator lives.
    CGateLed(const vstgui::CRect& size, vstgui::CBitmap* strip, vstgui::CBitmap* background);
    ~CGateLed() override;

    // The state is the value's integer part.
    void setValue(float value) override;
    void light() { lit_ = true; }
    void unlight() { lit_ = false; }

    bool attached(vstgui::CView* parent) override;
    bool removed(vstgui::CView* parent) override;
    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;

    int32_t cellWidth() const { return cellWidth_; }
    bool isLit() const { return lit_; }
    int32_t state() const { return state_; }

private:
    vstgui::CBitmap* strip_;
    vstgui::CBitmap* background_;
    int32_t cellWidth_ = 21;
    bool lit_ = true;
    int32_t state_ = 0;
    std::unique_ptr<vstgui::COffscreenContext> offscreen_;
};

} // namespace audio
