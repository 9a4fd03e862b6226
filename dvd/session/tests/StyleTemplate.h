// Test fixture: style-template menu pages built in code, their items labelled as a style's template
// buttons (TITLE T, NEXT J, PREVIOUS J, GOUP J, ROOT J, CHAPTER i J/T, FOLDER i J/T, INDEX j J,
// INDEXSELF j J), each page a title-set menu chain of a project.
#pragma once

#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/tests/MenuPagesSupport.h"

namespace styletemplate {

// What a page holds: chapter and folder slots (given by their indexes), page-index buttons, and
// whether it has the page buttons NEXT and PREVIOUS.
struct Layout {
    std::vector<uint32_t> chapters = {1, 2, 3, 4, 5, 6};
    std::vector<uint32_t> folders = {1, 2, 3, 4, 5, 6};
    uint32_t indexes = 0;
    bool pageButtons = true;
    // "TemplateLayout" 1: the slots stay where the template put them.
    bool fixedGrid = false;
};

inline std::string Bounds(double left, double top, double right, double bottom) {
    return "Bounds = { Left = " + std::to_string(left) + "; Top = " + std::to_string(top) +
           "; Right = " + std::to_string(right) + "; Bottom = " + std::to_string(bottom) + "; };";
}

inline std::string Item(const std::string& name, const std::string& label, const std::string& rest) {
    return ", " + name + " = { Label = \"" + label + "\"; " + rest + " }";
}

// The menu description's text: a background item, the title caption, then for each slot a link item
// (a thumbnail layer) and a caption item on a 3-column grid inside the safe area, the navigation
// buttons along the bottom and the page-index buttons above them.
inline std::string MenuText(const Layout& layout) {
    const std::string caption = "TextLayer = { On = true; Text = \"\"; };";
    const std::string thumb = "ThumbLayer = { StreamPos = 0.0; }; ";
    std::string text = std::string("Menu = { ") + (layout.fixedGrid ? "TemplateLayout = 1; " : "") +
                       "MenuItems = [ B = { Label = \"\"; }";
    text += Item("T", "TITLE T", caption + Bounds(0.1, 0.1, 0.9, 0.2));
    auto slot = [&](const std::string& keyword, uint32_t i) {
        const double left = 0.15 + 0.25 * ((i - 1) % 3);
        const double top = 0.25 + 0.25 * ((i - 1) / 3 % 2);
        const std::string name = keyword.substr(0, 1) + std::to_string(i);
        text += Item(name + "J", keyword + " " + std::to_string(i) + " J",
                     thumb + Bounds(left, top, left + 0.2, top + 0.15));
        text += Item(name + "T", keyword + " " + std::to_string(i) + " T",
                     caption + Bounds(left, top + 0.16, left + 0.2, top + 0.2));
    };
    for (uint32_t i : layout.chapters) slot("CHAPTER", i);
    for (uint32_t i : layout.folders) slot("FOLDER", i);
    if (layout.pageButtons) {
        text += Item("N", "NEXT J", Bounds(0.8, 0.8, 0.9, 0.9));
        text += Item("P", "PREVIOUS J", Bounds(0.1, 0.8, 0.2, 0.9));
    }
    text += Item("G", "GOUP J", Bounds(0.45, 0.8, 0.55, 0.9));
    text += Item("R", "ROOT J", Bounds(0.3, 0.8, 0.4, 0.9));
    for (uint32_t j = 1; j <= layout.indexes; ++j) {
        const double left = 0.3 + 0.05 * j;
        text += Item("I" + std::to_string(j), "INDEX " + std::to_string(j) + " J",
                     Bounds(left, 0.72, left + 0.04, 0.76));
        text += Item("S" + std::to_string(j), "INDEXSELF " + std::to_string(j) + " J",
                     Bounds(left, 0.72, left + 0.04, 0.76));
    }
    return text + " ]; }";
}

// Adds a title-set menu chain whose highlight track shows a new menu session file of the layout.
inline PGCEditor AddPage(DREditor& root, const Layout& layout = Layout()) {
    return menupages::AddMenuPage(root, MenuText(layout));
}

inline MenuCore::MenuEditor MenuOf(PGCEditor& page) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(page, menu);
    return menu;
}

} // namespace styletemplate
