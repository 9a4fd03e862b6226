// The PGC size cache: change notifications collect touched program chains, the end of the outermost
// delivery recomputes each once.
#include "dvd/operations/engine/BitBudgetCalculator.h"

#include <algorithm>
#include <utility>

#include "dvd/model/DREditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/operations/compilation/PGCSizeEstimate.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorBase.h"

namespace {

// Only these two project types are told apart here; any other value takes the DVD path in
// RecomputePGC.
enum : uint32_t { kBudgetSVCD = 1, kBudgetVCD = 2 };
constexpr uint64_t kCDChainSectors = 150;
constexpr uint32_t kBudgetCDSectorBytes = 2352;
// A right shift by 11 divides by 2048 and drops the remainder: 5000 bytes give 2 sectors.
constexpr uint32_t kBudgetDVDSectorShift = 11;

uint32_t BudgetProjectType(DREditor& project) {
    return static_cast<uint32_t>(project.GetProjectType());
}

} // namespace

BitBudgetCalculator::BitBudgetCalculator() = default;

BitBudgetCalculator::~BitBudgetCalculator() {
    for (const std::unique_ptr<EditorBase>& editor : registered_) {
        // The try sits inside the loop so that one node that throws does not keep the rest from
        // being unregistered, and so that nothing escapes the destructor.
        try {
            if (editor->IsValid() && editor->IsNotifyRegistered(this)) editor->UnregisterNotify(this);
        } catch (...) {
            // A node on its way out: nothing left to unregister from.
        }
    }
}

AVUndo::ClientCache* BitBudgetCalculator::Clone() const {
    return nullptr;
}

// Safe to repeat for a node: one that already notifies this object is skipped, so registered_ gets
// no second copy. Callers mostly pass local editors, hence the stored clone; it is made before
// RegisterNotify so that a failing Clone leaves the node unregistered.
void BitBudgetCalculator::Register(EditorBase& editor) {
    if (!editor.IsValid() || editor.IsNotifyRegistered(this)) return;
    std::unique_ptr<EditorBase> copy(editor.Clone());
    editor.RegisterNotify(this);
    registered_.push_back(std::move(copy));
}

void BitBudgetCalculator::MarkDirty(const PGCEditor& pgc) {
    if (!pgc.IsValid()) return;
    // Compared by node, because separate PGCEditor objects can stand for the same chain.
    const bool listed = std::any_of(dirty_.begin(), dirty_.end(),
                                    [&](const PGCEditor& entry) { return entry.IsSameNode(pgc); });
    if (!listed) dirty_.push_back(pgc);
}

void BitBudgetCalculator::MarkAllDirty(EditorBase& anyInProject) {
    PGCArray pgcs = GetDREditor(anyInProject).GetPGCArray();
    for (uint32_t i = 0; i < pgcs.GetCount(); ++i) MarkDirty(pgcs.GetAt(i));
}

void BitBudgetCalculator::OnValueChanged(EditorBase* editor, const AVUndo::NameSet&) {
    // A null editor makes the cast yield null, so it needs no check of its own. The chains are
    // only listed here; the recompute waits for OnEndChange.
    if (dynamic_cast<TranscodeParamsEditor*>(editor) != nullptr) MarkAllDirty(*editor);
}

// The editor is the array that received the child, and the name identifies the child within it.
// The new node has to be registered here, or its later changes would not reach this object.
void BitBudgetCalculator::OnChildInserted(EditorBase* editor, const std::string& name) {
    if (editor == nullptr) return;
    if (dynamic_cast<PGCArray*>(editor) != nullptr) {
        OnPGCInserted(*editor, name);
    } else if (auto* tracks = dynamic_cast<TrackArray*>(editor)) {
        TrackEditor track = tracks->FindByName(name);
        Register(track);
        SegmentArray segments = track.GetStreamArray();
        Register(segments);
        // The parent chain may be null, in which case there is nothing to mark.
        if (PGCEditor* owner = tracks->GetParentPGC()) MarkDirty(*owner);
    } else if (auto* segments = dynamic_cast<SegmentArray*>(editor)) {
        SegmentEditor segment = segments->FindByName(name);
        Register(segment);
        if (TrackEditor* track = SegmentEditor::GetParentTrackEditor(*segments))
            if (PGCEditor* owner = track->GetParentPGC()) MarkDirty(*owner);
    }
}

// A chain can arrive already filled, so its tracks, segments and slideshow are walked and
// registered at once instead of waiting for insert notifications of their own.
void BitBudgetCalculator::OnPGCInserted(EditorBase& array, const std::string& name) {
    DREditor& project = GetDREditor(array);
    TranscodeParamsEditor params = project.GetTranscodeParams();
    // Repeated for each inserted chain, but Register ignores it after the first time.
    Register(params);
    PGCEditor pgc = static_cast<PGCArray&>(array).FindByName(name);
    if (!pgc.IsValid()) return;
    Register(pgc);
    TrackArray tracks = pgc.GetTrackArray();
    Register(tracks);
    for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
        TrackEditor track = tracks.GetAt(t);
        Register(track);
        SegmentArray segments = track.GetStreamArray();
        Register(segments);
        for (uint32_t s = 0; s < segments.GetCount(); ++s) {
            SegmentEditor segment = segments.GetAt(s);
            Register(segment);
        }
    }
    if (pgc.IsSlideshow()) {
        SlideshowEditor slideshow = pgc.GetSlideshow();
        Register(slideshow);
    }
    // The menu's uses are counted here. The flush that follows normally passes countUp as false,
    // so a source noted with a use count of 1 stays at 1 when the chain is recomputed.
    if (pgc.IsMenu() && pgc.IsMotionMenu()) NoteMotionMenuSources(pgc, true);
    MarkDirty(pgc);
}

void BitBudgetCalculator::OnChildRemoving(EditorBase* editor, const std::string&) {
    if (editor == nullptr) return;
    if (auto* pgcs = dynamic_cast<PGCArray*>(editor)) {
        // The chain has left the array: every listed chain that is no longer one of its children goes.
        std::vector<PGCEditor> kept;
        for (PGCEditor& entry : dirty_) {
            bool present = false;
            for (uint32_t i = 0; i < pgcs->GetCount() && !present; ++i)
                present = pgcs->GetAt(i).IsSameNode(entry);
            if (present) kept.push_back(std::move(entry));
        }
        dirty_ = std::move(kept);
        // Use counts are not lowered one by one; the map is emptied, and recount_ makes the next
        // Flush count uses for the chains it recomputes.
        sources_.clear();
        recount_ = true;
    } else if (auto* tracks = dynamic_cast<TrackArray*>(editor)) {
        if (PGCEditor* owner = tracks->GetParentPGC()) MarkDirty(*owner);
    } else if (auto* segments = dynamic_cast<SegmentArray*>(editor)) {
        if (TrackEditor* track = SegmentEditor::GetParentTrackEditor(*segments))
            if (PGCEditor* owner = track->GetParentPGC()) MarkDirty(*owner);
    }
}

void BitBudgetCalculator::OnBeginChange(EditorBase* editor, bool changed) {
    // Raised before the early return, because OnEndChange lowers the depth for unchanged and null
    // deliveries too.
    ++depth_;
    if (!changed || editor == nullptr) return;
    if (auto* segment = dynamic_cast<SegmentEditor*>(editor)) {
        if (TrackEditor* track = segment->GetParentTrack())
            if (PGCEditor* owner = track->GetParentPGC()) MarkDirty(*owner);
    }
    // The encode parameters live in sub-nodes of "TranscodeParams": a change below it arrives as a
    // changed delivery of that node rather than as a value change of its own children.
    if (dynamic_cast<TranscodeParamsEditor*>(editor) != nullptr) MarkAllDirty(*editor);
    if (dynamic_cast<SlideshowEditor*>(editor) != nullptr) {
        // The pointer form of the cast gives null when the parent is not a program chain, where a
        // reference cast would throw.
        if (auto* owner = dynamic_cast<PGCEditor*>(&editor->GetParentEditor())) MarkDirty(*owner);
    }
}

// Flushes only on the step from 1 to 0: with two nested deliveries the inner end goes from 2 to 1
// and does nothing, the outer one recomputes. The depth is lowered before Flush, so an error there
// does not leave it too high. An end at depth 0 is ignored.
void BitBudgetCalculator::OnEndChange(EditorBase*) {
    const int32_t before = depth_;
    if (depth_ > 0) --depth_;
    if (before == 1) Flush();
}

void BitBudgetCalculator::Flush() {
    if (dirty_.empty() && !recount_) return;
    // Each chain is taken off the list once its estimate is stored, so that an error leaves the
    // chains not yet done listed for the next flush.
    while (!dirty_.empty()) {
        // A copy, so that the editor in use does not depend on the vector's storage. A chain that
        // is no longer valid is dropped without an estimate.
        PGCEditor pgc = dirty_.front();
        if (pgc.IsValid()) RecomputePGC(pgc, recount_);
        dirty_.erase(dirty_.begin());
    }
    // Reached only when the whole list is done; after an error the flag stays set for the next
    // attempt.
    recount_ = false;
}

uint64_t BitBudgetCalculator::RecomputePGC(PGCEditor& pgc, bool countUp) {
    DREditor& project = GetDREditor(pgc);
    const uint32_t type = BudgetProjectType(project);
    uint64_t sectors = kCDChainSectors;
    if (type != kBudgetSVCD && type != kBudgetVCD) {
        // The mask keeps the returned value equal to the 32-bit value stored below.
        sectors = PGCSizeEstimate::EstimatePGCSectors(pgc) & 0xFFFFFFFFu;
        if (pgc.IsMotionMenu()) NoteMotionMenuSources(pgc, countUp);
    }
    pgc.SetCachedBudget(static_cast<uint32_t>(sectors), 0);
    return sectors;
}

// Notes up to two sources: the background stream and the first segment of the audio track. A
// missing background does not stop the audio from being noted.
void BitBudgetCalculator::NoteMotionMenuSources(PGCEditor& pgc, bool countUp) {
    DREditor& project = GetDREditor(pgc);
    std::string background;
    uint32_t backgroundId = 0;
    if (MenuPGC::GetBackgroundStreamRef(pgc, background, backgroundId))
        NoteSource(project, background, backgroundId, countUp);
    TrackEditor audio = pgc.GetAudioTrack();
    if (!audio.IsValid()) return;
    SegmentEditor first = audio.GetFirstSegment();
    if (!first.IsValid()) return;
    StreamRefEditor ref = first.GetStreamRef();
    NoteSource(project, ref.GetSFRef(), ref.GetStreamID(), countUp);
}

// Entries are keyed by session file alone, so two streams of one file share an entry and its size.
// A first counted use creates it with a count of 1, a second raises it to 2; with countUp false an
// existing count stays and an unknown file is not added.
void BitBudgetCalculator::NoteSource(DREditor& project, const std::string& sessionFile, uint32_t streamId,
                                     bool countUp) {
    if (sessionFile.empty()) return;
    auto found = sources_.find(sessionFile);
    if (found != sources_.end()) {
        SourceSize size = found->second;
        if (countUp) ++size.useCount;
        // Zero sectors means no size has been found yet, so it is asked for again on each call.
        // Work is done on a copy, so an error here leaves the stored entry, count included,
        // unchanged.
        if (size.sectors == 0) size.sectors = GetSourceSectors(project, sessionFile, streamId);
        found->second = size;
        return;
    }
    if (!countUp) return;
    sources_[sessionFile] = SourceSize{1, GetSourceSectors(project, sessionFile, streamId)};
}

uint64_t BitBudgetCalculator::GetSourceSectors(DREditor& project, const std::string& sessionFile,
                                               uint32_t streamId) {
    BasicSessionFileMgr manager(project, sessionFile, streamId);
    DVDStream& stream = manager.GetStream();
    if (stream.IsEmpty()) return 0;
    const uint64_t bytes = stream.GetSize(false);
    // For 1,000,000 bytes this gives 425 sectors, while the shift below gives 488. SVCD projects
    // take the shift as well.
    if (BudgetProjectType(project) == kBudgetVCD) return bytes / kBudgetCDSectorBytes;
    return bytes >> kBudgetDVDSectorShift;
}

// Registers on the array only; chains and what lies below them follow as OnChildInserted reports
// them. The unique_ptr owns the calculator until release hands it to the array node.
void InstallBitBudgetCalculator(DREditor& root) {
    PGCArray pgcs = root.GetPGCArray();
    auto calculator = std::make_unique<BitBudgetCalculator>();
    calculator->Register(pgcs);
    pgcs.SetCache(calculator.release());
}
