// Deleting movies and menus with the sweep of the references to them.
#include "dvd/operations/engine/PGCDeletion.h"

#include <algorithm>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace PGCDeletion {

namespace {

// Deletes a menu or a movie and repairs what pointed at it. Both public deletions run through
// DeleteAt, which works inside one undo action: it hands over the entry role, drops a first-play
// chain that led to the doomed one, unplaces and erases the chain, then sweeps the remaining
// references by name. The sweep goes through the project's remote keys and then the remote keys,
// post commands and menu buttons of each title and menu. Names, counts and selection are read
// before the erase, because afterwards the chain can no longer be asked.
enum : uint32_t { kUndoDeleteMenu = 7, kUndoDeleteMovie = 16 };
constexpr int32_t kDeletionUnplaced = 5;

bool IsRemoved(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The chain the list's first link leads to; empty when the list holds no link.
std::string FirstLinkTarget(const CommandArray& commands) {
    CommandEditor link;
    commands.FindDestinationCommand(link);
    // The link editor stays unbound when the list holds no link, hence the validity test before
    // its destination is read. The entry point is fetched only because the call returns it;
    // callers need just the chain name.
    if (!link.IsValid()) return std::string();
    std::string entryPoint;
    return CommandLinks::GetDestinations(link, entryPoint);
}

void SweepMenuButtons(PGCEditor& pgc, const std::vector<std::string>& names) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(pgc, menu);
    if (!menu.IsValid()) return;
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    // Names are gathered first and erased in a second pass. Erasing inside the index loop would
    // shift the later items down, and the one after each erased item would be skipped.
    std::vector<std::string> doomed;
    for (uint32_t i = 0; i < items.GetCount(); ++i) {
        MenuCore::MenuItemEditor item = items.GetAt(i);
        if (!item.HasCommands()) continue;
        MenuCore::HLILayerEditor layer;
        item.GetHLILayer(layer);
        const std::string target = FirstLinkTarget(layer.GetCommands());
        if (!target.empty() && IsRemoved(names, target)) doomed.push_back(item.GetName());
    }
    // A menu that loses no button returns here, so its button numbers and its template map stay
    // untouched.
    if (doomed.empty()) return;
    for (const std::string& name : doomed) items.EraseByName(name);
    menu.RenumberButtons();
    // The style-button index of the menu still views the erased items: the next use builds it anew.
    MenuPGC::InvalidateTemplateMap(pgc);
}

uint32_t CountSelected(DREditor& root, bool menus) {
    const PGCArray pgcs = root.GetPGCArray();
    uint32_t count = 0;
    if (menus) {
        for (auto it = pgcs.MenuBegin(); !(it == pgcs.MenuEnd()); ++it)
            count += (*it).GetOverview().GetSelected();
    } else {
        for (auto it = pgcs.TitleBegin(); !(it == pgcs.TitleEnd()); ++it)
            count += (*it).GetOverview().GetSelected();
    }
    return count;
}

void DeleteAt(DREditor& root, uint32_t n, bool menu) {
    AVUndo::Action action(root, menu ? kUndoDeleteMenu : kUndoDeleteMovie);
    PGCArray pgcs = root.GetPGCArray();
    // `n` counts only menus or only titles, so it is turned into an index in the mixed array
    // first. This lookup comes before the first edit, so a number out of range fails with the
    // project unchanged.
    PGCEditor pgc = root.GetPGCAt(menu ? pgcs.IndexOfMenu(n) : pgcs.IndexOfTitle(n));
    if (pgc.GetEntryType()) NavLayout::HandOverEntry(root, pgc);
    const std::string name = pgc.GetName();
    const std::vector<std::string> removed{name};

    // First play is examined while the chain still exists, and compared by name. The flag is kept
    // because the replacement can only be made after the erase.
    PGCEditor firstPlayTarget;
    GetFirstPlayTarget(root, firstPlayTarget);
    const bool firstPlayRemoved = firstPlayTarget.IsValid() && firstPlayTarget.GetName() == name;
    if (firstPlayRemoved) NavigationLinks::RemoveFirstPlay(root);

    const uint32_t count = menu ? CountMenus(root) : CountMovies(root);
    // The selection moves only if the doomed chain holds the sole selection and others of its kind
    // remain. With two selected, the other one stays selected and nothing needs to move.
    const bool moveSelection = count > 1 && CountSelected(root, menu) == 1 && pgc.GetOverview().GetSelected();

    // The last use of `pgc`: placement needs the chain itself, so it is taken out of the layout
    // before the erase.
    NavLayout::PlacePGC(root, pgc, kDeletionUnplaced, false, std::string(), 0, 0, 0, true);
    // By name: erasing the first-play chain may have moved the chain's index.
    pgcs.EraseByName(name);
    // Run after the erase, so the sweep doesn't visit the deleted chain.
    RemoveReferencesTo(root, removed);
    // A title set left without titles would make no valid volume.
    if (!menu) (void)NavLayout::CompactTitleSets(root);

    // Made only now, when the deleted chain is gone and can't be picked as the new target.
    if (firstPlayRemoved) NavigationLinks::SetDefaultFirstPlay(root, menu);
    if (moveSelection) {
        const uint32_t left = count - 1;
        // The follower has moved up into number `n`. Of 3 movies, deleting number 0 selects the
        // new number 0; deleting number 2 leaves 2, so number 1 is selected.
        const uint32_t number = n < left ? n : left - 1;
        PGCEditor next;
        if (menu) {
            GetMenuAt(root, number, next);
        } else {
            GetMovieAt(root, number, next);
        }
        next.GetOverview().SetSelected(true);
    }
    action.Commit();
}

} // namespace

void DeleteMenu(DREditor& root, uint32_t n) {
    DeleteAt(root, n, true);
}

void DeleteMovie(DREditor& root, uint32_t n) {
    DeleteAt(root, n, false);
}

void RemoveRCKeyTo(uint32_t key, RemoteCommandEditor& remote, const std::string& name) {
    CommandEditor link;
    CommandLinks::GetRCKeyCommand(remote, key, link);
    // An unbound link means the key has no link command, and the key is then left alone. The
    // validity test must come first, since the destination is read through the link.
    if (link.IsValid() && link.GetComponents().GetMainDestination() == name)
        CommandLinks::RemoveRCKeyCommand(remote, key);
}

void RemoveRCKeysTo(RemoteCommandEditor& remote, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        for (uint32_t key = 0; key < RemoteCommandEditor::kRemoteCommandLists; ++key)
            RemoveRCKeyTo(key, remote, name);
    }
}

void RemoveReferencesTo(DREditor& root, const std::vector<std::string>& names) {
    RemoteCommandEditor projectKeys = root.GetRemoteCommand();
    RemoveRCKeysTo(projectKeys, names);
    PGCArray pgcs = root.GetPGCArray();
    for (uint32_t i = 0; i < pgcs.GetCount(); ++i) {
        PGCEditor pgc = pgcs.GetAt(i);
        const bool isMenu = pgc.IsMenu();
        // Chains that are neither menu nor title, such as first play, are passed over; DeleteAt
        // deals with first play itself.
        if (!isMenu && !pgc.IsTitle()) continue;
        RemoteCommandEditor keys = pgc.GetRemoteCommand();
        RemoveRCKeysTo(keys, names);
        CommandArray post = pgc.GetPostCommandArray();
        const std::string target = FirstLinkTarget(post);
        // An empty target means the list has no link. It is ruled out first so that it can't match
        // an empty string in `names`.
        if (!target.empty() && IsRemoved(names, target)) NavigationLinks::RemoveLinkCommands(post);
        if (isMenu) SweepMenuButtons(pgc, names);
    }
}

} // namespace PGCDeletion
