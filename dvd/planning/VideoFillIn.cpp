// Video fill-in for program chains without video.
#include "dvd/planning/VideoFillIn.h"

#include <iostream>
#include <memory>

#include "dvd/ifo/StillFormats.h"
#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kVideoFillInVideoTrack = 1;

// The chains named by the search pointers of every unit of the list, in order.
void VideoFillInMenuNames(LUArray units, std::vector<std::string>& names) {
    const uint32_t count = units.GetChildCount();
    for (uint32_t u = 0; u < count; ++u) {
        LUEditor unit = units.GetAt(u);
        const uint32_t srps = unit.GetSRPCount();
        for (uint32_t s = 0; s < srps; ++s) names.push_back(unit.GetSRPAt(s).GetBpIDReference());
    }
}

// The chain's first video track; false when it has none.
bool VideoFillInVideoTrack(DREditor& root, const std::string& name, TrackEditor& track) {
    // A name that resolves to no valid chain is treated like a chain without a video track: both
    // answer false, and the callers then pass over it. The track argument may be used only after a
    // true answer.
    PGCEditor pgc = root.GetPGCByName(name);
    if (!pgc.IsValid()) return false;
    return pgc.GetTrackArray().FindFirstOfType(kVideoFillInVideoTrack, track);
}

} // namespace

// Works in two passes over the same names. The first settles the format and the second adds the
// segments, so a chain listed before the one that supplies the format still gets a still in that
// format rather than in the default one.
void FillDomainVideo(DREditor& root, const std::vector<std::string>& pgcNames, StillEncoder& encoder) {
    StillFormat description;
    if (root.GetOverview().GetIsNTSC()) {
        description.tvSystem = 2;
        description.height = 480;
    } else {
        description.tvSystem = 1;
        description.height = 576;
    }
    for (const std::string& name : pgcNames) {
        TrackEditor track;
        if (!VideoFillInVideoTrack(root, name, track) || track.GetSegmentCount() == 0) continue;
        StreamRefEditor reference = track.GetSegmentAt(0).GetStreamRef();
        try {
            BasicSessionFileMgr files(root, reference.GetSFRef());
            files.OpenStream(reference.GetStreamID());
            // Each stream that opens and is not empty overwrites the description whole, so with
            // several chains that have video the last one in list order decides. An empty stream
            // changes nothing.
            if (!files.GetStream().IsEmpty()) description = StillFormatOfStream(files.GetStream());
        } catch (const KV_X&) {
            // A session file that does not open leaves the description as it is.
        }
    }
    for (const std::string& name : pgcNames) {
        TrackEditor track;
        if (!VideoFillInVideoTrack(root, name, track) || track.GetSegmentCount() != 0) continue;
        std::string sessionName;
        uint32_t streamID = 0;
        // The name goes in empty and the ID as 0, and both are used right after the call to open
        // the still, so the call has to fill them.
        FindOrCreateBlankStill(sessionName, streamID, description, root, encoder);
        // There is no try block here, unlike in the first pass: an exception while opening the
        // still reaches the caller, and the chains later in the list stay unfilled.
        BasicSessionFileMgr files(root, sessionName);
        files.OpenStream(streamID);
        DVDStream& still = files.GetStream();
        if (still.IsEmpty()) continue;
        const double duration = still.GetDuration();
        // The still's own duration is both the segment's end, counted from 0.0, and its stream
        // duration, so the segment covers the whole still.
        SegmentEditor segment = track.AddSegment(
            sessionName, static_cast<int32_t>(streamID), still.GetName(),
            static_cast<Stream::eStreamClassType>(still.GetStreamClassType()), 0.0, duration);
        segment.SetEsRelativeStart(0.0);
        segment.SetDropFrame(false);
        segment.SetStreamDuration(duration);
    }
    StillFormatText(DebugStream(), description);
    DebugStream() << std::endl;
}

void FillEmptyVideo(DREditor& root, StillEncoder& encoder) {
    std::vector<std::string> names;
    VideoFillInMenuNames(root.GetVMG().GetVMGM_LUArray(), names);
    FillDomainVideo(root, names, encoder);
    if (root.HasAMG()) {
        names.clear();
        VideoFillInMenuNames(root.GetAMG().GetAMGM_LUArray(), names);
        FillDomainVideo(root, names, encoder);
    }
    const uint32_t sets = root.GetVTSCount();
    for (uint32_t s = 0; s < sets; ++s) {
        VTSEditor vts = root.GetVTSAt(s);
        // The vector is shared by all domains and must be emptied before each one; names left from
        // the domain before would take part in choosing this domain's format. Menus and titles of
        // one set are filled separately for the same reason and may end up with different formats.
        names.clear();
        VideoFillInMenuNames(vts.GetVTSM().GetVTSM_LUArray(), names);
        FillDomainVideo(root, names, encoder);
        names.clear();
        const uint32_t titles = vts.GetTitleSRPCount();
        for (uint32_t t = 0; t < titles; ++t) names.push_back(vts.GetTitleSRPAt(t).GetBpIDReference());
        FillDomainVideo(root, names, encoder);
    }
}
