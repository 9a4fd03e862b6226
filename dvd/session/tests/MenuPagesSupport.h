// Test fixture: chains of menu pages in a project, each page a menu chain whose menu holds chapter
// buttons and the NEXT and PREVIOUS buttons, linked to each other and to a title's entry points.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace menupages {

// Adds to the project a title-set menu chain whose highlight track shows a new menu session file
// holding the menu description `text` (tree text).
inline PGCEditor AddMenuPage(DREditor& root, const std::string& text) {
    std::istringstream in(text);
    NodePtr parsed(ParseAVTreeText(in));
    SFEditor entry = root.AddSessionFileEntry();
    entry.SetSFType(static_cast<DravelCore::SFType>(1));
    MenuCore::MenuEditor menu;
    entry.GetMenu(menu);
    menu.AssignTree(parsed->AsMultiNode());
    PGCEditor page = root.AppendPGC();
    page.SetDomainType(3);
    page.InsertTrackOfType(4, true).AppendSegment().GetStreamRef().SetSFRef(entry.GetName());
    return page;
}

// A page of `chapters` chapter buttons ("CHAPTER i J", a thumb layer each), a caption-less NEXT and
// PREVIOUS.
inline PGCEditor AddPage(DREditor& root, uint32_t chapters) {
    std::string text = "Menu = { MenuItems = [ B = { Label = \"\"; }";
    for (uint32_t i = 1; i <= chapters; ++i)
        text += ", C" + std::to_string(i) + " = { Label = \"CHAPTER " + std::to_string(i) +
                " J\"; ThumbLayer = { StreamPos = 0.0; }; }";
    text += ", N = { Label = \"NEXT J\"; }, P = { Label = \"PREVIOUS J\"; } ]; }";
    return AddMenuPage(root, text);
}

// Links `from`'s NEXT to `to` and `to`'s PREVIOUS to `from`.
inline void LinkPages(PGCEditor& from, PGCEditor& to) {
    MenuPGC::SetButtonLinkToPGC(to, from, MenuTemplate::kNext, 0);
    MenuPGC::SetButtonLinkToPGC(from, to, MenuTemplate::kPrevious, 0);
}

// A chain of `pages` pages of `slots` chapter buttons each, linked in order.
inline std::vector<PGCEditor> AddChain(DREditor& root, uint32_t pages, uint32_t slots) {
    std::vector<PGCEditor> chain;
    for (uint32_t p = 0; p < pages; ++p) {
        chain.push_back(AddPage(root, slots));
        if (p > 0) LinkPages(chain[p - 1], chain[p]);
    }
    return chain;
}

} // namespace menupages
