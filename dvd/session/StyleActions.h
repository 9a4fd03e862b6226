// The actions behind the style exports: buttons, captions, links, motion, backgrounds, drop shadows,
// chapter thumbnails and trimming over chains of style menu pages.
#pragma once

#include <cstdint>

class EntryPointEditor;
class PGCEditor;

// A menu here is any page of a chain of style menu pages; global button numbers count from 1 over
// the chain's pages (MenuPGC::FindButtonPage). An action given a menu that is no bound menu raises
// KV_X 'DVer' -37003 "Menu Editor is not valid"; a movie that is no bound title -37002 "PGC is not
// valid". Edits run in the caller's undo action unless an action says otherwise.
namespace StyleActions {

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
