// Korvel's encoder options dialog: the framework's dialog, refusing presets that lack video or
// audio, since a disc needs both.
#pragma once

#include "outside/encoder-framework/ConfigManagers.h"

namespace korvel {

class CKorvelEncOptionsDialog final : public Tondrel::CEncOptionsDialog {
public:
    // No owner window: the dialog is shown over the export settings dialog by the framework.
    CKorvelEncOptionsDialog() : Tondrel::CEncOptionsDialog(0, 0) {}

protected:
    using Tondrel::CEncOptionsDialog::OnImportPreset;
    // The base's answer when it refuses; otherwise a preset without video or without audio is
    // refused with an error box ("无效的预设", "仅视频或仅音频的预设不被支持.").
    bool OnImportPreset(Tondrel::CPort& stream) override;
};

} // namespace korvel
