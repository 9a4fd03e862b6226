// Style menu actions over chains of style menu pages.
#include "dvd/session/StyleActions.h"

#include <string>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/session/MenuChains.h"
#include "dvd/session/MenuCreation.h"
#include "dvd/session/MenuPGC.h"
#include "dvd/session/MenuTemplate.h"
#include "dvd/session/MovieTrim.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace StyleActions {

namespace {

constexpr int32_t kStyleVideoTrack = 1;

// These are references to entries of a shared table picked by index, so reordering that table
// would change which error is raised here.
const TesmarMessage& kStylePGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];         // -37002
const TesmarMessage& kStyleMenuNotValid = AuthoringMessages::kMenuLinkStyleErrors[3];        // -37003
const TesmarMessage& kStyleEntryPointNotValid = AuthoringMessages::kMenuLinkStyleErrors[10]; // -37010

void RequireMenu(PGCEditor& menu) {
    // Validity is tested first, so an unbound editor is not asked for its kind.
    if (!menu.IsValid() || !menu.IsMenu()) ThrowTesmarMessage(kStyleMenuNotValid);
}

void RequireMovie(PGCEditor& movie) {
    if (!movie.IsValid() || !movie.IsTitle() || movie.IsSlideshow()) ThrowTesmarMessage(kStylePGCNotValid);
}

} // namespace

uint32_t FindMovieButton(PGCEditor& menu, PGCEditor& movie, EntryPointEditor& entryPoint) {
    // Looser than RequireMovie: any bound chain is accepted here, slideshows included.
    if (!movie.IsValid()) ThrowTesmarMessage(kStylePGCNotValid);
    RequireMenu(menu);
    const std::string main = movie.GetName();
    EntryPointEditor first;
    if (!entryPoint.IsValid() && movie.GetEntryPointCount() != 0) first = movie.GetEntryPointAt(0);
    // Both choices are lvalues of the same type, so the reference binds to one of them without a
    // copy; `first` is declared outside the condition to outlive it.
    const EntryPointEditor& wanted = entryPoint.IsValid() ? entryPoint : first;
    // For a movie without entry points `sub` is empty, and only a button whose sub destination
    // name is empty too can match.
    const std::string sub = wanted.IsValid() ? wanted.GetName() : std::string();
    const uint32_t buttons = MenuPGC::CountChainButtons(menu, false);
    // Button numbers start at 1, which leaves 0 free to mean that none was found.
    for (uint32_t n = 1; n <= buttons; ++n) {
        std::string foundMain, foundSub;
        MenuPGC::GetButtonTargetNames(foundMain, foundSub, menu, n, false);
        if (foundMain == main && foundSub == sub) return n;
    }
    return 0;
}

void UpdateChapterThumbnail(PGCEditor& movie, PGCEditor& menu, double time) {
    RequireMenu(menu);
    RequireMovie(movie);
    // Left unbound on purpose, which makes FindMovieButton look for the movie's first entry point.
    EntryPointEditor none;
    uint32_t n = FindMovieButton(menu, movie, none);
    // The page lookup gets a copy, and the steps after it work on `page` rather than on `menu`.
    PGCEditor page = menu;
    if (n != 0 && MenuPGC::FindButtonPage(page, n, false)) {
        PGCEditor target;
        EntryPointEditor entryPoint;
        MenuPGC::GetButtonTarget(target, entryPoint, page, n, true);
        if (target.IsValid() && target.GetName() == movie.GetName() && entryPoint.IsValid()) {
            MenuPGC::SetChapterThumbPosition(time, true, page, n);
            return;
        }
    }
    // Reached from each failed step above: no button, no page for it, or a target that is not this
    // movie with a bound entry point.
    ThrowTesmarMessage(kStyleEntryPointNotValid);
}

bool TrimStyleMovie(PGCEditor& movie, double inTime, double length) {
    RequireMovie(movie);
    SegmentEditor video;
    if (movie.CountTracksOfType(kStyleVideoTrack) != 0)
        video = movie.GetTrackOfType(kStyleVideoTrack, 0).GetStreamArray().GetFirstByStartTime();
    // Without a video segment the trim itself raises -43001 "Video Stream Required".
    const double start = video.IsValid() ? video.GetEsRelativeStart() : 0.0;
    // For a segment starting at 10 with a play time of 30, `end` is 40. An in time of 5 is raised
    // to 10; a length of 20 then gives an out time of 30, while a length of 50 would give 60 and
    // is held at 40.
    const double end = video.IsValid() ? start + video.GetPgcRelativePlayTime() : 0.0;
    const double in = inTime < start ? start : inTime;
    const double wantedOut = in + length;
    // A NaN length keeps the present end rather than reaching the trim as NaN.
    const double out = wantedOut < end ? wantedOut : end;
    PGCEditor menu;
    // Looked up before the trim, so that a movie without a chapters menu button is left untouched.
    // The `menu` found here is then passed on to the trim.
    if (MenuPGC::FindChaptersMenuButton(movie, menu) == 0) return false;
    return MovieTrim::TrimMovieToLegalTimes(movie, in, start, out, end, in, menu);
}

} // namespace StyleActions
