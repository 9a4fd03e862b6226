// Movies and menus by number, their selection, and the content questions about a movie.
#include "dvd/operations/media/MovieLookup.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/media/SelectionFocus.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Finds title and menu chains by walking the project's chain array, changes which are selected,
// and answers whether a movie has content. Selection runs through the project's stored focus:
// SelectPGC and SelectTrack set it first, then call DeselectAll, which reads it and, for menus and
// movies, comes back here to SetAllMenusSelected or SetAllMoviesSelected. Look-ups with an `out`
// parameter report a miss as an unbound editor.
constexpr int32_t kVideoTrack = 1;
constexpr int32_t kAudioTrack = 2;
constexpr uint32_t kFocusMenus = 1;
constexpr uint32_t kFocusMovies = 3;
constexpr uint32_t kFocusTracks = 5;

const TesmarMessage& kTrackMismatch = AuthoringMessages::kAuthoringErrors[8]; // -43007

template <class Iterator> PGCEditor NthOfWalk(Iterator it, const Iterator& end, uint32_t n) {
    // The end test comes only after the whole step and is an equality, so it relies on += stopping
    // at `end`. With 3 chains, n = 2 gives the last one and n = 3 an unbound editor.
    it += n;
    return it == end ? PGCEditor() : *it;
}

} // namespace

uint32_t CountMenus(DREditor& root) {
    return root.CountMenus();
}

uint32_t CountMovies(DREditor& root) {
    return root.GetPGCArray().CountTitlePGCs();
}

void GetMenuAt(DREditor& root, uint32_t n, PGCEditor& out) {
    const PGCArray pgcs = root.GetPGCArray();
    out = NthOfWalk(pgcs.MenuBegin(), pgcs.MenuEnd(), n);
}

void GetMovieAt(DREditor& root, uint32_t n, PGCEditor& out) {
    const PGCArray pgcs = root.GetPGCArray();
    out = NthOfWalk(pgcs.TitleBegin(), pgcs.TitleEnd(), n);
}

uint32_t TitleNumberOfPGC(PGCEditor& pgc) {
    // The array is built from the chain's own parent, so the number counts within the array that
    // holds it.
    return PGCArray(pgc.GetParentEditor().GetLocator()).TitleNumberOf(pgc.GetName());
}

void GetSelectedMovie(DREditor& root, PGCEditor& out) {
    root.GetPGCArray().FindSelectedTitle(out);
}

void GetSelectedTrack(PGCEditor& pgc, TrackEditor& out) {
    const uint32_t count = pgc.GetTrackCount();
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = pgc.GetTrackAt(i);
        if (track.GetOverview().GetSelected()) {
            out = track;
            return;
        }
    }
    out = TrackEditor();
}

namespace {

// Deselecting touches only the chains that are selected (the list's index knows them); selecting
// sets every one.
void SetAllOfKindSelected(DREditor& root, bool selected, bool menus) {
    const PGCArray pgcs = root.GetPGCArray();
    if (!selected) {
        for (PGCEditor& pgc : pgcs.GetSelectedChains(menus)) pgc.SetSelected(false);
        return;
    }
    if (menus)
        for (auto it = pgcs.MenuBegin(); !(it == pgcs.MenuEnd()); ++it) (*it).SetSelected(true);
    else
        for (auto it = pgcs.TitleBegin(); !(it == pgcs.TitleEnd()); ++it) (*it).SetSelected(true);
}

} // namespace

void SetAllMoviesSelected(DREditor& root, bool selected) {
    SetAllOfKindSelected(root, selected, false);
}

void SetAllMenusSelected(DREditor& root, bool selected) {
    SetAllOfKindSelected(root, selected, true);
}

void SelectPGC(PGCEditor& pgc) {
    DREditor root = GetDREditor(pgc);
    // The focus must be set before DeselectAll, which picks what to clear by it; the chain is
    // selected last, or it would be cleared too. Chains of the other kind keep their selection:
    // selecting a menu leaves a selected movie selected.
    SetSelectionFocus(root, pgc.IsMenu() ? kFocusMenus : kFocusMovies);
    DeselectAll(root);
    pgc.SetSelected(true);
}

void SelectTrack(DREditor& root, PGCEditor& pgc, TrackEditor& track, bool selected, bool keepOthers) {
    // Looked up before anything changes, so a mismatch leaves focus and selection as they were.
    TrackEditor owned = pgc.GetTrackByName(track.GetName());
    if (!owned.IsValid()) ThrowTesmarMessageWithContext(kTrackMismatch, "PGC must own track being selected");
    // For a title, this makes it the selected movie, whose tracks DeselectAll clears under focus
    // 5.
    SelectPGC(pgc);
    SetSelectionFocus(root, kFocusTracks);
    if (!keepOthers) DeselectAll(root);
    owned.GetOverview().SetSelected(selected);
}

bool IsMovieEmpty(PGCEditor& pgc) {
    if (pgc.GetTrackCount() == 0) return true;
    // Only the first video track counts, so a chain with audio alone is empty.
    TrackEditor video = pgc.GetTrackOfType(kVideoTrack, 0);
    if (!video.IsValid() || video.GetSegmentCount() == 0) return true;
    return pgc.GetIsDummyMovie();
}

bool MovieHasAudio(PGCEditor& pgc) {
    const uint32_t count = pgc.GetTrackCount();
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = pgc.GetTrackAt(i);
        if (track.GetTrackTypeCode() == kAudioTrack && track.GetSegmentCount() > 0) return true;
    }
    return false;
}
