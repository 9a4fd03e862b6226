// The colour palette of a program chain: start-up registration of its entry class.
#include "dvd/model/ColorPaletteEditor.h"

void ColorPaletteEditor::RegisterPrototypes() {
    DravelCore::ColorPaletteEditorBase::kSchema.SetPrototype(ColorPaletteEditor());
}
