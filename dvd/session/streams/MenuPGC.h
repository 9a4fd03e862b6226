// Menus and their program chains: the menu of a menu program chain, the chain that plays a menu, the
// menu's background stream, the selected menu and the lookups over a project's menu chains.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class EntryPointEditor;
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

// ---- Page walking over a chain of menu pages linked by their "NEXT" (4, 0) and "PREVIOUS" (5, 0)
// buttons (MenuTemplatePGC::GetSlotTargetPGC: a link to the page itself leads nowhere). Pages come
// from a project read from a file, so every walk stops at the first page it would visit twice: a
// chain whose links loop ends there instead of walking for ever. Only AdvanceToNextPage and
// FindButtonPage with `appendPages` append pages.

// Rebinds `page` to the first page of its chain: "PREVIOUS" is followed until it leads nowhere or
// back to a page already passed.
void RewindToFirstPage(PGCEditor& page);
// Turns the global button number `number` (1-based) into a page and the number on that page. Unless
// `fromCurrent`, the walk starts at the first page. s := CountButtons (6) of the start page; while s
// < number: number -= s and `page` moves on by "NEXT". False, with `page` on the last page reached
// and `number` still beyond it, when the chain ends or loops first, or when s is 0 (no page holds
// the number).
//
// With `appendPages`, a chain that ends before the number's page grows instead: each missing page is
// appended by AdvanceToNextPage, so the answer is false only when s is 0 or the chain loops.
bool FindButtonPage(PGCEditor& page, uint32_t& number, bool fromCurrent, bool appendPages = false);
// Rebinds `page` to the last page of its chain: "NEXT" is followed until it leads nowhere or back to a
// page already passed.
void AdvanceToLastPage(PGCEditor& page);
// Rebinds `page` to its next page. When its "NEXT" leads nowhere, a page is appended first: a copy of
// `page` placed in the title-set menu domain (NavLayout::DuplicateAndPlacePGC), whose "PREVIOUS" is
// enabled and linked to `page` and whose "CHAPTER" and "FOLDER" buttons are disabled, while `page`'s
// "NEXT" is enabled and linked to the copy. A copy whose "ROOT" (2, 0) is not enabled gets it enabled
// in DVD projects only (project type 0) and, in any project, linked to the first page of the chain.
// Editor and session-layer errors pass through inside the caller's undo action.
void AdvanceToNextPage(PGCEditor& page);
// Enabled "FOLDER" (7) plus enabled "CHAPTER" (6) buttons of every page, from the first page (KV_X
// 'DVer' -37003 when `page` is not a bound menu) or, with `fromCurrent`, from the given page.
uint32_t CountChainButtons(PGCEditor& page, bool fromCurrent);
// Both outputs unbound first; nothing more when `n` is beyond CountChainButtons (page, fromCurrent)
// or its page cannot be found. Otherwise the target of slot i of n's page: of (7, i) when enabled,
// else of (6, i) when enabled (MenuTemplatePGC::GetSlotTarget, which repairs a link that names a
// missing chain or entry point; a link to the page itself gives unbound outputs).
void GetButtonTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCEditor page, uint32_t n,
                     bool fromCurrent);

} // namespace MenuPGC

// The chapter buttons of a chapters menu: chapter numbers count from 1 over the pages of the chain,
// each page holding as many chapters as it has "CHAPTER" slots (CountButtons (6)).
namespace ChapterMenu {

// MenuPGC::FindButtonPage over chapter numbers: from the given page, or from the first page unless
// `fromCurrent`; `chapter` becomes the button index on the page. False when no page holds it.
bool LocateChapter(PGCEditor& page, uint32_t& chapter, bool fromCurrent);
// The "CHAPTER" slots of the given page and of every page after it (a looping chain counts each page
// once).
uint32_t CountChapterButtons(PGCEditor& page);
// The chain and entry point chapter button `n` of the page leads to (MenuPGC::GetButtonTarget from
// the page); both unbound when it leads nowhere.
void GetChapterTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCEditor& page, uint32_t n);

} // namespace ChapterMenu

// The menu description of the project's first selected menu chain (PGCArray::GetSelectedMenu);
// `menu` is unbound when no menu chain is selected.
void GetSelectedMenuEditor(DREditor& root, MenuCore::MenuEditor& menu);
// `pgc` is bound to the chain named by the destination of the first destination command of the
// project's remote "TitleCommand" list; unbound when there is no such command, its destination is
// empty or no chain has that name.
void GetTitleKeyTarget(DREditor& root, PGCEditor& pgc);
