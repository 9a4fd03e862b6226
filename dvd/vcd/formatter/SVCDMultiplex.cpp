// The (S)VCD formatter's track phases: the track list from the program chains, the access-unit and
// multiplex planning of every track into its pack plan, and the tracks' sector addresses.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/session/compilation/VCDMuxFitter.h"
#include "dvd/session/streams/Transcode.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/formatter/SVCDSourceCheck.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

constexpr int32_t kMultiplexVideoType = 1;
constexpr int32_t kMultiplexAudioType = 2;
constexpr int32_t kMultiplexMenuDomain = 3;
constexpr int32_t kMultiplexTitleDomain = 4;
// Picture durations are summed in ticks of this clock, so a total of 54,000,000 becomes a play
// time of 2 seconds.
constexpr double kMultiplexTicksPerSecond = 27000000.0;

// "BitRate" of the stream behind the first segment of the chain's video track; 'KVer' 1 when the
// session file yields no stream object.
uint64_t SourceBitRate(DREditor& project, PGCEditor& pgc) {
    SegmentEditor segment = pgc.GetVideoTrack().GetFirstSegment();
    SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
    return opened.stream->GetStreamInfo().GetBitRate();
}

// Marks the chain's sources for transcoding at the project's rates. When the fit check already marked
// the video at the disc kind's own rate (`fitterRate`, 0 when it did not), that rate is put back: the
// project's video rate is a DVD's (4,000,000 by default) and would not fit the disc either.
void MarkPGCForTranscoding(DREditor& project, PGCEditor& pgc, uint32_t fitterRate) {
    (void)Transcode::ApplyProjectSettings(project, pgc);
    if (fitterRate == 0) return;
    // Runs after the project settings so that the fitted rate is the last one marked. Only the
    // first segment of the video track gets it back.
    SegmentEditor segment = pgc.GetVideoTrack().GetFirstSegment();
    (void)Transcode::MarkSegment(project, segment, fitterRate);
}

} // namespace

// Menu tracks come before all title tracks, whatever the chain order. A menu without buttons gets
// no track, which is why BuildPlaySequence must skip such menus too: looking up their track would
// raise an index error.
int32_t CSVCDFormatter::BuildTracks() {
    DREditor& project = plan_->GetProject();
    const uint32_t count = project.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (pgc.GetDomainType() == kMultiplexMenuDomain && MenuButtonCount(pgc) != 0) AddTracksForPGC(pgc, i);
    }
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (pgc.GetDomainType() == kMultiplexTitleDomain) AddTracksForPGC(pgc, i);
    }
    return 0;
}

int32_t CSVCDFormatter::Multiplex(const Tickler& progress) {
    DREditor& project = plan_->GetProject();
    const bool svcd = plan_->IsSVCD();
    CheckSVCDSources(project, svcd);
    EditorArray<SVCDTrackEditor> tracks = project.GetSVCD().GetSVCDTracks();
    const uint32_t trackCount = tracks.GetCount();
    // One slot per track is made up front, indexed like the track list. The planners fill the
    // slots, and AssignStartSectors reads them later by the same index.
    sectorPlans.assign(trackCount, {});
    entryOffsets.assign(trackCount, {});
    scanOffsets.assign(trackCount, {});
    iPictureOffsets.assign(trackCount, {});
    fiveSecondOffsets.assign(trackCount, {});

    int32_t status = 0;
    uint32_t failures = 0;
    for (uint32_t j = 0; j < trackCount; ++j) {
        SVCDTrackEditor track = tracks.GetAt(j);
        PGCEditor pgc = project.GetPGCAt(track.GetPGCRefNo());
        uint32_t n = std::min<uint32_t>(pgc.CountTracksOfType(kMultiplexVideoType), 2);
        for (uint32_t i = 0; i < n; ++i) {
            track.GetAVTracks().Append().SetTrackType(kMultiplexVideoType);
            // A second video element is made only for a high-resolution still on a VCD whose chain
            // has two video tracks. In every other case n drops to 1 at the first pass, so n stays
            // equal to the number of elements appended.
            if (svcd || !track.GetIsSPItem() || !track.GetIsHighRes()) {
                n = std::min<uint32_t>(n, 1);
                break;
            }
        }
        const uint32_t audioStreams = SVCDTrackAudioCount(pgc, track, svcd);
        for (uint32_t a = 0; a < audioStreams; ++a)
            track.GetAVTracks().Append().SetTrackType(kMultiplexAudioType);

        AUListRegistry lists;
        uint32_t videoIndex = 0, audioIndex = 0;
        for (uint32_t i = 0; i < n; ++i) {
            TrackEditor source = pgc.GetTrackOfType(kMultiplexVideoType, i);
            AVTrackEditor element = track.GetAVTrackAt(i);
            SVCDVideoAUPlanner planner(project);
            // Slideshow tracks take the motion path even though they are segment items, and pass
            // the number of slides under audio. Other segment items are planned as single stills,
            // picked by the track's stream number.
            if (!track.GetIsSPItem() || track.GetIsSlideShow())
                planner.PlanMotion(lists, videoIndex, source, element,
                                   track.GetIsSlideShow() ? CountSlidesUnderAudio(pgc) : 0);
            else
                planner.PlanStill(lists, videoIndex, source, element, track.GetStreamNo());
        }
        for (uint32_t a = 0; a < audioStreams; ++a) {
            TrackEditor source = pgc.GetTrackOfType(kMultiplexAudioType, a);
            // Audio elements were appended after the video ones, so with two video elements the
            // first audio stream is element 2.
            AVTrackEditor element = track.GetAVTrackAt(n + a);
            SVCDAudioPlanner(project).Plan(lists, audioIndex, source, element);
        }

        SVCDMuxPlanner planner(track, lists, sectorPlans[j], entryOffsets[j], scanOffsets[j],
                               iPictureOffsets[j], fiveSecondOffsets[j]);
        uint32_t fitterRate = 0;
        // Only moving video is checked for fit. For stills and slideshows fitterRate stays 0, and
        // a failure then leaves the project's own rates in place.
        if (pgc.IsMotionMenu() || (pgc.IsTitle() && !pgc.IsSlideshow())) {
            planner.SetSourceBitRate(SourceBitRate(project, pgc));
            VCDMuxFitter fitter;
            bufferAllowance = fitter.FindBufferAllowance(project, pgc, progress);
            fitterRate = fitter.GetMarkedBitRate();
            planner.SetBufferAllowance(bufferAllowance);
        }
        status = planner.Plan(progress);
        // The loop goes on after a track that is too late, so that each failing chain is marked
        // for transcoding in the same pass. The error is raised only after the last track.
        if (status == SVCDMuxPlanner::kTooLate) {
            ++failures;
            MarkPGCForTranscoding(project, pgc, fitterRate);
        }
        track.SetNoOfSectors(uint32_t(sectorPlans[j].size()));
        // An MPEG track plays as long as its multiplexed pictures: TRACKS.SVD gives that time.
        if (!track.GetIsSPItem())
            if (const AUList* video = lists.Find(kStreamVideo, 0))
                track.SetPlayTime(double(static_cast<const VideoAUList*>(video)->TotalDuration()) /
                                  kMultiplexTicksPerSecond);
    }
    if (failures > 0)
        throw KV_X(kDomainDVD, SVCDMuxPlanner::kTooLate, "Bitrate is too high and VCD formatting failed");
    return status;
}

// Needs the sector plans from Multiplex and the segment address and segment count that
// FinishPlaySequence stores, so it must run after both.
void CSVCDFormatter::AssignStartSectors(const Tickler&) {
    const bool svcd = plan_->IsSVCD();
    SVCDEditor node = plan_->GetProject().GetSVCD();
    EditorArray<SVCDTrackEditor> tracks = node.GetSVCDTracks();
    const uint32_t count = tracks.GetCount();
    const uint32_t gap = svcd ? 150 : 225;
    // Tracks start behind the segment area. With that area at sector 450 and two segments, an
    // SVCD's first track starts at 450 + 300 + 150 = 900, and if it has 1000 sectors the next
    // starts at 900 + 1000 + 150 = 2050. A VCD has 180 and 225 in place of the two 150s.
    const uint32_t first =
        node.GetFirstSegmentAddress() + 150 * node.GetMaxSegmentNumber() + (svcd ? 150 : 180);
    const auto sectorsOf = [this](uint32_t j) {
        return j < sectorPlans.size() ? uint32_t(sectorPlans[j].size()) : 0;
    };

    std::vector<uint32_t> scanPoints;
    uint32_t start = first;
    for (uint32_t j = 0; j < count; ++j) {
        SVCDTrackEditor track = tracks.GetAt(j);
        // Segment items lie in the segment area and have no place in the run of tracks, so they
        // neither get a start sector nor move it.
        if (track.GetIsSPItem()) continue;
        track.SetStartSector(start);
        if (j < scanOffsets.size())
            for (const uint32_t o : scanOffsets[j]) scanPoints.push_back(start + o);
        start += sectorsOf(j) + gap;
    }
    // The second pass repeats the same additions to turn entry offsets into disc addresses. Both
    // passes must skip and advance alike, or entry points would no longer match their track's
    // start sector.
    start = first;
    for (uint32_t j = 0; j < count; ++j) {
        SVCDTrackEditor track = tracks.GetAt(j);
        if (track.GetIsSPItem()) continue;
        const uint32_t points = track.GetEntryPointCount();
        if (j < entryOffsets.size())
            for (uint32_t k = 0; k < entryOffsets[j].size() && k < points; ++k)
                track.GetEntryPointAt(k).SetSectorAddress(start + entryOffsets[j][k]);
        start += sectorsOf(j) + gap;
    }

    // The writers are prepared only now that start sectors and entry addresses are in the project.
    // The LOT and PSD extensions belong to VCD, the search and track tables to SVCD.
    plan_->GetInfoWriter()->Prepare();
    plan_->GetLotWriter()->Prepare();
    if (!svcd) plan_->GetLotXWriter()->Prepare();
    plan_->GetEntriesWriter()->Prepare();
    if (svcd) {
        if (auto* search = dynamic_cast<SVCDSearchWriter*>(plan_->GetSearchWriter()))
            search->PrepareScanPoints(scanPoints);
        plan_->GetTracksWriter()->Prepare();
    }
    plan_->GetPSDWriter()->Prepare();
    if (!svcd) plan_->GetPSDXWriter()->Prepare();
}
