// The links of a project's navigation: first play, end actions, buttons and remote-control keys.
#include "dvd/operations/engine/NavigationLinks.h"

#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace NavigationLinks {

namespace {

enum : uint32_t { kUndoSetFirstPlay = 2, kUndoRemoveFirstPlay = 3, kUndoButtonLinks = 13 };
enum : uint32_t { kUndoRemoteLinks = 28, kUndoEndAction = 32, kUndoEndActionButton = 34 };
enum : int32_t { kDomainFirstPlay = 1, kDomainNone = 5 };
constexpr uint32_t kRootMenuKey = 1;
constexpr int32_t kWrongPGCType = -43002;
constexpr int32_t kInvalidEditor = -43028;

// The first-play chain out of the layout and out of the project's chain array.
void EraseFirstPlay(DREditor& root, PGCEditor& firstPlay) {
    const std::string name = firstPlay.GetName();
    NavLayout::PlacePGC(root, firstPlay, kDomainNone, false, std::string(), 0, 0, 0, true);
    PGCArray chains = root.GetPGCArray();
    for (uint32_t i = 0; i < chains.GetCount(); ++i) {
        if (chains.GetAt(i).GetName() == name) {
            chains.Erase(i);
            return;
        }
    }
}

void LinkItem(MenuCore::MenuEditor& menu, MenuCore::MenuItemEditor& item, PGCEditor& pgc,
              EntryPointEditor& entryPoint) {
    AVUndo::Action action(GetDREditor(pgc), kUndoButtonLinks);
    const bool hadCommands = item.HasCommands();
    const uint32_t number = hadCommands ? item.GetButtonNumber() : 0;
    CommandLinks::LinkButton(item, pgc, entryPoint);
    MenuCore::HLILayerEditor layer;
    item.GetHLILayer(layer);
    if (hadCommands) {
        layer.SetButtonNumber(number);
    } else {
        AssignButtonNumber(menu, layer);
    }
    action.Commit();
}

} // namespace

void SetFirstPlay(DREditor& root, PGCEditor& pgc) {
    PGCEditor current;
    GetFirstPlayTarget(root, current);
    if (current.IsValid() && current.GetName() == pgc.GetName()) return;
    AVUndo::Action action(root, kUndoSetFirstPlay);
    PGCEditor old = root.GetFirstPlayPGC();
    if (old.IsValid()) EraseFirstPlay(root, old);
    PGCEditor firstPlay;
    root.AddPGC(firstPlay);
    NavLayout::PlacePGC(root, firstPlay, kDomainFirstPlay, false, std::string(), 0, 0, 0, false);
    CommandEditor link = firstPlay.GetPreCommandArray().Append();
    CommandLinks::SetJumpAnywhere(link, pgc.GetName(), std::string());
    action.Commit();
}

void RemoveFirstPlay(DREditor& root) {
    AVUndo::Action action(root, kUndoRemoveFirstPlay);
    PGCEditor old = root.GetFirstPlayPGC();
    if (old.IsValid()) EraseFirstPlay(root, old);
    action.Commit();
}

void SetDefaultFirstPlay(DREditor& root, bool preferMenu) {
    PGCEditor target;
    const bool hasMovies = CountMovies(root) != 0;
    const bool hasMenus = CountMenus(root) != 0;
    if (hasMenus && (preferMenu || !hasMovies)) {
        GetMenuAt(root, 0, target);
    } else if (hasMovies) {
        GetMovieAt(root, 0, target);
    }
    if (target.IsValid()) SetFirstPlay(root, target);
}

void SetEndAction(PGCEditor& title, PGCEditor& target, EntryPointEditor& entryPoint) {
    AVUndo::Action action(GetDREditor(title), kUndoEndAction);
    CommandArray post = title.GetPostCommandArray();
    CommandEditor link;
    post.FindDestinationCommand(link);
    if (!link.IsValid()) link = post.Append();
    CommandLinks::SetJumpAnywhere(link, target.GetName(), entryPoint.IsValid() ? entryPoint.GetName() : "");
    action.Commit();
}

void SetEndActionHighlightButton(PGCEditor& title, uint32_t buttonNumber) {
    AVUndo::Action action(GetDREditor(title), kUndoEndActionButton);
    CommandEditor link;
    title.GetPostCommandArray().FindDestinationCommand(link);
    if (link.IsValid()) link.GetComponents().SetSetSysHL_BTNN(buttonNumber);
    action.Commit();
}

int32_t CheckEndActionEditors(PGCEditor& title, PGCEditor& target, EntryPointEditor& entryPoint) {
    if (!title.IsValid() || !target.IsValid() || !entryPoint.IsValid()) return kInvalidEditor;
    return title.IsTitle() ? 0 : kWrongPGCType;
}

void LinkButtonToPGC(MenuCore::MenuEditor& menu, MenuCore::MenuItemEditor& item, PGCEditor& pgc) {
    EntryPointEditor first = pgc.GetEntryPointAt(0);
    LinkItem(menu, item, pgc, first);
}

void LinkButtonToEntryPoint(MenuCore::MenuEditor& menu, MenuCore::MenuItemEditor& item,
                            EntryPointEditor& entryPoint) {
    PGCEditor* owner = entryPoint.GetParentPGC(); // the parent's cached editor, not ours to delete
    if (owner == nullptr) ThrowTesmarMessage(AuthoringMessages::kMenuLinkStyleErrors[2]); // -37002
    LinkItem(menu, item, *owner, entryPoint);
}

void SetRemoteKeyLink(PGCEditor& pgc, PGCEditor& target, EntryPointEditor& entryPoint) {
    AVUndo::Action action(GetDREditor(pgc), kUndoRemoteLinks);
    RemoteCommandEditor remote = pgc.GetRemoteCommand();
    CommandLinks::SetRCKeyToPGC(remote, kRootMenuKey, target, entryPoint);
    action.Commit();
}

void RemoveLinkCommands(CommandArray& commands) {
    for (uint32_t i = commands.GetCount(); i-- > 0;) {
        if (commands.GetAt(i).IsCommandType3()) commands.Erase(i);
    }
}

} // namespace NavigationLinks
