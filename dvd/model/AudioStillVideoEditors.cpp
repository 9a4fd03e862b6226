// Editors of the DVD-Audio still-video set: the start-up registration of their prototypes.
#include "dvd/model/AudioStillVideoEditors.h"

#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/SegmentEditor.h"

// Fills in the prototypes for the still-video tree from the top down: calling
// ASVSEditor::RegisterPrototypes reaches units, stills and streams through nested calls. The
// unqualified kSchema in these functions is the static member inherited from the schema base
// class, so the hand-written editor is attached to the very descriptor that parent child tables
// point at.
void SPPaletteEntryEditor::RegisterPrototypes() {
    kSchema.SetPrototype(SPPaletteEntryEditor());
}

void ASVStreamEditor::RegisterPrototypes() {
    kSchema.SetPrototype(ASVStreamEditor());
}

void ASVEditor::RegisterPrototypes() {
    // The element key belongs to the parent's key group, so the list prototype is set here and not
    // by ButtonActionEditor, whose own registrations follow.
    SetElementPrototype(DravelCore::ASVKeys::ButtonEventElement, ButtonActionArray());
    ButtonActionEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::ASVKeys::streamElement, EditorArray<ASVStreamEditor>());
    ASVStreamEditor::RegisterPrototypes();
    kSchema.SetPrototype(ASVEditor());
}

void ASVUEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::ASVUKeys::ASVElement, EditorArray<ASVEditor>());
    ASVEditor::RegisterPrototypes();
    kSchema.SetPrototype(ASVUEditor());
}

void ASVSEditor::RegisterPrototypes() {
    SPPaletteEntryEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::ASVSKeys::ASVUElement, EditorArray<ASVUEditor>());
    ASVUEditor::RegisterPrototypes();
    kSchema.SetPrototype(ASVSEditor());
}
