// The noise-reduction effect's editor: the skinned editor with the spectrum plot in place of the
// skin's "Plot" control, the noise-floor display "DspNoiseFloor" and the reset button "ResetBut".
#pragma once

#include <cstdint>
#include <vector>

#include "audio/framework/PluginEditor.h"
#include "audio/noise-reduction/FrequencyPlot.h"

namespace audio {

class CNoiseReductionEditor : public CPluginEditor {
public:
    CNoiseReductionEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin);

    void idle() override;
    void setParameter(int32_t index, float value) override;
    void onSampleRate(float rate) override;
    void formatValue(float value, char* text, int32_t tag) override;
    void createAllControls() override;
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;

    // Sets the three host parameters to their defaults through the host's automation.
    void resetParameters();

    CSpectrumPlot* plot() const { return plot_; }
    int32_t plotTag() const { return plotTag_; }
    int32_t noiseFloorTag() const { return noiseFloorTag_; }
    int32_t resetTag() const { return resetTag_; }
    float sampleRate() const { return sampleRate_; }

private:
    int32_t plotTag_ = -1;
    int32_t noiseFloorTag_ = -1;
    int32_t resetTag_ = -1;
    float sampleRate_ = 44100.0f;
    CSpectrumPlot* plot_ = nullptr;
    vstgui::CControl* noiseFloor_ = nullptr;
    std::vector<float> curve_;
};

} // namespace audio
