// The multiplexing phase of one domain: pack planning, SCRs by the simple or advanced multiplexer (angles
// in lock-step), VOBU addresses, interleaved-unit fields and the SCR origin of every VOB.
#include "dvd/build/MuxDriver.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildErrors.h"
#include "dvd/build/MuxScheduler.h"
#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/StreamMuxers.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/ILVUPlanner.h"
#include "dvd/planning/PlanVOBPacks.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// ReportOverrun throws with this code and text, and MultiplexContiguousBlock uses the same pair
// when it rethrows, so a caller sees one kind of error whichever of the two raised it.
constexpr int32_t kOverrunCode = -20404;
constexpr const char* kOverrunText = "Data exceeded multiplexable bit rate.";
// Ticks of the 27 MHz system clock: a duration of 54,000,000 ticks is 2.0 seconds.
constexpr double kMuxTicksPerSecondD = 27000000.0;
constexpr int32_t kMuxProgressSteps = 1000;
constexpr int32_t kAddressProgressPacks = 10000;
constexpr uint32_t kNoAngleAddress = 0x7FFFFFFF;
// Steps a multiplexer may take per planned pack before the run counts as stuck.
constexpr int64_t kMuxStepsPerPack = 64;

// Flattens the blocks into one list, in block order and then VOB order. The blocks keep ownership,
// so the pointers hold only while the blocks and their VOB lists are left unchanged.
std::vector<CVNode*> VOBsOf(VOBSNode& vobs) {
    std::vector<CVNode*> all;
    for (CBlockNode& block : vobs.Blocks())
        for (const auto& vob : block.VOBs()) all.push_back(vob.get());
    return all;
}

// Sums the packs of all streams of the VOB. The multiplexers take their step limit and the length
// of their progress from this sum, so planning has to come first.
int64_t PlannedPacks(const CVNode& vob) {
    int64_t packs = 0;
    for (const auto& [key, list] : vob.PackLists()) packs += list->PackCount();
    return packs;
}

// Every pack of the VOB gets absolute SCR 0.
void ClearVobScrs(CVNode& vob) {
    // A stored SCR is relative to its list's base time, so the negated base time is what reads
    // back as absolute 0. PrintMultiplexerHistory skips packs that read as 0.
    for (auto& [key, list] : vob.PackLists())
        for (int64_t& scr : list->SCRs()) scr = -list->BaseTime();
}

// A VOBU whose video ends with a sequence end code (the data packer writes one after every unit flagged
// so, in the pack that carries the unit's last byte) gets the flag and, as its sequence end time, the end
// of its last picture; its NAV pack reports it.
void MarkSequenceEnds(CVNode& vob) {
    PackList* video = vob.FindPackList(KeyIndexPair{kStreamVideo, 0});
    if (video == nullptr) return;
    std::vector<uint64_t> ends; // byte offsets just past each unit followed by a sequence end code
    uint64_t offset = 0;
    for (AUList::Iterator unit = video->AUs().Begin(); !unit.AtEnd(); ++unit) {
        // Running byte count of the video stream. Units of 5000, 3000 and 4000 bytes with the
        // second one flagged give a single end, 8000.
        offset += uint64_t(unit->Size());
        if (unit->HasSequenceEnd()) ends.push_back(offset);
    }
    if (ends.empty()) return;
    std::size_t next = 0;
    uint64_t packed = 0;
    for (PackCursor pack = video->Begin(); !pack.AtEnd() && next < ends.size(); pack.Next()) {
        // Counts the packed bytes on the same scale as the unit ends. With an end at 8000 and
        // packs of 2000 bytes, the fourth pack brings the sum to 8000 and is the one that carries
        // the unit's last byte.
        packed += uint64_t(pack.AUBytes());
        if (packed < ends[next]) continue;
        // A pack whose entry is null or no CVobuNode marks nothing, but the ends it covers are
        // still used up below. Several ends in one pack mark its VOBU once.
        if (auto* vobu = dynamic_cast<CVobuNode*>(pack.Entry())) {
            vobu->SeqEnd = true;
            // A negative play time is raised to 0 before the cast, which would otherwise turn it
            // into a huge unsigned value.
            vobu->SeqEndOffset = uint32_t(std::max<int64_t>(vobu->VidPlayTime, 0));
        }
        while (next < ends.size() && ends[next] <= packed) ++next;
    }
}

// The VOBUs of the VOB in order, across its cells.
std::vector<CVobuNode*> VobusOf(CVNode& vob) {
    std::vector<CVobuNode*> vobus;
    for (CCellNode& cell : vob.Cells())
        for (CVobuNode& vobu : cell.VOBUs()) vobus.push_back(&vobu);
    return vobus;
}

// The VOB's VOBUs cut into interleaved units: a unit ends where the next VOBU's mark differs.
std::vector<std::vector<CVobuNode*>> UnitsOf(CVNode& vob) {
    std::vector<std::vector<CVobuNode*>> units;
    const CVobuNode* previous = nullptr;
    for (CVobuNode* vobu : VobusOf(vob)) {
        // Marks 1, 1, 2, 2, 0 give three units of two, two and one VOBUs. Only neighbours are
        // compared, so a mark that returns later opens a new unit.
        if (previous == nullptr || previous->ILVUNum != vobu->ILVUNum) units.emplace_back();
        units.back().push_back(vobu);
        previous = vobu;
    }
    return units;
}

// Packs in one unit of an angle, summed from the VOBUs' PackCount, which CountVobuPacks must have
// set. A round past the angle's last unit counts 0 packs, so angles with fewer units can be summed
// with the others.
uint32_t UnitSize(const std::vector<std::vector<CVobuNode*>>& units, std::size_t round) {
    if (round >= units.size()) return 0;
    uint32_t size = 0;
    for (const CVobuNode* vobu : units[round]) size += vobu->PackCount;
    return size;
}

// Steps a multiplexer until it ends or a stream overruns; the guard ends a run that makes no progress.
// Answers the overrun key (empty when none).
template <typename Step> KeyIndexPair RunMultiplexer(Step step, int64_t packs, CountingTickler& progress) {
    // The extra 1 leaves a VOB without packs some steps in which to report its end. Ten packs give
    // a limit of 704.
    const int64_t limit = (packs + 1) * kMuxStepsPerPack;
    for (int64_t n = 0;; ++n) {
        if (n > limit) ThrowDVDErrMsg(-1, "Stream muxers are deadlocked.");
        KeyIndexPair overflow;
        const bool end = step(overflow);
        progress.Step();
        // The end is tested before the overrun, so a step that reports both counts as a finished
        // run.
        if (end) return KeyIndexPair{};
        if (IsMuxKey(overflow)) return overflow;
    }
}

void PrintKey(std::ostream& out, const KeyIndexPair& key) {
    out << "(" << key.kind << ", " << key.number << ")";
}

// Checks the units against the SCRs just assigned and answers the skip value that
// MultiplexAllBlocks may hand to the preceding block. A contiguous block has no interleave to
// check and answers 0. A pgc_error from here makes MultiplexBlock run the block a second time.
int32_t VerifyBlock(CBlockNode& block, int32_t skip) {
    switch (block.BlockType) {
    case kBlockContiguous:
        return 0;
    case kBlockInterleaved:
        return DirectorsILVUPlanner().CheckInterleave(block, skip);
    case kBlockMultiAngle:
        return AngleILVUPlanner().CheckInterleave(block, skip);
    default:
        ThrowDVDErrMsg(-1, "Unknown block type.");
    }
}

// Plans the interleaved units before any pack is sent; the block type picks the same planner class
// that VerifyBlock later checks with. Contiguous blocks need no plan, and an unknown type throws
// in both places.
void PrepareBlock(CBlockNode& block, int32_t skip) {
    switch (block.BlockType) {
    case kBlockContiguous:
        return;
    case kBlockInterleaved:
        DirectorsILVUPlanner().PlanDirectors(block, skip);
        return;
    case kBlockMultiAngle:
        AngleILVUPlanner().PlanAngles(block, skip);
        return;
    default:
        ThrowDVDErrMsg(-1, "Unknown block type.");
    }
}

// Flags the marked run of VOBUs that closes a contiguous block, looking only at its last VOB.
// Nothing is flagged unless the last VOBU has mark 1.
void MarkPreUnit(CBlockNode& block) {
    if (block.VOBCount() == 0) return;
    std::vector<CVobuNode*> vobus = VobusOf(block.VOB(block.VOBCount() - 1));
    if (vobus.empty() || vobus.back()->ILVUNum != 1) return;
    vobus.back()->UnitEnd = true;
    // Walks back over nonzero marks. With marks 0, 0, 1, 1, 1 the last VOBU gets UnitEnd and the
    // third gets UnitStart; a run of one VOBU gets both flags.
    std::size_t first = vobus.size() - 1;
    while (first > 0 && vobus[first - 1]->ILVUNum != 0) --first;
    vobus[first]->UnitStart = true;
}

// Fills the unit fields of an interleaved or multi-angle block. The units are taken to lie round
// by round: the first unit of each angle in angle order, then the second units, and so on. All
// distances are sums of PackCount, so the counts must be final before this runs.
void ComputeIlvuInfo(CBlockNode& block) {
    const std::size_t angles = block.VOBCount();
    std::vector<std::vector<std::vector<CVobuNode*>>> units;
    std::size_t rounds = 0;
    for (std::size_t i = 0; i < angles; ++i) {
        units.push_back(UnitsOf(block.VOB(i)));
        rounds = std::max(rounds, units.back().size());
    }
    const bool multiAngle = block.BlockType == kBlockMultiAngle;
    for (std::size_t round = rounds; round-- > 0;) {
        const bool last = round + 1 == rounds;
        for (std::size_t k = angles; k-- > 0;) {
            if (round >= units[k].size()) continue;
            const std::vector<CVobuNode*>& unit = units[k][round];
            uint32_t s = 0;
            // Going from the unit's last VOBU to its first makes s the number of packs from the
            // start of this VOBU to the end of the unit. VOBUs of 6 and 4 packs get ILVUEnd 3 for
            // the second and 9 for the first.
            for (std::size_t v = unit.size(); v-- > 0;) {
                CVobuNode& vobu = *unit[v];
                s += vobu.PackCount;
                vobu.ILVUEnd = s - 1;
                vobu.UnitEnd = v + 1 == unit.size();
                vobu.UnitStart = v == 0;
                // No round follows, so the fields for the next unit get fixed end values in place
                // of distances.
                if (last) {
                    vobu.NextILVUStart = 0xFFFFFFFF;
                    vobu.NextILVUSize = 0xFFFF;
                    if (multiAngle)
                        for (std::size_t i = 0; i < angles && i < kMaxAngles; ++i) {
                            vobu.SetAngleAddress(i, kNoAngleAddress);
                            vobu.SetAngleSize(i, 0);
                        }
                    continue;
                }
                std::vector<uint32_t> address(angles, 0);
                // address[i] is the distance in packs from this VOBU to angle i's unit in the next
                // round. Say two angles have units of 10 and 12 packs in this round and 8 and 9 in
                // the next. From the first VOBU of angle 0, address[0] is 10 + 12 = 22 and
                // address[1] is 22 + 8 = 30. From the first VOBU of angle 1, they are 12 and 20.
                address[0] = s;
                for (std::size_t i = k + 1; i < angles; ++i) address[0] += UnitSize(units[i], round);
                for (std::size_t i = 1; i < angles; ++i)
                    address[i] = address[i - 1] + UnitSize(units[i - 1], round + 1);
                vobu.NextILVUStart = address[k];
                vobu.NextILVUSize = static_cast<uint16_t>(UnitSize(units[k], round + 1));
                if (!multiAngle) continue;
                for (std::size_t i = 0; i < angles && i < kMaxAngles; ++i) {
                    // An angle can be reached only if its next unit starts in the cell this unit
                    // starts in. At a cell change, or when that angle has no further unit, the
                    // address becomes kNoAngleAddress and the size 0.
                    const bool sameCell = round + 1 < units[i].size() &&
                                          units[i][round + 1].front()->CellID() == unit.front()->CellID();
                    vobu.SetAngleAddress(i, sameCell ? address[i] : kNoAngleAddress);
                    vobu.SetAngleSize(i, sameCell ? static_cast<uint16_t>(UnitSize(units[i], round + 1)) : 0);
                }
            }
        }
    }
}

// Walks the packs in order: a NAV pack makes its VOBU current (atNav) and restarts the count; every pack
// then sets the current VOBU's pack count to the count so far (atPack adds the rest).
template <typename AtNav, typename AtPack>
void CountVobuPacks(ProgramStreamPackIterator& packs, AtNav atNav, AtPack atPack) {
    // Packs ahead of the first NAV pack belong to no VOBU, so their counts are stored nowhere. The
    // NAV pack itself counts: one NAV pack followed by three others gives a PackCount of 4. atPack
    // also runs for the NAV pack, right after atNav.
    ProgramStreamEntry* vobu = nullptr;
    uint32_t count = 0;
    for (; !packs.Done(); packs.Next()) {
        PackCursor& pack = packs.Current();
        if (pack.List().Key().kind == kStreamNAV) {
            vobu = pack.Entry();
            count = 0;
            if (vobu != nullptr) atNav(*vobu, pack);
        }
        ++count;
        if (vobu == nullptr) continue;
        vobu->PackCount = count;
        atPack(*vobu, pack);
    }
}

// The NAV pack after the NAV muxer's current one (the next earlier pack) gets SCR t.
void SetNextNavSCR(MuxScheduler& scheduler, int64_t t, bool current) {
    StreamMuxer* nav = scheduler.Find(KeyIndexPair{kStreamNAV, 0});
    if (nav == nullptr) return;
    // Works on a copy of the cursor, so stepping back here does not move the muxer itself. With
    // `current` set, the pack under the cursor gets t instead of the one before it.
    PackCursor pack = nav->Cursor();
    if (!current) {
        if (pack.AtEnd()) return;
        // The first NAV pack has no earlier one to set.
        if (pack.Index() == 0) return;
        pack.Prev();
    }
    if (pack.AtEnd() || pack.Index() >= pack.List().SCRs().size()) return;
    pack.SetSCR(t);
}

} // namespace

// Tells whether the whole set can stay as it is: three of three VOBs reused is true, none of three
// or an empty set is false, and two of three throws, because a mixture is not supported.
bool AllVobsKept(const VOBSNode& vobs) {
    std::size_t count = 0;
    std::size_t kept = 0;
    for (const CBlockNode& block : vobs.Blocks())
        for (const auto& vob : block.VOBs()) {
            ++count;
            if (vob->Reused) ++kept;
        }
    if (kept == 0) return false;
    if (kept == count) return true;
    throw EditDisc::errCannotEditThisDisc();
}

// Without `multiplex` only the packs are planned. The full run depends on its order: planning
// makes the pack lists, multiplexing gives them SCRs, the address pass sets positions and pack
// counts, and the unit info is built from those counts. Rebasing comes last, once no step needs
// the times shared across blocks. A fully kept set returns before planning.
void MultiplexTitleSet(VOBSNode& vobs, const Tickler& tickler, bool multiplex) {
    if (!multiplex) {
        PlanAllPacks(vobs, tickler);
        return;
    }
    if (AllVobsKept(vobs)) return;
    const std::vector<Tickler> parts = SplitTicklerByWeights(tickler, {0.1, 0.8, 0.1});
    PlanAllPacks(vobs, parts[0]);
    MultiplexAllBlocks(vobs, parts[1]);
    TitlePackIterator packs(vobs);
    AssignVobuAddresses(packs, parts[2]);
    ComputeUnitInfo(vobs);
    RebaseVobScrs(vobs);
    tickler.Tickle(1.0);
}

void PlanAllPacks(VOBSNode& vobs, const Tickler& tickler) {
    std::vector<CVNode*> all = VOBsOf(vobs);
    std::vector<double> weights;
    // One weight per VOB, skipped ones included, so that parts[i] always belongs to all[i].
    // Progress is shared out by playing time in seconds.
    for (const CVNode* vob : all) weights.push_back(double(vob->Duration()) / kMuxTicksPerSecondD);
    const std::vector<Tickler> parts = SplitTicklerByWeights(tickler, weights);
    BackEndPackPlanners planners;
    for (std::size_t i = 0; i < all.size(); ++i) {
        CVNode& vob = *all[i];
        // Reused VOBs and VOBs without streams get no new pack plan.
        if (vob.Reused || vob.Streams().empty()) continue;
        const std::vector<KeyIndexPair> streams(vob.Streams().begin(), vob.Streams().end());
        PlanVOBPacks(vob.PackLists(), streams, vob, VOBUIterator(vob, false), planners, parts[i]);
        MarkSequenceEnds(vob);
        parts[i].Tickle(1.0);
    }
}

// Goes from the last block to the first, because a block's end can depend on how early the block
// after it has to start. A block with a nonzero Flag passes its lead and skip on to the one before
// it; any other resets both to 0. A lead of -9,000,000 makes the preceding block start its
// backward run 9,000,000 ticks before its own end time.
void MultiplexAllBlocks(VOBSNode& vobs, const Tickler& tickler) {
    int64_t offset = 0;
    int32_t skip = 0;
    const Tickler progress = tickler;
    for (std::size_t b = vobs.Blocks().size(); b-- > 0;) {
        CBlockNode& block = vobs.Blocks()[b];
        int64_t lead = 0;
        const int32_t returned = MultiplexBlock(block, lead, offset, skip, progress);
        if (block.Flag != 0) {
            offset = lead;
            skip = returned;
        } else {
            offset = 0;
            skip = 0;
        }
    }
}

int32_t MultiplexBlock(CBlockNode& block, int64_t& outLead, int64_t timeOffset, int32_t skip,
                       const Tickler& tickler) {
    for (const auto& vob : block.VOBs())
        for (CVobuNode* vobu : VobusOf(*vob)) {
            // Until real SCRs exist, the spans hold the playing times of the VOBUs.
            // MultiplexBlockOnce then overwrites them with SCRs.
            vobu->SpanStart = vobu->StartTime;
            vobu->SpanEnd = vobu->StopTime();
        }
    // This call stands outside the try, so an overrun here goes straight to the caller; only a
    // failed check leads to the second run.
    MultiplexBlockOnce(block, outLead, timeOffset, skip, tickler);
    try {
        return VerifyBlock(block, skip);
    } catch (const pgc_error&) {
        DebugStream() << "ILV verification failed.  Trying again..." << std::endl;
        // The SCRs are cleared but the spans are not reset, so the second PrepareBlock runs with
        // the spans measured in the first run. If the second check fails too, its error reaches
        // the caller.
        ClearBlockScrs(block);
        MultiplexBlockOnce(block, outLead, timeOffset, skip, tickler);
        return VerifyBlock(block, skip);
    }
}

void MultiplexBlockOnce(CBlockNode& block, int64_t& outLead, int64_t timeOffset, int32_t skip,
                        const Tickler& tickler) {
    PrepareBlock(block, skip);
    if (block.BlockType == kBlockMultiAngle)
        MultiplexAngleBlock(block, outLead, timeOffset, tickler);
    else
        MultiplexContiguousBlock(block, outLead, timeOffset, tickler);
    if (block.VOBCount() == 0) return;
    BlockPackIterator packs(block);
    // Reads the result back: SpanStart becomes the SCR of the VOBU's NAV pack and SpanEnd that of
    // its last pack. PackCount is set along the way.
    CountVobuPacks(
        packs, [](ProgramStreamEntry& vobu, PackCursor& pack) { vobu.SpanStart = pack.SCR(); },
        [](ProgramStreamEntry& vobu, PackCursor& pack) { vobu.SpanEnd = pack.SCR(); });
}

void MultiplexContiguousBlock(CBlockNode& block, int64_t& outLead, int64_t timeOffset,
                              const Tickler& tickler) {
    // Starting at 0 keeps the lead from being positive: leads of 2000 and -5000 give -5000.
    outLead = 0;
    bool failed = false;
    PGCInfo context;
    for (const auto& vob : block.VOBs()) {
        if (vob->PackLists().empty()) continue;
        try {
            int64_t lead = 0;
            MultiplexVob(*vob, lead, timeOffset, tickler);
            outLead = std::min(outLead, lead);
        } catch (const pgc_error& e) {
            // The remaining VOBs are still multiplexed after an overrun, so each failure gets into
            // the debug output. The error thrown at the end carries the place of the first one.
            if (!failed) context = e.Info();
            failed = true;
        }
    }
    if (failed) throw pgc_error(kOverrunText, kOverrunCode, context);
}

// Tries the simple multiplexer first and runs the advanced one over the whole VOB again only if a
// stream overruns. Both draw on the same source and start at the same time. On success, outLead is
// the SCR reached at the front of the VOB.
void MultiplexVob(CVNode& vob, int64_t& outLead, int64_t timeOffset, const Tickler& tickler) {
    const int64_t packs = PlannedPacks(vob);
    CountingTickler progress(tickler, static_cast<int32_t>(std::min<int64_t>(packs, INT32_MAX)),
                             kMuxProgressSteps);
    VOBMuxerSource source(vob);
    // The multiplexer walks from the VOB's last pack back to its first and its clock never rises, so it
    // starts at the VOB's end; from the VOB's start, every pack would have to arrive before the first
    // picture is shown. The first pack then lands at least the start lead before the VOB's start.
    const int64_t start = timeOffset + vob.EndTime();
    {
        MuxScheduler simple(source, kMuxStartLead, start, 0, DebugStream());
        KeyIndexPair previous;
        const KeyIndexPair overrun = RunMultiplexer(
            [&](KeyIndexPair& overflow) {
                bool continued = false;
                // Each choice depends on the stream sent last, so the chosen key is kept for the
                // next step.
                const KeyIndexPair chosen = simple.Choose(previous, continued);
                const bool end = simple.Emit(true, chosen, overflow);
                previous = chosen;
                return end;
            },
            packs, progress);
        if (!IsMuxKey(overrun)) {
            outLead = simple.SCR();
            return;
        }
    }
    DebugStream() << "Simple muxer failed.  Trying advanced muxer." << std::endl;
    // Removes the SCRs of the failed run, so that the history printed after a second overrun does
    // not mix the two runs.
    ClearVobScrs(vob);
    AdvancedMuxScheduler advanced(source, kMuxStartLead, start, DebugStream());
    const KeyIndexPair overrun = RunMultiplexer(
        [&](KeyIndexPair& overflow) {
            bool continued = false;
            return advanced.Step(true, overflow, continued);
        },
        packs, progress);
    // ReportOverrun throws for a real key, so outLead is set only after a complete run.
    if (IsMuxKey(overrun)) ReportOverrun(overrun, vob, advanced.SCR());
    outLead = advanced.SCR();
}

// Runs one simple multiplexer per angle in rounds. In each round every angle advances until a NAV
// pack is its next choice, then on to a mark common to all angles, and the next NAV packs all get
// the same SCR. There is no advanced second try: an overrun is reported at once.
void MultiplexAngleBlock(CBlockNode& block, int64_t& outLead, int64_t timeOffset, const Tickler& tickler) {
    const std::size_t angles = block.VOBCount();
    if (angles == 0) return;
    // The sources sit on the heap so that the references given to the schedulers stay valid as the
    // vector grows. Declared first, they are also destroyed after the schedulers.
    std::vector<std::unique_ptr<VOBMuxerSource>> sources;
    std::vector<std::unique_ptr<MuxScheduler>> muxers;
    std::vector<KeyIndexPair> previous(angles);
    int64_t packs = 0;
    for (std::size_t i = 0; i < angles; ++i) {
        CVNode& vob = block.VOB(i);
        packs += PlannedPacks(vob);
        sources.push_back(std::make_unique<VOBMuxerSource>(vob));
        muxers.push_back(std::make_unique<MuxScheduler>(*sources.back(), 0, timeOffset + vob.EndTime(),
                                                        static_cast<int32_t>(i), DebugStream()));
    }
    CountingTickler progress(tickler, static_cast<int32_t>(std::min<int64_t>(packs, INT32_MAX)),
                             kMuxProgressSteps);
    const int64_t guard = (packs + 1) * kMuxStepsPerPack;
    int64_t steps = 0;
    auto step = [&](std::size_t i) {
        // The step count is shared by all angles, as the guard is built from the packs of all of
        // them.
        if (++steps > guard) ThrowDVDErrMsg(-1, "Stream muxers are deadlocked.");
        bool continued = false;
        const KeyIndexPair chosen = muxers[i]->Choose(previous[i], continued);
        KeyIndexPair overflow;
        const bool end = muxers[i]->Emit(true, chosen, overflow);
        previous[i] = chosen;
        progress.Step();
        // Throws on an overrun, even if the same step reported the end.
        if (IsMuxKey(overflow)) ReportOverrun(overflow, block.VOB(i), muxers[i]->SCR());
        return end;
    };
    int64_t t = std::numeric_limits<int64_t>::max();
    bool complete = false;
    while (!complete) {
        for (auto& muxer : muxers)
            for (auto& [key, stream] : muxer->Muxers()) stream->SetMark(0);
        for (std::size_t i = 0; i < angles; ++i) {
            for (;;) {
                bool continued = false;
                // Only looks ahead: previous[i] stays as it is, and step() chooses again before it
                // sends. The loop therefore stops with the NAV pack still unsent.
                const KeyIndexPair next = muxers[i]->Choose(previous[i], continued);
                if (!IsMuxKey(next)) ThrowDVDErrMsg(-1, "No NAV pack at the beginning of VOB???");
                if (next.kind == kStreamNAV && muxers[i]->NavEntryFlag()) break;
                if (step(i)) ThrowDVDErrMsg(-1, "No NAV pack at the beginning of VOB???");
            }
        }
        for (auto& [key, stream] : muxers[0]->Muxers()) {
            if (!stream->IsAngleCommon()) continue;
            // The packs are sent from last to first, so index + 1 is the number still to go, and
            // the smallest number over the angles becomes the mark. Indices 41, 39 and 44 give 40.
            // If an angle lacks the stream or has finished it, the mark is 0 for all.
            int64_t limit = std::numeric_limits<int64_t>::max();
            for (auto& muxer : muxers) {
                StreamMuxer* same = muxer->Find(key);
                if (same == nullptr || same->Done()) {
                    limit = 0;
                    break;
                }
                limit = std::min<int64_t>(limit, int64_t(same->Cursor().Index()) + 1);
            }
            // The NAV mark lies one pack further along the backward walk than that of the other
            // streams.
            if (key.kind == kStreamNAV && limit > 0) --limit;
            for (auto& muxer : muxers)
                if (StreamMuxer* same = muxer->Find(key)) same->SetMark(static_cast<int32_t>(limit));
        }
        bool anyComplete = false;
        for (std::size_t i = 0; i < angles; ++i) {
            bool ended = false;
            for (;;) {
                // Every stream sent counts as the end (the step that would report it sends nothing).
                bool reached = true;
                bool allDone = true;
                for (auto& [key, stream] : muxers[i]->Muxers()) {
                    allDone = allDone && stream->Done();
                    // Only streams common to the angles hold the round open; the others are sent
                    // as the scheduler chooses them.
                    if (stream->IsAngleCommon() && !stream->Done() && !stream->ReachedMark()) reached = false;
                }
                if (allDone) {
                    ended = true;
                    break;
                }
                if (reached) break;
                if (step(i)) {
                    ended = true;
                    break;
                }
            }
            // Once one angle has ended, each angle after it must end in the same round, or the
            // angles no longer match.
            if (anyComplete && !ended)
                ThrowDVDErrMsg(-1, "Internal multiplexer error: Angles did not all complete together.");
            anyComplete = anyComplete || ended;
        }
        complete = anyComplete;
        t = std::numeric_limits<int64_t>::max();
        // The earliest clock wins, since no angle's clock can go back up. Clocks at 5,400,000 and
        // 5,387,000 give both angles' next NAV pack 5,387,000.
        for (auto& muxer : muxers) t = std::min(t, muxer->SCR());
        if (!complete)
            for (auto& muxer : muxers) SetNextNavSCR(*muxer, t, false);
    }
    // After the last round the pack under the NAV cursor is set, not the one before it, and t
    // becomes the lead of the block.
    for (auto& muxer : muxers) SetNextNavSCR(*muxer, t, true);
    outLead = t;
}

// Gives each VOBU the pack index of its NAV pack and counts its packs anew. A NAV pack at index
// 100 followed by 39 other packs gives LBNumber 100 and PackCount 40.
void AssignVobuAddresses(ProgramStreamPackIterator& packs, const Tickler& tickler) {
    CountingTickler progress(tickler, packs.PackCount(), kAddressProgressPacks);
    CountVobuPacks(
        packs,
        [&packs](ProgramStreamEntry& vobu, PackCursor&) {
            vobu.LBNumber = static_cast<uint32_t>(packs.PackIndex());
        },
        [&progress](ProgramStreamEntry&, PackCursor&) { progress.Step(); });
}

// Needs the marks and pack counts in place. Contiguous blocks get only start and end flags; the
// other types get the full set of distances.
void ComputeUnitInfo(VOBSNode& vobs) {
    for (CBlockNode& block : vobs.Blocks()) {
        if (block.BlockType == kBlockContiguous)
            MarkPreUnit(block);
        else
            ComputeIlvuInfo(block);
    }
}

// Moves each VOB's time scale so that its first NAV pack has SCR 0. If that pack is at
// -13,500,000, the start times of the unit lists and the VOB's time offset all rise by 13,500,000.
// A VOB without NAV packs throws, as it has no origin to measure from.
void RebaseVobScrs(VOBSNode& vobs) {
    for (CVNode* vob : VOBsOf(vobs)) {
        PackList* nav = vob->FindPackList(KeyIndexPair{kStreamNAV, 0});
        if (nav == nullptr || nav->PackCount() == 0)
            ThrowDVDErrMsg(-1, "Internal error: no NAV PACKs in VOB.");
        const int64_t first = nav->Begin().SCR();
        // The stored SCRs stay relative to their stream's access-unit list, whose start time also carries
        // every PTS and DTS: moving the start times moves each pack together with the units it carries,
        // and the VOB's offset moves its cell and VOBU times (the NAV packs' presentation times) with them.
        std::vector<AUList*> lists;
        // The lists are gathered and checked before anything moves, so a stream without a unit
        // list throws while this VOB's times are still untouched.
        for (const KeyIndexPair& key : vob->AULists().Keys())
            lists.push_back(vob->AULists().Find(key.kind, key.number));
        for (auto& [key, list] : vob->PackLists())
            if (std::find(lists.begin(), lists.end(), &list->AUs()) == lists.end())
                ThrowDVDErrMsg(-1, "Internal error: a stream of the VOB has no unit list.");
        for (AUList* list : lists) list->SetStartTime(list->StartTime() - first);
        vob->SetTimeOffset(vob->GetTimeOffset() - first);
        // The spans hold absolute SCRs as plain numbers, so they do not follow the start times and
        // have to be shifted here.
        for (CVobuNode* vobu : VobusOf(*vob)) {
            vobu->SpanStart -= first;
            vobu->SpanEnd -= first;
        }
    }
}

void ClearBlockScrs(CBlockNode& block) {
    for (const auto& vob : block.VOBs()) ClearVobScrs(*vob);
}

// Returns quietly for a key that names no stream; otherwise it writes the stream, the time and the
// history to the debug output and then throws, with the place in the VOB worked out from the time.
void ReportOverrun(const KeyIndexPair& streamKey, CVNode& vob, int64_t time) {
    if (!IsMuxKey(streamKey)) return;
    DebugStream() << "Overrun on ";
    PrintKey(DebugStream(), streamKey);
    DebugStream() << " at time " << time << "." << std::endl;
    PrintMultiplexerHistory(DebugStream(), vob, kOverrunHistoryPacks);
    throw pgc_error(kOverrunText, kOverrunCode, PGCInfo::At(vob, time));
}

void PrintMultiplexerHistory(std::ostream& out, CVNode& vob, int32_t n) {
    out << "Multiplexer history:" << std::endl;
    VOBPackIterator packs(vob.PackLists());
    int32_t printed = 0;
    for (; !packs.Done() && printed < n; packs.Next()) {
        PackCursor& pack = packs.Current();
        // An SCR of 0 is taken as not yet placed, as ClearVobScrs leaves it. Such packs are passed
        // over and do not count towards n.
        if (pack.SCR() == 0) continue;
        std::ostringstream description;
        pack.DumpPack(description);
        out << "LBN = " << packs.PackIndex() << "; " << description.str() << std::flush;
        ++printed;
    }
    out << std::endl;
}

// Lists all packs of the title, including those with SCR 0 that PrintMultiplexerHistory leaves
// out.
void DumpTitlePacks(std::ostream& out, VOBSNode& vobs) {
    TitlePackIterator packs(vobs);
    for (; !packs.Done(); packs.Next()) {
        out << "LBN = " << packs.PackIndex() << "; ";
        packs.Current().DumpPack(out);
    }
}
