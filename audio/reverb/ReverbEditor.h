// The reverb's editor: the skinned editor over the effect's skin.
#pragma once

#include "audio/framework/PluginEditor.h"

namespace audio {

class CReverbEditor : public CPluginEditor {
public:
    using CPluginEditor::CPluginEditor;
};

} // namespace audio
