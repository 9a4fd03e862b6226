// The (S)VCD track list: one program chain of the project becomes segment play items (menus and
// slideshows) or one MPEG track in the project's "SVCDTracks", with picture, audio and time data.
#include <cstdint>
#include <memory>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

constexpr int32_t kTrackListVideoType = 1;
constexpr int32_t kTrackListMenuDomain = 3;
constexpr double kTrackListEndless = 255.0; // a picture that waits without time limit
constexpr int32_t kTrackListIllegalWidth = -50002;

// Stays 0x0 when there is no segment to measure, which matches none of the widths and heights
// tested below.
struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The size of a segment's picture from its stream's "FrameRect"; 'KVer' 1 when the session file
// yields no stream object.
PictureSize SegmentPicture(DREditor& project, SegmentEditor segment) {
    SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
    Stream::StreamInfoEditor info = opened.stream->GetStreamInfo();
    RectEditor rect;
    info.GetFrameRect(rect);
    return {rect.GetRight(), rect.GetBottom()};
}

bool IsPalHeight(int32_t h) {
    return h == 288 || h == 576;
}

// The picture description code of a segment item; 0 (none written) for a height not listed.
uint32_t SegmentItemDescription(bool svcd, bool motion, int32_t h) {
    if (motion) return (h == 240 || h == 480) ? 3 : IsPalHeight(h) ? 7 : 0;
    if (svcd) return h == 480 ? 1 : 5;
    switch (h) {
    case 240:
        return 1;
    case 480:
        return 2;
    case 288:
        return 5;
    case 576:
        return 6;
    default:
        return 0;
    }
}

} // namespace

// Appends to the shared track list and numbers the new entries from spItemCount and avTrackCount,
// which run on from call to call. The order in which chains are passed in therefore fixes the
// numbers on the disc.
void CSVCDFormatter::AddTracksForPGC(PGCEditor& pgc, uint32_t pgcIndex) {
    DREditor& project = plan_->GetProject();
    const bool svcd = plan_->IsSVCD();
    SVCDEditor node = project.GetSVCD();
    EditorArray<SVCDTrackEditor> tracks = node.GetSVCDTracks();
    TrackEditor video = pgc.GetVideoTrack();
    const uint32_t n = video.IsValid() ? video.GetSegmentCount() : 0;

    PictureSize second;
    // Only a VCD looks at a second video track, which can hold the same stills in the other
    // resolution.
    if (!svcd && pgc.CountTracksOfType(kTrackListVideoType) >= 2) {
        TrackEditor other = pgc.GetTrackOfType(kTrackListVideoType, 1);
        if (other.GetSegmentCount() > 0) second = SegmentPicture(project, other.GetFirstSegment());
    }
    PictureSize first;
    // The first segment stands for the whole chain: its size decides the resolution, PAL and
    // description fields of every entry made here.
    if (n > 0) first = SegmentPicture(project, video.GetFirstSegment());
    int32_t h = first.height;
    bool hiRes = false;
    if (svcd) {
        hiRes = first.width >= 480;
    } else {
        if (first.width == 704 && second.width == 704)
            throw KV_X(kDomainDVD, kTrackListIllegalWidth,
                       "VCD still movie track has at least one image with illegal horizontal size");
        // High resolution on a VCD takes one track 704 wide and one 352 wide, in either order. The
        // larger height is kept: 352x240 with 704x480 gives h = 480, and so description 2 for a
        // still.
        hiRes = (first.width == 704 && second.width == 352) || (first.width == 352 && second.width == 704);
        if (hiRes && second.height > h) h = second.height;
    }
    const uint32_t audioCode = svcd ? 1 : 2;
    const bool motion = pgc.HasMotionVideo();

    if (HasVideoMenuOrSlideshow(pgc)) {
        // Remains 0 without audio segments, which keeps the audio step further down from running.
        double audioEnd = 0.0;
        const bool audio = HasAudioSegments(pgc);
        if (audio) {
            SegmentEditor last = pgc.GetAudioTrack().GetLastSegment();
            audioEnd = last.GetPgcRelativeStartTime() + last.GetPgcRelativePlayTime();
        }
        const double userPlayTime = pgc.GetUserPlayTime();
        uint32_t i = 0;
        while (i < n) {
            SVCDTrackEditor t = tracks.Append();
            t.SetPGCRefNo(pgcIndex);
            t.SetPGCRef(pgc.GetName());
            t.SetStreamNo(i);
            t.SetIsHighRes(hiRes);
            if (pgc.GetDomainType() == kTrackListMenuDomain) t.SetNumOfButtons(menuButtonCount);
            t.SetIsMotionSPItem(motion);
            if (i == 0) {
                // The user's time wins over the segment's own, with a floor of one second: 0.4
                // becomes 1.0. If another picture follows, its pass replaces this value.
                const double p =
                    userPlayTime != 0.0 ? userPlayTime : video.GetSegmentAt(0).GetPgcRelativePlayTime();
                t.SetPlayTime(p > 1.0 ? p : 1.0);
            } else {
                double d = video.GetSegmentAt(i).GetPgcRelativeStartTime() -
                           video.GetSegmentAt(i - 1).GetPgcRelativeStartTime();
                // A gap of 1.95 s or less, even a negative one, becomes a wait without limit.
                // Pictures starting at 0, 5 and 6 s give the first item 5 and the second 255.
                if (d <= 1.95) d = kTrackListEndless;
                // `t` is already appended, so the item before it sits at count - 2. It exists
                // because i > 0 means an earlier pass of this call added one.
                tracks.GetAt(tracks.GetCount() - 2).SetPlayTime(d);
                // The last picture has no successor to measure against. Without a user time it
                // repeats the gap just found, 255 included; with one it gets the remainder, so 12
                // s in all and a start at 5 s leave 7.
                if (i == n - 1) {
                    if (userPlayTime == 0.0) {
                        t.SetPlayTime(d);
                    } else {
                        double e = userPlayTime - video.GetSegmentAt(i).GetPgcRelativeStartTime();
                        if (e < 1.95) e = kTrackListEndless;
                        t.SetPlayTime(e);
                    }
                }
            }
            t.SetIsPal(IsPalHeight(h));
            t.SetMPEGType(svcd ? 1 : 0);
            t.SetIsSPItem(true);
            // Must be read before the next line raises spItemCount. Only the first item of the
            // whole list, not of each chain, sees 0.
            t.SetIsNotFirstSPItem(spItemCount != 0);
            t.SetSPItemNo(spItemCount++);
            const uint32_t description = SegmentItemDescription(svcd, motion, h);
            if (description != 0) t.SetVideoDescription(description);
            t.SetAudioDescription(0);
            uint32_t next = i + 1;
            // Audio belongs to the first item alone; later items keep the description 0 set above.
            if (audioEnd > 0.0 && i == 0) {
                t.SetIsSlideShow(pgc.IsSlideshow() && audio);
                t.SetAudioDescription(audioCode);
                const uint32_t c = pgc.IsSlideshow() ? CountSlidesUnderAudio(pgc) : 0;
                // The slides under the audio share this one item: with c = 4 the next item has
                // stream number 4. A count of 0 must not be taken over, or the loop would never
                // advance.
                if (c != 0) next = c;
            }
            // Motion video makes a single item, however many segments the track has.
            if (motion) break;
            i = next;
        }
    } else {
        SVCDTrackEditor t = tracks.Append();
        t.SetIsStillMovie(pgc.GetIsDummyMovie());
        t.SetPGCRefNo(pgcIndex);
        t.SetPGCRef(pgc.GetName());
        t.SetIsPal(IsPalHeight(h));
        t.SetMPEGType(svcd ? 1 : 0);
        t.SetAVTrackNo(avTrackCount++);
        t.SetIsHighRes(hiRes);
        t.SetVideoDescription(svcd ? (h == 480 ? 3 : 7) : (h == 240 ? 3 : 7));
        t.SetAudioDescription(0);
        // A chain without tracks gets an empty editor, which the IsValid tests below turn into no
        // audio.
        TrackEditor audio = pgc.GetTrackCount() > 0 ? pgc.GetAudioTrack() : TrackEditor();
        if (audio.IsValid() && audio.GetSegmentCount() > 0) t.SetAudioDescription(audioCode);
        // An SVCD MPEG track carries a second audio stream when the chain has one: described as two.
        if (svcd && audio.IsValid() && audio.GetSegmentCount() > 0 && pgc.CountTracksOfType(2) >= 2 &&
            pgc.GetTrackOfType(2, 1).GetSegmentCount() > 0)
            t.SetAudioDescription(2);
        double playTime = pgc.GetUserPlayTime();
        // Written as a negation so that NaN is also replaced, along with 0 and negative times.
        if (!(playTime > 0.0)) {
            // The sum starts at one second, so a dummy movie or a chain without segments still
            // gets a time above 0. Segments of 10 and 20 s give 31.
            playTime = 1.0;
            if (!pgc.GetIsDummyMovie())
                for (uint32_t s = 0; s < n; ++s) playTime += video.GetSegmentAt(s).GetPgcRelativePlayTime();
        }
        t.SetPlayTime(playTime);
        const uint32_t points = pgc.GetEntryPointCount();
        for (uint32_t k = 0; k < points; ++k)
            t.GetEntryPoints().Append().SetRelativeTime(pgc.GetEntryPointAt(k).GetPgcRelativeTime());
    }
    // Both totals are written again on each call, so they match the list after whichever chain
    // comes last.
    node.SetNumOfSPItems(spItemCount);
    node.SetNumOfTracks(avTrackCount);
}
