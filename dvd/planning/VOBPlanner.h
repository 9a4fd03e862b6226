// The VOB planner: turns a domain's block-plan collection into the volume tree's blocks, VOBs and cells,
// gives the VOB IDs (sharing the VOBs of an identical block on a single-layer disc) and appends to every
// program node its cell entries.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/build/BlockLists.h"

class CBlockNode;
class CVNode;
class DREditor;
struct DomainContent;

class VobPlanner {
public:
    VobPlanner() = default;
    VobPlanner(const VobPlanner&) = delete;
    VobPlanner& operator=(const VobPlanner&) = delete;

    // BuildVOBs, then AttachCellNodes. The project is the one of the volume the domain belongs to;
    // a domain in no volume raises KV_X 'DVer' -1 "VobPlanner: the domain is in no volume.".
    void Run(BlockPlanCollection& collection, VOBSNode& blocks, DomainContent& domain);

    // The VOB ID given to each VOB of the collection (entry k - 1 for VOB number k).
    const std::vector<uint16_t>& VOBIDs() const noexcept { return VOBIDs_; }

    static bool BlocksEqual(const CBlockNode& p, const CBlockNode& q);
    static bool VOBsEqual(const CVNode& u, const CVNode& w);

private:
    void BuildVOBs();
    void BuildVOBNodes(uint32_t firstVOB, uint32_t count, CBlockNode& block);
    void BuildCellNodes(const std::vector<CellPlan>& cells, CVNode& vob);
    void AttachCellNodes();
    // The VOB ID of collection VOB number k; std::out_of_range "invalid vector<T> subscript" outside the
    // table.
    uint16_t VOBIDOf(uint32_t k) const;

    DREditor* root_ = nullptr;
    DomainContent* domain_ = nullptr;
    BlockPlanCollection* collection_ = nullptr;
    VOBSNode* blocks_ = nullptr;
    uint16_t nextVOBID_ = 1;
    std::vector<uint16_t> VOBIDs_;
};
