// Trimming a movie to legal in and out times, with its chapter points, audio and menu thumbnail.
#pragma once

class PGCEditor;

namespace MovieTrim {

// Times are seconds. The movie's first video segment comes to play from the legal cut time nearest
// `newIn` (0 at least) to the one nearest `newOut` (at most the stream's duration), lengthened to the
// movie's minimum length when shorter; `oldIn` and `oldOut` are the stream times it played before.
// Chapter points past the new end are erased, those before the new start erased and the rest moved
// back by the distance the start moved; the first audio segment is cut to match, and the chapter
// button of the movie in `menu` gets its thumbnail at `thumbnailTime`. Answers true.
//
// KV_X 'DVer', thrown before any change: -37002 for a movie that is no bound, non-slideshow title,
// -37003 for a menu that is no bound menu, -43001 without a video segment, -37022 / -37021 when no
// legal out / in time is found, -43011 "No Legal Chapter Point Time" (context "Can't create any legal
// chapter point") when no range of the minimum length is found. A later failure (the audio cut, the
// chapter moves, -37010 when the menu has no button to the movie) keeps the changes made before it;
// the caller's undo action takes them back.
bool TrimMovieToLegalTimes(PGCEditor& movie, double newIn, double oldIn, double newOut, double oldOut,
                           double thumbnailTime, PGCEditor& menu);

} // namespace MovieTrim
