// The hand-written editor of a program chain: domain, stream limits, related nodes, tracks, the
// angle-boundary test, content tests, parent lists, its client cache, the program-chain list and
// start-up registration.
#include "dvd/model/PGCEditor.h"

#include <cmath>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorShells.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/KeywordTable.h"
#include "dvd/model/PGCArrayIndex.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/vocabulary/AuthoringMessages.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

// These codes are compared with GetTrackTypeCode and passed to the searches of TrackArray, so they
// have to match the codes the tracks report. They cannot be renumbered here alone.
constexpr int32_t kVideoTrack = 1;
constexpr int32_t kAudioTrack = 2;
constexpr int32_t kSubpictureTrack = 3;
constexpr int32_t kHiliteTrack = 4;

// The root editor of the program chain's document, over the document root.
DREditor ProjectRootOf(const EditorBase& editor) {
    // The document root is passed twice, as the node to edit and as the root. The accessor is
    // handed on, so the new editor works in the same document as the given one.
    return DREditor(EditorLocator{editor.GetRoot(), editor.GetRoot(), editor.GetAccessor(), nullptr});
}

// |a - t| below the time-line tolerance. NaN is near nothing.
bool IsNearTime(double a, double t) {
    // The comparison is strict: two times exactly kTimeTolerance apart are not near.
    return std::fabs(a - t) < PGCEditor::kTimeTolerance;
}

} // namespace

// ---- Domain ----------------------------------------------------------------------------------------------

int32_t PGCEditor::GetDomainType() const {
    // The node holds the domain as text; the code is found by searching the keyword table.
    // PGCArrayIndex::KindOf searches the same table directly on the node.
    const int32_t code = KeywordTable::TextToCode(std::size(DravelCore::PGCKeys::kDomainTexts), GetDomain(),
                                                  DravelCore::PGCKeys::kDomainTexts);
    // A text the table does not list comes back as -1 and is turned into the code for other
    // domains, so callers can switch on the result without a failure case.
    return code == -1 ? DravelCore::PGCKeys::kOtherDomainCode : code;
}

void PGCEditor::SetDomainType(int32_t code) {
    // The code goes through the same table that GetDomainType searches in the other direction, so
    // what is written here is what that method later looks up.
    SetDomain(KeywordTable::CodeToText(std::size(DravelCore::PGCKeys::kDomainTexts),
                                       DravelCore::PGCKeys::kDomainTexts, code));
}

bool PGCEditor::IsMenu() const {
    const int32_t code = GetDomainType();
    // Codes 2 and 3 are the menu domains of the VMG and of a title set. PGCArrayIndex::KindOf
    // makes the same choice, and the two must stay alike, or the index would count other menus
    // than this method accepts.
    return code == 2 || code == 3;
}

void PGCEditor::GetDomainAndVTS(int32_t& domain, std::string& vts) const {
    domain = GetDomainType();
    // Only domains 3 and 4 lie in a title set. For any other domain the output is emptied, even
    // when the node still stores a reference.
    vts = (domain == 3 || domain == 4) ? GetVtsIDReference() : std::string();
}

void PGCEditor::GetDomainVTSAndTT(int32_t& domain, std::string& vts, std::string& tt) const {
    GetDomainAndVTS(domain, vts);
    // This reference is passed on as stored, whatever the domain, so a value here does not show by
    // itself that the chain belongs to a title.
    tt = GetTtIDReference();
}

void PGCEditor::GetStreamAttributes(StreamAttributesEditor& attributes) {
    int32_t domain = 0;
    std::string vts;
    GetDomainAndVTS(domain, vts);
    if (domain == 1) {
        // Domain 1 has no stream attributes. The caller's editor is replaced by an unbound one, so
        // it cannot go on pointing at the attributes of an earlier call.
        attributes = StreamAttributesEditor();
        return;
    }
    // The attributes hang on the VMG or on a title set, not on the chain, so the way to them
    // starts at the document root.
    DREditor root = ProjectRootOf(*this);
    if (domain == 2) {
        attributes = StreamAttributesEditor(root.GetVMG().GetMenuStreamAttributesNode());
        return;
    }
    VTSEditor titleSet = root.GetVTSByName(vts);
    // One title set keeps two sets of attributes: a chain of domain 3 gets those of its menus, one
    // of domain 4 those of its titles.
    attributes = StreamAttributesEditor(domain == 3 ? titleSet.GetMenuStreamAttributesNode()
                                                    : titleSet.GetTitleStreamAttributesNode());
}

uint32_t PGCEditor::GetMaxStreamsOfType(int32_t type, uint8_t oneSubpicture) const {
    // The domain is decided first and the track type second. An audio track, for example, is
    // limited to 1 in a menu and to 8 in a title, and domain 1 allows no stream of any type.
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
            // The flag matters only here, for subpictures outside titles: 0 allows three streams,
            // any other value one.
            return oneSubpicture == 0 ? 3 : 1;
        default:
            return 0;
        }
    // Titles (4) and every code not named above end here, so an unlisted domain gets the title
    // limits and not 0. The audio and subpicture limits equal kMaxEntries of the two
    // stream-control tables and have to change with them.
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
    // This getter and those after it return a small editor by value over the chain's own child
    // node. Writing through the result changes the document, which is why SetUserName can work on
    // a temporary.
    return PGCOverviewEditor(GetOverviewNode());
}

SlideshowEditor PGCEditor::GetSlideshow() {
    return SlideshowEditor(GetSlideshowNode());
}

TimelineEditor PGCEditor::GetTimeline() {
    return TimelineEditor(GetTimelineNode());
}

NavigationControlEditor PGCEditor::GetNavigationControl() {
    return NavigationControlEditor(GetPGC_NV_CTLNode());
}

GlobalRCOverrideEditor PGCEditor::GetGlobalRCOverride() {
    return GlobalRCOverrideEditor(GetGlobalRCOverrideNode());
}

RemoteCommandEditor PGCEditor::GetRemoteCommand() {
    return RemoteCommandEditor(GetRemoteCommandNode());
}

CommandArray PGCEditor::GetPreCommandArray() {
    return CommandArray(GetPreCommandNode());
}

CommandArray PGCEditor::GetPostCommandArray() {
    return CommandArray(GetPostCommandNode());
}

EntryPointArray PGCEditor::GetEntryPointArray() {
    return EntryPointArray(GetEntryPointNode());
}

TrackArray PGCEditor::GetTrackArray() {
    return TrackArray(GetTrackNode());
}

AudStreamControlArray PGCEditor::GetAudStreamControlArray() {
    return AudStreamControlArray(GetPGC_AST_CTLTNode());
}

SPStreamControlArray PGCEditor::GetSPStreamControlArray() {
    return SPStreamControlArray(GetPGC_SPST_CTLTNode());
}

TTEditor PGCEditor::GetTT() {
    const std::string vts = GetVtsIDReference();
    const std::string tt = GetTtIDReference();
    // The chain stores names, not pointers, so the title is searched again on each call: first the
    // title set from the root, then the title in its list. Renaming either without updating the
    // chain's references breaks this path.
    VTSEditor titleSet = ProjectRootOf(*this).GetVTSByName(vts);
    return TTArray(titleSet.GetVTSTTNode()).FindByName(tt);
}

PGCArray* PGCEditor::GetParentPGCArray() const {
    // The cast gives null when the parent is an editor of another class, so callers have to test
    // the result. The parent is only pointed to; the caller must not delete it.
    return dynamic_cast<PGCArray*>(&GetParentEditor());
}

DREditor* PGCEditor::GetParentDREditor() const {
    return dynamic_cast<DREditor*>(&GetParentEditor());
}

// ---- Entry points ----------------------------------------------------------------------------------------

uint32_t PGCEditor::GetEntryPointCount() {
    return GetEntryPointArray().GetChildCount();
}

EntryPointEditor PGCEditor::GetEntryPointAt(uint32_t index) {
    return GetEntryPointArray().GetAt(index);
}

EntryPointEditor PGCEditor::GetEntryPointByNumber(uint32_t n) {
    const EntryPointArray entryPoints = GetEntryPointArray();
    // Numbers count from 1. With five entry points, 5 gives index 4, while 0 and 6 give an unbound
    // editor. Without the test for 0, n - 1 would wrap to the largest unsigned value.
    if (n == 0 || n > entryPoints.GetChildCount()) return EntryPointEditor();
    return entryPoints.GetAt(n - 1);
}

EntryPointEditor PGCEditor::GetEntryPointByName(const std::string& name) {
    return GetEntryPointArray().FindByName(name);
}

EntryPointEditor PGCEditor::FindEntryPointByName(const std::string& name) {
    const EntryPointArray entryPoints = GetEntryPointArray();
    // Asking first means that a missing name gives an unbound editor and never reaches the search.
    // GetEntryPointByName leaves a missing name to FindByName.
    if (!entryPoints.HasChild(name)) return EntryPointEditor();
    return entryPoints.FindByName(name);
}

EntryPointEditor PGCEditor::GetNearestEntryPoint(double time) {
    return GetEntryPointArray().FindNearest(time);
}

EntryPointEditor PGCEditor::GetFirstEntryPointInRange(double low, double high) {
    return GetEntryPointArray().FindFirstInRange(low, high);
}

EntryPointEditor PGCEditor::GetLastEntryPointInRange(double low, double high) {
    return GetEntryPointArray().FindLastInRange(low, high);
}

EntryPointEditor PGCEditor::InsertEntryPointAtTime(double time) {
    return GetEntryPointArray().InsertAtTime(time);
}

EntryPointEditor PGCEditor::InsertEntryPointAt(uint32_t index) {
    return GetEntryPointArray().InsertNewAt(index);
}

uint32_t PGCEditor::GetPTTCount() {
    return static_cast<uint32_t>(GetEntryPointArray().CountPTT());
}

uint32_t PGCEditor::GetPTTNumber(const std::string& name) {
    return static_cast<uint32_t>(GetEntryPointArray().GetPTTNumber(name));
}

EntryPointEditor PGCEditor::GetPTTEntryPoint(uint32_t n) {
    return GetEntryPointArray().GetNthPTT(n);
}

void PGCEditor::SetAllEntryPointsSelected(bool selected) {
    EntryPointArray entryPoints = GetEntryPointArray();
    // The count can be read once because selecting adds and removes nothing.
    const uint32_t count = entryPoints.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) entryPoints.GetAt(i).SetSelected(selected);
}

void PGCEditor::EraseSelectedEntryPoints() {
    GetEntryPointArray().EraseSelected();
}

bool PGCEditor::EntryPointHasStillOrCommands(EntryPointEditor& entryPoint) {
    // CanEntryPointBeSeamless applies this test to the entry point before the one asked about, and
    // HasPlainEnd applies it to the last one. A change here moves both answers.
    return entryPoint.GetStillTime() != 0 || entryPoint.HasCellCommands();
}

bool PGCEditor::CanEntryPointBeSeamless(EntryPointEditor& entryPoint) {
    const double time = entryPoint.GetPgcRelativeTime();
    const int32_t index = entryPoint.GetIndexInParent();
    // An entry point at the chain's start has nothing before it to join, so time 0 and index 0 are
    // refused. A negative index is refused too, which makes the unsigned conversions below valid.
    if (time == 0.0 || index <= 0) return false;
    // The entry point before it, in this program chain's list (an entry point of another list
    // whose index lies beyond this one has none here).
    const EntryPointArray entryPoints = GetEntryPointArray();
    // An index equal to the count still passes, because the element read is the one before it.
    if (static_cast<uint32_t>(index) <= entryPoints.GetChildCount()) {
        EntryPointEditor previous = entryPoints.GetAt(static_cast<uint32_t>(index) - 1);
        // The still time and the cell commands of the previous entry point take effect where its
        // cell ends, which is this boundary. For index 3 it is therefore entry 2 that is tested,
        // not the given one.
        if (EntryPointHasStillOrCommands(previous)) return false;
    }
    // This test comes last because it walks tracks and segments, while the earlier ones read only
    // a few values.
    return !AreAnglesMisalignedAt(time);
}

bool PGCEditor::IsEntryPointSeamless(EntryPointEditor& entryPoint) {
    // The stored flag is only the user's wish: it counts while the boundary allows it. It is not
    // cleared when the boundary does not, so the answer can become true again after an edit of the
    // tracks.
    return entryPoint.GetUserSeamlessFlag() && CanEntryPointBeSeamless(entryPoint);
}

// ---- Navigation control ----------------------------------------------------------------------------------

std::string PGCEditor::GetNextPGCReference() {
    return GetNavigationControl().GetSrpIDReferenceNextPGCN();
}

void PGCEditor::SetNextPGCReference(const std::string& reference) {
    // The three references hold node names and not positions, so reordering the list leaves them
    // intact, while renaming a chain does not.
    GetNavigationControl().SetSrpIDReferenceNextPGCN(reference);
}

std::string PGCEditor::GetPreviousPGCReference() {
    return GetNavigationControl().GetSrpIDReferencePreviousPGCN();
}

void PGCEditor::SetPreviousPGCReference(const std::string& reference) {
    GetNavigationControl().SetSrpIDReferencePreviousPGCN(reference);
}

std::string PGCEditor::GetGoUpPGCReference() {
    return GetNavigationControl().GetSrpIDReferenceGoUpPGCN();
}

void PGCEditor::SetGoUpPGCReference(const std::string& reference) {
    GetNavigationControl().SetSrpIDReferenceGoUpPGCN(reference);
}

uint32_t PGCEditor::GetPGPlaybackMode() {
    return GetNavigationControl().GetPGPlaybackMode();
}

uint32_t PGCEditor::GetNavStillTime() {
    return GetNavigationControl().GetStillTime();
}

uint32_t PGCEditor::GetPGCStillTime() {
    // A stored still time counts only for a title with a playback mode other than 0. With a stored
    // value of 10, mode 0 gives 0 and mode 1 gives 10; a menu always gives 0.
    if (GetDomainType() != 4 || GetPGPlaybackMode() == 0) return 0;
    return GetNavStillTime();
}

bool PGCEditor::HasPlainEnd() {
    // A still time of the whole chain already rules out a plain end, so the entry points are read
    // only when there is none.
    if (GetPGCStillTime() != 0) return false;
    const EntryPointArray entryPoints = GetEntryPointArray();
    const uint32_t count = entryPoints.GetChildCount();
    // A chain without entry points has no plain end. The return also keeps count - 1 below from
    // wrapping.
    if (count == 0) return false;
    EntryPointEditor last = entryPoints.GetAt(count - 1);
    return !EntryPointHasStillOrCommands(last);
}

// ---- Stream-control tables -------------------------------------------------------------------------------

void PGCEditor::SetAudStreamControlCount(uint32_t count) {
    // The limits are enforced in the array classes, so a refused count or index reaches the caller
    // as the exception thrown there.
    GetAudStreamControlArray().SetCount(count);
}

void PGCEditor::SetSPStreamControlCount(uint32_t count) {
    GetSPStreamControlArray().SetCount(count);
}

void PGCEditor::GetAudStreamControl(uint32_t index, bool& available, uint32_t& stream) {
    GetAudStreamControlArray().GetControl(index, available, stream);
}

void PGCEditor::SetAudStreamControl(uint32_t index, bool available, uint32_t stream) {
    GetAudStreamControlArray().SetControl(index, available, stream);
}

void PGCEditor::GetSPStreamControl(uint32_t index, bool& available, uint32_t& stream4To3,
                                   uint32_t& streamWide, uint32_t& streamLetterbox, uint32_t& streamPanScan) {
    GetSPStreamControlArray().GetControl(index, available, stream4To3, streamWide, streamLetterbox,
                                         streamPanScan);
}

void PGCEditor::SetSPStreamControl(uint32_t index, bool available, uint32_t stream4To3, uint32_t streamWide,
                                   uint32_t streamLetterbox, uint32_t streamPanScan) {
    GetSPStreamControlArray().SetControl(index, available, stream4To3, streamWide, streamLetterbox,
                                         streamPanScan);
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
    // An index equal to the count lies just behind the last track, so the new track becomes the
    // last one.
    return tracks.InsertNewAt(tracks.GetChildCount());
}

TrackEditor PGCEditor::InsertTrackOfType(int32_t type, bool renumber) {
    return GetTrackArray().AddTrack(type, renumber);
}

void PGCEditor::SetAllTracksSelected(bool selected) {
    TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    // A track keeps its selection in its overview child, whereas an entry point holds the flag
    // itself.
    for (uint32_t i = 0; i < count; ++i) tracks.GetAt(i).GetOverview().SetSelected(selected);
}

void PGCEditor::EraseSelectedTracks() {
    GetTrackArray().EraseSelected();
}

uint32_t PGCEditor::CountLogicalSequences(int32_t type) {
    const TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    // Counts runs of equal sequence numbers in list order, not distinct numbers: 1, 1, 2, 2 gives
    // 2, and 1, 2, 1 gives 3. Because the comparison starts from 0, leading tracks with sequence 0
    // are not counted: 0, 0, 1 gives 1.
    uint32_t changes = 0;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const TrackEditor track = tracks.GetAt(i);
        // A track of another type is passed over without touching the last number seen, so it does
        // not split a run.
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

bool PGCEditor::HasLine21Data(int32_t field) {
    TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = tracks.GetAt(i);
        // One video track with data is enough, and each video track is asked, not only the first.
        // The type is tested first, so the other tracks are never asked.
        if (track.GetTrackTypeCode() == kVideoTrack && track.HasLine21Data(field)) return true;
    }
    return false;
}

void PGCEditor::CollectSessionFileRefs(SFReferenceSet& references) {
    TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    // The set is added to and not cleared, which lets PGCArray::CollectSessionFileRefs gather a
    // whole list by calling this for each chain with the same set.
    for (uint32_t i = 0; i < count; ++i) tracks.GetAt(i).GetStreamArray().CollectSFReferences(references);
}

void PGCEditor::RemapSessionFileRefs(const SFReferenceMap& remap) {
    TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    // Visits the same tracks and stream lists as CollectSessionFileRefs. The two walks have to
    // stay alike, or a reference could be collected and then not be remapped.
    for (uint32_t i = 0; i < count; ++i) tracks.GetAt(i).GetStreamArray().RemapSFReferences(remap);
}

// ---- Angles and content ----------------------------------------------------------------------------------

bool PGCEditor::AreAnglesMisalignedAt(double t) {
    // Sorts the video tracks after the first by what they do at time t: only start a segment, only
    // end one, or both. The angles are misaligned when the tracks fall into more than one of these
    // groups.
    const TrackArray tracks = GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    // With at most one track there is nothing to compare.
    if (count <= 1) return false;
    uint32_t onlyStarts = 0;
    uint32_t onlyEnds = 0;
    uint32_t both = 0;
    // Track 0 is left out of the comparison; the tracks from index 1 on are compared with each
    // other.
    for (uint32_t i = 1; i < count; ++i) {
        TrackEditor track = tracks.GetAt(i);
        // The walk stops here and does not skip on, so only video tracks that follow one another
        // directly from index 1 take part. A video track behind an audio track is not seen.
        if (track.GetTrackTypeCode() != kVideoTrack) break;
        bool ends = false;
        bool starts = false;
        // The segments' times are read through their keys, without an editor per segment; a track
        // without a segment list has no segments (nothing is created to find that out), and an
        // element that is no tree has no times.
        const AVTreeArray* segments = FieldKey::FindArray(DravelCore::TrackKeys::Stream, track.AsTree());
        if (segments != nullptr) {
            for (auto it = segments->ChildBegin(), last = segments->ChildEnd(); it != last; ++it) {
                const AVTree* segment = it.AsTree();
                if (segment == nullptr) continue;
                const double start =
                    FieldKey::Get<double>(DravelCore::SegmentKeys::pgcRelativeStartTime, *segment);
                const double end =
                    start + FieldKey::Get<double>(DravelCore::SegmentKeys::pgcRelativePlayTime, *segment);
                const bool startNear = IsNearTime(start, t);
                const bool endNear = IsNearTime(end, t);
                // A segment that starts at t marks a start, unless it is so short that its end is
                // near t as well; then it marks an end. Either way the track is settled and the
                // loop stops.
                if (startNear) {
                    (endNear ? ends : starts) = true;
                    break;
                }
                if (endNear) {
                    // No break here, because the next segment may start at the same time. With t =
                    // 10 and segments 0 to 10 and 10 to 20, the first sets the end and the second
                    // the start, so the track does both.
                    ends = true;
                } else if (start < t && t < end) {
                    // A segment that runs across t counts as ending and starting there: for t =
                    // 10, a segment from 5 to 15 is treated like two segments that meet at 10.
                    starts = true;
                    ends = true;
                }
                // Relies on the segments standing in order of their start times: once one starts
                // after t, no later one can touch it.
                if (start > t) break;
            }
        }
        // A track with neither mark, such as one with a gap at t or without segments, is counted
        // in no group and cannot cause a misalignment.
        if (starts && ends) {
            ++both;
        } else if (starts) {
            ++onlyStarts;
        } else if (ends) {
            ++onlyEnds;
        }
    }
    // True as soon as two groups are filled. If one angle has segments 0 to 10 and 10 to 20 and
    // another only 0 to 10, then at t = 10 one does both and the other only ends, so the result is
    // true. Two angles that both continue give false.
    return (onlyStarts > 0 && onlyEnds > 0) || (both > 0 && (onlyStarts > 0 || onlyEnds > 0));
}

bool PGCEditor::HasMotionVideo() {
    TrackEditor video = GetVideoTrack();
    // Without a valid video track there are no segments to read, and the answer is false.
    if (!video.IsValid()) return false;
    // Only the segments of the one track that GetVideoTrack gives are looked at; further video
    // tracks do not count.
    const SegmentArray segments = video.GetStreamArray();
    const uint32_t count = segments.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        // The conversion to unsigned turns a negative class code into a large number, which the
        // range test below then rejects.
        const uint32_t classType = static_cast<uint32_t>(segments.GetAt(i).GetStreamClassType());
        // The range covers the codes whose upper 16 bits are 1: 0x10000 and 0x1FFFF pass, 0x20000
        // does not. The first match ends the walk.
        if (classType >= 0x10000 && classType <= 0x1FFFF) return true;
    }
    return false;
}

bool PGCEditor::IsMotionMenu() {
    // Sound alone is enough: a menu over a still picture with an audio track longer than 0 counts
    // as a motion menu.
    return IsMenu() && (HasMotionVideo() || GetAudioEndTime() > 0.0);
}

bool PGCEditor::IsSlideshow() {
    // The domain is tested first, so the slideshow node is fetched for titles only, and a
    // slideshow flag stored in a menu has no effect.
    return GetDomainType() == 4 && GetSlideshow().GetIsSlideshow();
}

bool PGCEditor::IsTimelinePGC() {
    // The stored flag as it stands, whatever the domain. IsTimeline adds the test for a title, so
    // a menu with this flag set gives true here and false there.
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
    // The user name and the selection lie in the overview, the one child whose edits PGCArrayIndex
    // notes besides the chain's own slots. Storing them in another child would leave the index
    // with old answers.
    GetOverview().SetUserName(name);
}

bool PGCEditor::IsSelected() {
    return GetOverview().GetSelected();
}

void PGCEditor::SetSelected(bool selected) {
    GetOverview().SetSelected(selected);
}

bool PGCEditor::IsChaptersMenu() {
    // The tests run from left to right: an unbound editor answers false before its domain is read,
    // and the overview is opened for menus only.
    return IsValid() && IsMenu() && GetOverview().GetIsChaptersMenuPGC();
}

bool PGCEditor::IsFirstEntryPoint(EntryPointEditor& entryPoint) {
    if (!IsValid()) ThrowTesmarMessage(AuthoringMessages::kMenuLinkStyleErrors[2]); // -37002
    // The two arguments are treated differently: an invalid chain throws above, while an invalid
    // entry point only takes part with an empty name.
    const std::string name = entryPoint.IsValid() ? entryPoint.GetName() : std::string();
    // Entry points are compared by name, not by node. The count is tested first so that element 0
    // is not read from an empty list.
    return GetEntryPointCount() > 0 && GetEntryPointAt(0).GetName() == name;
}

void PGCEditor::SetNeedsRefresh(bool needsRefresh) {
    GetOverview().SetNeedsRefresh(needsRefresh);
}

void PGCEditor::SetPtlCountryCode(uint32_t code) {
    GetOverview().SetPtlCountryCode(code);
}

// ---- Client cache ----------------------------------------------------------------------------------------

PGCCache::~PGCCache() = default;

AVUndo::ClientCache* PGCCache::Clone() const {
    // Both numbers go into the copy, so a cloned cache keeps its budget. PGCArrayIndex, by
    // contrast, returns null from its Clone and is built anew.
    return new PGCCache(budget_, second_);
}

PGCCache& PGCEditor::GetPGCCache() {
    AVUndo::ClientCache* cache = GetCache();
    // The cache is made on first need; later calls find it in the slot and return the same object.
    if (cache == nullptr) {
        // With the nothrow form a failed allocation gives null, so it is reported through
        // ThrowKVErr like the other failure below and not as std::bad_alloc.
        auto* made = new (std::nothrow) PGCCache();
        if (made == nullptr) ThrowKVErr(1);
        // The pointer is handed to the slot and nothing here deletes it. The returned reference is
        // good only while the slot keeps this cache.
        SetCache(made);
        return *made;
    }
    auto* own = dynamic_cast<PGCCache*>(cache);
    // A client cache of another class in the slot is an error; it is neither replaced nor reused.
    // The next line relies on ThrowKVErr not returning, since the pointer is null in that case.
    if (own == nullptr) ThrowKVErr(1);
    return *own;
}

void PGCEditor::SetCachedBudget(uint32_t budget, uint32_t second) {
    GetPGCCache().Set(budget, second);
}

// ---- Registration ----------------------------------------------------------------------------------------

void PGCEditor::SetPrototype(const PGCEditor& prototype) {
    DravelCore::PGCEditorBase::kSchema.SetPrototype(prototype);
}

// The ten steps, in this order. The command classes are registered by the entry points (step 1)
// and again in step 8; the second registration replaces the first.
void PGCEditor::RegisterPrototypes() {
    using namespace DravelCore;
    // 1: entry points ("bp") and their classes.
    SetElementPrototype(PGCKeys::entryPointElement, EntryPointArray());
    EntryPointEditor::RegisterPrototypes();
    // 2: time markers ("tm").
    SetElementPrototype(PGCKeys::eDVDTimeMarkerElement, eDVDTimeMarkerArray());
    eDVDTimeMarkerEditor::RegisterPrototypes();
    // 3: the overview.
    PGCOverviewEditor::RegisterPrototype();
    // 4: slideshow, timeline, remote-control override.
    SlideshowEditor::RegisterPrototypes();
    TimelineEditor::RegisterPrototypes();
    GlobalRCOverrideEditor::RegisterPrototypes();
    // 5: audio stream controls ("PGC_AST_CTLT"), navigation control.
    SetElementPrototype(PGCKeys::PGC_AST_CTLTElement, AudStreamControlArray());
    AudStreamControlEditor::RegisterPrototypes();
    NavigationControlEditor::RegisterPrototypes();
    // 6: colour palette ("cp").
    SetElementPrototype(PGCKeys::PGC_PLTElement, ColorPaletteArray());
    ColorPaletteEditor::RegisterPrototypes();
    // 7: subpicture stream controls ("sctl").
    SetElementPrototype(PGCKeys::PGC_SPST_CTLTElement, SPStreamControlArray());
    SPStreamControlEditor::RegisterPrototypes();
    // 8: the "cmd" lists of PostCommand and PreCommand, the command classes.
    SetElementPrototype(PGCKeys::PostCommandElement, CommandArray());
    SetElementPrototype(PGCKeys::PreCommandElement, CommandArray());
    CommandEditor::RegisterPrototypes();
    // 9: tracks ("trk"), with their segments, audio channels and text data.
    SetElementPrototype(PGCKeys::trackElement, TrackArray());
    TrackEditor::RegisterPrototypes();
    // 10: the program chain.
    SetPrototype(PGCEditor());
}

// ---- Program-chain list -------------------------------------------------------------------------------

ElementClass& PGCArray::WorkingListElement() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays usable and all working lists share one element record.
    static NameRecord element("PGC");
    return element;
}

PGCArray::PGCArray(EditorBase& owner) : EditorArray<PGCEditor>(owner, WorkingListElement()) {}

namespace {

// The number of program chains of the list for which the test holds, walking the whole list.
template <class Test> uint32_t CountProgramChains(const PGCArray& list, Test&& test) {
    uint32_t count = 0;
    // The loop makes an editor for each chain. It is a non-const copy because the tests call
    // methods such as IsSelected that are not const.
    for (PGCEditor pgc : list) {
        if (test(pgc)) ++count;
    }
    return count;
}

PGCArrayIndex::Kind KindAsked(bool menus) {
    // Only menus and titles can be asked for; a chain of any other domain matches neither value.
    return menus ? PGCArrayIndex::kMenu : PGCArrayIndex::kTitle;
}

} // namespace

// The questions below read the list's kept index (PGCArrayIndex) rather than walking the chains:
// making a movie asks them all, and a project can hold thousands of chains.

uint32_t PGCArray::CountMenuPGCs() const {
    // An editor without a node has no chains. The test is needed because the node is dereferenced
    // below.
    if (GetNode() == nullptr) return 0;
    // The index may be built inside this local and returned by reference, so it has to be declared
    // here, outside the call, and live as long as the result is used.
    std::optional<PGCArrayIndex> scratch;
    return PGCArrayIndex::For(*GetNode(), scratch).Count(PGCArrayIndex::kMenu);
}

uint32_t PGCArray::CountTitlePGCs() const {
    if (GetNode() == nullptr) return 0;
    std::optional<PGCArrayIndex> scratch;
    return PGCArrayIndex::For(*GetNode(), scratch).Count(PGCArrayIndex::kTitle);
}

bool PGCArray::HasUserName(bool menus, const std::u16string& name) const {
    if (GetNode() == nullptr) return false;
    // Compared as the tree stores the names (UTF-8).
    std::optional<PGCArrayIndex> scratch;
    return PGCArrayIndex::For(*GetNode(), scratch).HasUserName(KindAsked(menus), WideToUtf8(name));
}

std::vector<uint32_t> PGCArray::GetSelectedIndexes(bool menus) const {
    std::vector<uint32_t> selected;
    uint32_t index = 0;
    // The walk reads the nodes directly, because the kept index knows which chains are selected
    // but not where they stand in the list.
    const AVTreeMultiNode* node = GetNode();
    if (node == nullptr) return selected;
    // The position advances for every child, also for those skipped below, so the results are list
    // indexes fit for GetAt. In a list of menu, title and selected menu, asking for menus gives 2.
    for (auto it = node->ChildBegin(); !(it == node->ChildEnd()); ++it, ++index) {
        const AVTree* pgc = it.AsTree();
        if (pgc == nullptr || PGCArrayIndex::KindOf(*pgc) != KindAsked(menus)) continue;
        const AVTree* overview = FieldKey::FindSubtree(DravelCore::PGCKeys::overview, *pgc);
        // A chain without an overview counts as not selected, and none is created to find that
        // out.
        if (overview != nullptr && FieldKey::Get<bool>(DravelCore::PGCOverviewKeys::selected, *overview))
            selected.push_back(index);
    }
    return selected;
}

std::vector<PGCEditor> PGCArray::GetSelectedChains(bool menus) const {
    std::vector<PGCEditor> chains;
    if (GetNode() == nullptr) return chains;
    std::optional<PGCArrayIndex> scratch;
    const PGCArrayIndex& index = PGCArrayIndex::For(*GetNode(), scratch);
    // One selected chain (or none) needs no order, and so no walk.
    if (index.CountSelected(KindAsked(menus)) <= 1) {
        for (AVTree* pgc : index.Selected(KindAsked(menus)))
            chains.emplace_back(EditorLocator{pgc, GetRoot(), GetAccessor(), nullptr});
        return chains;
    }
    // The index holds the selected chains unordered. With two or more, the list is walked once so
    // that the result follows list order.
    for (const uint32_t at : GetSelectedIndexes(menus)) chains.push_back(GetAt(at));
    return chains;
}

namespace {

// The array index of the n-th program chain the walk passes (from 0); the child count when fewer.
template <class Iterator> uint32_t IndexOfNth(Iterator it, const Iterator& end, uint32_t n) {
    for (uint32_t seen = 0; !(it == end); ++it, ++seen)
        if (seen == n) return it.Index();
    return end.Index();
}

// The number of the first program chain the walk passes whose node name is `name`.
template <class Iterator> uint32_t NumberOfNamed(Iterator it, const Iterator& end, const std::string& name) {
    for (uint32_t seen = 0; !(it == end); ++it, ++seen)
        if ((*it).GetName() == name) return seen;
    // A missing name is thrown and not returned as a number, so callers need no special value to
    // test for.
    throw NamedItemNotFound(name);
}

template <class Test> PGCEditor FirstSelected(const PGCArray& pgcs, Test test) {
    for (uint32_t i = 0; i < pgcs.GetChildCount(); ++i) {
        PGCEditor pgc = pgcs.GetAt(i);
        // The first match in list order wins, even when several chains are selected.
        if (pgc.IsSelected() && test(pgc)) return pgc;
    }
    // With no match the caller gets an unbound editor and has to test it before use.
    return PGCEditor();
}

} // namespace

uint32_t PGCArray::IndexOfMenu(uint32_t n) const {
    return IndexOfNth(MenuBegin(), MenuEnd(), n);
}

uint32_t PGCArray::IndexOfTitle(uint32_t n) const {
    return IndexOfNth(TitleBegin(), TitleEnd(), n);
}

uint32_t PGCArray::IndexOfMenuByName(const std::string& name) const {
    // Gives the menu's number among the menus, from 0, and not its place in the list; IndexOfMenu
    // turns one into the other. In a list of a title, menu A and menu B, the name B gives 1, and
    // IndexOfMenu(1) gives 2.
    return NumberOfNamed(MenuBegin(), MenuEnd(), name);
}

uint32_t PGCArray::TitleNumberOf(const std::string& name) const {
    return NumberOfNamed(TitleBegin(), TitleEnd(), name);
}

void PGCArray::GetSelectedMenu(PGCEditor& out) const {
    // The output is assigned in every case, so an editor left from an earlier call is unbound when
    // no menu is selected.
    out = FirstSelected(*this, [](PGCEditor& pgc) { return pgc.IsMenu(); });
}

void PGCArray::FindSelectedTitle(PGCEditor& out) const {
    out = FirstSelected(*this, [](PGCEditor& pgc) { return pgc.IsTitle(); });
}

uint32_t PGCArray::CountSelectedMenuPGCs() const {
    // Opens an editor on each chain and does not ask the kept index, so each call costs a walk
    // over the whole list.
    return CountProgramChains(*this, [](PGCEditor& pgc) { return pgc.IsSelected() && pgc.IsMenu(); });
}

uint32_t PGCArray::CountSelectedTitlePGCs() const {
    return CountProgramChains(*this, [](PGCEditor& pgc) { return pgc.IsSelected() && pgc.IsTitle(); });
}

void PGCArray::ResetParentalFields() {
    constexpr uint32_t kNoCountry = 23130; // 0x5A5A
    for (PGCEditor pgc : *this) {
        // The two values lie in different nodes, this one in the chain itself and the country code
        // in its overview. Both are reset for chains of every domain.
        pgc.SetPTL_ID_FLD(0);
        pgc.SetPtlCountryCode(kNoCountry);
    }
}

void PGCArray::CollectSessionFileRefs(SFReferenceSet& references) {
    // All chains add to the caller's set, which keeps whatever it held before.
    for (PGCEditor pgc : *this) pgc.CollectSessionFileRefs(references);
}
