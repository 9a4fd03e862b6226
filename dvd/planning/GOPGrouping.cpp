// The GOP grouping pass over the cells of a domain's VOBs.
#include "dvd/planning/GOPGrouping.h"

#include <algorithm>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/VobuPartitioner.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Debug channel of the VOBU planning.
constexpr int kGOPGroupingVobuChannel = 24;
// Cells handled per step.
constexpr std::size_t kGOPGroupingCellsPerStep = 10;
// Field period of 525/60 video in 27 MHz ticks.
constexpr int64_t kGOPGroupingNTSCField = 450450;
// The domain compliance setting that allows long VOBUs.
constexpr uint32_t kGOPGroupingLongVobuCompliance = 2;

template <class Context> std::string GOPGroupingText(const Context& context) {
    std::ostringstream text;
    text << context;
    return text.str();
}

void GOPGroupingAddGOP(VobuPartitioner& partitioner, const CVNode& vob, int64_t s, int64_t d, bool video,
                       bool last) {
    // Only the partitioner's std::runtime_error is rewritten here; s, the start of the GOP being
    // added, gives the position named in the text.
    try {
        partitioner.AddGOP(s, d, video, last);
    } catch (const std::runtime_error& e) {
        const std::string text =
            "GOP grouper error at " + GOPGroupingText(PGCInfo::FromNodeAtTime(vob, s)) + " : " + e.what();
        ThrowDVDErrMsg(-1, text.c_str());
    }
}

// Walks the current cell from its start to its end as a chain of spans, s being the start and d
// the length of the span added next. While withVideo is set the spans come from the video list
// through p; otherwise they are synthetic and run up to target, which is either the start of the
// GOP at p or the end of the cell. The frozen partitioner then supplies the cell's VOBUs.
void GroupCellGOPs(GOPGroupingState& state) {
    CVNode& vob = *state.vob;
    CCellNode& cell = vob.Cells()[state.cell];
    const int64_t cellStart = cell.StartTime;
    const int64_t cellEnd = cell.StartTime + cell.PlayTime;

    VobuPartitioner partitioner(state.assetCompliance == kGOPGroupingLongVobuCompliance);
    partitioner.Reset(true, true);

    const auto* video = dynamic_cast<const VideoAUList*>(vob.AULists().Find(kStreamVideo, 0));
    if (video == nullptr) {
        const std::string text = "PGC " + PGCInfo::NameOf(vob) + ".";
        ThrowDVDErrMsg(-1, text.c_str());
    }
    // Every field period other than the 525/60 one gets the 625/50 length.
    state.syntheticGOPLimit =
        video->FieldPeriod() == kGOPGroupingNTSCField ? kSyntheticGOPTicksNTSC : kSyntheticGOPTicksPAL;
    const int64_t limit = state.syntheticGOPLimit;

    AUList::Iterator p = video->FindByPTS(cellStart);
    bool withVideo = true;
    int64_t target = cellEnd;
    int64_t s = cellStart;
    int64_t d = 0;
    if (!p.AtEnd()) {
        std::tie(s, d) = GOPSpanAt(p);
    } else {
        // No picture at or after the cell start: the cell is filled without video, which the checking
        // walk then refuses.
        withVideo = false;
        // The cut at target makes the last synthetic GOP end exactly there. With the 525/60 limit,
        // a cell of 30000000 ticks without video gets spans of 11711700, 11711700 and 6576600.
        d = std::min(limit, target - s);
    }

    for (;;) {
        // A video GOP that runs past the cell end is not shortened: it is added with its full
        // length and ends the walk.
        const bool last = s + d >= cellEnd;
        GOPGroupingAddGOP(partitioner, vob, s, d, withVideo, last);
        if (last) break;

        if (!p.AtEnd() && p->IsStill()) {
            // A still holds its picture until the next GOP: the gap is filled with synthetic GOPs.
            NextGOP(p);
            // Take a still that covers 0 to 900900, with the next GOP, not a still, at 27000000:
            // synthetic GOPs then start at 900900, 12612600 and 24324300, the last one only
            // 2675700 long, and video resumes at 27000000.
            target = p.AtEnd() ? cellEnd : std::min(p.AbsolutePTS(), cellEnd);
            withVideo = false;
        } else if (withVideo) {
            NextGOP(p);
            if (!p.AtEnd()) {
                // Between GOPs with video, s is read from the list again instead of being added up
                // from the lengths.
                std::tie(s, d) = GOPSpanAt(p);
                continue;
            }
            target = cellEnd;
            withVideo = false;
            LogChannelScope log(kGOPGroupingVobuChannel);
            if (log.IsEnabled())
                log.Stream() << "  Appending NULL Video from: " << std::setprecision(12) << double(s + d)
                             << " to " << double(cellEnd) << std::endl;
        }

        // This step is reached only when the next span starts without video; the video case has
        // already gone back to the top of the loop.
        s += d;
        d = std::min(limit, target - s);
        // A target before the cell end was taken from the GOP at p, so p is valid here. If the
        // still already reached that GOP, d is 0 at this point and the GOP's own span replaces it
        // before anything is added. A target at the cell end needs no return to video, as the loop
        // ends there.
        if (target < cellEnd && s >= target) {
            std::tie(s, d) = GOPSpanAt(p);
            withVideo = true;
        }
    }

    // The VOBU count and the list of GOPs are read only after the partitioner has been frozen.
    partitioner.Freeze();
    if (partitioner.VobuCount() == 0) {
        const std::string text = "The GOP structure in the cell starting at " +
                                 GOPGroupingText(PGCInfo::FromCell(cell)) +
                                 " could not be broken into VOBUs.";
        ThrowDVDErrMsg(-1, text.c_str());
    }
    // One entry of the partitioner becomes one VOBU. Its video duration may be shorter than its
    // whole duration, and MarkCellVOBUs tells from the difference where the video stops.
    for (const GOPInfo& gop : partitioner.GOPs()) {
        CVobuNode& vobu = cell.AppendVOBU();
        vobu.StartTime = gop.start;
        vobu.PlayTime = gop.duration;
        vobu.VidPlayTime = gop.videoDuration;
        vobu.UserOperations = cell.UserOperations;
    }
}

// The first VOBU after the cell's last one: the first VOBU of the next cell that has any; null at the
// end of the VOB.
const CVobuNode* GOPGroupingVobuAfterCell(const CVNode& vob, std::size_t cell) {
    for (std::size_t next = cell + 1; next < vob.Cells().size(); ++next)
        if (!vob.Cells()[next].VOBUs().empty()) return &vob.Cells()[next].VOBUs().front();
    return nullptr;
}

// Looks ahead to the VOBU that follows, possibly in a later cell, so every cell of the VOB must
// have been grouped before the first one is marked.
void MarkCellVOBUs(GOPGroupingState& state) {
    CCellNode& cell = state.vob->Cells()[state.cell];
    std::vector<CVobuNode>& vobus = cell.VOBUs();
    for (std::size_t i = 0; i < vobus.size(); ++i) {
        CVobuNode& vobu = vobus[i];
        if (vobu.VidPlayTime <= 0) {
            vobu.VidPlayTime = 0;
            if (i == 0) {
                const std::string text =
                    "Video is required a the cell start " + GOPGroupingText(PGCInfo::FromCell(cell)) + ".";
                ThrowDVDErrMsg(-1, text.c_str());
            }
        } else if (vobu.PlayTime > vobu.VidPlayTime) {
            // The video stops inside this VOBU, for example with a play time of 900900 of which
            // only 450450 has video.
            vobu.VideoEnds = true;
        } else {
            // Video fills this VOBU to its end, so it is the last one with video only if the next
            // VOBU has none. The last VOBU of the VOB has no successor and is not marked by this
            // test.
            const CVobuNode* next =
                i + 1 < vobus.size() ? &vobus[i + 1] : GOPGroupingVobuAfterCell(*state.vob, state.cell);
            if (next != nullptr && next->VidPlayTime <= 0) vobu.VideoEnds = true;
        }
    }
}

} // namespace

// For a VOB of 12 cells and n = 10, successive calls return 10, 2, 10, 2 and 0: both phases walk
// all cells, and a call never spans two phases. n must be above 0, since a call with n = 0 handles
// nothing and returns the same 0 that means done.
std::size_t StepGOPGrouping(GOPGroupingState& state, std::size_t n) {
    CVNode& vob = *state.vob;
    if (vob.Preserved) return 0;
    const std::size_t cells = vob.Cells().size();
    std::size_t handled = 0;
    if (state.phase == 0) {
        while (handled < n && state.cell < cells) {
            GroupCellGOPs(state);
            ++state.cell;
            ++handled;
        }
        if (state.cell >= cells) {
            // The return below still reports the cells grouped in this call, so the caller comes
            // back and the marking starts at cell 0. A VOB without cells returns 0 here and is
            // finished.
            state.phase = 1;
            state.cell = 0;
        }
        return handled;
    }
    while (handled < n && state.cell < cells) {
        MarkCellVOBUs(state);
        ++state.cell;
        ++handled;
    }
    return handled;
}

void VobuPlanner(VOBSNode& blocks) {
    LogChannelScope log(kGOPGroupingVobuChannel);
    if (log.IsEnabled()) log.Stream() << "  **VobuPlanning" << std::endl;
    for (CBlockNode& block : blocks.Blocks()) {
        if (log.IsEnabled())
            log.Stream() << "    GOPGrouping a block with " << block.VOBCount() << " VOB." << std::endl;
        for (const std::shared_ptr<CVNode>& vob : block.VOBs()) {
            GOPGroupingState state(*vob, blocks.AssetCompliance);
            // The work is done in the condition. The state is new for each VOB, so phase and cell
            // index start at 0.
            while (StepGOPGrouping(state, kGOPGroupingCellsPerStep) != 0) {
            }
        }
    }
}
