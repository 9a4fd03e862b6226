// Editors of a menu button's action (its navigation commands and its events) and of a program
// chain's time markers.
#include "dvd/model/ButtonActionEditor.h"

void ButtonActionEditor::GetCommandArray(CommandArray& commands) {
    commands = CommandArray(GetCommandNode());
}

void ButtonActionEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::ButtonActionKeys::CommandElement, CommandArray());
    CommandEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::ButtonActionKeys::eDVDEventElement, eDVDEventArray());
    DravelCore::eDVDEventEditorBase::kSchema.SetPrototype(eDVDEventEditor());
    DravelCore::ButtonActionEditorBase::kSchema.SetPrototype(ButtonActionEditor());
}

void eDVDTimeMarkerEditor::RegisterPrototypes() {
    DravelCore::eDVDTimeMarkerEditorBase::kSchema.SetPrototype(eDVDTimeMarkerEditor());
}
