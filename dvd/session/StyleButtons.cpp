// Resetting and removing the template buttons of a style menu.
#include "dvd/session/StyleButtons.h"

#include <string>

#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/MenuPGC.h"
#include "dvd/session/MenuTemplate.h"

void StyleButtons::ResetButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    MenuTemplate::SetButtonText(std::u16string(), menu, category, index);
    // Cleared after the caption is written, so the flag ends up false whatever writing the caption
    // does to it.
    MenuTemplate::SetButtonTextUserEdited(false, menu, category, index);
    MenuTemplate::ClearButtonLink(menu, category, index);
    MenuTemplate::TemplateButton* button =
        MenuTemplate::GetTemplateMap(menu).FindButton(MenuTemplate::ButtonKey{category, index});
    // Caption, flag and link are already reset at this point; only the thumbnail step depends on
    // the bound command list and link item.
    if (button == nullptr || !button->commands.IsValid() || !button->linkItem.IsValid()) return;
    MenuCore::ThumbLayerEditor thumb;
    button->linkItem.GetThumbLayer(thumb);
    thumb.SetStreamPos(0.0);
    thumb.SetUserEditedSreamPos(false);
}

void StyleButtons::RemoveButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    if (!MenuTemplate::HasButton(menu, category, index)) return;
    ResetButton(menu, category, index);
    // Looked up only after ResetButton has finished, so no pointer into the template map is held
    // across that call.
    MenuTemplate::TemplateButton* button =
        MenuTemplate::GetTemplateMap(menu).FindButton(MenuTemplate::ButtonKey{category, index});
    if (button == nullptr) return;
    // The items stay in the menu and are only switched off.
    for (MenuCore::MenuItemEditor& item : button->items) {
        item.SetDisabled(true);
        item.SetSelected(false);
    }
}

void MenuPGC::RemoveButton(PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu;
    GetMenu(pgc, menu);
    // A chain that yields no bound menu is silently ignored, not reported as an error.
    if (!menu.IsValid()) return;
    StyleButtons::RemoveButton(menu, category, index);
}
