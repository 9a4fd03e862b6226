// The editor base's hooks.
#include "audio/framework/PluginEditor.h"

#include "audio/framework/PluginEffect.h"

namespace audio {

CPluginEditor::CPluginEditor(CPluginEffect* effect, CParameterSet* parameters)
    : AEffGUIEditor(effect), pluginEffect_(effect), parameters_(parameters) {}

void CPluginEditor::blobChanged(int32_t, const void*, int32_t, int32_t) {}

void CPluginEditor::onSampleRate(float) {}

bool CPluginEditor::onKeyDown(vst2::VstKeyCode& key) {
    return pluginEffect_ != nullptr && pluginEffect_->onSnapshotKey(key) != 0;
}

void CPluginEditor::valueChanged(vstgui::CDrawContext*, vstgui::CControl*) {}

} // namespace audio
