// The dynamics effect's editor: the skinned editor over the effect's skin with two gain-reduction bar
// meters and the auto-gate indicator of its own, the edit fields' value texts, the reset button, and
// the meters kept in step with the effect while it runs.
#pragma once

#include <array>
#include <cstdint>

#include "audio/dynamics/DynamicsMeters.h"
#include "audio/framework/PluginEditor.h"

namespace audio {

// A time in milliseconds as the release fields show it: "%.2f ms" below 100, "%.1f ms" below 1000,
// else "%d ms" of the rounded value.
void FormatReleaseTime(float milliseconds, char* text, size_t size);

// The meters' table from 0 dB down to -40 dB: 28 (position, dB) pairs.
inline constexpr int32_t kReductionTableSize = 28;
extern const float kReductionTable[2 * kReductionTableSize];

// A reduction meter as the editors show gain reduction: no peak hold, the table above, peak decay 0.1,
// hold time 1 s, at 0 dB, transparent.
void SetUpReductionMeter(CReductionMeter* meter);

// Skin bitmaps of the added controls.
inline constexpr int32_t kReductionLitBitmap = 1005;
inline constexpr int32_t kReductionUnlitBitmap = 1006;
inline constexpr int32_t kGateStripBitmap = 1007;
inline constexpr int32_t kGateBackgroundBitmap = 1008;

class CDynamicsEditor : public CPluginEditor {
public:
    CDynamicsEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin);

    void close() override;
    void idle() override;
    void setParameter(int32_t index, float value) override;
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;
    void createAllControls() override;
    void formatValue(float value, char* text, int32_t tag) override;

    // The effect resumed: the indicator is lit while the gate is on.
    void onResume();
    // The effect suspended: the indicator goes out and every meter shows nothing.
    void onSuspend();

    bool running() const { return running_ != 0; }
    int32_t editTag(int32_t k) const { return editTags_[static_cast<size_t>(k)]; }
    int32_t resetTag() const { return resetTag_; }
    CReductionMeter* compressorMeter() const { return compressorMeter_; }
    CReductionMeter* expanderMeter() const { return expanderMeter_; }
    CGateLed* gateLed() const { return gateLed_; }

private:
    // The open window's controls, or null while it is closed.
    bool windowOpen() const;
    void setLimitMeter(float value);

    int32_t running_ = 0;
    std::array<int32_t, 13> editTags_{};
    int32_t resetTag_ = -1;
    int32_t compressorMeterTag_ = -1;
    int32_t expanderMeterTag_ = -1;
    int32_t gateLedTag_ = -1;
    CReductionMeter* compressorMeter_ = nullptr;
    CReductionMeter* expanderMeter_ = nullptr;
    CGateLed* gateLed_ = nullptr;
};

} // namespace audio
