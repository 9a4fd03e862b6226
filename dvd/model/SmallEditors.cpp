// Small editors: audio channels and their registration.
#include "dvd/model/SmallEditors.h"

#include "dvd/vocabulary/TrackKeys.h"

AudioChannelEditor::~AudioChannelEditor() = default;

void AudioChannelEditor::RegisterPrototypes() {
    // A list's prototype is registered under its element key, whereas the editor's own, set last,
    // goes on its class schema.
    SetElementPrototype(DravelCore::AudioChannelKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
    DravelCore::AudioChannelEditorBase::kSchema.SetPrototype(AudioChannelEditor());
}
