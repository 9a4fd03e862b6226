// Editor toolkit stand-in: the editor base.
#include "outside/vstgui/GuiEditor.h"

namespace vstgui {

// Registers the editor with its effect on construction, hands out the stored rectangle's address
// without copying it, and lets an idle pass just clear the flag postUpdate sets.
AEffGUIEditor::AEffGUIEditor(vst2::AudioEffect* effect) : AEffEditor(effect) {
    if (effect != nullptr) effect->setEditor(this);
}

void AEffGUIEditor::setParameter(int32_t, float) {}

void AEffGUIEditor::beginEdit(int32_t) {}

void AEffGUIEditor::endEdit(int32_t) {}

bool AEffGUIEditor::getRect(vst2::ERect** result) {
    if (result != nullptr) *result = &rect;
    return true;
}

void AEffGUIEditor::idle() {
    updateFlag_ = false;
}

} // namespace vstgui
