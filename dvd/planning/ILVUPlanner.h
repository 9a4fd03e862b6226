// Interleaved-unit planners: cut the VOBs of an interleaved block into interleaved units whose bit rate
// suits the jump that follows them, mark the VOBUs, and check the material in front of such a block.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "dvd/build/VOBUIterator.h"

class CBlockNode;
class CVNode;

// Jump distances are in 2048-byte sectors, times in 27 MHz ticks, rates in bits per second.
// Longest jump the tables allow; a jump of this many sectors or more is refused.
inline constexpr int32_t kMaxJumpSectors = 20000;

// Maximum bit rate of the jump table's row for d (row = d / 5000); 0 from 20000 sectors on.
double TableRate(int64_t d);
// The row's jump time in ticks (27,000,000 from 20000 sectors on).
int64_t JumpTime(int64_t d);
// Ticks to read the sectors at 11,000,000 bits per second, rounded to nearest.
int64_t ReadTime(int64_t sectors);
// sectors x 16384 bits over ticks; the product is formed in 64 bits, so units of 512 MiB and more do
// not wrap into small (legal-looking) rates. Zero ticks give infinity.
double BitRate(int64_t sectors, int64_t ticks);
// 0 beyond 19999 sectors; else the smaller of TableRate(d) and the rate that reading the sectors plus
// the jump allows.
double LegalBitRate(int64_t sectors, int64_t d);

// One interleaved unit of one VOB.
struct ILVUInfo {
    int32_t sectors = 0;
    int64_t duration = 0; // end - start
    int64_t start = 0;    // span start of the first VOBU
    int64_t end = 0;      // span end of the last VOBU
    int32_t vobuCount = 0;
    int32_t skip = 0; // sectors jumped over after this unit
};

// One VOB of the block being planned.
struct AngleRecord {
    explicit AngleRecord(CVNode& vob);

    std::vector<ILVUInfo> units;
    int64_t duration;
    int32_t sectors;
    CVNode* vob;
    VOBUIterator vobus;
};

// The units of the VOBs of one interleaved block. Unit i of VOB k is angles[k].units[i]; the units of
// index i of all VOBs form round i, stored one after the other in VOB order. The angles of an angle
// block all have the same unit count; the branches of a directors cut block may not, and a branch that
// ends early simply has no unit in the later rounds: every operation that walks unit indexes over all
// VOBs skips a VOB that has fewer units.
class InterleaveILVUPlanner {
public:
    // Skips of every unit from the sizes (see the .cpp); answers the unit count (rounds).
    virtual int32_t ComputeSkips() = 0;

    // One record per VOB of the block, each iterator at its first VOBU (KV_X 'DVer' -1 for a VOB
    // without VOBUs, from the iterator).
    void CollectAngles(CBlockNode& block);
    // Cuts the VOBs into the units their VOBUs' unit numbers give, round after round until every VOB
    // is read to its end, then ComputeSkips.
    void UnitsFromNumbers();
    // One unit per VOBU of every VOB (rounds go on until the longest VOB ends); skips stay 0.
    void UnitsPerVOBU();
    // UnitsPerVOBU, AlignAngles, ComputeSkips.
    void AlignedUnitsPerVOBU();
    // Every unit index: smallest start and smallest end over the VOBs.
    void AlignAngles();
    // 0 when i is not below the unit count; else 1.05 x the sizes of unit i of every VOB but the last,
    // truncated.
    int32_t SkipOf(std::size_t i) const;
    // Largest BitRate - LegalBitRate of unit i over the VOBs, from -10,000,000; >= 0 is illegal.
    double RateMargin(std::size_t i) const;
    // Unit i absorbs unit i + 1 in every VOB; then ComputeSkips. Nothing when i + 1 is no unit.
    void MergeWithNext(std::size_t i);
    // Merges until every unit but those of a lone round has >= 2 VOBUs and a negative margin.
    void MergeUntilLegal();
    // Writes mux rate, unit number and unit-start flag into every VOBU.
    void WriteBack();

    // Each returns the skip into the block. Structural faults: KV_X 'DVer' -1 ("Bad number of VOBS in
    // an Interleaved block.", "Successive interleave blocks are illegal."); rates: pgc_error -20404
    // "Unable to interleave angles.  Reencode at a lower bit rate."; angle shapes: pgc_error -31000.
    // PlanDirectors also refuses (-20404, before marking any VOBU) a plan that leaves a unit with a
    // jump of 20000 sectors or more, such as a short branch's last unit in front of a long branch's
    // rest: no jump-table row holds it and its VOBUs would get a mux rate of 0.
    int32_t CheckInterleave(CBlockNode& block, int32_t following);
    int32_t PlanDirectors(CBlockNode& block, int32_t following);
    int32_t PlanAngles(CBlockNode& block, int32_t following);

    // "Angle # " lines and one line per unit with its size, duration, skip, VOBUs and rates.
    void Dump(std::ostream& out) const;

    // The number of rounds: the largest unit count of the VOBs.
    std::size_t UnitCount() const;

    std::vector<AngleRecord> angles;

protected:
    InterleaveILVUPlanner() = default;
    ~InterleaveILVUPlanner() = default;
    int32_t SharedComputeSkips();

private:
    void CheckInterleaveShape(const CBlockNode& block, int32_t following) const;
    int32_t SkipIntoBlock() const;
    // The first VOB that has a unit i (there is one for every i below UnitCount()).
    const AngleRecord& FirstWithUnit(std::size_t i) const;
    // Fewest VOBUs in a unit i over the VOBs that have one.
    int32_t FewestVOBUs(std::size_t i) const;
    void RefuseUnjumpableUnits() const;
};

// Seamless-branching (directors cut) blocks.
class DirectorsILVUPlanner final : public InterleaveILVUPlanner {
public:
    int32_t ComputeSkips() override { return SharedComputeSkips(); }
};

// Multi-angle blocks.
class AngleILVUPlanner final : public InterleaveILVUPlanner {
public:
    int32_t ComputeSkips() override { return SharedComputeSkips(); }
};

// A contiguous block (exactly one VOB) before a jump of d sectors: KV_X 'DVer' -1 for another VOB
// count or d >= 20000; pgc_error -31000 for less than 1.5 s of material or a too-fast run before the
// jump. Marks the VOBUs; returns 0.
int32_t CheckContiguous(CBlockNode& block, int32_t d);

// The block planners, called for every block from the last, with the skip into the block after it.
// They answer the skip into this block when the block's flag says it counts, else 0. Unknown block
// type: KV_X 'DVer' -1 "Unknown block type.".
int32_t CheckBlock(CBlockNode& block, int32_t following);
int32_t PlanBlock(CBlockNode& block, int32_t following);
