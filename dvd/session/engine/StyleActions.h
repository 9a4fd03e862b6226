// The actions behind the style exports: buttons, captions, links, motion, backgrounds, drop shadows,
// chapter thumbnails and trimming over chains of style menu pages.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class EntryPointEditor;
class FileSpec;
class PGCEditor;
namespace MenuCore {
class MenuItemEditor;
}

// A menu here is any page of a chain of style menu pages; global button numbers count from 1 over
// the chain's pages (MenuPGC::FindButtonPage). An action given a menu that is no bound menu raises
// KV_X 'DVer' -37003 "Menu Editor is not valid"; a movie that is no bound title -37002 "PGC is not
// valid". Edits run in the caller's undo action unless an action says otherwise.
namespace StyleActions {

// Undo codes of the actions that open their own.
inline constexpr uint32_t kUndoStyleRename = 64;
inline constexpr uint32_t kUndoStyleAddMenu = 6;
inline constexpr uint32_t kUndoStyleBackground = 24;

// ---- Pages and buttons
// The menu is rebound to the first page of its chain (MenuPGC::RewindToFirstPage).
void GoToFirstPage(PGCEditor& menu);
// `start` := a copy of the menu, moved to its chain's first page unless `fromCurrent`.
void GetChainStart(PGCEditor& start, PGCEditor& menu, bool fromCurrent);
uint32_t CountStyleButtons(PGCEditor& menu, bool fromCurrent);
// The caption of global button n: its folder caption when that button is enabled, else its chapter
// caption; empty beyond the chain's buttons.
std::u16string GetStyleButtonName(PGCEditor& menu, uint32_t n, bool fromCurrent);
// The chain and the entry point's position in it that global button n leads to; "" and 0 when it
// leads nowhere.
void GetStyleButtonLink(PGCEditor& menu, uint32_t n, std::string& linkName, uint32_t& entryPointIndex);
// The page the menu's GOUP button leads to, and the global number of that page's first button whose
// link names the menu; false and 0 when there is none.
bool FindParentButton(PGCEditor& menu, PGCEditor& parent, uint32_t& number);

// ---- Motion
// Of the menu the project's title key leads to: whether its background and its thumbnails move and
// its motion duration; false when there is no such menu or it does not move.
bool GetStyleMotionSettings(PGCEditor& menu, bool& motionBackground, bool& motionThumbnails,
                            double& duration);
// Every page of the menu's chain: the motion flags and the duration (at most 60 s) written where they
// differ, and then, only when something changed, its motion render dropped and its motion set up
// again. False as soon as a page fails.
bool SetStyleMotion(PGCEditor& menu, bool motionBackground, bool motionThumbnails, double duration);

// ---- Captions. Each rename runs in one undo action of code kUndoStyleRename that an error rolls
// back; a rename that changes nothing opens none.
// Every page's title caption item gets the text (SetMenuItemText).
void SetStyleMenuTitle(PGCEditor& menu, const std::u16string& text);
// A title caption (TITLE): the item marked user edited, every page of the chain titled, the project's
// "useDefaultTitle" cleared, and the parent menu's button to this menu renamed. A chapter or folder
// caption (CHAPTER, FOLDER; a Video CD project's leading "<n>. " dropped first): the name of the
// entry point its button leads to (a folder: the target menu's first entry point, whose chain is
// retitled) and the button's caption. -37008 "Menu Item Editor not valid" for an unbound item;
// -37020 "Chapter button has an invalid link" for a button leading nowhere suitable; -48001 for an
// item of another category. A disabled item, or one already showing the text, is left alone.
void SetMenuItemText(PGCEditor& page, MenuCore::MenuItemEditor& item, const std::u16string& text);
// The same for global button n of the chain (by its target): -37020 when it leads nowhere.
void SetStyleButtonName(const std::u16string& text, PGCEditor& menu, uint32_t n, bool fromCurrent);

// ---- Links and menus
// The movie named `movieName` is linked into the menu named `menuName` with the caption (empty: the
// movie's source file name without its extension, "Video Clip" without one); `menu` is bound to the
// menu. Unknown names raise the model's NamedItemNotFound.
void LinkMovieToStyleMenu(DREditor& root, PGCEditor& menu, const std::string& movieName,
                          const std::string& menuName, const std::u16string& caption);
// The caption a movie linked without one gets: its source file's name without the extension,
// "Video Clip" when it has none.
std::u16string DefaultMovieCaption(PGCEditor& movie);
// ---- Backgrounds and drop shadows
// The media file is imported into the menu's project (its session files in `location` when that is
// set) and its first stream that is video or a still becomes the menu's background: a video from a
// representative frame of its first 15 s, a still from 0. The menu's "menuBackgroundModified"
// becomes the inverse of `unmodified` and its render is dropped. All of it runs in one undo action
// (code kUndoStyleBackground), kept also when the file brings no usable stream; an import error
// passes on and rolls the action back. -37003 for a menu that is no bound menu.
void SetMenuBackgroundFromMedia(PGCEditor& menu, const FileSpec& file, const FileSpec& location,
                                bool unmodified);
// SetMenuBackgroundFromMedia on every page of the menu's chain, from its first page.
void SetStyleMenuBackground(PGCEditor& menu, const FileSpec& file, const FileSpec& location, bool unmodified);
// Drop shadows on or off in both compositors of the engine's compositor manager (preview and
// build), each made on first use; nothing before the engine has started one.
void SetStyleDropShadow(bool on);

// "ClusterNavigation" of the menu the title key leads to; 1 without one.
uint32_t GetStylePlayAll(DREditor& root);
// The project's default drop shadow: black, opacity 0.75, blur 4, distance 1/240, angle 1/3; and
// drop shadows switched on.
void ApplyDefaultDropShadow(DREditor& root);
// A new menu under global button n of the parent, in one undo action of code kUndoStyleAddMenu
// (MenuPGC::CreateMenu, laid out). True.
bool AddStyleMenu(PGCEditor& created, PGCEditor& parent, uint32_t n, bool fromCurrent, std::u16string& title);

// ---- Styles
// The style template's first menu whose "userName" is `styleName` becomes a menu of the project: the
// project's "styleName" and menu focus set, `templateMenu` bound to the style's menu, `created` to
// the copy, the default drop shadow applied, first play to the copy, the copy selected, and the
// style's captions given the language as their script. False, nothing changed, when no menu of the
// template has the name.
bool ApplyStyle(DREditor& styleTemplate, DREditor& project, PGCEditor& templateMenu, PGCEditor& created,
                const std::string& styleName, uint32_t language);
// The chapter, folder and title captions of every page of the menu's chain take `language` as their
// script; false for a menu that is no bound menu.
bool ApplyStyleButtonFonts(PGCEditor& menu, uint32_t language);

// The global number of the first button of the menu's chain that leads to the movie's entry point
// (its first one when `entryPoint` is unbound), by node names; 0 when none does.
uint32_t FindMovieButton(PGCEditor& menu, PGCEditor& movie, EntryPointEditor& entryPoint);
// The movie's button in the menu's chain shows its thumbnail from `time` seconds, marked as user
// edited. -37002 also for a slideshow; -37010 "EntryPoint is not valid" when no button leads to the
// movie.
void UpdateChapterThumbnail(PGCEditor& movie, PGCEditor& menu, double time);
// The movie's first video segment is trimmed to play from `inTime` (its present start when earlier)
// for `length` seconds, at most to its present end, through MovieTrim::TrimMovieToLegalTimes with
// the thumbnail at the in time. False, nothing changed, when no menu button leads to the movie.
// -37002 also for a slideshow.
bool TrimStyleMovie(PGCEditor& movie, double inTime, double length);

} // namespace StyleActions
