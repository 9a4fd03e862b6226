// Menus and their program chains: the menu of a menu program chain, the chain that plays a menu, the
// menu's background stream, the selected menu and the lookups over a project's menu chains.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class PGCEditor;
namespace MenuCore {
class MenuEditor;
}

namespace MenuPGC {

// Binds `menu` to the menu description of a menu chain: the "menu" of the session-file entry named
// by the stream reference of the first segment of the chain's highlight track. An unbound chain, a
// chain without highlight track or an empty reference raise the editor framework's errors; an
// absent entry name leaves `menu` unbound.
void GetMenu(PGCEditor& pgc, MenuCore::MenuEditor& menu);
// Binds `out` to the menu ("menu" of a session-file entry of type 1) of the entry named by the stream
// reference of the first segment (the earliest start) of the chain's first menu track (track kind
// 4). `out` is left as it was (unbound for a fresh editor) when the chain has no menu track, the
// track no segment, the segment no stream reference, the project no entry of that name or the entry
// no menu. Makes nothing in the project.
void GetBackgroundSessionFile(PGCEditor& pgc, MenuCore::MenuEditor& out);
// `pgc` is bound to the project's first chain whose first menu track names the menu's session file
// (the menu description being the same tree node); unbound when no chain plays it or the menu is
// unbound. Makes nothing in the project.
void FindByMenu(MenuCore::MenuEditor& menu, PGCEditor& pgc);
// The menu's background: the stream reference (session-file name and stream id) of the image layer
// of item 0 of the menu the chain plays. False, with "" and 0, when the chain is unbound or plays no
// menu, the menu has no items or item 0 has no image layer with a stream reference. Makes nothing
// in the project.
bool GetBackgroundStreamRef(PGCEditor& pgc, std::string& sessionFile, uint32_t& streamId);
// The chain's position among the menu chains of the array that holds it (PGCArray::IndexOfMenuByName
// of its own name): NamedItemNotFound when it is not a menu.
uint32_t GetMenuIndex(PGCEditor& pgc);

} // namespace MenuPGC

// The menu description of the project's first selected menu chain (PGCArray::GetSelectedMenu);
// `menu` is unbound when no menu chain is selected.
void GetSelectedMenuEditor(DREditor& root, MenuCore::MenuEditor& menu);
// `pgc` is bound to the chain named by the destination of the first destination command of the
// project's remote "TitleCommand" list; unbound when there is no such command, its destination is
// empty or no chain has that name.
void GetTitleKeyTarget(DREditor& root, PGCEditor& pgc);
