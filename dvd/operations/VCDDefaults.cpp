// (S)VCD program-chain queries and the (least) completion of an (S)VCD project.
#include "dvd/operations/VCDDefaults.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"

namespace {

// Answers questions about a chain's menus, slides and sound by looking at its video and audio
// tracks. Most queries go through TrackWithSegments, which turns a chain without tracks, an
// unbound track and an empty track into the same plain "no", so the callers can read segments
// without further checks.
constexpr int32_t kVCDQueryVTSMDomain = 3;

// The chain's video (or audio) track when the chain has tracks and that track has segments.
bool TrackWithSegments(PGCEditor& pgc, bool audio, TrackEditor& out) {
    // Asked first, so that no track is requested from a chain that has none.
    if (pgc.GetTrackCount() == 0) return false;
    out = audio ? pgc.GetAudioTrack() : pgc.GetVideoTrack();
    return out.IsValid() && out.GetSegmentCount() > 0;
}

} // namespace

bool HasVideoMenuOrSlideshow(PGCEditor& pgc) {
    TrackEditor video;
    if (!TrackWithSegments(pgc, false, video)) return false;
    // A chain of this domain counts whether or not it is a slideshow.
    if (pgc.GetDomainType() == kVCDQueryVTSMDomain) return true;
    return pgc.IsSlideshow();
}

bool HasAudioSegments(PGCEditor& pgc) {
    TrackEditor audio;
    return TrackWithSegments(pgc, true, audio);
}

uint32_t CountSlidesUnderAudio(PGCEditor& pgc) {
    if (!pgc.IsSlideshow()) return 0;
    TrackEditor audio, video;
    if (!TrackWithSegments(pgc, true, audio) || !TrackWithSegments(pgc, false, video)) return 0;
    SegmentEditor last = audio.GetLastSegment();
    const double end = last.GetPgcRelativeStartTime() + last.GetPgcRelativePlayTime();
    // Written as a negation so that a NaN end also gives 0.
    if (!(end > 0.0)) return 0;
    // Slides starting at 0, 5, 10 and 15 s under audio ending at 10 s give 3, since a start equal
    // to the end still counts. The count also bounds the loop when the audio outlasts the last
    // slide.
    const uint32_t count = video.GetSegmentCount();
    uint32_t n = 0;
    while (n < count && !(video.GetSegmentAt(n).GetPgcRelativeStartTime() > end)) ++n;
    return n;
}

uint32_t GetSlideCount(PGCEditor& pgc) {
    if (!pgc.IsSlideshow()) return 0;
    TrackEditor video;
    return TrackWithSegments(pgc, false, video) ? video.GetSegmentCount() : 0;
}

double GetAverageSlideTime(PGCEditor& pgc) {
    const uint32_t slides = GetSlideCount(pgc);
    // 60 s over 12 slides give 5 s. The zero test keeps the division from running without slides.
    return slides == 0 ? 0.0 : pgc.GetUserPlayTime() / double(slides);
}

bool IsSilentSlideshow(PGCEditor& pgc) {
    TrackEditor video;
    return TrackWithSegments(pgc, false, video) && pgc.IsSlideshow() && !HasAudioSegments(pgc);
}

bool IsVCDCompliant(DREditor& root) {
    return root.GetSVCD().GetVCDCompliance();
}

void MakeDefaultVCDMenu(DREditor&) {}

void MakeDefaultVCDMovie(DREditor&) {}
