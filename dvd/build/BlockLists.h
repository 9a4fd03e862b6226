// The block lists of a domain: the VOB-set node with its blocks, each block with its VOB nodes; the
// block plans the planners hand over; and the program-chain context of a VOB position for errors.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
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

    // Writes "##BLOCK" and the block type of every block (the VOBs' own dumps are not written here).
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
    // 3 when multi-angle, else 2 when interleaved, else 1.
    int32_t BlockType() const;
};

// The block plans of one domain, in block order.
struct BlockPlanCollection {
    std::vector<BlockPlan> blocks;
};

// The VOB set of the domain the VOB belongs to (block, VOB set), or null.
const VOBSNode* VOBSOf(const CVNode& vob);
// The domain's "AssetCompliance" value; 0 when the VOB is in no VOB set.
uint32_t AssetComplianceOf(const CVNode& vob);
