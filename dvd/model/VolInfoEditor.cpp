// Editors of a project's volume information: layer break, master identifiers, image script, text
// data, and their registration.
#include "dvd/model/VolInfoEditor.h"

#include "dvd/vocabulary/VolumeInfoKeys.h"

// Hands out typed editors over the child nodes of a project's volume information and registers the
// prototypes of their classes. The getters ask the schema base for a child's locator and wrap it
// in the matching editor, so callers receive a view of the tree and not a copy of its data.
// Registration belongs to start-up, ahead of code that looks editors up by prototype.
LayerBreakEditor::~LayerBreakEditor() = default;
PrimaryVolumeDescriptorEditor::~PrimaryVolumeDescriptorEditor() = default;
VolInfoEditor::~VolInfoEditor() = default;

void VolInfoEditor::RegisterPrototypes() {
    LayerBreakEditor::kSchema.SetPrototype(LayerBreakEditor());
    PrimaryVolumeDescriptorEditor::kSchema.SetPrototype(PrimaryVolumeDescriptorEditor());
    // A list has no schema class of its own, so its prototype is kept on the element key, while
    // that of a single element is kept on the class descriptor.
    SetElementPrototype(DravelCore::VolInfoKeys::ISO9660Element, PrimaryVolumeDescriptorSet());
    kSchema.SetPrototype(VolInfoEditor());
    SetElementPrototype(DravelCore::VolInfoKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
}

void VolInfoEditor::GetLayerBreak(LayerBreakEditor& out) {
    out = LayerBreakEditor(GetLayerBreakNode());
}

std::string VolInfoEditor::GetDiscMasterID(uint32_t layer) const {
    return layer == 1 ? GetDiscMasterIDLayer1() : GetDiscMasterIDLayer2();
}

void VolInfoEditor::GetLayerBreakLocation(std::string& fileName, uint32_t& logicalBlock) {
    // The name and the block are read through two separate editors over one node: the first
    // GetLayerBreak creates the node if it is absent and the second then finds it.
    LayerBreakEditor nameEditor;
    GetLayerBreak(nameEditor);
    fileName = nameEditor.GetFileName();
    LayerBreakEditor blockEditor;
    GetLayerBreak(blockEditor);
    logicalBlock = blockEditor.GetLBN();
}

void VolInfoEditor::GetImageScript(Image::ImageScript& out) {
    out = Image::ImageScript(GetImageScriptNode());
}

void VolInfoEditor::GetTXTDT_LUArray(TextDataArray& out) {
    out = TextDataArray(GetTXTDT_LUNode());
}
