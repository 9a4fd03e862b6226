// The hand-written editor of a program chain: domain, stream limits, related nodes, tracks, the
// angle-boundary test, content tests, parent lists and start-up registration.
#include "dvd/model/PGCEditor.h"

#include <cmath>
#include <iterator>

#include "dvd/model/DREditor.h"
#include "dvd/model/EditorShells.h"
#include "dvd/model/KeywordTable.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

constexpr int32_t kVideoTrack = 1;
constexpr int32_t kAudioTrack = 2;
constexpr int32_t kSubpictureTrack = 3;
constexpr int32_t kHiliteTrack = 4;

// The root editor of the program chain's document, over the document root.
DREditor ProjectRootOf(const EditorBase& editor) {
    return DREditor(EditorLocator{editor.GetRoot(), editor.GetRoot(), editor.GetAccessor(), nullptr});
}

// |a - t| below the time-line tolerance. NaN is near nothing.
bool IsNearTime(double a, double t) {
    return std::fabs(a - t) < PGCEditor::kTimeTolerance;
}

} // namespace

// ---- Domain ----------------------------------------------------------------------------------------------

int32_t PGCEditor::GetDomainType() const {
    const int32_t code = KeywordTable::TextToCode(std::size(DravelCore::PGCKeys::kDomainTexts), GetDomain(),
                                                  DravelCore::PGCKeys::kDomainTexts);
    return code == -1 ? DravelCore::PGCKeys::kOtherDomainCode : code;
}

void PGCEditor::SetDomainType(int32_t code) {
    SetDomain(KeywordTable::CodeToText(std::size(DravelCore::PGCKeys::kDomainTexts),
                                       DravelCore::PGCKeys::kDomainTexts, code));
}

bool PGCEditor::IsMenu() const {
    const int32_t code = GetDomainType();
    return code == 2 || code == 3;
}

void PGCEditor::GetDomainAndVTS(int32_t& domain, std::string& vts) const {
    domain = GetDomainType();
    vts = (domain == 3 || domain == 4) ? GetVtsIDReference() : std::string();
}

void PGCEditor::GetDomainVTSAndTT(int32_t& domain, std::string& vts, std::string& tt) const {
    GetDomainAndVTS(domain, vts);
    tt = GetTtIDReference();
}

void PGCEditor::GetStreamAttributes(StreamAttributesEditor& attributes) {
    int32_t domain = 0;
    std::string vts;
    GetDomainAndVTS(domain, vts);
    if (domain == 1) {
        attributes = StreamAttributesEditor();
        return;
    }
    DREditor root = ProjectRootOf(*this);
    if (domain == 2) {
        attributes = StreamAttributesEditor(root.GetVMG().GetMenuStreamAttributesNode());
        return;
    }
    VTSEditor titleSet = root.GetVTSByName(vts);
    attributes = StreamAttributesEditor(domain == 3 ? titleSet.GetMenuStreamAttributesNode()
                                                    : titleSet.GetTitleStreamAttributesNode());
}

uint32_t PGCEditor::GetMaxStreamsOfType(int32_t type, uint8_t oneSubpicture) const {
    switch (GetDomainType()) {
    case 1:
        return 0;
    case 2:
    case 3:
    case 6:
        switch (type) {
        case kVideoTrack:
        case kAudioTrack:
        case kHiliteTrack:
            return 1;
        case kSubpictureTrack:
            return oneSubpicture == 0 ? 3 : 1;
        default:
            return 0;
        }
    default:
        switch (type) {
        case kVideoTrack:
            return 9;
        case kAudioTrack:
            return 8;
        case kSubpictureTrack:
            return 32;
        case kHiliteTrack:
            return 1;
        default:
            return 0;
        }
    }
}

// ---- Related nodes ---------------------------------------------------------------------------------------

PGCOverviewEditor PGCEditor::GetOverview() {
    return PGCOverviewEditor(GetOverviewNode());
}

SlideshowEditor PGCEditor::GetSlideshow() {
    return SlideshowEditor(GetSlideshowNode());
}

TimelineEditor PGCEditor::GetTimeline() {
    return TimelineEditor(GetTimelineNode());
}

TrackArray PGCEditor::GetTrackArray() {
    return TrackArray(GetTrackNode());
}

TTEditor PGCEditor::GetTT() {
    const std::string vts = GetVtsIDReference();
    const std::string tt = GetTtIDReference();
    VTSEditor titleSet = ProjectRootOf(*this).GetVTSByName(vts);
    return TTArray(titleSet.GetVTSTTNode()).FindByName(tt);
}

PGCArray* PGCEditor::GetParentPGCArray() const {
    return dynamic_cast<PGCArray*>(&GetParentEditor());
}

DREditor* PGCEditor::GetParentDREditor() const {
    return dynamic_cast<DREditor*>(&GetParentEditor());
}

// ---- Tracks ----------------------------------------------------------------------------------------------

uint32_t PGCEditor::GetTrackCount() {
    return GetTrackArray().GetChildCount();
}

TrackEditor PGCEditor::GetTrackAt(uint32_t index) {
    return GetTrackArray().GetAt(index);
}

TrackEditor PGCEditor::GetTrackByName(const std::string& name) {
    return GetTrackArray().FindByName(name);
}

uint32_t PGCEditor::CountTracksOfType(int32_t type) {
    return GetTrackArray().CountOfType(type);
}

TrackEditor PGCEditor::GetTrackOfType(int32_t type, uint32_t n) {
    return GetTrackArray().GetNthOfType(type, n);
}

TrackEditor PGCEditor::GetVideoTrack() {
    return GetTrackArray().FindByType(kVideoTrack);
}

TrackEditor PGCEditor::GetAudioTrack() {
    return GetTrackArray().FindByType(kAudioTrack);
}

TrackEditor PGCEditor::GetSubpictureTrack() {
    return GetTrackArray().FindByType(kSubpictureTrack);
}

TrackEditor PGCEditor::GetHiliteTrack() {
    return GetTrackArray().FindByType(kHiliteTrack);
}

bool PGCEditor::FindTrackOfType(int32_t type, TrackEditor& track) {
    return GetTrackArray().FindFirstOfType(type, track);
}

bool PGCEditor::FindLastTrackOfType(int32_t type, TrackEditor& track) {
    return GetTrackArray().FindLastOfType(type, track);
}

TrackEditor PGCEditor::InsertTrackAt(uint32_t index) {
    return GetTrackArray().InsertNewAt(index);
}

TrackEditor PGCEditor::AppendTrack() {
    TrackArray tracks = GetTrackArray();
    return tracks.InsertNewAt(tracks.GetChildCount());
}

TrackEditor PGCEditor::InsertTrackOfType(int32_t type, bool renumber) {
    return GetTrackArray().AddTrack(type, renumber);
}

void PGCEditor::SetAllTracksSelected(bool selected) {
    TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) tracks.GetAt(i).GetOverview().SetSelected(selected);
}

void PGCEditor::EraseSelectedTracks() {
    GetTrackArray().EraseSelected();
}

uint32_t PGCEditor::CountLogicalSequences(int32_t type) {
    const TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    uint32_t changes = 0;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const TrackEditor track = tracks.GetAt(i);
        if (track.GetTrackTypeCode() != type) continue;
        const uint32_t sequence = track.GetLogicalSequence();
        if (sequence != previous) {
            ++changes;
            previous = sequence;
        }
    }
    return changes;
}

double PGCEditor::GetTracksEndTime() {
    return GetTrackArray().GetDuration();
}

double PGCEditor::GetVideoEndTime() {
    return GetTrackArray().GetVideoDuration();
}

double PGCEditor::GetAudioEndTime() {
    return GetTrackArray().GetAudioDuration();
}

double PGCEditor::GetSubpictureEndTime() {
    return GetTrackArray().GetSubpictureDuration();
}

// ---- Angles and content ----------------------------------------------------------------------------------

bool PGCEditor::AreAnglesMisalignedAt(double t) {
    const TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    if (count <= 1) return false;
    uint32_t onlyStarts = 0;
    uint32_t onlyEnds = 0;
    uint32_t both = 0;
    for (uint32_t i = 1; i < count; ++i) {
        TrackEditor track = tracks.GetAt(i);
        if (track.GetTrackTypeCode() != kVideoTrack) break;
        bool ends = false;
        bool starts = false;
        // A track without a segment list has no segments: nothing is created to find that out.
        if (FieldKey::FindArray(DravelCore::TrackKeys::Stream, track.AsTree()) != nullptr) {
            const SegmentArray segments = track.GetStreamArray();
            const uint32_t segmentCount = segments.GetChildCount();
            for (uint32_t s = 0; s < segmentCount; ++s) {
                const SegmentEditor segment = segments.GetAt(s);
                const double start = segment.GetPgcRelativeStartTime();
                const double end = start + segment.GetPgcRelativePlayTime();
                const bool startNear = IsNearTime(start, t);
                const bool endNear = IsNearTime(end, t);
                if (startNear) {
                    (endNear ? ends : starts) = true;
                    break;
                }
                if (endNear) {
                    ends = true;
                } else if (start < t && t < end) {
                    starts = true;
                    ends = true;
                }
                if (start > t) break;
            }
        }
        if (starts && ends) {
            ++both;
        } else if (starts) {
            ++onlyStarts;
        } else if (ends) {
            ++onlyEnds;
        }
    }
    return (onlyStarts > 0 && onlyEnds > 0) || (both > 0 && (onlyStarts > 0 || onlyEnds > 0));
}

bool PGCEditor::HasMotionVideo() {
    TrackEditor video = GetVideoTrack();
    if (!video.IsValid()) return false;
    const SegmentArray segments = video.GetStreamArray();
    const uint32_t count = segments.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t classType = static_cast<uint32_t>(segments.GetAt(i).GetStreamClassType());
        if (classType >= 0x10000 && classType <= 0x1FFFF) return true;
    }
    return false;
}

bool PGCEditor::IsMotionMenu() {
    return IsMenu() && (HasMotionVideo() || GetAudioEndTime() > 0.0);
}

bool PGCEditor::IsSlideshow() {
    return GetDomainType() == 4 && GetSlideshow().GetIsSlideshow();
}

bool PGCEditor::IsTimelinePGC() {
    return GetTimeline().GetIsTimelinePGC();
}

bool PGCEditor::IsTimeline() {
    return GetDomainType() == 4 && IsTimelinePGC();
}

// ---- Overview --------------------------------------------------------------------------------------------

std::string PGCEditor::GetUserName() {
    return GetOverview().GetUserName();
}

void PGCEditor::SetUserName(const std::string& name) {
    GetOverview().SetUserName(name);
}

bool PGCEditor::IsSelected() {
    return GetOverview().GetSelected();
}

void PGCEditor::SetSelected(bool selected) {
    GetOverview().SetSelected(selected);
}

void PGCEditor::SetNeedsRefresh(bool needsRefresh) {
    GetOverview().SetNeedsRefresh(needsRefresh);
}

void PGCEditor::SetPtlCountryCode(uint32_t code) {
    GetOverview().SetPtlCountryCode(code);
}

// ---- Registration ----------------------------------------------------------------------------------------

void PGCEditor::SetPrototype(const PGCEditor& prototype) {
    DravelCore::PGCEditorBase::kSchema.SetPrototype(prototype);
}

void PGCEditor::RegisterPrototypes() {
    PGCOverviewEditor::RegisterPrototype();
    SlideshowEditor::RegisterPrototypes();
    TimelineEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::PGCKeys::trackElement, TrackArray());
    TrackEditor::RegisterPrototypes();
    SetPrototype(PGCEditor());
}
