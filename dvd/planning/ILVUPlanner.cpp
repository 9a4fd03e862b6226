// Interleaved-unit planners: jump tables, unit cutting and merging, VOBU marking and the checks of
// contiguous and interleaved blocks.
#include "dvd/planning/ILVUPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr double kILVUTicksPerSecond = 27000000.0;
constexpr double kBitsPerSector = 16384.0;
constexpr double kReadRate = 11000000.0;
constexpr int64_t kContiguousLead = 40500000; // 1.5 s
constexpr int kSkipLogChannel = 32;
constexpr int kPlannerDumpChannel = 33;
constexpr int32_t kInterleaveErrorCode = -20404;

const char* const kInterleaveMessage = "Unable to interleave angles.  Reencode at a lower bit rate.";

// What a jump of a given length allows: the highest bit rate of the data, in bits per second, and
// the time the jump takes.
struct JumpRow {
    double rate;
    double seconds;
};
constexpr JumpRow kJumpRows[] = {
    {8000000.0, 0.2577}, {8000000.0, 0.3077}, {7500000.0, 0.3377}, {7000000.0, 0.3577}};

// The table row of a jump, or null from 20000 sectors on.
const JumpRow* RowOf(int64_t d) {
    // Each row covers 5000 sectors: a jump of 12000 gives row 2, with 7500000 bits per second and
    // 0.3377 s. Negative distances use row 0.
    const int64_t row = d < 0 ? 0 : d / 5000;
    return row < 4 ? &kJumpRows[row] : nullptr;
}

// The duration comes from the VOBU's span and not from its play time, so that merged units can be
// measured from the first start to the last end.
ILVUInfo UnitOfVOBU(const CVobuNode& vobu) {
    ILVUInfo unit;
    unit.sectors = static_cast<int32_t>(vobu.PackCount);
    unit.start = vobu.SpanStart;
    unit.end = vobu.SpanEnd;
    unit.vobuCount = 1;
    unit.duration = unit.end - unit.start;
    return unit;
}

// The inner braces close the scope of the first log channel before the second one is opened.
void LogPlannerSkip(const char* text, int32_t skip, const InterleaveILVUPlanner& planner) {
    {
        LogChannelScope log(kSkipLogChannel);
        if (log.IsEnabled()) log.Stream() << text << skip << std::endl;
    }
    LogChannelScope log(kPlannerDumpChannel);
    if (log.IsEnabled()) planner.Dump(log.Stream());
}

} // namespace

// The 0 for distances beyond the table means that no bit rate is legal after such a jump.
double TableRate(int64_t d) {
    const JumpRow* row = RowOf(d);
    return row ? row->rate : 0.0;
}

// In 27 MHz ticks: 12000 sectors take 0.3377 s or 9117900 ticks, and any distance beyond the table
// counts as one second.
int64_t JumpTime(int64_t d) {
    const JumpRow* row = RowOf(d);
    return row ? std::llround(row->seconds * kILVUTicksPerSecond) : static_cast<int64_t>(kILVUTicksPerSecond);
}

int64_t ReadTime(int64_t sectors) {
    return std::llround(double(sectors) * kBitsPerSector / kReadRate * kILVUTicksPerSecond);
}

double BitRate(int64_t sectors, int64_t ticks) {
    const double bits = double(sectors * int64_t(16384));
    // Data without any duration has an infinite rate, so RateMargin comes out as too high and the
    // unit is merged instead of causing a division by zero.
    if (ticks == 0) return bits == 0 ? 0.0 : std::numeric_limits<double>::infinity();
    return bits / (double(ticks) / kILVUTicksPerSecond);
}

// While one unit plays, the player must read it and make the jump, so the unit may not use up its
// bits faster than read time plus jump time allows. With a jump of 12000 sectors, 1000 sectors
// would allow about 8.97 million bits per second and the table's 7.5 million decides; 200 sectors
// allow only about 5.16 million. Longer units spread the cost of the jump, which is why merging
// helps.
double LegalBitRate(int64_t sectors, int64_t d) {
    if (d > kMaxJumpSectors - 1) return 0.0;
    return std::min(TableRate(d), BitRate(sectors, ReadTime(sectors) + JumpTime(d)));
}

// Keeps a pointer to the VOB and an iterator over its VOBUs, so the block's VOBs must outlive the
// record and keep their VOBUs in place.
AngleRecord::AngleRecord(CVNode& node)
    : duration(node.Duration()), sectors(static_cast<int32_t>(node.PackCount())), vob(&node),
      vobus(node, false) {}

// --- InterleaveILVUPlanner ----------------------------------------------------------------------------

void InterleaveILVUPlanner::CollectAngles(CBlockNode& block) {
    // New records also bring new iterators: cutting the units runs each iterator to its end, so a
    // second cut needs this call first.
    angles.clear();
    angles.reserve(block.VOBCount());
    for (const auto& vob : block.VOBs()) angles.emplace_back(*vob);
}

// The count of the longest VOB. A shorter VOB may lack unit i for an i below this count, hence the
// size tests wherever units are indexed.
std::size_t InterleaveILVUPlanner::UnitCount() const {
    std::size_t count = 0;
    for (const AngleRecord& angle : angles) count = std::max(count, angle.units.size());
    return count;
}

const AngleRecord& InterleaveILVUPlanner::FirstWithUnit(std::size_t i) const {
    for (const AngleRecord& angle : angles)
        if (i < angle.units.size()) return angle;
    // Reached when no VOB has unit i; there must be at least one angle.
    return angles.front();
}

int32_t InterleaveILVUPlanner::FewestVOBUs(std::size_t i) const {
    int32_t fewest = std::numeric_limits<int32_t>::max();
    for (const AngleRecord& angle : angles)
        if (i < angle.units.size()) fewest = std::min(fewest, angle.units[i].vobuCount);
    // Without any unit i this is the largest int32_t, which passes every minimum test.
    return fewest;
}

void InterleaveILVUPlanner::UnitsFromNumbers() {
    // Every pass reads one unit of each VOB not yet at its end, so the loop ends after as many passes as
    // the longest VOB has VOBUs at most.
    bool read = true;
    for (uint32_t round = 0; read; ++round) {
        read = false;
        for (AngleRecord& angle : angles) {
            if (angle.vobus.AtEnd()) continue;
            read = true;
            ILVUInfo unit = UnitOfVOBU(*angle.vobus);
            angle.vobus.Next();
            // The first VOBU of a round is taken whatever its number, so each pass moves on; the
            // following ones join only while their number equals the round. Numbers 0, 0, 1, 1, 1
            // give units of 2 and 3 VOBUs.
            while (!angle.vobus.AtEnd() && angle.vobus->ILVUNum == round) {
                unit.sectors += static_cast<int32_t>(angle.vobus->PackCount);
                unit.end = angle.vobus->SpanEnd;
                ++unit.vobuCount;
                angle.vobus.Next();
            }
            unit.duration = unit.end - unit.start;
            angle.units.push_back(unit);
        }
    }
    ComputeSkips();
}

// Leaves the skips uncomputed. With two or more rounds, the last one holds single VOBUs, so
// MergeUntilLegal begins with a merge, and that computes them.
void InterleaveILVUPlanner::UnitsPerVOBU() {
    // A pass that meets a VOB at its end is completed for the others, and passes go on while any VOB
    // has VOBUs left: a branch longer than the others gets a unit for every VOBU as well.
    bool read = true;
    while (read) {
        read = false;
        for (AngleRecord& angle : angles) {
            if (angle.vobus.AtEnd()) continue;
            angle.units.push_back(UnitOfVOBU(*angle.vobus));
            angle.vobus.Next();
            read = true;
        }
    }
}

void InterleaveILVUPlanner::AlignedUnitsPerVOBU() {
    UnitsPerVOBU();
    AlignAngles();
    ComputeSkips();
}

// Gives all units of a round one common span, from the earliest start to the earliest end: spans 0
// to 100 and 5 to 98 both become 0 to 98. The angles' bit rates are then measured over the same
// duration.
void InterleaveILVUPlanner::AlignAngles() {
    for (std::size_t i = 0; i < UnitCount(); ++i) {
        int64_t start = std::numeric_limits<int64_t>::max();
        int64_t end = std::numeric_limits<int64_t>::max();
        for (const AngleRecord& angle : angles) {
            if (i >= angle.units.size()) continue;
            start = std::min(start, angle.units[i].start);
            end = std::min(end, angle.units[i].end);
        }
        for (AngleRecord& angle : angles) {
            if (i >= angle.units.size()) continue;
            angle.units[i].start = start;
            angle.units[i].end = end;
            angle.units[i].duration = end - start;
        }
    }
}

// The jump from the start of round i to the unit of the last VOB, which is why the last VOB's own
// size is left out; 5 % is added. Units of 1000, 2000 and 3000 sectors give 3150. Past the last
// round the result is 0.
int32_t InterleaveILVUPlanner::SkipOf(std::size_t i) const {
    if (i >= UnitCount()) return 0;
    int64_t sum = 0;
    for (std::size_t k = 0; k + 1 < angles.size(); ++k)
        if (i < angles[k].units.size()) sum += angles[k].units[i].sectors;
    return static_cast<int32_t>(double(sum) * 1.05);
}

int32_t InterleaveILVUPlanner::SharedComputeSkips() {
    const std::size_t count = UnitCount();
    // rest[i]: sectors of all units of round i and later, over every VOB.
    std::vector<int64_t> rest(count + 1, 0);
    // Summed from the back, so each entry builds on the one behind it; rest[count] stays 0.
    for (std::size_t i = count; i-- > 0;) {
        rest[i] = rest[i + 1];
        for (const AngleRecord& angle : angles)
            if (i < angle.units.size()) rest[i] += angle.units[i].sectors;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Leaving unit i of VOB k the player jumps over unit i of the VOBs after k and, as an allowance
        // for the next round, SkipOf(i + 1). A VOB whose last unit this is while later rounds exist
        // leaves the block instead: it jumps over everything stored after its unit (with the same 5 %
        // allowance). With VOBs of equal unit counts that happens in the last round only, where both
        // allowances are 0.
        const int64_t next = SkipOf(i + 1);
        const int64_t leave = static_cast<int64_t>(double(rest[i + 1]) * 1.05);
        int64_t later = 0;
        // Going from the last VOB to the first, later already holds the sectors stored behind unit
        // i of VOB k. For two VOBs with units of 100, 100 and 200, 200 sectors, the next round's
        // allowance is 105: the skips in round 0 are 305 and 105, in round 1 they are 200 and 0.
        // If the first VOB had only one unit, it would leave with 200 + 210 = 410.
        for (std::size_t k = angles.size(); k-- > 0;) {
            if (i >= angles[k].units.size()) continue;
            const bool goesOn = i + 1 < angles[k].units.size() || i + 1 >= count;
            const int64_t b = (goesOn ? next : leave) + later;
            // The limit keeps a huge jump from turning negative in the cast, where RowOf would
            // treat it as the shortest one.
            angles[k].units[i].skip = static_cast<int32_t>(std::min<int64_t>(b, INT32_MAX));
            later += angles[k].units[i].sectors;
        }
    }
    return static_cast<int32_t>(count);
}

// The worst excess of actual over legal bit rate among the VOBs in round i. Only a negative result
// passes: a unit exactly at its limit counts as too fast. The starting value is returned when no
// VOB has unit i.
double InterleaveILVUPlanner::RateMargin(std::size_t i) const {
    double margin = -10000000.0;
    for (const AngleRecord& angle : angles) {
        if (i >= angle.units.size()) continue;
        const ILVUInfo& unit = angle.units[i];
        margin =
            std::max(margin, BitRate(unit.sectors, unit.duration) - LegalBitRate(unit.sectors, unit.skip));
    }
    return margin;
}

// Joins rounds i and i + 1 in every VOB that has both; a VOB that ends at round i keeps its unit.
// All later units move down by one index.
void InterleaveILVUPlanner::MergeWithNext(std::size_t i) {
    for (AngleRecord& angle : angles) {
        if (i + 1 >= angle.units.size()) continue;
        ILVUInfo& unit = angle.units[i];
        const ILVUInfo& next = angle.units[i + 1];
        unit.sectors += next.sectors;
        unit.vobuCount += next.vobuCount;
        unit.end = next.end;
        unit.duration = unit.end - unit.start;
        // The erase must come last, because next refers to the element it removes.
        angle.units.erase(angle.units.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
    // Sizes and round numbers have changed, so the skips of all rounds are computed again before
    // anyone asks for a margin.
    ComputeSkips();
}

// Makes units long enough for their jumps, each with at least two VOBUs as long as there is a
// neighbour to merge with. Going from the back, a failing round is folded into the one before it,
// which is tested next. Four rounds of single VOBUs with legal rates become two rounds of two: 3
// goes into 2, 2 passes, 1 goes into 0.
void InterleaveILVUPlanner::MergeUntilLegal() {
    for (std::size_t i = UnitCount() == 0 ? 0 : UnitCount() - 1; i >= 1; --i) {
        if (i >= UnitCount()) continue;
        if (RateMargin(i) >= 0 || FewestVOBUs(i) < 2) MergeWithNext(i - 1);
    }
    // Round 0 has no predecessor, so it takes in its successor instead, until it passes or is the
    // only round left.
    while (UnitCount() > 1) {
        if (RateMargin(0) < 0 && FewestVOBUs(0) >= 2) break;
        MergeWithNext(0);
    }
}

// Stores the plan in the VOBUs. The unit index written to ILVUNum is what UnitsFromNumbers later
// reads to rebuild the same units. A new iterator is needed because the one in the record already
// stands at the end.
void InterleaveILVUPlanner::WriteBack() {
    for (AngleRecord& angle : angles) {
        VOBUIterator it(*angle.vob, false);
        for (std::size_t i = 0; i < angle.units.size() && !it.AtEnd(); ++i) {
            const ILVUInfo& unit = angle.units[i];
            const double rate = TableRate(unit.skip);
            it->ILVUStart = 1;
            for (int32_t v = 0; v < unit.vobuCount && !it.AtEnd(); ++v) {
                it->MuxRate = rate;
                it->ILVUNum = static_cast<uint16_t>(i);
                it.Next();
                // After the last VOBU of a unit this clears the flag of the next unit's first
                // VOBU, and the outer loop then sets it again.
                if (!it.AtEnd()) it->ILVUStart = 0;
            }
        }
    }
}

void InterleaveILVUPlanner::CheckInterleaveShape(const CBlockNode& block, int32_t following) const {
    if (block.VOBCount() < 2) ThrowDVDErrMsg(-1, "Bad number of VOBS in an Interleaved block.");
    if (following != 0) ThrowDVDErrMsg(-1, "Successive interleave blocks are illegal.");
}

// The jump from the block's entry to its last VOB in round 0. It needs at least one angle, which
// CheckInterleaveShape ensures beforehand.
int32_t InterleaveILVUPlanner::SkipIntoBlock() const {
    const int32_t s = SkipOf(0);
    if (s < kMaxJumpSectors) return s;
    throw pgc_error(kInterleaveMessage, kInterleaveErrorCode, PGCInfo::FromNode(*angles.front().vob));
}

int32_t InterleaveILVUPlanner::CheckInterleave(CBlockNode& block, int32_t following) {
    CheckInterleaveShape(block, following);
    CollectAngles(block);
    UnitsFromNumbers();
    // Visits the rounds from the last down to round 1, so the error names the latest failing one;
    // a block without units skips the loop.
    for (std::size_t i = UnitCount(); i-- > 1;) {
        if (RateMargin(i) < 0) continue;
        const AngleRecord& first = FirstWithUnit(i);
        throw pgc_error(kInterleaveMessage, kInterleaveErrorCode,
                        PGCInfo::FromNodeAtTime(*first.vob, first.units[i].start));
    }
    return SkipIntoBlock();
}

// Merging makes units larger and with them the jumps over them, so the distances are tested once
// the units are final. PlanDirectors does this before WriteBack, and a refused block keeps its
// VOBU fields.
void InterleaveILVUPlanner::RefuseUnjumpableUnits() const {
    for (const AngleRecord& angle : angles)
        for (const ILVUInfo& unit : angle.units)
            if (unit.skip >= kMaxJumpSectors)
                throw pgc_error(kInterleaveMessage, kInterleaveErrorCode,
                                PGCInfo::FromNodeAtTime(*angle.vob, unit.start));
}

int32_t InterleaveILVUPlanner::PlanDirectors(CBlockNode& block, int32_t following) {
    CheckInterleaveShape(block, following);
    CollectAngles(block);
    UnitsPerVOBU();
    MergeUntilLegal();
    RefuseUnjumpableUnits();
    WriteBack();
    return SkipIntoBlock();
}

int32_t InterleaveILVUPlanner::PlanAngles(CBlockNode& block, int32_t following) {
    CheckInterleaveShape(block, following);
    CollectAngles(block);
    const AngleRecord& first = angles.front();
    for (const AngleRecord& angle : angles) {
        // Angles are aligned round by round, with unit i of one taken as the counterpart of unit i
        // of the others. That needs equal durations and equal VOBU counts, so both are tested
        // before any unit is cut.
        if (angle.duration != first.duration)
            throw pgc_error("All angles in an angle block must have the same duration.",
                            PGCInfo::FromNode(*angle.vob));
        if (angle.vob->CellVOBUCount() != first.vob->CellVOBUCount())
            throw pgc_error("All angles in an angle block must have the same GOP structure and IVT pattern.",
                            PGCInfo::FromNode(*angle.vob));
    }
    AlignedUnitsPerVOBU();
    MergeUntilLegal();
    WriteBack();
    return SkipIntoBlock();
}

void InterleaveILVUPlanner::Dump(std::ostream& out) const {
    for (std::size_t k = 0; k < angles.size(); ++k) {
        out << "Angle # " << k << std::endl;
        for (std::size_t i = 0; i < angles[k].units.size(); ++i) {
            const ILVUInfo& unit = angles[k].units[i];
            out << "ILVU " << i << " : "
                << "Size = " << unit.sectors << "; duration = " << unit.duration << "; skip = " << unit.skip
                << "; # VOBUs = " << unit.vobuCount << "; bit rate = " << BitRate(unit.sectors, unit.duration)
                << "; legal bit rate = " << LegalBitRate(unit.sectors, unit.skip) << std::endl;
        }
    }
}

// --- Contiguous blocks and the block planners ----------------------------------------------------------

int32_t CheckContiguous(CBlockNode& block, int32_t d) {
    if (block.VOBCount() != 1) ThrowDVDErrMsg(-1, "Bad number of VOBS in a contiguous block.");
    if (d >= kMaxJumpSectors) ThrowDVDErrMsg(-1, "Interleave requires skip over 20000 sectors.");
    CVNode& vob = block.VOB(0);
    // The time from which the VOB leads into an interleaved block: with a jump ahead, a VOB of
    // 135000000 ticks has its lead start at 94500000. With d = 0 it is the end of the VOB.
    int64_t s = vob.Duration() - (d != 0 ? kContiguousLead : 0);
    if (s < 0)
        throw pgc_error("There must be at 1.5 seconds of contiguous material prior to an interleaved block.",
                        PGCInfo::FromNode(vob));
    double factor = 1.0;
    const uint32_t compliance = AssetComplianceOf(vob);
    if (compliance == 2) factor = 0.1;
    if (compliance == 3) factor = 6.0;
    int64_t f = 0;
    int64_t t = 0;
    bool marked = false;
    for (CCellNode& cell : vob.Cells()) {
        for (CVobuNode& vobu : cell.VOBUs()) {
            // Values for VOBUs before the lead; those in the lead get the table rate of the jump
            // and number 1 instead. The compliance factor therefore does not touch the lead.
            vobu.MuxRate = factor * kDefaultMuxRate;
            vobu.ILVUNum = 0;
            // A VOBU that only overlaps the border counts with all its packs and its whole span,
            // so the measured stretch can be longer than 1.5 s.
            if (vobu.StartTime + vobu.PlayTime > s) {
                s = std::max(s, vobu.StartTime);
                f += vobu.PackCount;
                t += vobu.SpanEnd - vobu.SpanStart;
                vobu.MuxRate = TableRate(d);
                vobu.ILVUNum = 1;
                marked = true;
            }
        }
    }
    if (!marked) return 0;
    const double legal = LegalBitRate(f, d);
    // The lead is judged as one unit of f sectors followed by a jump of d sectors.
    if (BitRate(f, t) > legal) {
        std::ostringstream text;
        text.precision(4);
        text << "The " << double(t) / kILVUTicksPerSecond << " seconds prior to an interleaved block "
             << "must be re-encoded below ";
        text.precision(2);
        // The figure named is 0.2 below the limit: a legal rate of 7500000 is printed as 7.3.
        text << legal * 0.000001 - 0.2 << "MBits/second.";
        throw pgc_error(text.str(), PGCInfo::FromNodeAtTime(vob, s));
    }
    return 0;
}

namespace {

// Runs the interleaved planner of the block's kind; contiguous blocks go through CheckContiguous.
template <class Planner>
int32_t RunInterleaved(CBlockNode& block, int32_t following, bool plan, const char* logText) {
    // Without plan, the unit numbers already in the VOBUs are only checked; with it, units are cut
    // and written anew, in the way the block type asks for. An error leaves before the skip is
    // logged.
    Planner planner;
    int32_t skip = 0;
    if (!plan)
        skip = planner.CheckInterleave(block, following);
    else if (block.BlockType == kBlockInterleaved)
        skip = planner.PlanDirectors(block, following);
    else
        skip = planner.PlanAngles(block, following);
    LogPlannerSkip(logText, skip, planner);
    return skip;
}

int32_t RunBlockPlanner(CBlockNode& block, int32_t following, bool plan) {
    int32_t skip = 0;
    switch (block.BlockType) {
    case kBlockContiguous:
        CheckContiguous(block, following);
        return 0;
    case kBlockInterleaved:
        skip =
            RunInterleaved<DirectorsILVUPlanner>(block, following, plan, "Skip into directors cut block is ");
        break;
    case kBlockMultiAngle:
        skip = RunInterleaved<AngleILVUPlanner>(block, following, plan, "Skip into angle block is ");
        break;
    default:
        ThrowDVDErrMsg(-1, "Unknown block type.");
    }
    // The planner has run with all its checks even when the flag is 0; only the reported skip is
    // dropped.
    return block.Flag != 0 ? skip : 0;
}

} // namespace

// For a contiguous block this is not read-only: CheckContiguous sets the mux rates and unit
// numbers here just as it does in PlanBlock.
int32_t CheckBlock(CBlockNode& block, int32_t following) {
    return RunBlockPlanner(block, following, false);
}

int32_t PlanBlock(CBlockNode& block, int32_t following) {
    return RunBlockPlanner(block, following, true);
}
