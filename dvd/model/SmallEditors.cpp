// Small editors: audio channels with their registration, and the menu rectangle editor.
#include "dvd/model/SmallEditors.h"

#include "dvd/vocabulary/TrackKeys.h"

AudioChannelEditor::~AudioChannelEditor() = default;

void AudioChannelEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::AudioChannelKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
    DravelCore::AudioChannelEditorBase::kSchema.SetPrototype(AudioChannelEditor());
}

namespace MenuCore {

RectEditor::~RectEditor() = default;

EditorBase* RectEditor::Clone() const {
    return new RectEditor(*this);
}

} // namespace MenuCore
