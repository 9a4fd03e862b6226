// Resetting and removing the template buttons of a style menu.
#include "dvd/session/engine/StyleButtons.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"

#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"

namespace {

constexpr int32_t kStyleCategories = 15;
constexpr uint32_t kStyleIndexes = 21;
constexpr int32_t kStyleChapter = 6;
constexpr int32_t kStyleFolder = 7;

} // namespace

MenuCore::MenuItemEditor StyleButtons::AppendItemCopy(MenuCore::MenuEditor& menu,
                                                      const MenuCore::MenuItemEditor& item) {
    return menu.GetMenuItems().Append(item);
}

void StyleButtons::FillInStyleButtons(MenuCore::MenuEditor& menu) {
    bool present[kStyleCategories][kStyleIndexes] = {};
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    const uint32_t itemCount = items.GetChildCount();
    for (uint32_t n = 0; n < itemCount; ++n) {
        int32_t category = 0;
        uint32_t index = 0;
        MenuTemplate::ParseLabel(items.GetAt(n).GetLabel(), category, index, nullptr);
        if (category >= 0 && category < kStyleCategories && index < kStyleIndexes)
            present[category][index] = true;
    }
    uint32_t last[kStyleCategories] = {};
    for (int32_t c = 0; c < kStyleCategories; ++c)
        for (uint32_t i = 1; i < kStyleIndexes; ++i)
            if (present[c][i]) last[c] = i;
    const uint32_t slots = std::max(last[kStyleChapter], last[kStyleFolder]);

    for (int32_t c = 1; c < kStyleCategories; ++c) {
        if (last[c] == 0) continue;
        const uint32_t highest = c == kStyleChapter || c == kStyleFolder ? slots : last[c];
        std::vector<uint32_t> found, missing;
        for (uint32_t i = 1; i <= highest; ++i)
            (MenuTemplate::HasButton(menu, c, i) ? found : missing).push_back(i);
        if (missing.empty()) continue;
        if (found.empty()) throw std::runtime_error("Could not fill in Style buttons.");
        for (uint32_t gap : missing) {
            // The nearest present index above the gap; above the highest present one, the highest.
            uint32_t source = found.back();
            for (uint32_t f : found)
                if (f > gap) {
                    source = f;
                    break;
                }
            const MenuTemplate::ButtonKey key{c, source};
            for (const MenuCore::MenuItemEditor& item : MenuTemplate::ItemsOfButton(menu, key)) {
                int32_t category = 0;
                uint32_t index = 0;
                uint32_t letters = 0;
                MenuTemplate::ParseLabel(item.GetLabel(), category, index, &letters);
                MenuCore::MenuItemEditor copy = AppendItemCopy(menu, item);
                copy.SetLabel(MenuTemplate::FormatLabel(c, gap, letters));
            }
        }
    }

    const std::vector<MenuCore::MenuItemEditor> title =
        MenuTemplate::TextItemsOfButton(menu, MenuTemplate::ButtonKey{MenuTemplate::kTitle, 0});
    if (!title.empty()) {
        const int32_t at = title.front().GetIndexInParent();
        if (at >= 0) items.Move(static_cast<uint32_t>(at), items.GetChildCount());
    }
    MenuTemplate::GetTemplateMap(menu).Rebuild(menu);
}

void MenuPGC::ResetStyleButtons(PGCEditor& pgc) {
    MenuCore::MenuEditor menu;
    GetMenu(pgc, menu);
    StyleButtons::FillInStyleButtons(menu);
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    const uint32_t itemCount = items.GetChildCount();
    for (uint32_t n = 0; n < itemCount; ++n) {
        MenuCore::MenuItemEditor item = items.GetAt(n);
        int32_t category = 0;
        uint32_t index = 0;
        uint32_t letters = 0;
        MenuTemplate::ParseLabel(item.GetLabel(), category, index, &letters);
        if (category == 0) continue;
        const bool link = (letters & MenuTemplate::kLinkLetter) != 0;
        MenuCore::HLILayerEditor layer;
        item.GetHLILayer(layer);
        layer.SetButtonNumber(link && (category == kStyleChapter || category == kStyleFolder)
                                  ? index
                                  : MenuCore::kNoButtonNumber);
        CommandArray commands = layer.GetCommands();
        while (commands.GetChildCount() > 0) commands.Erase(commands.GetChildCount() - 1);
        if (link) {
            CommandEditor command = commands.Append();
            CommandLinks::MakeDefaultLink(command);
        }
        item.SetDisabled(true);
        item.SetSelected(false);
    }
}

void StyleButtons::ResetButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    MenuTemplate::SetButtonText(std::u16string(), menu, category, index);
    MenuTemplate::SetButtonTextUserEdited(false, menu, category, index);
    MenuTemplate::ClearButtonLink(menu, category, index);
    MenuTemplate::TemplateButton* button =
        MenuTemplate::GetTemplateMap(menu).FindButton(MenuTemplate::ButtonKey{category, index});
    if (button == nullptr || !button->commands.IsValid() || !button->linkItem.IsValid()) return;
    MenuCore::ThumbLayerEditor thumb;
    button->linkItem.GetThumbLayer(thumb);
    thumb.SetStreamPos(0.0);
    thumb.SetUserEditedSreamPos(false);
}

void StyleButtons::RemoveButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    if (!MenuTemplate::HasButton(menu, category, index)) return;
    ResetButton(menu, category, index);
    MenuTemplate::TemplateButton* button =
        MenuTemplate::GetTemplateMap(menu).FindButton(MenuTemplate::ButtonKey{category, index});
    if (button == nullptr) return;
    for (MenuCore::MenuItemEditor& item : button->items) {
        item.SetDisabled(true);
        item.SetSelected(false);
    }
}

void MenuPGC::RemoveButton(PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu;
    GetMenu(pgc, menu);
    if (!menu.IsValid()) return;
    StyleButtons::RemoveButton(menu, category, index);
}
