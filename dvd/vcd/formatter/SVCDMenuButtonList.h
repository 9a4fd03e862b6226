// The buttons of a menu chain's menu, collected once and kept with the scratch list that holds them.
#pragma once

#include <cstdint>

#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/tree/AVTree.h"

class PGCEditor;

// The items that carry a highlight layer in the menu behind a chain's menu track, in item order.
// Empty for a chain without a menu session file.
class SVCDMenuButtonList {
public:
    explicit SVCDMenuButtonList(PGCEditor& pgc);
    uint32_t GetCount() const { return buttons_.GetCount(); }
    MenuCore::MenuItemEditor GetAt(uint32_t index) const { return buttons_.GetAt(index); }

private:
    NodePtr scratch_;
    MenuCore::MenuItemArray buttons_;
};
