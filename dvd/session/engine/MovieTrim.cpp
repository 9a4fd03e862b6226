// Movie trimming onto legal cut times.
#include "dvd/session/engine/MovieTrim.h"

#include <limits>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/session/engine/StyleActions.h"
#include "dvd/session/streams/ChapterAlignment.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace MovieTrim {

namespace {

// Trimming settles the whole new range first, as legal cut times in the stream, and only then
// edits the movie. The edits run from chapter points past the new end, through the video segment
// and the audio cut to match it, to the chapter points at the start and the menu thumbnail. Stream
// times and times relative to the old start are both in play, and entry points use the latter. The
// entry points' selection serves as the working set for erasing and moving, so it is cleared
// before each marking and the user's selection is not kept when the range changes.
constexpr int32_t kTrimVideoTrack = 1;
constexpr int32_t kTrimAudioTrack = 2;
// Lengths within a microsecond of the minimum count as long enough.
constexpr double kTrimLengthSlack = 0.000001;

const TesmarMessage& kTrimPGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];      // -37002
const TesmarMessage& kTrimMenuNotValid = AuthoringMessages::kMenuLinkStyleErrors[3];     // -37003
const TesmarMessage& kTrimNoLegalIn = AuthoringMessages::kMenuLinkStyleErrors[21];       // -37021
const TesmarMessage& kTrimNoLegalOut = AuthoringMessages::kMenuLinkStyleErrors[22];      // -37022
const TesmarMessage& kTrimVideoRequired = AuthoringMessages::kAuthoringErrors[2];        // -43001
const TesmarMessage& kTrimNoLegalChapterPoint = AuthoringMessages::kAuthoringErrors[12]; // -43011
const char* const kTrimNoLegalChapterContext = "Can't create any legal chapter point";

double LegalOrThrow(PGCEditor& movie, double time, const TesmarMessage& failure, const char* context) {
    double legal = 0.0;
    if (!ChapterAlignment::FindLegalCutTime(movie, time, legal)) {
        // A null context selects the plain form of the error; the in and out searches use that
        // form.
        if (context != nullptr) ThrowTesmarMessageWithContext(failure, context);
        ThrowTesmarMessage(failure);
    }
    return legal;
}

// Used for the attempts to lengthen a short range, so those fail as -43011 and not as a bad in or
// out time.
double LegalChapterTime(PGCEditor& movie, double time) {
    return LegalOrThrow(movie, time, kTrimNoLegalChapterPoint, kTrimNoLegalChapterContext);
}

} // namespace

bool TrimMovieToLegalTimes(PGCEditor& movie, double newIn, double oldIn, double newOut, double oldOut,
                           double thumbnailTime, PGCEditor& menu) {
    if (!movie.IsValid() || !movie.IsTitle() || movie.IsSlideshow()) ThrowTesmarMessage(kTrimPGCNotValid);
    if (!menu.IsValid() || !menu.IsMenu()) ThrowTesmarMessage(kTrimMenuNotValid);
    SegmentEditor video;
    // Track 0 is fetched only when a video track exists; otherwise `video` stays unbound and the
    // next test throws.
    if (movie.CountTracksOfType(kTrimVideoTrack) != 0)
        video = movie.GetTrackOfType(kTrimVideoTrack, 0).GetStreamArray().GetFirstByStartTime();
    if (!video.IsValid()) ThrowTesmarMessage(kTrimVideoRequired);
    // The length of the whole stream, not of the part now played, so a trim can also widen the
    // range again.
    const double duration = video.GetStreamDuration();

    // The range, found before anything changes.
    double q = LegalOrThrow(movie, newOut < duration ? newOut : duration, kTrimNoLegalOut, nullptr);
    // A negative start becomes 0, and so does NaN, because it fails the comparison.
    double s = LegalOrThrow(movie, newIn > 0 ? newIn : 0.0, kTrimNoLegalIn, nullptr);
    const double minimum = ChapterAlignment::GetMinimumMovieLength(movie);
    const double limit = minimum - kTrimLengthSlack;
    // A NaN length fails every comparison: it must not pass as long enough.
    if (!(q - s >= limit)) {
        // Moves the end out first, and the start back only when the stream is too short for that.
        // With a minimum of 1 and a duration of 60, a start of 10 looks for an end near 11; a
        // start of 59.5 would need 60.5, so the start is sought near 59.
        if (s + minimum < duration) {
            q = LegalChapterTime(movie, s + minimum);
        } else {
            s = LegalChapterTime(movie, duration - minimum);
            // The end may lie before the stream's end, so one step back may not be enough. With
            // the end at 59.8 a start of 59 leaves 0.8, and the second step tries 58.
            if (!(q - s >= limit)) s = LegalChapterTime(movie, s - minimum);
        }
        if (!(q - s >= limit))
            ThrowTesmarMessageWithContext(kTrimNoLegalChapterPoint, kTrimNoLegalChapterContext);
    }

    // Both are measured from the old start, as entry point times are. Old range 10 to 70, new
    // range 15 to 50: shift is 5 and end is 40.
    const double shift = s - oldIn;
    const double end = q - oldIn;
    if (q != oldOut) {
        // Points still selected from before would be erased along with the marked ones.
        movie.SetAllEntryPointsSelected(false);
        TrackContent::MarkChapterPointsInRange(movie, end, std::numeric_limits<double>::infinity());
        movie.EraseSelectedEntryPoints();
    }
    const double length = q - s;
    // Only values that differ are written. In the example the length goes from 60 to 35.
    if (length != oldOut - oldIn) video.SetPgcRelativePlayTime(length);
    if (s != oldIn) video.SetEsRelativeStart(s);
    if (movie.CountTracksOfType(kTrimAudioTrack) != 0) {
        TrackEditor audio = movie.GetTrackOfType(kTrimAudioTrack, 0);
        // Must follow the video edits, because the audio is cut to the segment's new range.
        if (audio.GetSegmentCount() != 0) AlignAudioToVideoSegment(movie, audio);
    }
    if (s != oldIn) {
        // A start moved earlier has no chapter points before it to erase.
        if (shift > 0) {
            movie.SetAllEntryPointsSelected(false);
            TrackContent::MarkChapterPointsInRange(movie, 0.0, shift);
            (void)TrackContent::MarkChapterPointAt(movie, shift);
            movie.EraseSelectedEntryPoints();
        }
        movie.SetAllEntryPointsSelected(false);
        // The points left inside the new range move by -shift: one at 25 goes to 20. With a start
        // moved 5 seconds earlier, shift is -5 and the same point goes to 30.
        if (TrackContent::MarkChapterPointsInRange(movie, shift, end) != 0) {
            double moved = 0.0;
            (void)MovieBuilding::ShiftEntryPoints(movie, -shift, moved);
            movie.SetAllEntryPointsSelected(false);
        }
    }
    // Comes after the chapter moves and can still throw when the menu has no button to the movie;
    // the edits above then remain.
    StyleActions::UpdateChapterThumbnail(movie, menu, thumbnailTime);
    return true;
}

} // namespace MovieTrim
