// The base of every effect's editor: the hooks the plug-in base calls on it. The skin, controls
// and window of the editor build on this class.
#pragma once

#include <cstdint>

#include "outside/vstgui/Controls.h"
#include "outside/vstgui/GuiEditor.h"

namespace audio {

class CParameterSet;
class CPluginEffect;

// The editor is the listener of every control it makes.
class CPluginEditor : public vstgui::AEffGUIEditor, public vstgui::CControlListener {
public:
    // Registers the editor with the effect, which then owns it and announces an editor to the host.
    CPluginEditor(CPluginEffect* effect, CParameterSet* parameters);

    // A program recall wrote a byte-block parameter. Nothing here.
    virtual void blobChanged(int32_t index, const void* data, int32_t length, int32_t offset);
    // The effect's sample rate changed. Nothing here.
    virtual void onSampleRate(float rate);
    // Keys go to the effect's snapshots; true when they were taken.
    bool onKeyDown(vst2::VstKeyCode& key) override;
    // A control was moved by the user. Nothing here until the editor binds controls to parameters.
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;

protected:
    CPluginEffect* pluginEffect() const { return pluginEffect_; }
    CParameterSet* parameterSet() const { return parameters_; }

private:
    CPluginEffect* pluginEffect_;
    CParameterSet* parameters_;
};

} // namespace audio
