// The multiband compressor's editor: the skinned editor over the effect's skin with the band display,
// three gain-reduction meters and the compressor curve plot of its own, kept in step with the
// parameters; drags on the band display become automated parameter changes.
#pragma once

#include <array>
#include <cstdint>

#include "audio/dynamics/DynamicsMeters.h"
#include "audio/framework/PluginEditor.h"
#include "audio/multiband/BandDisplay.h"
#include "audio/multiband/CompressorPlot.h"
#include "audio/multiband/MultibandEffect.h"

namespace audio {

// Skin bitmaps of the added controls.
inline constexpr int32_t kMultibandMeterLitBitmap = 1007;
inline constexpr int32_t kMultibandMeterUnlitBitmap = 1008;
inline constexpr int32_t kMultibandPlotBitmap = 1009;
inline constexpr int32_t kMultibandDisplayBitmap = 1010;

class CMultibandEditor : public CPluginEditor {
public:
    CMultibandEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin);

    void close() override;
    void setParameter(int32_t index, float value) override;
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;
    void createAllControls() override;
    void formatValue(float value, char* text, int32_t tag) override;

    // The three meters show no reduction: only while the window is open.
    void resetMeters();

    CMultibandFilterDisplay* display() const { return display_; }
    CReductionMeter* meter(int32_t band) const { return meters_[static_cast<size_t>(band)]; }
    CCompressorPlot* plot() const { return plot_; }
    int32_t displayTag() const { return displayTag_; }
    int32_t resetTag() const { return resetTag_; }
    int32_t sampleRate() const { return sampleRate_; }

private:
    bool windowOpen() const;
    // The static curve of band k from its threshold, ratio, gain and the make-up.
    void updateCurve(int32_t band);

    int32_t displayTag_ = -1;
    std::array<int32_t, 3> thresholdTags_{};
    std::array<int32_t, 3> attackTags_{};
    std::array<int32_t, 3> releaseTags_{};
    int32_t gainTag_ = -1;
    std::array<int32_t, 3> ratioTags_{};
    int32_t resetTag_ = -1;
    std::array<int32_t, 3> meterTags_{};
    int32_t plotTag_ = -1;
    // The display's rate: fixed, whatever the host's.
    int32_t sampleRate_ = 44100;
    float curvePoint_[2] = {};
    CMultibandFilterDisplay* display_ = nullptr;
    std::array<CReductionMeter*, 3> meters_{};
    CCompressorPlot* plot_ = nullptr;
};

} // namespace audio
