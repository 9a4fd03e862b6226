// Registration of the menu schema's editor prototypes.
#include "dvd/schemas/menu/MenuEditors.h"

void RegisterMenuEditorPrototypes() {
    MenuCore::MenuEditorBase::kSchema.SetPrototype(MenuCore::MenuEditor());
    MenuCore::HSLEditorBase::kSchema.SetPrototype(MenuCore::HSLEditor());
    MenuCore::DefaultsEffectsEditorBase::kSchema.SetPrototype(MenuCore::DefaultsEffectsEditor());
    MenuCore::FontEditorBase::kSchema.SetPrototype(MenuCore::FontEditor());
    MenuCore::ShadowEditorBase::kSchema.SetPrototype(MenuCore::ShadowEditor());
    MenuCore::RectEditorBase::kSchema.SetPrototype(MenuCore::RectEditor());
}
