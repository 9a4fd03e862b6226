// Editors of DVD text data: destruction and prototype registration.
#include "dvd/model/TextDataEditor.h"

#include "dvd/vocabulary/TextDataKeys.h"

TextDataSRPEditor::~TextDataSRPEditor() = default;

void TextDataSRPEditor::RegisterPrototypes() {
    DravelCore::TextDataSRPEditorBase::kSchema.SetPrototype(TextDataSRPEditor());
}

TextDataEditor::~TextDataEditor() = default;

void TextDataEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::TextDataKeys::TXTDT_LU_SRPElement, TextDataSRPArray());
    TextDataSRPEditor::RegisterPrototypes();
    DravelCore::TextDataEditorBase::kSchema.SetPrototype(TextDataEditor());
}
