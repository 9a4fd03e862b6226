// Editors of a menu button's action: its navigation commands and its events.
#include "dvd/model/ButtonActionEditor.h"

void ButtonActionEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::ButtonActionKeys::eDVDEventElement, eDVDEventArray());
    DravelCore::eDVDEventEditorBase::kSchema.SetPrototype(eDVDEventEditor());
    DravelCore::ButtonActionEditorBase::kSchema.SetPrototype(ButtonActionEditor());
}
