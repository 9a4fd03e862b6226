// Editors of the DVD-Audio title sets: the start-up registration of their prototypes.
#include "dvd/model/AudioTitleSetEditors.h"

// Registers the title-set editors depth first along two branches that meet in ATSEditor: audio
// objects down to cells, and program chains down to display lists. A parent sets the list
// prototype for its child elements, runs the child's registration, and sets its own prototype
// last. One call to ATSEditor::RegisterPrototypes therefore covers the whole tree.
void IndexEditor::RegisterPrototypes() {
    kSchema.SetPrototype(IndexEditor());
}

void DownMixMatrixEditor::RegisterPrototypes() {
    kSchema.SetPrototype(DownMixMatrixEditor());
}

void ATrackEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::ATrackKeys::CELLSElement, EditorArray<IndexEditor>());
    IndexEditor::RegisterPrototypes();
    // The matrix is a single tree child and not a list, so it needs a class prototype but no
    // element prototype.
    DownMixMatrixEditor::RegisterPrototypes();
    kSchema.SetPrototype(ATrackEditor());
}

void AOBEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::AOBKeys::PGSElement, EditorArray<ATrackEditor>());
    ATrackEditor::RegisterPrototypes();
    kSchema.SetPrototype(AOBEditor());
}

void DListEditor::RegisterPrototypes() {
    kSchema.SetPrototype(DListEditor());
}

void APGEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::APGKeys::DLISTElement, EditorArray<DListEditor>());
    DListEditor::RegisterPrototypes();
    kSchema.SetPrototype(APGEditor());
}

void APGCEditor::RegisterPrototypes() {
    // The chain's `PGS` shares its name with the audio object's `PGS` but holds programs, not
    // tracks; the key must come from APGCKeys, not AOBKeys.
    SetElementPrototype(DravelCore::APGCKeys::PGSElement, EditorArray<APGEditor>());
    APGEditor::RegisterPrototypes();
    kSchema.SetPrototype(APGCEditor());
}

void ATSEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::ATSKeys::AOBSElement, EditorArray<AOBEditor>());
    AOBEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::ATSKeys::PGCSElement, EditorArray<APGCEditor>());
    APGCEditor::RegisterPrototypes();
    kSchema.SetPrototype(ATSEditor());
}
