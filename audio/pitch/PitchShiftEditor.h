// The pitch shifter's editor: the skinned editor with the pitch and fine-tuning knobs' own texts and
// a reset button that sends every parameter's default through automation.
#pragma once

#include <cstdint>

#include "audio/framework/PluginEditor.h"

namespace audio {

class CPitchShiftEditor : public CPluginEditor {
public:
    CPitchShiftEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin);

    void setParameter(int32_t index, float value) override;
    void createAllControls() override;
    // "DspPitch" shows "%+2.f semi-t.", "DspFineTune" "%+2.f cents"; others the base's format.
    void formatValue(float value, char* text, int32_t tag) override;
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;

    int32_t pitchTag = -1;
    int32_t fineTuneTag = -1;
    int32_t resetTag = -1;
};

} // namespace audio
