// The block lists of a domain: the VOB-set node with its blocks, each block with its VOB nodes; the
// block plans the planners hand over; and the program-chain context of a VOB position for errors.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/build/VobNodes.h"

class VOBSNode;
struct DomainContent;

// Block kinds.
inline constexpr int32_t kBlockContiguous = 1;
inline constexpr int32_t kBlockInterleaved = 2; // seamless branching (directors cut)
inline constexpr int32_t kBlockMultiAngle = 3;

// One block: its VOBs in order, shared by copies of the block; every VOB points at the block that last
// took it (append or copy).
class CBlockNode {
public:
    CBlockNode() = default;
    // Copies the owner, the VOB references, the type and the flag, and re-points every VOB at the copy.
    CBlockNode(const CBlockNode& other);
    CBlockNode& operator=(const CBlockNode& other);
    ~CBlockNode() = default;

    VOBSNode* Owner() const noexcept { return owner_; }
    void SetOwner(VOBSNode* owner) noexcept { owner_ = owner; }

    // Makes a new VOB, appends it and points it at this block; writes "Appending New VNode:" on 60.
    CVNode& AppendVNode();
    std::vector<std::shared_ptr<CVNode>>& VOBs() noexcept { return vobs_; }
    const std::vector<std::shared_ptr<CVNode>>& VOBs() const noexcept { return vobs_; }
    std::size_t VOBCount() const noexcept { return vobs_.size(); }
    CVNode& VOB(std::size_t i) const { return *vobs_.at(i); }

    uint64_t CellCount() const;
    uint64_t VOBUCount() const;
    uint64_t SectorCount() const;
    // Index of this block in its owner's list; KV_X 'DVer' -1 "CBlockNode::GetIterator() failed."
    // when it has no owner or is not in its list.
    std::size_t GetIterator() const;

    int32_t BlockType = kBlockContiguous;
    // The planners' flag: the skip into the block counts (seamless entry).
    uint8_t Flag = 0;

private:
    void Repoint();

    VOBSNode* owner_ = nullptr;
    std::vector<std::shared_ptr<CVNode>> vobs_;
};

// The blocks of one domain content.
class VOBSNode {
public:
    VOBSNode() = default;
    // Copies owner, flags, compliance value and blocks, re-owns every block; writes " Copied a
    // VOBSNode:" on channel 61.
    VOBSNode(const VOBSNode& other);
    VOBSNode& operator=(const VOBSNode& other);
    ~VOBSNode() = default;

    DomainContent* Owner() const noexcept { return owner_; }
    void SetOwner(DomainContent* owner) noexcept { owner_ = owner; }

    // Appends a copy of block, owned by this node; writes "Appending New Block:" on channel 60.
    CBlockNode& AppendBlock(const CBlockNode& block = CBlockNode());
    std::vector<CBlockNode>& Blocks() noexcept { return blocks_; }
    const std::vector<CBlockNode>& Blocks() const noexcept { return blocks_; }

    std::size_t BlockCount() const noexcept { return blocks_.size(); }
    uint64_t VOBCount() const;
    uint64_t VOBUCount() const;
    uint64_t SectorCount() const;
    bool IsEmpty() const { return SectorCount() == 0; }

    // VOB vobNumber (from 1, across the blocks in order), cell cellNumber (from 1). KV_X 'DVer' -1
    // "Couldn't find specificed VOB in the BLOCK from FindCell." or "Couldn't find specificed CELL in
    // the VOB from FindCell."; number 0 fails the same way.
    CCellNode& FindCell(uint16_t vobNumber, uint8_t cellNumber) const;

    // Writes "##BLOCK" and the block type of every block, each followed by its VOBs' "##VNODE" dumps.
    void DumpBlocks(std::ostream& out) const;

    uint8_t Flag1 = 0;
    uint8_t Flag2 = 0;
    // The project's "AssetCompliance" value for a title domain; 0 for a menu domain.
    uint32_t AssetCompliance = 0;

private:
    void Repoint();

    DomainContent* owner_ = nullptr;
    std::vector<CBlockNode> blocks_;
};

// The plan of one block as the block planner hands it to the VOB planner.
struct BlockPlan {
    bool interleaved = false; // seamless branching
    bool multiAngle = false;
    uint32_t firstVOB = 0; // number (from 1) of the block's first VOB in the collection's VOB list
    uint32_t VOBCount = 0;
    // 3 when multi-angle, else 2 when interleaved, else 1.
    int32_t BlockType() const;
};

// Where a planned cell was put: the cell's name, the VOB number (from 1) and the cell ID in that VOB.
struct CellPlacement {
    std::string name;
    uint32_t VOBNumber = 0;
    uint32_t cellID = 0;
};

// Key of one stream's pieces in a cell: (stream class, track sequence, decode type, decode types),
// ordered word by word as signed numbers.
struct StreamPieceKey {
    int32_t streamClass = 0;
    int32_t sequence = 0;
    int32_t decodeType = 3;
    int32_t decodeTypes = 0;

    friend bool operator<(const StreamPieceKey& a, const StreamPieceKey& b) {
        if (a.streamClass != b.streamClass) return a.streamClass < b.streamClass;
        if (a.sequence != b.sequence) return a.sequence < b.sequence;
        if (a.decodeType != b.decodeType) return a.decodeType < b.decodeType;
        return a.decodeTypes < b.decodeTypes;
    }
    friend bool operator==(const StreamPieceKey& a, const StreamPieceKey& b) { return !(a < b) && !(b < a); }
};

// The part of one project segment that lies in one cell. Times are 27 MHz ticks.
struct SegmentPiece {
    std::string SFRef;
    uint32_t streamID = 0;
    std::string streamName;
    int64_t esStart = 0;      // where the piece starts in the source stream
    int64_t offsetInCell = 0; // piece start minus the cell's start (negative before a seamless cell)
    int64_t length = 0;
    uint8_t line21Field1 = 0;
    uint8_t line21Field2 = 0;
    double line21Start1 = 0;
    double line21Start2 = 0;
    std::string line21Path1;
    std::string line21Path2;
    int32_t highlightAtStart = 0;
    // 0 the segment lies in the cell; 1 it began before and ends in it; 2 it starts in it and goes
    // on; 3 it covers the cell and goes on at both ends.
    int32_t cutKind = 0;
    std::string PGCName;
    std::string trackName;
    std::string segmentName;
};

// One planned cell: its stream pieces by key, timing, seamless links and name.
struct CellPlan {
    std::map<StreamPieceKey, std::vector<SegmentPiece>> pieces;
    int64_t duration = 0;
    uint8_t seamless = 0;     // joins its predecessor seamlessly
    uint8_t nextSeamless = 0; // the next cell joins it seamlessly
    std::string name;         // the entry point's node name
    uint32_t angleCount = 1;
    uint32_t further = 0; // handed on to the cell node
};

// A cell of a program as planned, with the places the cell was put.
struct ProgramCellPlan {
    CellPlan cell;
    CellPlacement summary;
    std::vector<CellPlacement> placements;
};

struct ProgramPlan {
    std::string label;
    std::vector<ProgramCellPlan> cells;
};

struct PGCPlan {
    std::string name; // the program chain's node name
    std::vector<ProgramPlan> programs;
    uint32_t angleCount = 1;
};

// The cells of one planned VOB, in cell-ID order.
struct VOBPlan {
    std::vector<CellPlan> cells;
};

// The placements of one program chain's cells, program by program.
struct PlacementSummaryProgram {
    std::string label;
    std::vector<CellPlacement> placements;
};
struct PlacementSummaryPGC {
    std::string name;
    std::vector<PlacementSummaryProgram> programs;
};

// The block plans of one domain: VOBs (number = position + 1), blocks in block order, the program
// chains as cut into programs and cells, and the summary of where every cell went.
struct BlockPlanCollection {
    std::vector<VOBPlan> VOBs;
    std::vector<BlockPlan> blocks;
    std::vector<PGCPlan> PGCs;
    std::vector<PlacementSummaryPGC> summary;
};

// The VOB set of the domain the VOB belongs to (block, VOB set), or null.
const VOBSNode* VOBSOf(const CVNode& vob);
// The domain's "AssetCompliance" value; 0 when the VOB is in no VOB set.
uint32_t AssetComplianceOf(const CVNode& vob);
