// Movies and menus by number: the project's program chains counted as titles (movies) and menus in
// array order, their selection, and two questions about a movie's content.
#pragma once

#include <cstdint>

class DREditor;
class PGCEditor;
class TrackEditor;

uint32_t CountMenus(DREditor& root);
uint32_t CountMovies(DREditor& root);
// Menu (movie) number `n`, from 0 in array order; `out` unbound past the last one.
void GetMenuAt(DREditor& root, uint32_t n, PGCEditor& out);
void GetMovieAt(DREditor& root, uint32_t n, PGCEditor& out);
// The movie number of the title chain in the array that holds it; NamedItemNotFound when it is not
// a title there.
uint32_t TitleNumberOfPGC(PGCEditor& pgc);
// The first selected movie of the project (PGCArray::FindSelectedTitle); unbound when none.
void GetSelectedMovie(DREditor& root, PGCEditor& out);
// The first track of the chain whose overview is selected; unbound when none.
void GetSelectedTrack(PGCEditor& pgc, TrackEditor& out);
// Every title (menu) chain's "selected" := `selected`.
void SetAllMoviesSelected(DREditor& root, bool selected);
void SetAllMenusSelected(DREditor& root, bool selected);
// The selection focus becomes 1 (a menu) or 3 (anything else), everything of that focus is
// deselected, and the chain is selected.
void SelectPGC(PGCEditor& pgc);
// The chain must own a track of the track's node name (else KV_X 'DVer' -43007 "PGC Track Mismatch",
// context "PGC must own track being selected"); SelectPGC, then the focus becomes 5, the other tracks
// are deselected unless `keepOthers`, and that track's "selected" := `selected`.
void SelectTrack(DREditor& root, PGCEditor& pgc, TrackEditor& track, bool selected, bool keepOthers);
// True without tracks, without a video track, or with a video track of no segments; otherwise the
// chain's "isDummyMovie".
bool IsMovieEmpty(PGCEditor& pgc);
// An audio track holds at least one segment.
bool MovieHasAudio(PGCEditor& pgc);
