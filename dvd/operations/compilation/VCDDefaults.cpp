// (S)VCD program-chain queries and the completion of an (S)VCD project with a default menu and a
// dummy movie.
#include "dvd/operations/compilation/VCDDefaults.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/ifo/StillFormats.h"
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/formatter/SVCDMenuButtonList.h"

namespace {

// Answers questions about the menus, slideshows and audio of program chains, and completes an
// (S)VCD project that has no usable menu or no real movie. The chain queries rest on one test,
// that a chain has tracks and the wanted track has segments, so empty chains give false or 0. The
// two completing functions first scan the project's chains and return without a change when they
// find what they would add. The menu itself is made by a builder that must be installed
// beforehand, while the movie is encoded, imported and placed here.
constexpr int32_t kVCDQueryVTSMDomain = 3;

// The chain's video (or audio) track when the chain has tracks and that track has segments.
bool TrackWithSegments(PGCEditor& pgc, bool audio, TrackEditor& out) {
    // The count is tested before a track is fetched. The out track may be set even when the result
    // is false, so it is to be used only after true.
    if (pgc.GetTrackCount() == 0) return false;
    out = audio ? pgc.GetAudioTrack() : pgc.GetVideoTrack();
    return out.IsValid() && out.GetSegmentCount() > 0;
}

} // namespace

bool HasVideoMenuOrSlideshow(PGCEditor& pgc) {
    TrackEditor video;
    if (!TrackWithSegments(pgc, false, video)) return false;
    // In this domain video alone is enough; in others the chain must also be a slideshow.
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
    // The end of the audio is taken from the last segment alone, its start plus its play time.
    SegmentEditor last = audio.GetLastSegment();
    const double end = last.GetPgcRelativeStartTime() + last.GetPgcRelativePlayTime();
    // Written as a negated comparison so that a NaN end also gives 0.
    if (!(end > 0.0)) return 0;
    const uint32_t count = video.GetSegmentCount();
    uint32_t n = 0;
    while (n < count && !(video.GetSegmentAt(n).GetPgcRelativeStartTime() > end)) ++n;
    // Counting stops at the first slide that starts after the audio's end. With audio ending at 30
    // and slides at 0, 10, 20, 30 and 40 the result is 4, because a slide starting exactly at the
    // end still counts.
    return n;
}

uint32_t GetSlideCount(PGCEditor& pgc) {
    if (!pgc.IsSlideshow()) return 0;
    TrackEditor video;
    return TrackWithSegments(pgc, false, video) ? video.GetSegmentCount() : 0;
}

double GetAverageSlideTime(PGCEditor& pgc) {
    const uint32_t slides = GetSlideCount(pgc);
    // A play time of 60 over 12 slides gives 5; the test for 0 avoids the division when there are
    // none.
    return slides == 0 ? 0.0 : pgc.GetUserPlayTime() / double(slides);
}

bool IsSilentSlideshow(PGCEditor& pgc) {
    TrackEditor video;
    return TrackWithSegments(pgc, false, video) && pgc.IsSlideshow() && !HasAudioSegments(pgc);
}

bool IsVCDCompliant(DREditor& root) {
    return root.GetSVCD().GetVCDCompliance();
}

namespace {
// One builder for the whole program. While it is null, MakeDefaultVCDMenu adds nothing; a later
// installation replaces the earlier one.
DefaultVCDMenuBuilder gDefaultVCDMenuBuilder = nullptr;
} // namespace

void InstallDefaultVCDMenuBuilder(DefaultVCDMenuBuilder builder) {
    gDefaultVCDMenuBuilder = builder;
}

// One menu with a button is enough to leave the project alone. Menus without buttons do not count,
// so a project that has only such menus still gets the default one.
void MakeDefaultVCDMenu(DREditor& root) {
    if (static_cast<uint32_t>(root.GetProjectType()) == 0) return;
    PGCArray pgcs = root.GetPGCArray();
    for (uint32_t i = 0, count = pgcs.GetCount(); i < count; ++i) {
        PGCEditor pgc = pgcs.GetAt(i);
        if (!pgc.IsMenu()) continue;
        // The buttons of the chain's menu (none without a menu).
        if (SVCDMenuButtonList(pgc).GetCount() > 0) return;
    }
    if (gDefaultVCDMenuBuilder != nullptr) gDefaultVCDMenuBuilder(root);
}

namespace {

constexpr int32_t kDefaultsTitleDomain = 4;
constexpr int32_t kDefaultsVideoTrack = 1;
// Used both for the import and for the segment made from it, so the two agree on the stream's
// class.
constexpr uint32_t kDefaultsStillClass = 0x20009;
constexpr uint32_t kDefaultsMediaFile = 2;

// A title chain with video of its own: tracks, a video track with segments, not the dummy movie, and
// not a slideshow.
bool IsRealMovie(PGCEditor& pgc) {
    if (pgc.GetDomainType() != kDefaultsTitleDomain || pgc.GetTrackCount() == 0) return false;
    if (pgc.CountTracksOfType(kDefaultsVideoTrack) == 0 || pgc.GetVideoTrack().GetSegmentCount() == 0)
        return false;
    // The domain was checked above, so HasVideoMenuOrSlideshow can be true here only for a
    // slideshow.
    return !pgc.GetIsDummyMovie() && !HasVideoMenuOrSlideshow(pgc);
}

} // namespace

// The picture is encoded and imported before a chain is added, so a failure in those steps leaves
// no empty chain behind.
void MakeDefaultVCDMovie(DREditor& root) {
    const uint32_t type = static_cast<uint32_t>(root.GetProjectType());
    if (type == 0) return;
    const uint32_t chains = root.GetPGCCount();
    for (uint32_t i = 0; i < chains; ++i) {
        PGCEditor pgc = root.GetPGCAt(i);
        if (IsRealMovie(pgc)) return;
    }

    // The black picture of the disc kind's size, encoded as a still into Sources\Video.
    FileSpec video = root.GetProjectFolder().GetChild("Sources").GetChild("Video");
    if (!video.Exists()) video.CreateFolder();
    const FileSpec file = video.GetChild("defaultVCDDummyMovie.m2v");
    const bool ntsc = root.GetOverview().GetIsNTSC();
    // Type 1 gives 480 x 480 for NTSC and 480 x 576 otherwise; any other nonzero type gives 352 x
    // 240 or 352 x 288.
    const bool svcd = type == 1;
    StillEncodeSettings settings;
    settings.videoMode = ntsc ? 2 : 1;
    settings.aspect = 1;
    settings.format = svcd ? 1 : 0;
    settings.width = svcd ? 480 : 352;
    settings.height = svcd ? (ntsc ? 480 : 576) : (ntsc ? 240 : 288);
    std::unique_ptr<WinPIPixmap> picture =
        CreateStillPixmap(static_cast<uint16_t>(settings.width), static_cast<uint16_t>(settings.height));
    if (!picture) throw std::bad_alloc();

    // The name ties the parts together: the manager imports into this entry, and the segment added
    // at the end refers to it.
    const std::string entry = root.GetSessionFilesSet().AddNew().GetName();
    BasicSessionFileMgr manager(root, entry);
    if (file.Exists()) (void)FileSpec(file).Remove();
    MPEGStillEncoder encoder;
    encoder.EncodeFile(file, settings, *picture);
    std::vector<DVDStream> made;
    manager.GetSession().ImportFile(file, kDefaultsMediaFile, kDefaultsStillClass, made, Tickler());
    if (made.empty()) ThrowDVDErr(-19803);
    // A reference into the vector, so made must stay unchanged until the segment has been added.
    const DVDStream& still = made.front();

    // A title of its own: the first title set while it has no titles, else a new one.
    PGCEditor pgc;
    root.AddPGC(pgc);
    pgc.SetUseGlobalPalette(true);
    pgc.GetPGC_PLTArray().Clear();
    VTSEditor set;
    if (root.GetVTSCount() > 0) set = root.GetVTSAt(0);
    // Validity is tested first, because without any title set the editor is still empty and has no
    // title count to ask for.
    if (!set.IsValid() || set.GetTitleCount() != 0) set = root.AppendVTS();
    NavLayout::PlacePGC(root, pgc, kDefaultsTitleDomain, true, set.GetName(), 1, 0, 0, false);

    // The still is the video track's whole content.
    TrackEditor track = pgc.GetVideoTrack();
    track.RemoveAllSegments();
    (void)track.AddSegment(entry, static_cast<int32_t>(still.GetUniqueID()), still.GetStreamInfo().GetName(),
                           static_cast<Stream::eStreamClassType>(kDefaultsStillClass), 0.0,
                           still.GetDuration());
    // IsRealMovie reads this mark, so the dummy is not taken for a movie of the project's own.
    pgc.SetIsDummyMovie(true);
}
