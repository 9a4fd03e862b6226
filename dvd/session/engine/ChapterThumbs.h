// The thumbnails of a chapters menu's chapter buttons, taken from the movie at each chapter, and the
// colour list the menu compiler draws a subpicture with.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"

class PGCEditor;
class WinPIPixmap;

namespace ChapterThumbs {

// For chapters `first` to the last chapter button of the chain counted from the page holding
// `first` (ChapterMenu::LocateChapter from `menu`, from the first page unless `fromCurrent`): a
// button that leads to an existing entry point of `movie` and whose picture the user did not pick
// gets the poster frame searched from the chapter's time in the movie's earliest video segment
// (its offset from the chapter stored as the thumb's stream position, user-edited false, "notifyID"
// raised); buttons on the page `menu` itself also get the picture in the menu compositor. Buttons
// leading elsewhere, to a missing chain or a missing entry point are skipped. Retrieval and tree
// errors pass on; the session layer's error when the movie's segment names no stream.
void Refresh(PGCEditor& menu, PGCEditor& movie, uint32_t first, bool fromCurrent);
// Hands a copy of the picture (same size) to the menu compositor's button of chapter button `n` of
// the page; nothing when the page has no such button or no compositor runs.
void SetButtonPicture(PGCEditor& page, uint32_t n, WinPIPixmap& picture);
// The base name, without extension, of the data file of the movie's earliest video segment.
std::u16string GetSourceBaseName(PGCEditor& movie);

} // namespace ChapterThumbs

// Four entries: white for colour 0 whatever `i0` names, then the PGC's palette colours `i1`, `i2`
// and `i3` converted to RGB; each entry R, G, B, 0 with count 1 and no alpha flag. The palette's
// errors (an index outside 0 to 15) pass on.
void BuildHighlightColourList(PGCEditor& pgc, int32_t i0, int32_t i1, int32_t i2, int32_t i3,
                              PixmapColourList& list);
