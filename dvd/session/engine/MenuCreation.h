// Creating menus under a menu button: sub-menus of a style menu, chapters menus of a movie, linking a
// movie to a menu's next free button, and finding and pruning a movie's chapter buttons.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class PGCEditor;

namespace MenuPGC {

// Makes a copy of the parent page in the title-set menus and links global button n of the parent's
// chain to it: with `layout` a slot is opened there first and the chain laid out again after. The copy
// is deselected, loses its chapter, folder and page-index buttons, NEXT and PREVIOUS, goes up to the
// parent's page and gets ROOT (enabled in DVD projects) linked to the chain's first page; a motion
// parent gives it its motion set-up. On return `parent` is the page that holds the button and `n` its
// number there. `isFolder` has no effect here.
void CreateSubMenu(PGCEditor& created, PGCEditor& parent, uint32_t& n, bool fromCurrent, bool isFolder,
                   bool layout);
// CreateSubMenu, then the new menu is titled (`title`, "Untitled Menu" when empty; its first entry
// point's "userName" and its enabled title button) and marked as a chapters menu or not, the parent's
// caption of the button refreshed (numbered in VCD and SVCD projects), and the parent's page selected
// when it is another page than the one given. KV_X 'DVer' -37003 "Menu Editor is not valid" when the
// parent is not a bound menu. Answers true.
bool CreateMenu(PGCEditor& created, PGCEditor& parent, uint32_t& n, bool fromCurrent, std::u16string& title,
                bool isChaptersMenu, bool layout);
// A chapters menu for the movie under button n: titled "<name> Chapters" (the name its first entry
// point's "userName", else its display name), the menu and the movie naming each other in their
// overviews' "relatedPGCName", the movie's entry points linked to it. KV_X 'DVer' -37003 for a parent
// that is not a bound menu, -37002 "PGC is not valid" for a movie that is not a bound title.
void CreateChaptersMenu(PGCEditor& parent, PGCEditor& movie, uint32_t n, bool fromCurrent, bool layout);
// CreateChaptersMenu on the page of `menu`'s chain that holds global button n (counted from `menu`).
void CreateChaptersMenuForButton(PGCEditor& menu, uint32_t n, PGCEditor& movie);
// Links the movie after the last used button of the menu's chain (LinkMovieToButton); the new buttons
// then get their thumbnails from the movie (ChapterThumbs::Refresh), unless the movie's video track is
// missing or empty. KV_X 'DVer' -37003 for a menu that is not a bound menu, -43028 "Invalid editor"
// for a movie that is not a bound title; the retrieval's errors pass on.
void LinkMovieToMenu(PGCEditor& menu, PGCEditor& movie, const std::u16string& caption);
// The first menu page of the project (in chain order, chapters menus skipped) with a button that leads
// to the movie's first entry point: `menu` bound to it and the button's number answered; 0 and
// unbound when none. KV_X 'DVer' -37002 for a movie that is not a bound title or is a slideshow.
uint32_t FindChaptersMenuButton(PGCEditor& movie, PGCEditor& menu);
// Over the chain of the menu FindChaptersMenuButton finds, removes the buttons that lead to the
// movie's chapter points other than its first entry point; when any went, lays the chain out again,
// chains its titles, updates its page-index buttons and removes the chains no command reaches any
// more. Answers the number removed.
uint32_t PruneMovieChapterButtons(PGCEditor& movie);
// Prepares a menu pasted from a style: std::runtime_error "Not valid template." without page buttons;
// otherwise its style buttons reset, NEXT unlinked and the title button enabled.
void PrepareStyleCopy(PGCEditor& menu);

// Copies a style's template menu into the project (through an editor clipboard, the engine's resolve
// flags plus 0x40): the project's title, root and chapter keys then jump to the copy, which is prepared
// as PrepareStyleCopy does. The style menu first gets an audio track and the project's first title set
// one menu audio stream. False, with `created` unbound, when the copy cannot resolve every medium.
bool CopyStyleMenu(PGCEditor& styleMenu, DREditor& project, PGCEditor& created);

} // namespace MenuPGC

// A chain without audio track gets one at the end of its tracks; the audio track's
// "logicalSequence" becomes 1.
void EnsureAudioTrack(PGCEditor& pgc);
// The project's first title set (appended when there is none) gets exactly one menu audio stream.
void EnsureMenuAudioAttribute(DREditor& project);
// Grows the audio (track type 2) or subpicture (type 3) stream count of the attributes of the chain's
// domain (video-manager menus, its title set's menus or titles) to the chain's tracks of that type,
// at most the domain's maximum (menus: audio 1, subpicture 3; titles: audio 8, subpicture 32). A count
// already as high, another track type, another domain or a missing title set change nothing.
void GrowStreamAttributeCount(int32_t trackType, DREditor& project, PGCEditor& pgc);
