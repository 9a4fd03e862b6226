// The multiband compressor's editor: the skinned editor over the effect's skin, and its meters.
#pragma once

#include "audio/framework/PluginEditor.h"
#include "audio/multiband/MultibandEffect.h"

namespace audio {

class CMultibandEditor : public CPluginEditor {
public:
    using CPluginEditor::CPluginEditor;
    // The three gain-reduction meters show no reduction.
    void resetMeters() {
        for (int32_t band = 0; band < 3; ++band) setParameter(kMultibandReduction + band, 0.0f);
    }
};

} // namespace audio
