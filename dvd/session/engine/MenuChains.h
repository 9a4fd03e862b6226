// Global buttons of a chain of menu pages: numbering over the pages, linking, captions, inserting a
// slot, copying buttons between pages, and the page-index buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class EntryPointEditor;
class PGCEditor;
namespace MenuCore {
class HSLEditor;
}

// Font fields of captions as MenuPGC::SetButtonFont takes them; `mask` bit 0 script, 1 face, 2 size, 3
// style, 4 colour, 5 character set.
struct ChainFont {
    uint32_t script = 0;
    uint32_t charSet = 0;
    std::string face;
    uint32_t size = 0;
    uint32_t style = 0;
    const MenuCore::HSLEditor* colour = nullptr; // required by the setters
    uint8_t mask = 0;
    uint32_t alignment = 0;
};

// A global button number n (1-based) addresses slot n of the first page when n is at most the
// page's "CHAPTER" slots s, else slot n - s of the next page, and so on; pages are appended as
// needed (MenuPGC::FindButtonPage with appending). With `fromCurrent` clear the count starts at the
// first page of `page`'s chain, else at `page`. A slot is used when its "FOLDER" (7, i) button is
// enabled or, failing that, its "CHAPTER" (6, i) button: the folder button wins in every read.
// Everything edits the project tree through editors, inside the caller's undo action; template-map
// and editor errors pass through.
namespace MenuPGC {

// Calls `visit` on every page of the chain of `menu`, from its first page along "NEXT", each page once
// (a chain whose links loop ends at the first page seen again). The next page is read after the visit,
// so a visit may lay the chain out again.
void VisitChainPages(PGCEditor menu, const std::function<void(PGCEditor&)>& visit);

// The caption of the slot's used button; empty when n is beyond CountChainButtons or the slot is
// unused.
std::u16string GetButtonCaption(PGCEditor page, uint32_t n, bool fromCurrent);
// The user-edited flag of the used button's caption; false when n is beyond the count or the slot is
// unused.
bool IsButtonCaptionUserEdited(PGCEditor page, uint32_t n, bool fromCurrent);
// Sets the user-edited flag on the enabled folder and chapter buttons of n's slot; nothing when n is
// beyond the count.
void SetButtonCaptionUserEdited(bool value, PGCEditor page, uint32_t n, bool fromCurrent);
// The title caption's user-edited flag, when the title button (1, 0) is enabled.
void SetTitleTextUserEdited(PGCEditor& page, bool value);
// Every page of the chain shows `text` on its enabled title button; with `layout` the chain is then laid
// out again and the chains no command reaches are removed.
void SetChainTitle(PGCEditor menu, const std::u16string& text, bool layout);
// Every page's "ClusterNavigation" becomes `value` (with `recurse`, also on the chains its chapter
// slots lead to that have page buttons), then the titles are chained again.
void SetPlayAll(uint32_t value, PGCEditor menu, bool recurse);
// The caption font of every chapter and folder button (SetChainButtonFont) or of the title button
// (SetChainTitleFont) of every page; with `recurse`, also on the chains the chapter slots lead to.
void SetChainButtonFont(const ChainFont& font, PGCEditor menu, bool recurse);
void SetChainTitleFont(const ChainFont& font, PGCEditor menu, bool recurse);
// The caption font of the chapter buttons (their first caption item with a font) and of the title
// button of `menu`, into `font` (colour and mask left alone); fields stay as they were when there is
// none.
void GetChapterButtonFont(PGCEditor& menu, ChainFont& font, MenuCore::HSLEditor& colour);
void GetTitleFont(PGCEditor& menu, ChainFont& font, MenuCore::HSLEditor& colour);
// Writes the caption of both the chapter and the folder button of n's slot.
void SetButtonCaption(const std::u16string& text, PGCEditor page, uint32_t n, bool fromCurrent);
// The main and sub destination names of the slot's used button; both empty when n is beyond the
// count or the slot is unused.
void GetButtonTargetNames(std::string& mainDestination, std::string& subDestination, PGCEditor page,
                          uint32_t n, bool fromCurrent);
// Links n's slot to the target: a menu target on a page that has the folder button enables (7, i) and
// removes (6, i); any other target removes (7, i) and enables (6, i). The link jumps to the target's
// entry point when bound, with highlight button 1 for a menu. An unbound target removes both.
void LinkButton(PGCEditor& target, EntryPointEditor& entryPoint, PGCEditor page, uint32_t n,
                bool fromCurrent);
// Copies the chapter and folder buttons of global number a (from `pageA`) onto those of b (from
// `pageB`), both found by FindButtonPage (MenuTemplate::CopySlot: link, thumbnail position, caption
// and its user-edited flag, enabled state; a missing source removes the destination).
void CopyGlobalButton(PGCEditor pageA, uint32_t a, PGCEditor pageB, uint32_t b, bool fromCurrent);
// Opens an empty slot at n, moving every following button up by one (pages appended as needed). An n
// beyond CountChainButtons + 1 becomes CountChainButtons + 1. On return `page` is n's page and `n`
// the number on it.
void InsertButtonSlot(PGCEditor& page, uint32_t& n, bool fromCurrent);
// The page-index buttons of the chain of `page`: with 3 or more pages, page p's "INDEXSELF" (9, p) is
// enabled and linked to itself, its other "INDEX" (8, j) buttons up to the number of pages are enabled
// and linked to page j (each with highlight button 1), and the buttons left over are removed. With 1
// or 2 pages categories 8 and 9 are disabled on every page.
void UpdatePageIndexButtons(PGCEditor page);
// Rewrites n's caption from its target: "<page-local n>. " first when `numbered`, then the "userName"
// of the target menu's first entry point, or of the target entry point; for a title with 2 or more
// entry points on a chapters-menu page whose caption is not user-edited, " <program number>" last.
// Nothing when the slot has no target.
void UpdateButtonCaption(PGCEditor page, bool numbered, uint32_t n, bool fromCurrent);
// Makes `pgc` go up to `target` (to its entry point when bound). A chain with page buttons: every page
// gets "GOUP" (3, 0) enabled and linked, or removed for an unbound target, and its go-up reference;
// another menu only the go-up reference; a title the first "RootCommand" (cleared for an unbound
// target), copied over its "ChapterCommand" and "PostCommand".
void SetGoUpTarget(PGCEditor& target, EntryPointEditor& entryPoint, PGCEditor pgc);
// From global button f on: every target goes up to the page that holds its button; with play-all
// ("ClusterNavigation" 1) on that page, each title entered at its first entry point ends by jumping to
// the title of the following such button, the last one keeping its return to its page.
void ChainTitles(PGCEditor menu, uint32_t f, bool fromCurrent);
// Links a movie to global button n: a menu takes one inserted slot; a title goes up to n's page and
// takes one inserted, captioned slot per entry point (every entry point's "userName" becomes the
// caption, "Chapter" when empty; numbered captions in VCD and SVCD projects), then the chain is laid
// out again (Reflow), its titles chained and its page-index buttons updated. A title without entry
// points gets no button but still its go-up target and the layout.
void LinkMovieToButton(PGCEditor& movie, PGCEditor menu, uint32_t n, const std::u16string& caption,
                       bool fromCurrent);

} // namespace MenuPGC
