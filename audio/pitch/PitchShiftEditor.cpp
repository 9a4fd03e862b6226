// The pitch shifter's editor.
#include "audio/pitch/PitchShiftEditor.h"

#include <cstdio>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/CommonControls.h"

namespace audio {

// Adds three things to the skinned base editor: texts with units for two knobs, a reset button and
// an about text. Creating the controls looks up three tags by name, and the formatting and value
// callbacks compare the tags they are given with these; everything else goes to the base.
CPitchShiftEditor::CPitchShiftEditor(CPluginEffect* effect, CParameterSet* parameters,
                                     const SkinDescriptor* skin)
    : CPluginEditor(effect, parameters, skin) {
    m_nVstParameters = 3;
    win32::InitCommonControls();
}

void CPitchShiftEditor::setParameter(int32_t index, float value) {
    // Values can arrive while no window is open; they are dropped here.
    if (getFrame() == nullptr || parameterSet() == nullptr) return;
    CPluginEditor::setParameter(index, value);
    postUpdate();
}

void CPitchShiftEditor::createAllControls() {
    // The knobs follow straight mouse moves; the frame that holds the mode exists from open on.
    if (vstgui::CFrame* frame = getFrame()) frame->setKnobMode(vstgui::kLinearMode);
    CPluginEditor::createAllControls();
    pitchTag = findControlTag("DspPitch");
    fineTuneTag = findControlTag("DspFineTune");
    resetTag = findControlTag("ResetBut");
    showAbout({0, 265, 312, 278}, {0, 282, 312, 295}, vstgui::kBlackCColor, 1);
}

void CPitchShiftEditor::formatValue(float value, char* text, int32_t tag) {
    // A tag is -1 until it is looked up, so the sign test keeps an unset one from matching. 3
    // shows as "+3 semi-t.".
    if (tag >= 0 && tag == pitchTag)
        std::snprintf(text, 256, "%+2.f semi-t.", static_cast<double>(value));
    else if (tag >= 0 && tag == fineTuneTag)
        std::snprintf(text, 256, "%+2.f cents", static_cast<double>(value));
    else
        CPluginEditor::formatValue(value, text, tag);
}

void CPitchShiftEditor::valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) {
    if (control != nullptr && resetTag >= 0 && control->getTag() == resetTag) {
        if (parameterSet() == nullptr || pluginEffect() == nullptr) return;
        // Sends all three defaults and returns, so the button's own value never reaches the base
        // as a parameter.
        automateDefaults(3);
        postUpdate();
        return;
    }
    CPluginEditor::valueChanged(context, control);
}

} // namespace audio
