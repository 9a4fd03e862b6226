// The links of a project's navigation: the chain the disc starts with, where a title goes when it
// ends, where a menu button or a remote-control key leads.
#pragma once

#include <cstdint>

class CommandArray;
class DREditor;
class EntryPointEditor;
class PGCEditor;
namespace MenuCore {
class MenuEditor;
class MenuItemEditor;
} // namespace MenuCore

// A link is a command of type 3 with specific command 2147483647 naming the target chain
// ("mainDestination") and entry point ("subDestination", may be empty); the DVD command is chosen
// when the volume is compiled. Each edit runs in one undo action (2 set first play, 3 remove first
// play, 13 button links, 28 remote-key links, 32 end action, 34 end-action highlight button) that an
// error rolls back. Errors of the model pass.
namespace NavigationLinks {

// The first-play chain links to `pgc`: an existing first-play chain is taken out of the layout and
// erased, a new one added and placed, with one link in its pre-commands. Nothing, and no undo
// action, when first play already leads to a chain of that name.
void SetFirstPlay(DREditor& root, PGCEditor& pgc);
// The first-play chain, when there is one, is taken out of the layout and erased.
void RemoveFirstPlay(DREditor& root);
// First play to the first movie, else the first menu; with `preferMenu` the first menu, else the
// first movie. A project with neither is left alone.
void SetDefaultFirstPlay(DREditor& root, bool preferMenu);
// The title's first link post-command (its components cleared) or a new one appended links to the
// chain and entry point.
void SetEndAction(PGCEditor& title, PGCEditor& target, EntryPointEditor& entryPoint);
// The title's first link post-command gets the button highlighted when its target menu shows;
// nothing without one.
void SetEndActionHighlightButton(PGCEditor& title, uint32_t buttonNumber);
// 0 when all three are bound and `title` is a title; -43002 ("Wrong PGC Type") when bound but no
// title; -43028 ("Invalid editor") when any is unbound. Returned, not thrown.
[[nodiscard]] int32_t CheckEndActionEditors(PGCEditor& title, PGCEditor& target,
                                            EntryPointEditor& entryPoint);
// The item's highlight layer holds exactly one link: to the chain's first entry point, or to the
// entry point in the chain that owns it. An item that had commands keeps its button number; one
// that had none gets the highest number in use in `menu` plus one (KV_X 'DVer' -37011 beyond 36).
// An entry point of no chain raises -37002 "PGC is not valid".
void LinkButtonToPGC(MenuCore::MenuEditor& menu, MenuCore::MenuItemEditor& item, PGCEditor& pgc);
void LinkButtonToEntryPoint(MenuCore::MenuEditor& menu, MenuCore::MenuItemEditor& item,
                            EntryPointEditor& entryPoint);
// The chain's remote-control key 1 (the root-menu key) links to the chain and entry point.
void SetRemoteKeyLink(PGCEditor& pgc, PGCEditor& target, EntryPointEditor& entryPoint);
// Every command of type 3 is erased, the last first.
void RemoveLinkCommands(CommandArray& commands);

} // namespace NavigationLinks
