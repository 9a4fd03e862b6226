// Entry menu binding and the end-action button check.
#include "dvd/session/streams/EntryMenu.h"

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/session/model/CommandLinks.h"

namespace EntryMenu {

namespace {

// Makes one menu the disc's entry menu and checks whether a movie can end on a menu button.
// Binding first rewrites the entry mark of each chain in the entry menu domain, then points the
// listed remote keys at the menu. The check changes nothing and reports the first failed condition
// as a code.
constexpr int32_t kEntryMenuDomain = 3;
// The remote-key lists of CommandLinks: Title, Menu (root) and Chapter.
constexpr uint32_t kEntryKeyLists[] = {0, 1, 5};
constexpr uint32_t kEntryMenuMaxButton = 36;
constexpr int32_t kEntryMenuInvalidEditor = -43028;
constexpr int32_t kEntryMenuWrongPGCType = -43002;
constexpr int32_t kEntryMenuInvalidButton = -43029;
constexpr int32_t kEntryMenuNoLink = -43017;

} // namespace

PGCEditor& BindEntryMenu(DREditor& root, PGCEditor& menu) {
    const std::string name = menu.GetName();
    PGCArray chains = root.GetPGCArray();
    for (uint32_t i = 0; i < chains.GetCount(); ++i) {
        PGCEditor pgc = chains.GetAt(i);
        // Chains are matched by name, and the mark is written for false as well as true, which
        // clears an earlier entry menu.
        if (pgc.GetDomainType() == kEntryMenuDomain) pgc.SetEntryType(pgc.GetName() == name);
    }
    RemoteCommandEditor remote = root.GetRemoteCommand();
    // Left unbound, so the links name no entry point and lead to the menu's start.
    EntryPointEditor start;
    for (uint32_t list : kEntryKeyLists) CommandLinks::SetRCKeyToPGC(remote, list, menu, start);
    return menu;
}

// The order decides the answer: a non-title with button 0 reports the wrong chain type, not the
// button.
int32_t CheckEndActionButton(PGCEditor& movie, uint32_t button) {
    if (!movie.IsValid()) return kEntryMenuInvalidEditor;
    if (!movie.IsTitle()) return kEntryMenuWrongPGCType;
    if (button < 1 || button > kEntryMenuMaxButton) return kEntryMenuInvalidButton;
    if (movie.GetPostCommandArray().CountType3Commands() == 0) return kEntryMenuNoLink;
    return 0;
}

} // namespace EntryMenu
